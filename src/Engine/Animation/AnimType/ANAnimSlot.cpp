/*
 * Holds what the slot types share: their clock, speed, flags and status, and the slot that replays
 * a frozen pose. Time changes in two steps: PlayBase and SetTime only plan a jump, and
 * SetTimeApply carries it out and tells the keyframe slots to move their cursor. GetDeltaT turns a
 * frame step into animation seconds. Type questions are answered from muiType, which also decides
 * the casts to concrete slots.
 */
#include "Engine/Animation/AnimType/ANAnimSlot.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Resources/RZResource.h"

float ANAnimSlot::WillFinish(float, bool& bWillFinish) const
{
    bWillFinish = false;
    return GetDuration();
}

void ANAnimSlot::PlayBase(const AnimPlayInfo& info)
{
    mfTime = 0.0f;
    // The start time goes in as a planned jump from 0, so the keyframe slots hear of it through
    // OnTimeApplied like any other jump.
    mfTimeDelta = info.mfStartTime;
    mfSpeed = info.mfStartSpeed;
    mfAddFactor = info.mfAdditiveFactor;
    muiAnimFlags = info.muiAnimCueFlags;
    muiRefBoneForInterpolation = info.muiRefBoneForInterpolation;
    muiStatus = kAnimationStatus_Playing;
}

void ANAnimSlot::PlayProc(ANAnimationHandler&, const AnimCueParams& params)
{
    muiStatus = kAnimationStatus_Playing;
    muiAnimFlags = params.uiAnimCueFlags;
}

void ANAnimSlot::SetTime(float fTime)
{
    // Asking for the present time also cancels a jump planned earlier. Transitions cannot be moved
    // this way.
    if (fTime == mfTime || IsTransition()) {
        mfTimeDelta = 0.0f;
        return;
    }
    const float fDuration = GetDuration();
    const float fValid = ANValidation::ValidateTime(fDuration, fTime, mfTime);
    // Keeps the sum within the duration: at 1.5 of 2 seconds, a request for 5 is validated to 2
    // and plans a jump of 0.5.
    mfTimeDelta = BUMin(BUMax(fValid - mfTime, -mfTime), fDuration - mfTime);
    if (muiType == kAnimation_AnimationTree)
        static_cast<ANAnimationTree*>(this)->SetTreeTime(fValid);
}

float ANAnimSlot::SetTimeApply(ANAnimationHandler& handler, ANAnimBuffer* pBuffer)
{
    if (mfTimeDelta != 0.0f) {
        const float fOld = mfTime;
        mfTime += mfTimeDelta;
        mfTimeDelta = 0.0f;
        if (muiType == kAnimation_AnimationKF || muiType == kAnimation_AnimationKFAdd)
            OnTimeApplied(handler, pBuffer, mfTime, fOld);
    }
    return mfTime;
}

float ANAnimSlot::GetDeltaT(float fDeltaT, bool bCanSync, float& fInvSpeed) const
{
    fInvSpeed = 1.0f;
    if (GetStatus() == kAnimationStatus_Paused && !HasFlag(kAnimCueFlag_EndNotClamped))
        return 0.0f;
    if (bCanSync && HasFlag(kAnimCueFlag_UnclampedFrameTime))
        fDeltaT = gpEngineMgrPtr->mEngineTimer.mfUnclampedDelta;
    // Written as a negation so that a NaN speed stops the slot as well; the inverse speed keeps
    // its 1 and nothing is divided by zero.
    if (!(mfSpeed > 0.0f))
        return 0.0f;
    fInvSpeed = 1.0f / mfSpeed;
    return fDeltaT * mfSpeed;
}

AnimationStatus_e ANAnimSlot::GetStatus() const
{
    return IsTransition() ? kAnimationStatus_Interpolating : muiStatus;
}

ResourceHandle ANAnimSlot::GetID() const
{
    return mpResource ? mpResource->GetHandle() : kResourceHandleInvalid;
}

bool ANAnimSlot::IsAdditive() const
{
    if (muiType == kAnimation_AnimationStatic)
        return static_cast<const ANAnimStatic*>(this)->IsBufferAdditive();
    return muiType == kAnimation_AnimationKFAdd || muiType == kAnimation_AutoAdd;
}

bool ANAnimSlot::IsAnimTree() const
{
    return muiType == kAnimation_AnimationTree || IsTransition();
}

bool ANAnimSlot::IsTransition() const
{
    return muiType == kAnimation_AnimationTransition || muiType == kAnimation_ProcTransitionAdd;
}

bool ANAnimSlot::IsProcedural() const
{
    return muiType != kAnimation_AnimationKF && muiType != kAnimation_AnimationKFAdd &&
           muiType != kAnimation_AnimationStatic && !IsAnimTree();
}

void ANAnimSlot::GetParams(AnimCueParams& out) const
{
    out.fStartTime = mfTime;
    out.fStartSpeed = mfSpeed;
    out.fAdditiveFactor = mfAddFactor;
    out.uiAnimCueFlags = AnimCueFlags_e(muiAnimFlags);
    if (muiType == kAnimation_AnimationTransition) {
        const auto* pTrans = static_cast<const ANAnimationTrans*>(this);
        out.fTransitionDuration = GetDuration();
        out.transition = pTrans->muiTransition;
        // The incoming cue is handed the same structure last, so whatever it writes replaces the
        // transition's own values.
        if (const ANAnimCue* pIncoming = pTrans->GetIncomingCue())
            pIncoming->GetParams(out);
    } else if (muiType == kAnimation_ProcUser && out.uiSizeof == 56) {
        // The tag is word 13, the last four of the 56 bytes; the size check keeps the write inside
        // the caller's structure.
        reinterpret_cast<u32*>(&out)[52 / sizeof(u32)] = muiUserTag;
    }
}

// The frozen pose

ANAnimStatic::~ANAnimStatic()
{
    Buffer::ReleaseBuffer(mpAnimBuffer);
    RZSafeRelease(mpResource);
}

void ANAnimStatic::TakeResource(RZResource* pResource)
{
    // Taken before the old usage is released, or passing the resource already held could drop its
    // last usage.
    if (pResource)
        pResource->Get();
    RZSafeRelease(mpResource);
    mpResource = pResource;
}

void ANAnimStatic::Init(ANAnimationHandler& handler, const ANAnimBuffer* pToCopy,
                        RZResource* pResource)
{
    // Later calls reuse the buffer; without a pose to copy its contents stay as they are.
    if (!mpAnimBuffer)
        mpAnimBuffer = Buffer::GetBufferFromMemory(handler, true);
    TakeResource(pResource);
    if (pToCopy)
        Buffer::Copy(*mpAnimBuffer, *pToCopy);
}

void ANAnimStatic::InitFromBuffer(ANAnimBuffer* pBuffer, RZResource* pResource)
{
    mpAnimBuffer = pBuffer;
    TakeResource(pResource);
}

bool ANAnimStatic::IsBufferAdditive() const
{
    return mpAnimBuffer && (mpAnimBuffer->uiBufferFlags & kANBufferFlag_Additive);
}

void ANAnimStatic::Stop(ANAnimationHandler&)
{
    // Only the resource goes back here; the pose stays until the destructor releases it.
    RZSafeRelease(mpResource);
}

bool ANAnimStatic::Update(ANAnimationHandler&, ANUpdateNode& node)
{
    if (node.mpBuffer && mpAnimBuffer)
        ANJobsBlend::Replace(*node.mpBuffer, *mpAnimBuffer);
    node.SetJobIndex(kANJobIndex_Done);
    return true;
}
