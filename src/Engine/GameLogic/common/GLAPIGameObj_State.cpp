// Copying and killing, activation, pauses, groups and time scales.

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/common/GLAPIGameObj.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOCopier.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

#include <cmath>

namespace {

// Each bit in uiFlags must be set, so a combined mask asks for all of its flags at once.
bool HasAllFlags(GameObjHandle hObj, GetObjParams* pParams, u32 uiFlags)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj && pObj->HasAllFlags(uiFlags);
}

// This is not the plain opposite of HasAllFlags, since a missing object gives false in both. The
// getters built on it therefore cannot tell a dead handle from a set flag.
bool LacksFlag(GameObjHandle hObj, GetObjParams* pParams, u32 uiFlag)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj && !pObj->HasAnyFlag(uiFlag);
}

void SetFlagLocked(GameObjHandle hObj, GetObjParams* pParams, u32 uiFlag, bool bSet)
{
    GLAPIForEachLockedObj(hObj, pParams, [&](GOGameObj& obj) { obj.SetGOFlagsBits(uiFlag, bSet); });
}

// Ask this once per request, before touching any object, because the callback may do the killing
// itself. True means that the request has been dealt with and the built-in kill must not follow.
bool IsKillTakenOver(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOKillCallback pfnKill = gpGameObjMgrPtr->GetCallbackKill();
    return pfnKill && pfnKill(hObj, pParams);
}

/// Whether the object's own logic started the present calls, in a phase that updates it.
bool IsBeingUpdated(const GOGameObj& obj)
{
    constexpr u32 kUpdatePhases = kFramePhase_Logic | kFramePhase_GameObjs | kFramePhase_Physics;
    const GLLogicInstance* pFirst = GLLogicMgr::GetFirstLogicInstance();
    // Just the first logic instance is compared. No instance, another owner or a different phase
    // gives false, and one matching phase bit is enough.
    return pFirst && pFirst->mpOwner == &obj && (gpEngineMgrPtr->muiCurrentState & kUpdatePhases);
}

// Decides for one object whether Activate changes it now or leaves a request for later. The order
// of the tests matters, as the queue test must hold on each thread.
bool MustQueueActivation(const GOGameObj& obj)
{
    // Later requests must line up behind earlier ones. If "off" is waiting and "on" were applied
    // directly, the queue would afterwards switch the object off again.
    if (obj.HasAnyFlag(kGOFlags_RequestQueued))
        return true;
    // The loading thread may change what it is loading, but not what the frame is using.
    if (GEEngineMgr::IsInLoadingThread())
        return obj.HasAnyFlag(kGOFlag_InGOMgrList);
    // Even on the main thread with no worker, an object whose own logic is calling has to wait, or
    // it would change state in the middle of its update.
    return !GEEngineMgr::IsOnMainThreadAndNoWorker("Activate") || IsBeingUpdated(obj);
}

void FollowPause(GOGameObj& obj, const PKPackage* pPackage)
{
    // One shared bit is enough to pause. A package mask of 0110 and an object mask of 0100 share
    // 0100, so the object pauses; with 1001 they share nothing and it runs. A null package clears
    // the pause.
    obj.SetPackagePaused(pPackage &&
                         (pPackage->GetEffectivePausedMask() & obj.GetPackagePausable()));
}

} // namespace

GameObjHandle GLAPIGameObj::Copy(GameObjHandle hObj, GetObjParams* pParams,
                                 const BaseArgs* pLogicArgs, GOCopyFlags_e uiCopyFlags)
{
    const GOCopyCallback pfnCopy = gpGameObjMgrPtr->GetCallbackCopy();
    GameObjHandle hCopy =
        pfnCopy ? pfnCopy(hObj, pParams, pLogicArgs, uiCopyFlags) : kGameObjHandleInvalid;
    // A callback can decline a request by returning the invalid handle, and the built-in copy
    // below then takes over.
    if (hCopy != kGameObjHandleInvalid)
        return hCopy;

    const GOGameObj* pCaller = GOGameObjMgr::GetCurrentGameObj();
    // The package comes from the object whose logic is calling, not from the source of the copy.
    // Without a caller, or when its package is already killed, kNoPackage is passed, so a copy is
    // not assigned to a package that is going away.
    const u32 uiPackageID = pCaller && !gpPackageMgrPtr->IsPackageKilled(pCaller->muiPackageOwner)
                                ? pCaller->muiPackageOwner
                                : GOCopier::kNoPackage;
    // The sources are collected before the first copy is made. Otherwise new copies could match
    // the same query and be copied in turn.
    GLAPIForEachCollectedObj(hObj, pParams, [&](GOGameObj& obj) {
        const GameObjHandle hNew = GOCopier(&obj).Copy(pLogicArgs, uiCopyFlags, uiPackageID);
        if (hNew != kGameObjHandleInvalid)
            hCopy = hNew;
    });
    // With several sources, this is the last copy that succeeded. Results of 70, invalid and 72
    // return 72, and 70, 72 and invalid do so too, since a failure does not overwrite an earlier
    // handle.
    return hCopy;
}

