/*
 * Makes a bone or a whole object appear to look at a target by adding up to two additive
 * animations, one sideways and one vertical, weighted by the angles to the target. PlayProc copies
 * the parameters, loads the animations and seeds the aim. UpdateProc then resolves the target,
 * limits the turn, picks the slots (0 or 1 sideways, 2 or 3 vertical) and merges their poses into
 * the output. It remembers slots and factors so that a paused update can rebuild the same pose,
 * and Free gives the resources back.
 */
#include "Engine/Animation/Procedural/ANProceduralAutoAdd.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr RZResDiscardablePriority_e kAnimDataPriority = static_cast<RZResDiscardablePriority_e>(2);
/// Less than this and an animation is not worth applying.
constexpr float kfLeastFactor = 0.0001f;
constexpr float kfLeastDistance = 0.001f;
constexpr float kfLeastHorizontalSq = 0.001f;
/// Below this the vertical part is measured against the right axis instead.
constexpr float kfLeastVertical = 0.4f;

/// The angle between two unit vectors, folded to at most π/2: acos |a·b|, taken as
/// atan2(|a×b|, |a·b|), which stays exact near 0 where acos of a rounded 1 does not.
float FoldedAngle(const BUVector3& a, const BUVector3& b)
{
    return std::atan2(Length(Cross(a, b)), std::fabs(Dot(a, b)));
}

} // namespace

ANProceduralAutoAdd::~ANProceduralAutoAdd()
{
    Free();
}

ANProcedural* ANProceduralAutoAdd::Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32)
{
    const BoneID uiBone = static_cast<const AnimCueProcAutoAdd*>(pParams)->uiAnimBoneID;
    if (uiBone != kBoneIDNone && !ANValidation::ValidateBone(handler, uiBone))
        return nullptr;
    return new ANProceduralAutoAdd;
}

void ANProceduralAutoAdd::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    // The earlier layout ends before uiFlags: only what it holds is copied.
    mAAParams = AnimCueProcAutoAdd();
    std::memcpy(static_cast<void*>(&mAAParams), pParams,
                std::min<size_t>(pParams->uiSizeof, sizeof(mAAParams)));
    // A record of the earlier size gets no offset mode and no flags, so its vAnimOffset has no
    // effect and forward stays the At axis. The stored size is raised to match the full structure
    // held here.
    if (pParams->uiSizeof == kAnimCueProcAutoAddV1Size) {
        mAAParams.uiSizeof = sizeof(mAAParams);
        mAAParams.uiAnimBoneOffset = kAnimTargetOffset_None;
        mAAParams.uiFlags = kAnimAutoAdd_None;
    }
    ANProcedural::PlayProc(handler, pParams, uiCount);
    for (u32 i = 0; i < kSlots; ++i) {
        const ResourceHandle hAnim = mAAParams.pAnimDef[i].hAnimKFResource;
        if (hAnim != kResourceHandleInvalid && AddAnim(handler, i, hAnim))
            mpAAInfo[i].fCurrentTime = mpAAInfo[i].pAnimRes->mAnimInfo.fDuration;
    }
    // The aim starts along the matrix's own forward axis, so with a limited reaction speed the
    // first updates turn away from there instead of jumping to the target.
    BUMatrix aim;
    ComputeTargettingMatrix(handler, aim);
    mTarget.vStartPos = aim.Trans();
    mTarget.vPreviousAt = aim.At();
}

bool ANProceduralAutoAdd::UpdateTarget(ANAnimationHandler&, AnimCueParams* pParams, u32)
{
    // Only an auto-additive record has a target at this place; a shorter one would be overrun.
    if (!pParams || pParams->uiStructId != kSId_ProceduralAutoAdd ||
        (pParams->uiSizeof != sizeof(AnimCueProcAutoAdd) &&
         pParams->uiSizeof != kAnimCueProcAutoAddV1Size))
        return false;
    const ProceduralTarget& target = static_cast<const AnimCueProcAutoAdd*>(pParams)->target;
    // Checked before anything is stored, so a refused target leaves the old one in use. mTarget is
    // not reset, and the aim turns on from its present direction.
    if (!ANProcTargetInfo::ValidateTarget(target))
        return false;
    mAAParams.target = target;
    return true;
}

bool ANProceduralAutoAdd::AddAnim(ANAnimationHandler& handler, u32 uiSlot, ResourceHandle hAnim)
{
    ANProcAAInfo& slot = mpAAInfo[uiSlot];
    slot.pAnimRes = nullptr;
    float fDuration = 0.0f;
    bool bAdditive = false;
    RZResource* pRes =
        ANValidation::ValidateResourceType(handler, hAnim, false, fDuration, bAdditive);
    if (!pRes)
        return false;
    // Only additive animations fit, since the pose is added on top of another. A refused resource
    // is released here; an accepted one stays held by the slot, with its data acquired, until Free
    // undoes both.
    if (pRes->GetType() != kCMResourceType_HAnim || !bAdditive) {
        pRes->Release();
        return false;
    }
    gpResourceMgrPtr->AcquireDiscardableData(pRes, kAnimDataPriority, false);
    slot = {static_cast<RZHAnim*>(pRes), 0.0f, 0.0f};
    return true;
}

