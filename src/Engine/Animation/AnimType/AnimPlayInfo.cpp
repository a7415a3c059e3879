/*
 * Turns play parameters into a checked request: an animation chosen and referenced, numbers
 * brought into range and the transition settled. ValidateAnimCue takes a usage of the cue
 * resource, ValidateAnimCueResource picks an animation from it, and ValidateResourceType checks
 * that by its type. A tree sends its leaves back through ValidateAnimCueResource, so the checks
 * recurse. mbReleaseRes is set while validation runs, so that a failure gives the usages back
 * through Free, and ValidateAnimCue and ValidateCutscene clear it on success. The duration must be
 * known before start time and fade can be worked out, which fixes the order of the steps.
 */
#include "Engine/Animation/AnimType/AnimPlayInfo.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <cmath>

namespace {

// The largest finite float, used as the end of a looping animation so that its time does not count
// as having reached it.
constexpr float kfLoopDuration = 3.4028235e38f;

// The ids whose record ValidateAnimCue reads as AnimCuePlayParams. That static_cast is unchecked,
// so an id belongs here only if its record really has that type as a base.
bool HasRefBone(u32 uiStructId)
{
    return uiStructId == kSId_AnimCuePlayParams || uiStructId == kSId_AnimCueProcPlayParams ||
           uiStructId == kSId_AnimCuePlayParamsSync;
}

// A missing resource gives 0xFFFFFFFF, the same value that muiOldCRC starts with.
u32 CRCOf(const RZResource* pResource)
{
    return pResource ? pResource->GetCRC() : 0xFFFFFFFF;
}

} // namespace

void AnimPlayInfo::Free()
{
    // Without mbReleaseRes the usages belong to someone else and the pointers are just forgotten.
    // Both end null either way, so a second call, such as the destructor's, does nothing more.
    if (mbReleaseRes) {
        RZSafeRelease(mpResAnimCue);
        RZSafeRelease(mpResAnim);
    }
    mpResAnimCue = nullptr;
    mpResAnim = nullptr;
}

bool AnimPlayInfo::CheckAnimProc(const AnimCueParams* pParams)
{
    // The subtraction is unsigned: an id below the base wraps to a huge number and matches
    // nothing. An id of base + 12 is accepted, while base + 19 and base + 23 fall in the gaps and
    // are refused.
    const u32 n = pParams->uiStructId - kAnimStructIdBase;
    return (n >= 9 && n <= 17) || n == 21 || n == 22 || n == 24 || n == 25 || n == 26;
}

bool AnimPlayInfo::IsPlayRecord(const AnimCueParams* pParams)
{
    switch (pParams->uiStructId) {
    case kSId_AnimCueParams:
    case kSId_AnimCuePlayParams:
    case kSId_AnimCueProcPlayParams:
    case kSId_AnimCuePlayParamsSync: return true;
    default: return CheckAnimProc(pParams);
    }
}

