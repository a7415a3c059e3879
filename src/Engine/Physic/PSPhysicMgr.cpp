/*
 * Turns each frame's time into simulation steps and passes the outcome on to the game objects.
 * Update takes the physics lock, lets RunSteps spend the accumulated time and then has ShowResults
 * bring the objects to the state reached; mfRemainingTime carries what is left into the next
 * frame. Cache requests have a lock of their own, so creating or destroying one does not wait for
 * an update to end.
 */
#include "Engine/Physic/PSPhysicMgr.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyPrim.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/Collision/PSSparseSDF.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/NarrowPhase/PSNarrowPhaseMgr.h"
#include "Platform/Assert.h"

namespace {

constexpr float kfDefaultTimeStep = 1.0f / 60.0f;

/// A slow frame must not make the next one slower still by its steps.
constexpr float kfMaxTimePerUpdate = 0.1f;

void PreparePools()
{
    PSRigidBodyGO::StaticInit();
    PSRigidBodyPrim::StaticInit();
    PSSoftBody::StaticInit();
    PSObjColPrimDynamicData::StaticInit();
    PSShape::StaticInitAll();
    PSObjColPrim::StaticInit();
    PSSdfCell::StaticInit();
    PSCollisionMap::StaticInit();
    PSManifoldRefreshQuery::StaticInit();
}

} // namespace

// The narrow phase keeps to the manifold manager it is given here. That works because
// mpManifoldMgr is declared before mpNarrowPhaseMgr: members are built in the order of their
// declaration, whatever this list says.
PSPhysicMgr::PSPhysicMgr()
    : mpBroadPhaseMgr(BUMakeOwned<PSBroadPhaseMgr>()), mpManifoldMgr(BUMakeOwned<PSManifoldMgr>()),
      mpNarrowPhaseMgr(BUMakeOwned<PSNarrowPhaseMgr>(*mpManifoldMgr))
{
    PreparePools();
    SetFixedTimeStep(kfDefaultTimeStep);
    mEnvPhysic.mPhysicParams.fRebound = 0.0f;
    mEnvPhysic.mPhysicParams.fFriction = 0.5f;
    mEnvPhysic.mPhysicParams.fHardness = 1.0f;
    mEnvPhysic.SetActivationState(kPSActivationState_Disabled, false);
}

PSPhysicMgr::~PSPhysicMgr()
{
    // Unregister takes the map off the list, which is what ends the loop. It still reads the map's
    // node and handle, so the delete has to come second.
    while (PSCollisionMap* pMap = mMapsList.GetHead()) {
        Unregister(pMap);
        delete pMap;
    }
    for (const PSColPrimCacheRequest* pRequest : mColPrimCacheRequests)
        DestroyColPrimCacheRequest(pRequest->muiCacheRequestUID);
}

void PSPhysicMgr::SetFixedTimeStep(float fStep)
{
    BUAssert(fStep > 0.0f); // The logic's entry keeps its step within (0, 1) s.
    mfFixedTimeStep = fStep;
    // Adding 0.5 rounds to the nearest count: a step of 1/60 s gives 0.5 + 0.1 * 60 = 6.5, so 6
    // steps. A step of 0.5 s gives 0.7, and the lower bound of 1 still lets time advance.
    miMaxPhysicStep = BUMax(BUFloatToInt<int>(0.5f + kfMaxTimePerUpdate * (1.0f / fStep)), 1);
}

void PSPhysicMgr::Update(float fDeltaT)
{
    // Returning before any time is added means that a pause leaves no backlog to catch up on.
    if (muiFlags & kPhysicMgrFlag_Paused)
        return;

    const BUScopedLock lock(mBroadPhaseCS);
    mCollisionWorld.SetupInternalArrays();
    mWindMgr.UpdateWinds(fDeltaT);

    // Steps pass in real time; each body slows itself down within them.
    const float fTimeScale = gpEngineMgrPtr->mfTimeScale;
    // Takes the scale out again: at half speed a real 1/60 s arrives as 1/120 s, and dividing by
    // 0.5 restores 1/60 s. A scale of 0 adds no time.
    const float fScaledDeltaT = fTimeScale > 0.0f ? fDeltaT / fTimeScale : 0.0f;
    muiFlags &= ~kPhysicMgrFlag_SlowMotion;
    if (fTimeScale < 1.0f)
        muiFlags |= kPhysicMgrFlag_SlowMotion;

    muiFlags |= kPhysicMgrFlag_Updating;
    RunSteps(fScaledDeltaT);
    ShowResults(fDeltaT, fScaledDeltaT);
    muiFlags &= ~kPhysicMgrFlag_Updating;
    mCollisionWorld.FreeInternalArrays();
}

