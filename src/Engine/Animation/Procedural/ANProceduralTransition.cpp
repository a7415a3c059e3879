/*
 * Builds transition slots whose outgoing side is a pose made on the spot and whose incoming side
 * is the requested animation. CreateTransition picks the pose maker by the record's struct id; the
 * maker checks the record, returns the pose and fills the AnimPlayInfo from which the incoming
 * side is then started. The frozen kind captures the bones as they stand, while the additive kind
 * stores the difference to an animation's first frame and weights it by the fade in its Update. A
 * refusal at either step yields null.
 */
#include "Engine/Animation/Procedural/ANProceduralTransition.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Procedural/ANProceduralTransitionBone.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Animation/TreeStruct/ANTree.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZAnimProc.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZCurve.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <cmath>

namespace {

constexpr u32 kFrozenRecordSize = sizeof(AnimCueProcTransition);
constexpr u32 kAddRecordSize = sizeof(AnimCueProcTransitionAdd);
/// Within this of the identity, in each component, an offset rotation counts as none.
constexpr float kfSameRotation = 0.0001f;

/// The held side of these transitions never plays on, so only these two kinds make sense.
Transitions_e HeldKind(Transitions_e eKind)
{
    return eKind == kTransition_CrossFadeOut || eKind == kTransition_CrossFadePaused
               ? eKind
               : kTransition_CrossFadePaused;
}

/// A loaded cue resource with its chosen animation in `info`; false, keeping nothing, if the
/// handle names no loaded cue or the cue offers nothing that plays.
bool ValidateCue(ANAnimationHandler& handler, ResourceHandle hCue, AnimPlayInfo& info)
{
    // Set before anything is held, so that Free on a refused path gives the resource back; the
    // callers clear it once they keep the result.
    info.mbReleaseRes = true;
    RZResource* pRes = ANValidation::ValidateResourceLoaded(hCue);
    if (!pRes)
        return false;
    if (pRes->GetType() != kCMResourceType_AnimCue) {
        // The resource is not in info yet, so it is released here directly; from the assignment
        // below on, info.Free does it.
        pRes->Release();
        return false;
    }
    info.mpResAnimCue = static_cast<RZAnimationCue*>(pRes);
    if (!ANValidation::ValidateAnimCueResource(handler, info.mpResAnimCue, info)) {
        info.Free();
        return false;
    }
    return true;
}

void TakeTransition(AnimPlayInfo& info, const AnimCueParams& params, Transitions_e eKind,
                    float fDuration)
{
    info.muiAnimCueFlags = params.uiAnimCueFlags;
    info.muiTransition = eKind;
    info.mfTransitionDuration = fDuration;
    info.muiTransitionBlenderFlags =
        params.uiTransitionBlenderFlags & kTransitionBlender_MoveIncoming;
}

/// The first present bone from `uiFrom` on; the bone count when there is none.
u32 NextPresentBone(const ANAnimBuffer& buffer, u32 uiFrom)
{
    while (uiFrom < buffer.uiBonesCount && !buffer.HasBone(uiFrom))
        ++uiFrom;
    return uiFrom;
}

// The offset D that, added on B, gives A:  qD = conj(qB)·qA,  tD = tA − tB,  sD = sA / sB.
bool MakeOffset(const CMTransforms& a, const CMTransforms& b, CMTransforms& d)
{
    // For example, A at height 1.2 over B at 1.0 gives a translation of 0.2, and a scale of 3 over
    // 2 gives 1.5. Scale is a ratio, so its neutral value is 1, not 0.
    d.rot = b.rot.Conjugate() * a.rot;
    d.trans = a.trans - b.trans;
    d.scale = {a.scale.x / b.scale.x, a.scale.y / b.scale.y, a.scale.z / b.scale.z};
    const BUQuaternion id = BUQuaternion::Identity();
    // A component of 0.0001 is the sine of half the angle, so a turn of up to about 0.0002
    // radians, near 0.01 degree, passes for none. Rounding in the product could otherwise mark
    // unmoved bones as offset.
    const bool bSameRot = std::fabs(d.rot.x - id.x) <= kfSameRotation &&
                          std::fabs(d.rot.y - id.y) <= kfSameRotation &&
                          std::fabs(d.rot.z - id.z) <= kfSameRotation &&
                          std::fabs(d.rot.w - id.w) <= kfSameRotation;
    return !(bSameRot && d.trans == kvZero && d.scale == BUVector3(1.0f));
}

/// A start pose made by a procedural controller; deleted again when it refuses the record.
template <class Pose>
ANAnimSlot* MakePose(ANAnimationHandler& handler, ANAnimCue& cue, AnimCueParams& params,
                     AnimPlayInfo& info)
{
    auto* pPose = new Pose();
    if (pPose->InitTransition(handler, &cue, params, info))
        return pPose;
    delete pPose;
    return nullptr;
}

} // namespace

// Creation

