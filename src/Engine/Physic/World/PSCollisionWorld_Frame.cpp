// What happens once in a frame, before its steps and after them.

#include "Engine/Physic/World/PSCollisionWorld.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Engine/Physic/World/PSWorldUtils.h"
#include "Platform/Assert.h"

namespace {

// These take a collidable as what it is (a rigid body, or any collidable), so that a rigid body's
// calls go straight to its own functions.

template <class Collidable>
bool IsAsleepFarAway(const Collidable& collidable, const GOGameObj& owner)
{
    // Both must hold: a sleeping body near a camera still takes part, and so does an awake one at
    // any distance.
    return collidable.GetActivationState() == kPSActivationState_Sleeping &&
           owner.IsFartherFromCameras(collidable.mfUpdateFrequencyVisibleDistance,
                                      collidable.mfUpdateFrequencyHiddenDistance);
}

/// Also marks the owner of a body that is left out although the object itself is running.
template <class Collidable>
bool TakesPart(const Collidable& collidable)
{
    GOGameObj* pOwner = collidable.mpOwner;
    if (!pOwner)
        return true;

    // Worked out first, so that the distance to the cameras is measured only for a body that could
    // take part at all.
    const bool bEligible =
        IsRunning(*pOwner) && collidable.GetActivationState() != kPSActivationState_Disabled;
    // While soft bodies are paused, an object that has some is held back with its rigid body too,
    // so the two do not drift apart.
    const bool bSkipped =
        (collidable.muiEntityFlags & (kEntityFlag_DeactivatedByDistance | kEntityFlag_Skipped)) ||
        (gpPhysicMgrPtr->AreSoftBodiesPaused() && pOwner->GetSoftBodyCount() != 0) ||
        (bEligible && IsAsleepFarAway(collidable, *pOwner));
    // The mark follows bSkipped alone and is renewed in each frame. An object that is not running,
    // with no reason to be skipped, is left out with the mark cleared.
    pOwner->miGOFlags &= ~kGOFlag_PhysicSkipped;
    if (bSkipped)
        pOwner->miGOFlags |= kGOFlag_PhysicSkipped;
    return bEligible && !bSkipped;
}

bool IsPosedByCutscene(const GOGameObj& obj)
{
    return obj.mGameObjType == kGameObjectType_3dObj
               ? static_cast<const GO3dObjBC&>(obj).IsPosedByCutscene()
               : obj.IsPlayingCutscene();
}

/// A cutscene may take its actors through walls, and puts them back in the frame after it.
template <class Collidable>
bool TrackCutscene(Collidable& collidable)
{
    // The flag remembers the answer of the last call. If a cutscene plays in frames 1 to 3, this
    // returns true in frames 1 to 4 and false from frame 5, so the jump back to the old place in
    // frame 4 is not taken for a passage through a wall.
    const bool bWasPlaying = collidable.muiEntityFlags & kEntityFlag_InCutscene;
    const bool bPlaying = collidable.mpOwner && IsPosedByCutscene(*collidable.mpOwner);
    if (bPlaying)
        collidable.AddEntityFlags(kEntityFlag_InCutscene);
    else if (bWasPlaying)
        collidable.RemoveEntityFlags(kEntityFlag_InCutscene);
    return bPlaying || bWasPlaying;
}

/// Against the body of its owner and those of the owner's ancestors, where they are drawn.
void CollideWithCarriers(PSSoftBody& softBody)
{
    // An object without a body is passed over, but the walk goes on to its parents. A soft body
    // without an owner collides with nothing here.
    for (GOGameObj* pObj = softBody.mpOwner; pObj; pObj = pObj->GetParent()) {
        PSRigidBodyGO* pBody = pObj->GetPhysic();
        if (!pBody)
            continue;
        const BUMatrix world = pObj->mFrame.ComputeWorldMat();
        // Overwrites the primitives' world data with the drawn pose. The flag set below makes
        // BeginStep compute them again before the next step uses them.
        pBody->mColModel.PreCalcData(&world);
        softBody.CheckRigidCollision(pBody);

        // That is not quite where the simulation has it.
        pBody->muiFlags |= kPhysicFlag_NeedsPrecalc;
    }
}

} // namespace

void PSCollisionWorldBC::SetupInternalArrays()
{
    // One frame's arrays at a time: the last frame's went back to the work buffer as it ended.
    BUAssert(mpIslandStates.empty());
    // Comes before the arrays are filled, so that a collidable that was waiting can take part in
    // this very frame.
    AddingNewHandlesToBroadPhaseMgr();
    {
        const PSScopedWalk walk;
        PrepareCollidables();

        // Catches what the logic or an animation has moved through a wall since the last frame.
        for (PSRigidBody* pBody : mKeyPhysics) {
            // Without a valid end position there is no starting point for the test, so such a body
            // is left where it is.
            if (pBody->muiLastFrameIteration == PSRigidBody::kEndPositionValid)
                RestrainKeyPhysics(*pBody, pBody->mPositionAtEndOfPhysic, true);
        }
    }
    PrepareSoftBodies();

    // Island tags run through the collidables and then the soft bodies, so there is one state for
    // each. With 10 collidables and 3 soft bodies, the tags are 0 to 12. A state takes one byte,
    // so the count is also the size. Quick soft bodies get no tag and no state.
    if (const u32 uiCount = mCollidablesArrays.GetCount() + mSoftBodyArrays.GetCount()) {
        void* pStates = MMWorkBuffer::ForThisThread().Get(uiCount);
        mpIslandStates = {static_cast<PSIslandState_e*>(pStates), uiCount};
    }
}