void GLAPIGameObj::Kill(GameObjHandle hObj, GetObjParams* pParams)
{
    if (!IsKillTakenOver(hObj, pParams))
        GLAPIForEachLockedObj(hObj, pParams, [&](GOGameObj& obj) { obj.Kill(); });
}

void GLAPIGameObj::KillWithChildren(GameObjHandle hObj, GetObjParams* pParams)
{
    // The callback is the one used by Kill and gets the same arguments, so it is not told that the
    // children are meant as well.
    if (!IsKillTakenOver(hObj, pParams))
        GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) { obj.KillWithChildren(); });
}

void GLAPIGameObj::SetCustomCopyKill(GOCopyCallback pfnCopy, GOKillCallback pfnKill)
{
    // Either callback may be null, in which case Copy or the kill methods use the built-in path.
    gpGameObjMgrPtr->SetCallbackCopyKill(pfnCopy, pfnKill);
}

bool GLAPIGameObj::IsCopyAllowed()
{
    return GEEngineMgr::IsObjCopyAllowed(nullptr);
}

void GLAPIGameObj::Activate(GameObjHandle hObj, GetObjParams* pParams, ActivateRequests_e uiRequest)
{
    // The choice is made object by object, so one call may change some at once and queue others.
    // IsActive can therefore still give the old state right after this call.
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        if (MustQueueActivation(obj))
            gpGameObjMgrPtr->PushObjActivateRequest(&obj, uiRequest);
        else
            GOGameObjMgr::ApplyActivateRequest(obj, uiRequest);
    });
}

bool GLAPIGameObj::IsActive(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasAllFlags(hObj, pParams, kGOFlags_Running);
}

GOActivationStateFlags_e GLAPIGameObj::GetActivationState(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    if (!pObj)
        return kGOActivationState_None;
    // The two flags are reported as separate bits, so an object with both gives both, where
    // IsActive gives a single yes or no.
    return (pObj->HasAnyFlag(kGOFlag_Active) ? kGOActivationState_Active
                                             : kGOActivationState_None) |
           (pObj->HasAnyFlag(kGOFlag_AutoActive) ? kGOActivationState_AutoActive
                                                 : kGOActivationState_None);
}

bool GLAPIGameObj::IsActiveAndRegistered(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasAllFlags(hObj, pParams, kGOFlags_Running | kGOFlag_Registered);
}

void GLAPIGameObj::Pause(GameObjHandle hObj, GetObjParams* pParams, bool bPause)
{
    SetFlagLocked(hObj, pParams, kGOFlag_Paused, bPause);
}

bool GLAPIGameObj::IsPaused(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasAllFlags(hObj, pParams, kGOFlag_Paused);
}

void GLAPIGameObj::SetPackage(GameObjHandle hObj, GetObjParams* pParams, u32 uiPackageID)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        obj.SetPackage(uiPackageID);
        // The object takes on the pause state of its new package at once. If no package is found
        // for the ID, a pause left by the old one is lifted.
        FollowPause(obj, gpPackageMgrPtr->GetPackage(uiPackageID));
    });
}

u32 GLAPIGameObj::GetPackage(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->muiPackageOwner : 0;
}

void GLAPIGameObj::SetPackagePausableMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiMask)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // The mask must be stored first, because FollowPause reads it back from the object. Unlike
        // in SetPackage, an object without a package keeps its present pause state.
        obj.SetPackagePausable(uiMask);
        if (const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(obj.muiPackageOwner))
            FollowPause(obj, pPackage);
    });
}

