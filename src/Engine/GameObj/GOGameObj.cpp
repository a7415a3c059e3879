/*
 * Carries a world object from construction to destruction and keeps its activation, timers and
 * messages in step with its flags. Init and PostInit each take effect once, in that order, guarded
 * by the stage. Activation has two halves: callers change flag bits, then UpdateRegistration
 * compares them with the registered bit and calls Register or Unregister only on a difference.
 * Kill merely marks a listed object and queues it with the manager, which deletes it later.
 * Optional data sits in the component array, where an absent component stands for a default.
 */
#include "Engine/GameObj/GOGameObj.h"

#include "API/APILogicTypes.h"
#include "API/APIMessages.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/GLVariable.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOObjLock.h"
#include "Engine/GameObj/GOTimer.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Engine/Resources/RZRefResourceArray.h"

GOGameObj::GOGameObj(GameObjectTypes_e type)
    : mGameObjType(type), mhHandle(gpGameObjMgrPtr->mHandles.GetHandle(this))
{
}

// Delegates to the plain constructor, so the copy has its own handle and starts at the loaded
// stage, whatever stage the source has reached.
GOGameObj::GOGameObj(const GOGameObj& source) : GOGameObj(source.mGameObjType)
{
    SetGOFlagsBits((source.miGOFlags & kGOFlags_Settings) | kGOFlag_Copy);
    muiPackageOwner = source.muiPackageOwner;
    muiGroupID = source.muiGroupID;
    muiGroupMask = source.muiGroupMask;
    muiGOCRC = source.muiGOCRC;
    // The copy has no parent, so its local matrix must be the source's world matrix: a source at x
    // 2 under an unturned, unscaled parent at x 10 gives a copy at x 12.
    mFrame.mLocalMat = mFrame.mWorldMat = source.mFrame.mWorldMat;
    // The new local axes may now hold the parent's scale, so the cached one is marked as not
    // known. A source without parent and scale component needs no such mark.
    if (source.GetParent() || source.mComponentArray.HasComponent(kGOComponent_Scale))
        SetCachedScale(kvZero);
    SetPackagePausable(source.GetPackagePausable());
    SetTimeScale(source.GetTimeScale());

    if (GLParamBlockArray* pBlocks = source.GetParamBlocks()) {
        pBlocks->AddRef();
        mComponentArray.SetComponentValue(kGOComponent_ParamBlocks, pBlocks);
    }
    if (RZRefResourceArrayRef* pUsed = source.GetUsedResources()) {
        pUsed->AddRef();
        mComponentArray.SetComponentValue(kGOComponent_UsedResources, pUsed);
    }
    for (const GLVariable* pVariable : source.GetVariables())
        AddVariable(new GLVariable(*pVariable));
    mComponentArray.SetOrRemoveComponent(kGOComponent_Logic,
                                         source.GetLogic().Copy(this).GetFirst());
}

GOGameObj::~GOGameObj()
{
    // Only this base is left, and no last word of the logic may take it for more.
    mGameObjType = kGameObjectType_Base;
    // Set directly, so that a Kill from the logic's last callbacks returns early and queues
    // nothing for a handle that is freed below.
    SetGOFlagsBits(kGOFlag_Killed);
    GetLogic().Destroy();
    mComponentArray.RemoveComponent(kGOComponent_Logic);

    if (gpSoftBodyMgrPtr)
        gpSoftBodyMgrPtr->RemoveAllSpringSystemsOfGO(this);
    ReleasePhysicPrims();
    RemovePhysic();
    while (GOGameObj* pChild = GetFirstChild())
        pChild->LeaveParent(false);
    UnlinkFromParent();

    for (GOTimer* pTimer = Get<GOTimer*>(kGOComponent_Timers); pTimer;)
        delete std::exchange(pTimer, pTimer->mpNext);
    delete Get<BUVector3*>(kGOComponent_Scale);
    ReleaseData();

    if (gpEngineMgrPtr->mpLanguageObj == this)
        gpEngineMgrPtr->mpLanguageObj = nullptr;
    gpGameObjMgrPtr->Forget(*this);
}