ANAnimSlot* ANProceduralTransition::CreateTransition(ANAnimationHandler& handler, ANTree&,
                                                     ANAnimCue& cue, AnimCueParams* pParams)
{
    AnimPlayInfo info;
    ANAnimSlot* pPose = nullptr;
    switch (pParams->uiStructId) {
    case kSId_ProceduralTransitionBone:
        pPose = MakePose<ANProceduralTransitionBone>(handler, cue, *pParams, info);
        break;
    case kSId_ProceduralTransitionAuto:
        pPose = MakePose<ANProceduralTransitionAuto>(handler, cue, *pParams, info);
        break;
    case kSId_ProceduralTransition: pPose = InitTransition(handler, *pParams, info); break;
    case kSId_ProceduralTransitionAdd:
        pPose = ANProceduralTransitionAdd::InitTransition(handler, &cue, *pParams, info);
        break;
    default: break; // A ragdoll hands over to the animation through none of these.
    }
    if (!pPose)
        return nullptr;

    // The additive constructor casts the record without checking it; that holds because a non-null
    // pose means InitTransition has already matched its id and size.
    ANAnimationTrans* pTrans = pParams->uiStructId == kSId_ProceduralTransitionAdd
                                   ? new ANProceduralTransitionAdd(handler, *pParams)
                                   : new ANAnimationTrans(handler, kAnimation_AnimationTransition);
    // The held pose goes in first, then the incoming animation. If that one fails, the slot
    // already has the pose playing, so it is stopped before it is deleted.
    pTrans->GetOutgoingCue()->PlayProceduralTransition(handler, pPose);
    if (!pTrans->PlayProceduralTransition(handler, info)) {
        pTrans->Stop(handler);
        delete pTrans;
        return nullptr;
    }
    return pTrans;
}

// The frozen pose

ANAnimSlot* ANProceduralTransition::InitTransition(ANAnimationHandler& handler,
                                                   AnimCueParams& params, AnimPlayInfo& info)
{
    if (params.uiStructId != kSId_ProceduralTransition || params.uiSizeof != kFrozenRecordSize)
        return nullptr;
    auto& record = static_cast<AnimCueProcTransition&>(params);
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones.
    if (!(record.fProcTransitionDuration > 0.0f))
        return nullptr;
    record.uiProcTransition = HeldKind(record.uiProcTransition);
    if (!ValidateCue(handler, record.hAnimCueToTransitionTo, info))
        return nullptr;
    // Cleared once validation has succeeded: info goes on to start the incoming animation after
    // this returns, and must not give the cue back meanwhile.
    info.mbReleaseRes = false;
    TakeTransition(info, params, record.uiProcTransition, record.fProcTransitionDuration);

    ANAnimBuffer* pPose = Buffer::GetBufferFromMemory(handler, true);
    ANUtils::FillBufferWithCurrentBonePos(handler, *pPose);
    const u32 uiNodes = handler.GetBufferSizes().uiBonesCount;
    // A null list leaves out no bone. Ids beyond the skeleton or the buffer are skipped, and a
    // repeated id is cleared again without effect.
    for (u32 i = 0; record.puiNotInTransitionBonesID && i < record.uiNotInTransitionBonesCount;
         ++i) {
        const u32 uiBone = record.puiNotInTransitionBonesID[i];
        if (uiBone >= uiNodes || uiBone >= pPose->uiBonesCount)
            continue;
        // With bones 0, 1 and 2 present, leaving out 0 and then 1 moves the first used bone to 1
        // and then to 2; leaving out 1 and then 0 goes from 0 straight to 2. The last used bone
        // stays, as a range may hold absent bones.
        pPose->ClearBone(uiBone);
        if (pPose->uiFirstUsedBone == uiBone)
            pPose->uiFirstUsedBone = NextPresentBone(*pPose, uiBone);
    }

    auto* pSlot = new ANAnimStatic();
    pSlot->InitFromBuffer(pPose, gpAnimationMgrPtr->GetAnimProcRes(kAnimation_ProcTransition));
    return pSlot;
}

// The additive offset

ANProceduralTransitionAdd::ANProceduralTransitionAdd(ANAnimationHandler& handler,
                                                     const AnimCueParams& params)
    : ANAnimationTrans(handler, kAnimation_ProcTransitionAdd)
{
    const auto& record = static_cast<const AnimCueProcTransitionAdd&>(params);
    if (record.hBlendCurveHandle == kResourceHandleInvalid)
        return;
    RZResource* pRes = gpResourceMgrPtr->GetRes(record.hBlendCurveHandle);
    if (pRes && pRes->GetType() == kCMResourceType_Curve) {
        // Takes the usage that the destructor gives back. A handle that yields no resource, or one
        // of another type, leaves the curve null, and Update then uses the fade as it is.
        pRes->Get();
        mpBlendCurve = static_cast<RZCurve*>(pRes);
    }
}

ANProceduralTransitionAdd::~ANProceduralTransitionAdd()
{
    RZSafeRelease(mpBlendCurve);
}