void ANProceduralAutoAdd::Free()
{
    for (ANProcAAInfo& slot : mpAAInfo) {
        if (!slot.pAnimRes)
            continue;
        gpResourceMgrPtr->ReleaseDiscardableData(slot.pAnimRes, false);
        RZSafeRelease(slot.pAnimRes);
    }
    ANProcedural::Free();
}

void ANProceduralAutoAdd::ComputeTargettingMatrix(ANAnimationHandler& handler, BUMatrix& out) const
{
    const BoneID uiBone = mAAParams.uiAnimBoneID;
    if (uiBone < ANProcUtils::BonesCount(handler))
        ANUtils::ComputeModelWorldMatrix(handler, uiBone, false, &out);
    else
        out = ANProcObjectWorld(handler); // No bone: the object itself looks.
    const BUVector3& vOffset = mAAParams.vAnimOffset;
    // The modes move only the origin of the aim; its axes stay those of the bone or object. Object
    // space replaces the bone's position altogether, while the other two offset it.
    switch (mAAParams.uiAnimBoneOffset) {
    case kAnimTargetOffset_LocalSpace: out.Trans() = out.TransformPoint(vOffset); break;
    case kAnimTargetOffset_ObjectSpace:
        out.Trans() = ANProcObjectWorld(handler).TransformPoint(vOffset);
        break;
    case kAnimTargetOffset_WorldSpace: out.Trans() += vOffset; break;
    case kAnimTargetOffset_None: break;
    }
}

bool ANProceduralAutoAdd::UpdateAnimWithFactor(ANAnimationHandler& handler, ANAnimBuffer* pBuffer,
                                               u32 uiSlot, float fFactor)
{
    ANProcAAInfo& slot = mpAAInfo[uiSlot];
    if (!slot.pAnimRes || fFactor < kfLeastFactor)
        return false;
    // The animation is sampled at its end, and only its weight follows the target. The factor is
    // kept without the update's own weight, which callers apply to the buffer, so a paused update
    // can apply a new one. When the function returns false, buffer and slot are untouched.
    ANUtils::FillBufferWithAnim(handler, *pBuffer, slot.pAnimRes->GetHandle(),
                                slot.pAnimRes->mAnimInfo.fDuration, nullptr);
    pBuffer->uiBufferFlags |= kANBufferFlag_Additive;
    pBuffer->fAdditiveFactor = fFactor;
    slot.fAddFactor = fFactor;
    return true;
}

bool ANProceduralAutoAdd::UpdateAnimWithAngle(ANAnimationHandler& handler, ANAnimBuffer* pBuffer,
                                              u32 uiSlot, float fAngle)
{
    // With an animation made for 1.2 radians, an angle of 0.3 gives 0.25, and 1.5 is held at 1.
    const float fFactor = BUClampF(fAngle / mAAParams.pAnimDef[uiSlot].fAnimRADAngle, 0.0f, 1.0f);
    return UpdateAnimWithFactor(handler, pBuffer, uiSlot, fFactor);
}

bool ANProceduralAutoAdd::UpdatePaused(ANAnimationHandler& handler, ANAnimBuffer* pBuffer)
{
    ANJobsBlend::ResetUpdate(pBuffer);
    // No time has passed, so the slots and factors of the last moving update are used again
    // without resolving the target. The kNoSlot test must precede the indexing of mpAAInfo.
    if (muiRightLeft != kNoSlot &&
        UpdateAnimWithFactor(handler, pBuffer, muiRightLeft, mpAAInfo[muiRightLeft].fAddFactor)) {
        ANAnimBuffer* pSecond = Buffer::GetBuffer(handler);
        ANJobsBlend::ResetUpdate(pSecond);
        if (muiUpDown != kNoSlot &&
            UpdateAnimWithFactor(handler, pSecond, muiUpDown, mpAAInfo[muiUpDown].fAddFactor))
            ANJobsBlend::AddAdd(*pBuffer, *pBuffer, *pSecond, 0.5f);
        Buffer::ReleaseBuffer(pSecond);
        return true;
    }
    return muiUpDown != kNoSlot &&
           UpdateAnimWithFactor(handler, pBuffer, muiUpDown, mpAAInfo[muiUpDown].fAddFactor);
}