u32 GLAPIGameObj::GetPackagePausableMask(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->GetPackagePausable() : 0;
}

void GLAPIGameObj::AddGroupMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiMask)
{
    // The mask is read, changed and written back, so the lock keeps a change made by another
    // holder from being lost in between.
    GLAPIForEachLockedObj(hObj, pParams, [&](GOGameObj& obj) { obj.muiGroupMask |= uiMask; });
}

void GLAPIGameObj::RemoveGroupMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiMask)
{
    // Other groups are kept: removing 0010 from 0111 leaves 0101.
    GLAPIForEachLockedObj(hObj, pParams, [&](GOGameObj& obj) { obj.muiGroupMask &= ~uiMask; });
}

void GLAPIGameObj::SetGroupId(GameObjHandle hObj, GetObjParams* pParams, u32 uiID)
{
    GLAPIForEachLockedObj(hObj, pParams, [&](GOGameObj& obj) { obj.muiGroupID = uiID; });
}

u32 GLAPIGameObj::GetGroupMask(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->muiGroupMask : 0;
}

u32 GLAPIGameObj::GetGroupId(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // Zero is returned for a missing object too, as in GetGroupMask.
    return pObj ? pObj->muiGroupID : 0;
}

void GLAPIGameObj::SetTimeScale(GameObjHandle hObj, GetObjParams* pParams, float fScale)
{
    // A refused value leaves the old scale in place. Zero is accepted for each type, -1 for an
    // emitter alone, and NaN or infinity for none.
    GLAPIForEachLockedObj(hObj, pParams, [&](GOGameObj& obj) {
        // Only particles can run backwards.
        if (std::isfinite(fScale) &&
            (fScale >= 0.0f || obj.mGameObjType == kGameObjectType_Emitter))
            obj.SetTimeScale(fScale);
    });
}

float GLAPIGameObj::GetTimeScale(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // One is the neutral factor, so a caller that multiplies by the result is unaffected when the
    // object is gone.
    return pObj ? pObj->GetTimeScale() : 1.0f;
}

void GLAPIGameObj::SetScaleWithEngine(GameObjHandle hObj, GetObjParams* pParams, bool bFollow)
{
    // The flag means "ignore", so bFollow is inverted here and the getter asks whether the flag is
    // missing. An object follows the engine as long as the bit is clear.
    SetFlagLocked(hObj, pParams, kGOFlag_IgnoreEngineTimeScale, !bFollow);
}

bool GLAPIGameObj::GetScaleWithEngine(GameObjHandle hObj, GetObjParams* pParams)
{
    return LacksFlag(hObj, pParams, kGOFlag_IgnoreEngineTimeScale);
}

void GLAPIGameObj::SetScaleWithPackage(GameObjHandle hObj, GetObjParams* pParams, bool bFollow)
{
    // This bit is separate from the engine one, so an object can follow either scale without the
    // other.
    SetFlagLocked(hObj, pParams, kGOFlag_IgnorePackageTimeScale, !bFollow);
}

bool GLAPIGameObj::GetScaleWithPackage(GameObjHandle hObj, GetObjParams* pParams)
{
    return LacksFlag(hObj, pParams, kGOFlag_IgnorePackageTimeScale);
}

void GLAPIGameObj::SetHUD3DHitTestable(GameObjHandle hObj, GetObjParams* pParams, bool bTestable)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // Stored inverted as well: a clear bit means that the object can be hit.
        obj.SetGOFlagsBits(kGOFlag_NotHitTestable, !bTestable);
    });
}

bool GLAPIGameObj::GetHUD3DHitTestable(GameObjHandle hObj, GetObjParams* pParams)
{
    return LacksFlag(hObj, pParams, kGOFlag_NotHitTestable);
}

// This console draws every object where it is.
void GLAPIGameObj::SetRenderPosOverrideMgr(GameObjHandle, GetObjParams*) {}
// The call is accepted and has no effect, whatever the handle.
void GLAPIGameObj::SetEnableRenderPosOverride(GameObjHandle, GetObjParams*, bool) {}