bool AnimPlayInfo::ValidateAnimCue(ANAnimationHandler& handler, ANAnimCue* pCue,
                                   AnimCueParams* pParams)
{
    // A request may be validated again, so what it held from before goes first, under the old
    // value of mbReleaseRes.
    Free();
    mbReleaseRes = true;
    if (HasRefBone(pParams->uiStructId))
        muiRefBoneForInterpolation =
            static_cast<AnimCuePlayParams*>(pParams)->uiRefBoneForInterpolation;
    if (mbFromLoop)
        return ValidateAnimCueLoop(handler, pCue, pParams);

    RZResource* pCueRes = ANValidation::ValidateResourceLoaded(pParams->hAnimCueHandle);
    if (!pCueRes)
        return false;
    // The usage is not yet stored in mpResAnimCue, so Free would not find it; it has to be
    // released by hand here.
    if (pCueRes->GetType() != kCMResourceType_AnimCue) {
        pCueRes->Release();
        return false;
    }
    mpResAnimCue = static_cast<RZAnimationCue*>(pCueRes);

    // These are the request's own flags as set before this call; those of pParams are stored only
    // after the animation is chosen.
    if (!(muiAnimCueFlags & kAnimCueFlag_KeepForcedIndex))
        muiForcedIndex = 0xFFFFFFFF;
    // The index of the animation now playing replaces any forced index, so the choice below is
    // asked for the same entry again.
    if (pCue->mpAnimCueRes && (pParams->uiAnimCueFlags & kAnimCueFlag_KeepIndex))
        muiForcedIndex =
            static_cast<u32>(pCue->mpAnimCueRes->AnimationGetIndex(pCue->GetPlayingAnim()));
    const ANAnimSlot* pSlot = pCue->GetCurrentAnim();
    muiOldCRC = pSlot ? CRCOf(pSlot->mpResource) : 0xFFFFFFFF;
    if (!ANValidation::ValidateAnimCueResource(handler, mpResAnimCue, *this))
        return false;

    mfAdditiveFactor = ANValidation::ValidateAdditiveFactor(pParams->fAdditiveFactor, 1.0f);
    mfStartSpeed = ANValidation::ValidateSpeed(pParams->fStartSpeed, 1.0f);
    muiAnimCueFlags = ANValidation::ValidateAnimFlags(pParams->uiAnimCueFlags);
    // A fraction is turned into seconds of the chosen animation: 0.25 of an 8 second animation
    // starts at 2 seconds. A value that is not finite starts at 0, and 1.5 is clamped to the end.
    if (pParams->uiAnimCueFlags & kAnimCueFlag_StartTimeIsFraction) {
        const float fFraction = std::isfinite(pParams->fStartTime) ? pParams->fStartTime : 0.0f;
        mfStartTime = BUClampF(fFraction, 0.0f, 1.0f) * mfAnimDuration;
    } else {
        mfStartTime = ANValidation::ValidateTime(mfAnimDuration, pParams->fStartTime, 0.0f);
    }

    mpAnimCueSync = nullptr;
    if (pParams->uiStructId == kSId_AnimCuePlayParamsSync) {
        ANOperationFastAccess access;
        mpAnimCueSync = handler.ValidateAnimCue(
            static_cast<AnimCuePlayParamsSync*>(pParams)->syncCue, access, false, false);
    }

    // The resources are accepted, so the request stops owning their usages. A later refusal must
    // set the flag again or they would not be given back.
    mbReleaseRes = false;
    muiTransition = kTransition_None;
    mfTransitionDuration = 0.0f;

    const float fTransition = pParams->fTransitionDuration;
    const bool bNoTransition = pParams->transition == kTransition_None || !pSlot ||
                               pSlot->GetID() == kResourceHandleInvalid || fTransition == 0.0f ||
                               !std::isfinite(fTransition);
    // With no fade to hide the change, a request that may not mix is refused when the playing slot
    // and the new animation differ in being additive. With nothing playing there is nothing to
    // differ from.
    if (bNoTransition) {
        if (!mbCanMixAdditive && pSlot && pSlot->IsAdditive() != mbAnimAdditive) {
            mbReleaseRes = true;
            return false;
        }
        return true;
    }

    // If a transition is already running, the new fade starts from the cue that was coming in, not
    // from the transition itself.
    const ANAnimCue* pOutgoing = pCue;
    if (pSlot->IsTransition())
        pOutgoing = static_cast<const ANAnimationTrans*>(pSlot)->GetIncomingCue();
    const ANAnimSlot* pOut = pOutgoing ? pOutgoing->GetCurrentAnim() : nullptr;
    // An additive and a non-additive animation are not faded into each other. The request still
    // succeeds, with no transition.
    if (!pOut || pOut->IsAdditive() != mbAnimAdditive)
        return true;

    muiTransitionBlenderFlags = pParams->uiTransitionBlenderFlags;
    muiTransition = pParams->transition;
    const float fOutDuration =
        pOut->HasFlag(kAnimCueFlag_Loop) ? kfLoopDuration : pOut->GetDuration();
    // An outgoing animation that has reached its end switches the two cross-fade kinds to their
    // counterparts; other kinds stay as asked. A looping one does not get here, thanks to
    // kfLoopDuration.
    if (pOut->GetTime() >= fOutDuration) {
        if (muiTransition == kTransition_CrossFade)
            muiTransition = kTransition_CrossFadeOut;
        else if (muiTransition == kTransition_CrossFadeIn)
            muiTransition = kTransition_CrossFadePaused;
    }

    float fDuration = fTransition;
    // The duration is then a share of what is left to play: 0.25 with a 4 second animation started
    // at 2 gives 0.5.
    if (muiTransitionBlenderFlags & kTransitionBlender_RelativeDuration)
        fDuration *= mfAnimDuration - mfStartTime;
    const bool bZeroTree =
        mpResAnim && mpResAnim->GetType() == kCMResourceType_AnimTree && mfAnimDuration == 0.0f;
    // These cases escape the cap below. A tree of zero duration must, since the cap would come to
    // 0 and remove its fade. Otherwise, with duration 3, start 1 and speed 2, the cap is 0.99 * 2
    // / 2 = 0.99 seconds, so a fade of 1.5 is cut to 0.99.
    const bool bKeep = (muiAnimCueFlags & kAnimCueFlag_Loop) ||
                       muiTransition == kTransition_CrossFadeIn ||
                       muiTransition == kTransition_CrossFadePaused || bZeroTree;
    // The fade runs in frame time and ends just before the new animation does, which plays for
    // (duration - start) / speed seconds; at speed 0 it never ends.
    if (!bKeep && mfStartSpeed > 0.0f)
        fDuration = BUMin(fDuration, 0.99f * (mfAnimDuration - mfStartTime) / mfStartSpeed);
    mfTransitionDuration = fDuration;
    // A transition that would last no time at all is no transition.
    if (!(mfTransitionDuration > 0.0f)) {
        // Negative durations end here too, as does a capped fade into an animation that starts at
        // its very end.
        muiTransition = kTransition_None;
        mfTransitionDuration = 0.0f;
    }
    return true;
}