void PSPhysicMgr::RunSteps(float fScaledDeltaT)
{
    const float fStep = muiFlags & kPhysicMgrFlag_FixedStep ? mfFixedTimeStep : fScaledDeltaT;
    const int iMaxSteps = fStep > 0.0f ? miMaxPhysicStep : 0;
    mfRemainingTime += fScaledDeltaT;
    mfLastFrameDeltaT = fStep;
    muiTotalPhysicSteps = BUMin(BUFloatToInt<int>(mfRemainingTime / fStep), iMaxSteps);

    // The cap spreads a slow frame over later ones. After 0.25 s at 1/60 s, 6 steps run and about
    // 0.15 s stay in mfRemainingTime.
    for (int i = 0; i < iMaxSteps && mfRemainingTime > fStep; ++i) {
        mCollisionWorld.UpdateSingleStep(fStep);
        ++muiFrameCount;
        mfRemainingTime -= fStep;
    }
}

void PSPhysicMgr::ShowResults(float fDeltaT, float fScaledDeltaT)
{
    // Changes that logic asks for during the synchronisation wait until this scope ends. The walk
    // goes through gpPhysicMgrPtr, which must therefore point to this manager, and enters
    // mBroadPhaseCS a second time on the same thread.
    const PSScopedWalk walk;
    if (muiFlags & kPhysicMgrFlag_FixedStep) {
        // A backlog is no reason to show a state that the simulation has not reached.
        const float fRatio = BUMin(mfRemainingTime / mfFixedTimeStep, 1.0f);
        // With 0.005 s left of a 1/60 s step the ratio is 0.3.
        mCollisionWorld.SynchronizeFixGameObjectTransform(fRatio, fDeltaT);
    } else {
        mCollisionWorld.SynchronizeVariableGameObjectTransform();
        mCollisionWorld.EndOfPhysicData();
    }

    if (!AreSoftBodiesPaused())
        mCollisionWorld.UpdateSoftBodyQuick(fScaledDeltaT);
    mCollisionWorld.DrawSoftBodies();
}

u32 PSPhysicMgr::CreateColPrimCacheRequest()
{
    auto* pRequest = new PSColPrimCacheRequest;
    const BUScopedLock lock(mColPrimCacheRequestCS);
    // The handle is the key that the hash reads through GetKey, so it must be set before Insert.
    pRequest->muiCacheRequestUID = muiNextColPrimCacheRequestsHandle++;
    mColPrimCacheRequests.Insert(pRequest);
    return pRequest->muiCacheRequestUID;
}

PSColPrimCacheRequest* PSPhysicMgr::GetColPrimCacheRequest(u32 uiHandle) const
{
    return mColPrimCacheRequests.Get(uiHandle);
}

void PSPhysicMgr::DestroyColPrimCacheRequest(u32 uiHandle)
{
    const BUScopedLock lock(mColPrimCacheRequestCS);
    delete mColPrimCacheRequests.Remove(uiHandle);
}

void PSPhysicMgr::PlaneSpace(const BUVector3& vNormal, BUVector3& vP, BUVector3& vQ)
{
    constexpr float kfSqrtHalf = 0.70710677f;
    // The axis is chosen to lie well away from the normal, so the cross product is never shorter
    // than about 0.707 and can be normalised. A normal of (0, 0, 1) takes the x axis and gives vP
    // = (0, -1, 0) and vQ = (1, 0, 0). vNormal is read again after vP is written, so the two must
    // not be the same object.
    vP = Normalized(Cross(BUAbs(vNormal.z) > kfSqrtHalf ? kvAxisX : kvAxisZ, vNormal));
    vQ = Cross(vNormal, vP);
}