char* GOGameObj::GetName()
{
    // Callers get a writable buffer, so the terminator is put back on each call in case one of
    // them wrote into it.
    static char szEmpty[1];
    szEmpty[0] = '\0';
    return szEmpty;
}

// A copy made during a load is initialised by its copier, and then met again by its package.
void GOGameObj::Init()
{
    if (meStage != kStage_Loaded)
        return;
    meStage = kStage_Inited;
    GetLogic().Init();
}

void GOGameObj::PostInit()
{
    // Adopt and then Register both call this for an object adopted on the main thread; the second
    // call stops here, as does one that comes before Init.
    if (meStage != kStage_Inited)
        return;
    meStage = kStage_PostInited;
    InitOnMainThread();
    GetLogic().PostInit();
    gpGameObjMgrPtr->NotifyInitialised(*this);
}

void GOGameObj::Kill()
{
    if (IsKilled())
        return;
    SetGOFlagsBits(kGOFlag_Killed);
    GetLogic().StopUpdating();
    // Otherwise its package has it, and deletes it when it is activated or destroyed.
    if (HasAnyFlag(kGOFlag_InGOMgrList))
        gpGameObjMgrPtr->PushKillRequest(*this);
}

void GOGameObj::KillWithChildren()
{
    for (GOGameObj* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
        pChild->KillWithChildren();
    Kill();
}

u32 GOGameObj::SendMessage(u32 uiMessage, void* pData) const
{
    if (!mComponentArray.HasComponent(kGOComponent_Redirect))
        return GetLogic().SendMessage(uiMessage, pData);

    // With a redirect the object's own logic hears nothing. The wrapper lives on the stack, so the
    // receiver may use it only during the call. It goes straight to the target's logic, so a
    // redirect on the target is not followed and two objects that redirect to each other cannot
    // loop. A target that is gone answers 0.
    GORedirected_MsgData redirected{mhHandle, uiMessage, pData};
    const GOGameObj* pTarget = gpGameObjMgrPtr->FindObj(Get<GameObjHandle>(kGOComponent_Redirect));
    return pTarget ? pTarget->GetLogic().SendMessage(kMessage_Redirected, &redirected) : 0;
}

void GOGameObj::AddFlagsRecursive(u32 uiFlags, bool bUpdateActive)
{
    SetFlagsRecursive(uiFlags, true, bUpdateActive);
}

void GOGameObj::RemoveFlagsRecursive(u32 uiFlags, bool bUpdateActive)
{
    SetFlagsRecursive(uiFlags, false, bUpdateActive);
}

void GOGameObj::SetFlagsRecursive(u32 uiFlags, bool bSet, bool bUpdateActive)
{
    for (GOGameObj* pObj = this; pObj; pObj = pObj->GetNextInHierarchy(this)) {
        // Each object is registered or unregistered before the next gets its flags, so logic that
        // reacts still sees the old flags further down.
        pObj->SetGOFlagsBits(uiFlags, bSet);
        if (bUpdateActive)
            pObj->UpdateRegistration(0);
    }
}

void GOGameObj::Activate(u32 uiFlags)
{
    SetGOFlagsBits(kGOFlag_Active);
    LoadUsedResourcesDiscardableData(true, kResDiscardablePriority_Medium, true);
    UpdateRegistration(uiFlags);
}

void GOGameObj::DeActivate(u32 uiFlags)
{
    ResetGOFlagsBits(kGOFlag_Active);
    UpdateRegistration(uiFlags);
}

void GOGameObj::UpdateRegistration(u32 uiFlags)
{
    const bool bWanted = HasAllFlags(kGOFlags_Running | kGOFlag_InGOMgrList) && !IsKilled();
    if (bWanted == IsGORegistered())
        return;
    // Changed before the callbacks: logic that reverses the change from inside them comes through
    // here again and must find the bit at its new value.
    SetGOFlagsBits(kGOFlag_Registered, bWanted);
    if (bWanted)
        Register(uiFlags);
    else
        Unregister(uiFlags);
}

void GOGameObj::Register(u32 uiFlags)
{
    // The body goes first in both directions: logic finds it registered on activation, and already
    // taken out on deactivation.
    RegisterPhysic();
    GetLogic().Activate(uiFlags);
}

void GOGameObj::Unregister(u32 uiFlags)
{
    UnregisterPhysic();
    GetLogic().Deactivate(uiFlags);
}

void GOGameObj::SetDeactivableDistances(const GODeactivableDistances& distances)
{
    // A distance of 0 means never, as does one from this limit up. Distances of 50 and 0 become 50
    // and the float maximum, and the object takes part; with 0 and 0 it is removed and its far
    // state cleared.
    constexpr float kfNever = 1'000'000.0f;
    const auto OrNever = [](float fDistance) { return fDistance == 0.0f ? kfFloatMax : fDistance; };
    const GODeactivableDistances wanted{OrNever(distances.fDisableGO),
                                        OrNever(distances.fDisablePhys)};

    GOAutoDeactivationMgr& mgr = gpGameObjMgrPtr->mAutoDeactivationMgr;
    if (wanted.fDisableGO < kfNever || wanted.fDisablePhys < kfNever)
        mgr.Add(*this, wanted);
    else if (mgr.Remove(*this))
        ResetDeactivableState();
}

void GOGameObj::GetDeactivableDistances(GODeactivableDistances& distances) const
{
    distances = gpGameObjMgrPtr->mAutoDeactivationMgr.GetDistances(*this);
}

float GOGameObj::ScaleDeltaT(float fDeltaT, float fEngineTimeScale, float fPackageTimeScale) const
{
    // The step already contains the engine's scale, so it is divided out: 0.02 s at scale 0.5
    // gives 0.04 s. A scale of 0 cannot be divided out, hence the timer's unscaled step.
    if (HasAnyFlag(kGOFlag_IgnoreEngineTimeScale)) {
        fDeltaT = fEngineTimeScale > 0.0f ? fDeltaT / fEngineTimeScale
                                          : gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta;
    }
    if (!HasAnyFlag(kGOFlag_IgnorePackageTimeScale))
        fDeltaT *= fPackageTimeScale;
    return fDeltaT * GetTimeScale();
}

GOTimer* GOGameObj::CreateTimer(u32 uiTag)
{
    const GOObjLock lock(*this);
    auto* pTimer = new GOTimer(uiTag);
    if (pTimer->muiHandle == 0) {
        delete pTimer;
        return nullptr;
    }
    pTimer->mpNext = Get<GOTimer*>(kGOComponent_Timers);
    mComponentArray.SetComponentValue(kGOComponent_Timers, pTimer);
    return pTimer;
}

void GOGameObj::BaseUpdate(float fDeltaT)
{
    if (!mComponentArray.HasComponent(kGOComponent_Timers))
        return;

    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(muiPackageOwner);
    const float fOwnDeltaT =
        ScaleDeltaT(fDeltaT, gpEngineMgrPtr->mfTimeScale, pPackage ? pPackage->mfTimeScale : 1.0f);

    // A timer that a handler creates goes to the head of the list, and so starts in the next frame.
    const GOObjLock lock(*this);
    // Killed timers stay linked until RemoveKilledTimers below, so the next link can still be read
    // after a handler has run.
    for (auto* pTimer = Get<GOTimer*>(kGOComponent_Timers); pTimer; pTimer = pTimer->mpNext) {
        if (!IsKilled() &&
            pTimer->Advance(fOwnDeltaT, gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta)) {
            GOTimer_MsgData fired{pTimer->muiTag, pTimer->muiHandle};
            SendMessage(kMessage_Timer, &fired);
        }
    }
    RemoveKilledTimers();
}

void GOGameObj::RemoveKilledTimers()
{
    auto* pFirst = Get<GOTimer*>(kGOComponent_Timers);
    // Walks the links rather than the timers, so the head needs no special case. With A, killed B
    // and C, the link in A is set to C, B is deleted, and the same link is tested again.
    for (GOTimer** ppLink = &pFirst; *ppLink;) {
        if ((*ppLink)->muiFlags & GOTimer::kFlag_Killed)
            delete std::exchange(*ppLink, (*ppLink)->mpNext);
        else
            ppLink = &(*ppLink)->mpNext;
    }
    mComponentArray.SetOrRemoveComponent(kGOComponent_Timers, pFirst);
}