bool AnimPlayInfo::ValidateAnimCueLoop(ANAnimationHandler& handler, ANAnimCue* pCue,
                                       AnimCueParams* pParams)
{
    // Borrowed from the cue to read the playing index; no usage is taken. It must be out of
    // mpResAnimCue before any return, or Free would release a usage that the cue still needs.
    mpResAnimCue = pCue->GetResource();
    if (pParams->uiAnimCueFlags & kAnimCueFlag_KeepIndexOnLoop && mpResAnimCue)
        muiForcedIndex = static_cast<u32>(mpResAnimCue->AnimationGetIndex(pCue->GetPlayingAnim()));
    const ANAnimSlot* pSlot = pCue->GetCurrentAnim();
    muiOldCRC = pSlot ? CRCOf(pSlot->mpResource) : 0xFFFFFFFF;
    mbReleaseRes = true;
    // The cue keeps its own usage of the cue resource; the loop takes none.
    RZAnimationCue* pCueRes = std::exchange(mpResAnimCue, nullptr);
    if (!pCueRes || !ANValidation::ValidateAnimCueResource(handler, pCueRes, *this))
        return false;
    // The numbers are copied as they stand, without the range checks that ValidateAnimCue makes,
    // and a loop has no transition.
    mfAdditiveFactor = pParams->fAdditiveFactor;
    mfStartSpeed = pParams->fStartSpeed;
    mfStartTime = pParams->fStartTime;
    muiAnimCueFlags = pParams->uiAnimCueFlags;
    muiTransition = kTransition_None;
    mfTransitionDuration = 0.0f;
    return true;
}