// Has to run on the thread that ran SetupInternalArrays, since each thread has its own work
// buffer. Emptying the span is what lets the next setup pass its assertion.
void PSCollisionWorldBC::FreeInternalArrays()
{
    MMWorkBuffer::ForThisThread().Free(mpIslandStates.size_bytes(), mpIslandStates.data());
    mpIslandStates = {};
}

void PSCollisionWorldBC::AddingNewHandlesToBroadPhaseMgr()
{
    if (mCollidablesWaitingForRegister.IsEmpty())
        return;

    const PSScopedWalk walk;
    const BUScopedLock lock(mCSCollidableWFR);
    PSBroadPhaseMgr& broadPhase = *gpPhysicMgrPtr->mpBroadPhaseMgr;
    // A box has two end points on each axis. For 5 waiting collidables that is 10 an axis and 30
    // in all, and the second axis gets elements 10 to 19. The arrays lie over this one buffer, so
    // they must not outgrow their share.
    const u32 uiRoom = 2 * mCollidablesWaitingForRegister.GetCount();
    MMAutoWorkBuffer<PSEndPoint> endPoints(3 * uiRoom);
    BUArray<PSEndPoint> axes[3];
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis)
        axes[uiAxis] = BUArray<PSEndPoint>(endPoints.Span().subspan(uiAxis * uiRoom, uiRoom));

    for (const auto [pHandle, bExecutePrecalc] : mCollidablesWaitingForRegister) {
        // The handle may have been destroyed by this call, so it must not be touched when the
        // answer is false.
        if (!CompleteRegistering(*pHandle->mpOwner, bExecutePrecalc))
            continue;
        BUAABB box;
        u32 uiMin[3], uiMax[3];
        // Read after the registration, which may just have computed the data from which the box is
        // taken.
        pHandle->mpOwner->GetAabb(box.mMin, box.mMax);
        broadPhase.QuantizeBox(uiMin, uiMax, box);
        for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
            axes[uiAxis].Append({uiMin[uiAxis], pHandle->muiUniqueId});
            axes[uiAxis].Append({uiMax[uiAxis], pHandle->muiUniqueId});
        }
    }
    // Still under the lock, so an entry that another thread adds comes either before the loop or
    // after this, and is not lost.
    mCollidablesWaitingForRegister.Clear();

    for (BUArray<PSEndPoint>& axis : axes)
        axis.QuickSort(PSSortNewHandleCompareFunc());
    broadPhase.MergeNewCollidable(axes[0].Span(), axes[1].Span(), axes[2].Span());
}

/// Returns whether the collidable is to enter the broad phase.
bool PSCollisionWorldBC::CompleteRegistering(PSCollidable& collidable, bool bExecutePrecalc)
{
    // From now on RemoveCollidable searches the master and current arrays instead of the waiting
    // queue.
    collidable.SetRegistered(true);
    if (collidable.miType == kCollidableType_SoftBody)
        return true;
    {
        // The caller already holds the waiting queue's lock. Code that needs both has to take them
        // in this order, or two threads could block each other.
        const BUScopedLock lock(mMasterPhysicsArrayCS);
        GetMasterArray(collidable).Append(&collidable);
    }

    const PSRigidBodyGO* pBody = AsRigidBody(collidable);
    // A body without primitives has nothing to collide with. It stays in its master array and can
    // still be simulated, but gives up its handle, after the requests that point to it.
    if (pBody && pBody->mColModel.muiNbPrims == 0) {
        RemoveCollidableWaitingForManifoldRefresh(&collidable);
        gpPhysicMgrPtr->mpBroadPhaseMgr->DestroyHandle(collidable.GetBroadPhaseHandle(), true);
        collidable.SetBroadPhaseHandle(nullptr);
        return false;
    }

    if (bExecutePrecalc)
        collidable.PrecalcData();
    collidable.ForEachRigidBody(
        [](PSRigidBody& body) { body.AllocEnvManifold(&gpPhysicMgrPtr->mEnvPhysic); });
    return true;
}

void PSCollisionWorldBC::PrepareCollidables()
{
    const BUScopedLock lock(mMasterPhysicsArrayCS);
    mCollidablesArrays.Clear();
    mEnvPriorityPhysicsArray.Clear();
    mKeyPhysics.Clear();
    // The order of these two loops decides the order of the current array, and with it the island
    // tags.
    for (PSCollidable* pCollidable : mMasterCollidableRBOArray)
        PrepareCollidable(*pCollidable);
    for (PSCollidable* pCollidable : mMasterCollidablePrimGroupArray)
        PrepareCollidable(*pCollidable);
}