// Measures the offset between what the cue shows now and the first frame of the target animation,
// then holds it in a static slot. Unlike the frozen pose, it needs an object with physics.
ANAnimSlot* ANProceduralTransitionAdd::InitTransition(ANAnimationHandler& handler, ANAnimCue* pCue,
                                                      AnimCueParams& params, AnimPlayInfo& info)
{
    if (params.uiStructId != kSId_ProceduralTransitionAdd || params.uiSizeof != kAddRecordSize ||
        !(params.fTransitionDuration > 0.0f) || !handler.GetObj().GetPhysic())
        return nullptr;
    const auto& record = static_cast<const AnimCueProcTransitionAdd&>(params);

    // Stays in scope to the end, since the animation measured against may belong to it. Without a
    // target handle that animation is the incoming one; with one, a target that fails validation
    // or is no keyframe animation refuses the whole transition.
    AnimPlayInfo target;
    if (record.hTargetAnimCueHandle != kResourceHandleInvalid &&
        (!ValidateCue(handler, record.hTargetAnimCueHandle, target) ||
         target.mpResAnim->GetType() != kCMResourceType_HAnim))
        return nullptr;
    if (!ValidateCue(handler, params.hAnimCueHandle, info))
        return nullptr;
    const RZResource* pTargetAnim = target.mpResAnim ? target.mpResAnim : info.mpResAnim;

    ANAnimBuffer* pNow = handler.BufferGetTemp();
    ANAnimBuffer* pFirst = handler.BufferGetTemp();
    pCue->SimulateUpdate(handler, pNow);
    ANJobsBlend::ResetUpdate(pFirst);
    const bool bFilled =
        ANUtils::FillBufferWithAnim(handler, *pFirst, pTargetAnim->GetHandle(), 0.0f, nullptr);
    ANAnimBuffer* pOffset = nullptr;
    if (bFilled) {
        pOffset = Buffer::GetBufferFromMemory(handler, true);
        ANJobsBlend::ResetUpdate(pOffset);
        const u32 uiBones = BUMin(pNow->uiBonesCount, pFirst->uiBonesCount);
        for (u32 b = 0; b < BUMin(uiBones, pOffset->uiBonesCount); ++b) {
            // A bone missing from either pose, or with nothing to add, stays unmarked, and the
            // incoming animation then shows there unaltered.
            if (!pNow->HasBone(b) || !pFirst->HasBone(b) ||
                !MakeOffset(pNow->pTRS[b], pFirst->pTRS[b], pOffset->pTRS[b]))
                continue;
            pOffset->SetBone(b);
            // Blends read only the used range, so it must cover every bone given.
            pOffset->uiFirstUsedBone = BUMin(pOffset->uiFirstUsedBone, b);
            pOffset->uiLastUsedBone = BUMax(pOffset->uiLastUsedBone, b);
        }
        pOffset->uiBufferFlags |= kANBufferFlag_Additive | kANBufferFlag_HasContent;
    }
    ANAnimationHandler::BufferReleaseTemp(pFirst);
    ANAnimationHandler::BufferReleaseTemp(pNow);
    // The release flag in info is still set here, so Free gives back the incoming cue.
    if (!pOffset) {
        info.Free();
        return nullptr;
    }

    info.mbAnimAdditive = true;
    info.mbReleaseRes = false;
    TakeTransition(info, params, kTransition_CrossFadeOut, params.fTransitionDuration);
    auto* pSlot = new ANAnimStatic();
    pSlot->InitFromBuffer(pOffset, gpAnimationMgrPtr->GetAnimProcRes(kAnimation_ProcTransitionAdd));
    return pSlot;
}

bool ANProceduralTransitionAdd::Update(ANAnimationHandler&, ANUpdateNode&)
{
    const ANBlender* pRoot = mpAnimTree ? mpAnimTree->GetRootBlender() : nullptr;
    ANAnimCue* pOffsetCue = GetOutgoingCue();
    if (!pRoot || !pOffsetCue)
        return true;
    // The fade is the root blender's own, linear or cubic by its flag. A factor of 0.25 without a
    // curve adds a quarter of the offset; with one, the curve's value at 0.25 is the weight.
    const float f = pRoot->muiParamsBlenderFlags & kBlenderFade_Linear
                        ? pRoot->mFadeInfo.GetLinearFadeFactor(pRoot->mfFadeBase)
                        : pRoot->mFadeInfo.GetCubicFadeFactor(pRoot->mfFadeBase);
    const float fWeight = mpBlendCurve ? mpBlendCurve->GetYPercentFromXPercent(f) : f;
    if (pOffsetCue->mBuffer.mpBuffer)
        pOffsetCue->mBuffer.mpBuffer->fAdditiveFactor = fWeight;
    // The offset is copied into the cue's buffer only while their additivity differs, so the
    // weight goes on the offset itself too.
    const ANAnimSlot* pSlot = pOffsetCue->GetCurrentAnim();
    if (pSlot && pSlot->GetType() == kAnimation_AnimationStatic)
        if (ANAnimBuffer* pOffset = static_cast<const ANAnimStatic*>(pSlot)->GetBuffer())
            pOffset->fAdditiveFactor = fWeight;
    return true;
}