bool AnimPlayInfo::ValidateCutscene(ANAnimationHandler& handler, ANAnimCue*, AnimCueParams* pParams)
{
    Free();
    mbReleaseRes = true;
    // The handle names an animation directly here, not a cue, so mpResAnimCue stays null and no
    // random choice is made.
    mpResAnim = ANValidation::ValidateResourceType(handler, pParams->hAnimCueHandle, true,
                                                   mfAnimDuration, mbAnimAdditive);
    if (!mpResAnim) {
        mfAnimDuration = 0.0f;
        mbAnimAdditive = false;
        return false;
    }
    mfAdditiveFactor = ANValidation::ValidateAdditiveFactor(pParams->fAdditiveFactor, 1.0f);
    mfStartSpeed = ANValidation::ValidateSpeed(pParams->fStartSpeed, 1.0f);
    mfStartTime = ANValidation::ValidateTime(mfAnimDuration, pParams->fStartTime, 0.0f);
    muiAnimCueFlags = ANValidation::ValidateAnimFlags(pParams->uiAnimCueFlags);
    // The transition is stored unchecked: no cap on its duration and no comparison with the
    // outgoing animation, unlike in ValidateAnimCue.
    mbTransitionUseCurrentState = pParams->transition != kTransition_None;
    muiTransition = pParams->transition;
    mfTransitionDuration = pParams->fTransitionDuration;
    mbReleaseRes = false;
    return true;
}

// The single checks

float ANValidation::ValidateAdditiveFactor(float fValue, float fFallback)
{
    return std::isfinite(fValue) ? BUClampF(fValue, 0.0f, 1.0f) : fFallback;
}

float ANValidation::ValidateSpeed(float fValue, float fFallback)
{
    if (!std::isfinite(fValue))
        return fFallback;
    // Negative speeds become 0, so nothing plays backwards.
    return fValue > 0.0f ? fValue : 0.0f;
}

float ANValidation::ValidateTime(float fDuration, float fValue, float fFallback)
{
    // The fallback is returned unclamped, so a caller must pass one that lies within the duration.
    return std::isfinite(fValue) ? BUClampF(fValue, 0.0f, fDuration) : fFallback;
}

AnimCueFlags_e ANValidation::ValidateAnimFlags(u32 uiFlags)
{
    const auto eFlags = AnimCueFlags_e(uiFlags);
    // Looping wins over holding the last frame: with both flags set, the hold flag is dropped.
    return eFlags & kAnimCueFlag_Loop ? eFlags & ~kAnimCueFlag_HoldLastFrame : eFlags;
}

bool ANValidation::ValidateBone(const GO3dObjBC& obj, BoneID uiBone)
{
    const RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    // Valid indices run from 0 to the node count less one; an object without a hierarchy has no
    // valid bone.
    return pHierarchy && uiBone < pHierarchy->GetNbNodes();
}

bool ANValidation::ValidateBone(const ANAnimationHandler& handler, BoneID uiBone)
{
    return ValidateBone(handler.GetObj(), uiBone);
}

RZResource* ANValidation::ValidateResourceLoaded(ResourceHandle hResource)
{
    RZResource* pResource = RZResourceMgrBC::sHandles.GetObj(hResource);
    if (!pResource)
        return nullptr;
    // The usage is taken before the load state is asked. On success it passes to the caller, who
    // must release it.
    pResource->Get();
    if (!pResource->IsResLoaded(false)) {
        pResource->Release();
        return nullptr;
    }
    return pResource;
}

RZCutScene* ANValidation::ValidateCutsceneResource(ResourceHandle hResource)
{
    RZResource* pResource = RZResourceMgrBC::sHandles.GetObj(hResource);
    if (!pResource)
        return nullptr;
    pResource->Get();
    auto* pCutscene = pResource->As<RZCutScene>();
    // A cutscene without objects is refused just like a resource of another type.
    if (!pCutscene || pCutscene->mpCutSceneObj.IsEmpty()) {
        pResource->Release();
        return nullptr;
    }
    return pCutscene;
}