// The side animation weighs a / its angle, with a the angle between the forward axis and the
// target's direction in the horizontal plane; the vertical one b / its angle, with b measured in
// the plane of the forward and up axes (or of right and up when the target is nearly sideways).
bool ANProceduralAutoAdd::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    if (update.fAnimWeight == 0.0f)
        return false;
    const float w = BUClampF(update.fAnimWeight, 0.0f, 1.0f);
    ANAnimBuffer* pOut = update.pAnimBuffer;
    if (update.fDeltaT == 0.0f) {
        const bool bApplied = UpdatePaused(handler, pOut);
        if (bApplied)
            pOut->fAdditiveFactor *= w;
        return bApplied;
    }

    const BUMatrix& frame = handler.GetObj().GetFrame().mLocalMat;
    BUVector3 R = Normalized(frame.Right());
    const BUVector3 U = Normalized(frame.Up());
    BUVector3 F = Normalized(frame.At());
    if (mAAParams.uiFlags & kAnimAutoAdd_ForwardIsX) {
        // R takes the old forward axis, so it must be set before F is overwritten. With right (1,
        // 0, 0) and forward (0, 0, 1), the new forward is (1, 0, 0) and the new right (0, 0, -1).
        R = -F;
        F = Normalized(frame.Right());
    }

    BUMatrix aim;
    ComputeTargettingMatrix(handler, aim);
    // The start point follows the bone and must be current before the reaction speed is applied,
    // which measures the direction from it. vPreviousAt carries over from the last update.
    mTarget.vStartPos = aim.Trans();
    ANProcTargetInfo info(handler, mAAParams.uiAnimBoneID, pOut, kBoneIDNone);
    if (!info.ComputeTargetWorld(handler, mAAParams.target, update.fDeltaT))
        return false;
    info.AdjustTargetToReactionSpeed(mAAParams.target, update.fDeltaT, mTarget);

    BUVector3 dir = info.mvConstrainedTargetWS - aim.Trans();
    if (Length(dir) < kfLeastDistance)
        return false;
    dir = Normalized(dir);
    // The projection onto a plane comes first, the part along its normal second.
    BUVector3 vAlong;
    BUVector3 h;
    ANUtils::ProjectOnPlane(dir, U, h, vAlong);
    // A target almost straight above or below, within about 1.8 degrees of the up axis, has no
    // usable horizontal direction, and nothing is applied.
    if (SqrLength(h) < kfLeastHorizontalSq)
        return false;
    const float a = FoldedAngle(Normalized(h), F);
    const u32 uiSide = Dot(dir, R) >= 0.0f ? 0 : 1;
    BUVector3 v;
    BUVector3 vReference = F;
    ANUtils::ProjectOnPlane(dir, R, v, vAlong);
    // Close to sideways, little is left in the forward and up plane and its angle exaggerates the
    // height. For 0.95 right, 0.2 up and 0.24 forward the length is 0.31, so b is taken against R:
    // about 0.21 radians instead of 0.69. Folding lets R serve for the left side too.
    if (Length(v) < kfLeastVertical) {
        ANUtils::ProjectOnPlane(dir, F, v, vAlong);
        vReference = R;
    }
    const float b = FoldedAngle(Normalized(v), vReference);
    const u32 uiVertical = Dot(dir, U) >= 0.0f ? 2 : 3;

    ANJobsBlend::ResetUpdate(pOut);
    // Cleared first, so that a pause repeats only what this update really applied.
    muiRightLeft = muiUpDown = kNoSlot;
    if (UpdateAnimWithAngle(handler, pOut, uiSide, a)) {
        muiRightLeft = uiSide;
        ANAnimBuffer* pSecond = Buffer::GetBuffer(handler);
        ANJobsBlend::ResetUpdate(pSecond);
        // The second pose needs a buffer of its own, which goes back whether or not it was used.
        // After a merge the factor is set to w outright; a side animation alone keeps its own, so
        // 0.25 at weight 0.5 becomes 0.125.
        if (UpdateAnimWithAngle(handler, pSecond, uiVertical, b)) {
            muiUpDown = uiVertical;
            ANJobsBlend::AddAdd(*pOut, *pOut, *pSecond, 0.5f);
            pOut->fAdditiveFactor = w;
        } else {
            pOut->fAdditiveFactor *= w;
        }
        Buffer::ReleaseBuffer(pSecond);
        return true;
    }
    // Reached when the side animation is missing or its weight negligible, as for a target
    // straight ahead but higher, where a is 0. The refused attempt left pOut as it was reset.
    if (UpdateAnimWithAngle(handler, pOut, uiVertical, b)) {
        pOut->fAdditiveFactor *= w;
        muiUpDown = uiVertical;
        return true;
    }
    return false;
}
