/*
 * Holds a cue's weighted list of animations and picks one of them by chance. Load fills mRefs, a
 * view over either mOnlyRef or mSeveralRefs, and the other methods work through that view.
 * ResolveCRC turns the stored CRCs into resource pointers and UnresolveCRC gives their usages
 * back, so a pick made before resolving yields an invalid handle.
 */
#include "Engine/Resources/RZAnimationCue.h"

#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Noise/BURand.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr size_t kStoredRefSize = 16;
constexpr int kDrawSteps = 100;

RZResource* FindAnimation(const RZCueAnimRef& ref)
{
    const auto find = [&ref](u32 uiType) {
        return gpResourceMgrPtr->GetResourceByCRC(uiType, ref.uiCRC);
    };
    switch (ref.uiType) {
    case RZCueAnimRef::kType_HAnim: return find(kCMResourceType_HAnim);
    case RZCueAnimRef::kType_Tree: return find(kCMResourceType_AnimTree);
    case RZCueAnimRef::kType_Procedural: return find(kCMResourceType_HAnimProc);
    default: return nullptr;
    }
}

} // namespace

bool RZAnimationCue::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    const u32 uiCount = in.U32();
    if (!in.Expect(uiCount, kStoredRefSize))
        return BUFail("the cue's %u animations are cut short", uiCount);

    mSeveralRefs.Allocate(uiCount == 1 ? 0 : uiCount);
    mRefs = uiCount == 1 ? std::span(&mOnlyRef, 1) : mSeveralRefs.Span();
    // Braced initialisers are evaluated from left to right, so the four fields are read in their
    // stored order.
    for (RZCueAnimRef& ref : mRefs)
        ref = {{in.U32(), in.U32(), in.F32(), in.U32()}, nullptr};
    return true;
}

void RZAnimationCue::Unload()
{
    // The view goes first, as it may point into the array destroyed next.
    mRefs = {};
    mSeveralRefs.Destroy();
}

void RZAnimationCue::ResolveCRC(u32 uiPackageId)
{
    RZResource::ResolveCRC(uiPackageId);
    for (RZCueAnimRef& ref : mRefs)
        ref.pResource = FindAnimation(ref);
}

void RZAnimationCue::UnresolveCRC()
{
    RZResource::UnresolveCRC();
    for (RZCueAnimRef& ref : mRefs)
        RZSafeRelease(ref.pResource);
}

void RZAnimationCue::RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority)
{
    // A cue that is asked for before it knows its animations must not release them later.
    mbAnimationsAcquired = HasResFlag(kRZFlag_Resolved);
    if (!mbAnimationsAcquired)
        return;
    for (const RZCueAnimRef& ref : mRefs)
        gpResourceMgrPtr->AcquireDiscardableData(ref.pResource, ePriority, true);
}

void RZAnimationCue::RequestSpecificSubResourcesUnload()
{
    // Clearing the flag here makes a second unload request do nothing.
    if (!std::exchange(mbAnimationsAcquired, false))
        return;
    for (const RZCueAnimRef& ref : mRefs)
        gpResourceMgrPtr->ReleaseDiscardableData(ref.pResource, true);
}

bool RZAnimationCue::IsSpecificSubResourcesLoaded(bool bRecursive) const
{
    for (const RZCueAnimRef& ref : mRefs) {
        // An animation that was not found counts as loaded, or the cue would wait for it forever.
        if (ref.pResource && !ref.pResource->IsResLoaded(bRecursive))
            return false;
    }
    return true;
}

ResourceHandle RZAnimationCue::AnimationGetRandom(u32 uiIndex, u32 uiPreviousCRC) const
{
    // A lone animation is returned without a draw, whatever its probability or its
    // kFlag_NotTwiceInARow.
    if (mRefs.size() == 1)
        return mRefs[0].GetHandle();
    if (uiIndex < mRefs.size() && mRefs[uiIndex].pResource)
        return mRefs[uiIndex].GetHandle();

    // The draw is one of 0.00 to 0.99. With shares of 0.25 and 0.75, a draw of 0.40 misses the
    // range from 0 to 0.25 and picks the second.
    const float fDraw = static_cast<float>(BUSharedRand() % kDrawSteps) / kDrawSteps;
    const RZCueAnimRef* pFirstUsable = nullptr;
    float fSum = 0.0f;
    for (const RZCueAnimRef& ref : mRefs) {
        // A skipped animation adds nothing to the sum, so the ranges may end below 1. With two
        // shares of 0.5 and the first skipped, a draw of 0.70 hits nothing and falls back to
        // pFirstUsable, the second.
        if (ref.uiFlags & RZCueAnimRef::kFlag_NotTwiceInARow && ref.uiCRC == uiPreviousCRC)
            continue;
        // An unresolved animation still uses up its share, which then goes to the fallback.
        const float fFrom = std::exchange(fSum, fSum + ref.fProbability);
        if (!ref.pResource)
            continue;
        if (fDraw >= fFrom && fDraw < fSum)
            return ref.GetHandle();
        if (!pFirstUsable)
            pFirstUsable = &ref;
    }
    return pFirstUsable ? pFirstUsable->GetHandle() : kResourceHandleInvalid;
}

s32 RZAnimationCue::AnimationGetIndex(ResourceHandle hAnimation) const
{
    for (u32 i = 0; i < mRefs.size(); ++i) {
        // Unresolved entries are passed over so that an invalid handle does not match one of them.
        if (mRefs[i].pResource && mRefs[i].GetHandle() == hAnimation)
            return static_cast<s32>(i);
    }
    return -1;
}

u32 RZAnimationCue::AnimationGetHandles(u32 uiMaxCount, ResourceHandle* phOut) const
{
    const u32 uiCount = BUMin(uiMaxCount, GetAnimationCount());
    for (u32 i = 0; i < uiCount; ++i)
        phOut[i] = mRefs[i].GetHandle();
    return uiCount;
}