RZResource* ANValidation::ValidateResourceType(ANAnimationHandler& handler,
                                               ResourceHandle hResource, bool bFromCutscene,
                                               float& fDuration, bool& bAdditive)
{
    RZResource* pResource = ValidateResourceLoaded(hResource);
    if (!pResource)
        return nullptr;
    bool bValid = false;
    switch (pResource->GetType()) {
    case kCMResourceType_HAnim:
        bValid = ValidateAnimKFResource(handler, static_cast<RZHAnim*>(pResource), bFromCutscene,
                                        fDuration, bAdditive);
        break;
    case kCMResourceType_AnimTree:
        bValid = ValidateAnimTreeResource(handler, static_cast<RZAnimTree*>(pResource), fDuration,
                                          bAdditive);
        break;
    case kCMResourceType_HAnimProc: bValid = true; break;
    default: break;
    }
    // Failure drops the usage taken by ValidateResourceLoaded, so a null result leaves the caller
    // nothing to release.
    if (!bValid) {
        pResource->Release();
        return nullptr;
    }
    return pResource;
}

bool ANValidation::ValidateAnimKFResource(ANAnimationHandler& handler, RZHAnim* pAnim,
                                          bool bFromCutscene, float& fDuration, bool& bAdditive)
{
    // Without an installed check every keyframe animation is refused. The duration test is written
    // as a negation so that NaN fails as well as 0.
    if (!gpfnKeyframeDataCheck || !gpfnKeyframeDataCheck(handler, *pAnim, bFromCutscene) ||
        !(pAnim->mAnimInfo.fDuration > 0.0f))
        return false;
    fDuration = pAnim->mAnimInfo.fDuration;
    bAdditive = pAnim->mAnimInfo.uiFlags & RZAnimInfo::kFlag_Additive;
    return true;
}

bool ANValidation::ValidateAnimTreeResource(ANAnimationHandler& handler, RZAnimTree* pTree,
                                            float& fDuration, bool& bAdditive)
{
    // A tree is accepted even if no leaf is usable; it then has duration 0 and is not additive. It
    // is additive only if all its usable leaves are.
    fDuration = 0.0f;
    bool bAllAdditive = true;
    bool bAny = false;
    bool bMainSeen = false;
    for (const RZBlendTreeAnim& leaf : pTree->mpAnimsInfo) {
        if (!leaf.pAnimCue || leaf.pAnimCue->GetHandle() == kResourceHandleInvalid)
            continue;
        // The scratch request owns the leaf's animation for one pass of the loop and releases it
        // as it goes out of scope. The leaf's cue is never stored in it, so that is not released.
        AnimPlayInfo scratch;
        if (!ValidateAnimCueResource(handler, leaf.pAnimCue, scratch))
            continue;
        bAny = true;
        bAllAdditive = bAllAdditive && scratch.mbAnimAdditive;
        if (bMainSeen)
            continue;
        // The first leaf with bit 0x8 fixes the duration; later leaves count only for additivity.
        // Plain leaves of 2 and 3.5 seconds followed by such a leaf of 1.2 give 1.2, and without
        // it they give 3.5.
        if (leaf.uiLeafFlags & 0x8) {
            fDuration = scratch.mfAnimDuration;
            bMainSeen = true;
        } else if (leaf.uiLeafFlags & 0x1) {
            fDuration = kfAnimDurationForever;
        } else {
            fDuration = BUMax(fDuration, scratch.mfAnimDuration);
        }
    }
    bAdditive = bAny && bAllAdditive;
    if (!bAny)
        fDuration = 0.0f;
    return true;
}

bool ANValidation::ValidateAnimCueResource(ANAnimationHandler& handler, RZAnimationCue* pCue,
                                           AnimPlayInfo& request)
{
    const ResourceHandle hAnim =
        pCue->AnimationGetRandom(request.muiForcedIndex, request.muiOldCRC);
    // An animation from an earlier choice is given back before its pointer is overwritten, but
    // only if the request owns it.
    if (request.mbReleaseRes)
        RZSafeRelease(request.mpResAnim);
    request.mpResAnim = nullptr;
    if (hAnim != kResourceHandleInvalid) {
        request.mpResAnim = ValidateResourceType(
            handler, hAnim, request.muiAnimCueFlags & kAnimCueFlag_FromCutscene,
            request.mfAnimDuration, request.mbAnimAdditive);
    }
    if (!request.mpResAnim) {
        request.mfAnimDuration = 0.0f;
        request.mbAnimAdditive = false;
        return false;
    }
    return true;
}