void PSCollisionWorldBC::PrepareCollidable(PSCollidable& entry)
{
    const auto prepare = [&](auto& collidable) {
        // Reset even for what is then left out, so that no tag or solver id survives from an
        // earlier frame.
        collidable.SetIslandTag(kIslandTagNone);
        collidable.SetSolverBodyId(kSolverBodyNone);
        // Read before the flags are cleared, since the choices below depend on how the body was
        // moved since the last frame.
        const u32 uiFlags = collidable.GetPhysicFlags();
        collidable.RemovePhysicFlags(kPhysicFlag_KeyAssigned);
        if (!TakesPart(collidable))
            return;

        mCollidablesArrays.Append(&entry);
        // Cleared only for what takes part. A body that was teleported while it was left out keeps
        // the flag, and so its exemption from the wall test, until the frame in which it returns.
        collidable.RemoveFlagsSafe(kPhysicFlag_Teleported);
        PSRigidBodyGO* pBody = AsRigidBody(entry);
        if (pBody && !pBody->IsDisabled() && (uiFlags & kPhysicFlag_EnvPriority))
            mEnvPriorityPhysicsArray.Append(pBody);

        // A body that was deliberately put somewhere else has not passed through a wall, so it is
        // not listed for the test.
        if ((uiFlags & (kPhysicFlag_KeyAssigned | kPhysicFlag_Teleported)) ||
            !collidable.IsActive())
            return;
        const bool bExempt = pBody ? TrackCutscene(collidable) : IsPassiveGroup(entry);
        if (!bExempt)
            ListKeyPhysics(entry);
    };
    VisitAsItsKind(entry, prepare);
}

void PSCollisionWorldBC::PrepareSoftBodies()
{
    mSoftBodyArrays.Clear();
    mSoftBodyQuickArrays.Clear();
    for (const SoftBodyHandle hSoftBody : gpSoftBodyMgrPtr->GetHandles()) {
        PSSoftBody* pSoftBody = SBSoftBodyMgr::sHandles.GetObj(hSoftBody);
        // Comes before the test for the pause, so that tags are reset even in a frame in which
        // both lists stay empty.
        pSoftBody->SetSolverBodyId(kSolverBodyNone);
        pSoftBody->SetIslandTag(kIslandTagNone);
        if (gpPhysicMgrPtr->AreSoftBodiesPaused())
            continue;

        const GOGameObj* pOwner = pSoftBody->mpOwner;
        // A soft body whose owner stands still is in neither list, but loses its contacts, so that
        // it does not resume with old ones. One without an owner is always simulated.
        if (pOwner && !IsRunning(*pOwner) && !IsPosedByCutscene(*pOwner))
            pSoftBody->ResetCollisions();
        else if (pSoftBody->IsQuick())
            mSoftBodyQuickArrays.Append(pSoftBody);
        else
            mSoftBodyArrays.Append(pSoftBody);
    }
}

void PSCollisionWorldBC::SynchronizeFixGameObjectTransform(float fRatio, float fDeltaT)
{
    const auto synchronize = [&](auto& collidable) {
        PSRequestUtils::SynchronizeCollidable(collidable, fRatio, fDeltaT);
    };
    ForEachCollidable(mCollidablesArrays.Span(),
                      [&](PSCollidable& collidable) { VisitAsItsKind(collidable, synchronize); });
}

void PSCollisionWorldBC::SynchronizeVariableGameObjectTransform()
{
    for (PSCollidable* pCollidable : mCollidablesArrays) {
        PSRigidBodyGO* pBody = AsRigidBody(*pCollidable);
        // The flag is cleared whenever a step renews the body's box, so one that is found here was
        // set since then. Owners of other bodies are left alone.
        if (pBody && pBody->mpOwner && (pBody->muiBodyFlags & kBodyFlag_Moved))
            pBody->PlaceOwner(pBody->mGOTransform);
    }
}

void PSCollisionWorldBC::EndOfPhysicData()
{
    // What is stored here is the starting point for the wall test in the next frame's setup.
    for (PSCollidable* pCollidable : mCollidablesArrays)
        pCollidable->StoreEndOfPhysicData();
}

void PSCollisionWorldBC::UpdateSoftBodyQuick(float fScaledDeltaT)
{
    for (PSSoftBody* pSoftBody : mSoftBodyQuickArrays) {
        // The old contacts go before CollideWithCarriers looks for new ones. The solving comes
        // last, so that it sees both the contacts and the particles that follow the owner.
        pSoftBody->ResetCollisions();
        pSoftBody->PredictMotion(fScaledDeltaT);
        CollideWithCarriers(*pSoftBody);
        if (pSoftBody->mpOwner)
            pSoftBody->SynchParticlePositionFromGO(true);
        pSoftBody->SolveConstraints();
    }
}

void PSCollisionWorldBC::DrawSoftBodies()
{
    for (PSSoftBody* pSoftBody : mSoftBodyArrays)
        pSoftBody->DrawSystem();
    for (PSSoftBody* pSoftBody : mSoftBodyQuickArrays)
        pSoftBody->DrawSystem();
}
