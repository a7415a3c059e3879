#include "Engine/Animation/Jobs/ANJobsBlend.h"

#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

#include <cstring>

namespace {

u32 MinBones(const ANAnimBuffer& a, const ANAnimBuffer& b)
{
    return BUMin(a.uiBonesCount, b.uiBonesCount);
}

u32 MinMorphs(const ANAnimBuffer& a, const ANAnimBuffer& b)
{
    return BUMin(a.uiMorphsCount, b.uiMorphsCount);
}

CMTransforms Mix(const CMTransforms& a, const CMTransforms& b, float f)
{
    return {Lerp(a.trans, b.trans, f), Nlerp(a.rot, b.rot, f), Lerp(a.scale, b.scale, f)};
}

/// An additive pose is a change from rest: its translation adds, its rotation turns after.
CMTransforms AddOnto(const CMTransforms& base, const CMTransforms& add, float fFactor)
{
    const BUQuaternion qTurn = Nlerp(BUQuaternion::Identity(), add.rot, fFactor);
    return {base.trans + add.trans * fFactor, Normalized(base.rot * qTurn),
            Mul(base.scale, Lerp(BUVector3(1.0f), add.scale, fFactor))};
}

void MarkUsed(ANAnimBuffer& dst)
{
    dst.uiFirstUsedBone = 0;
    dst.uiLastUsedBone = dst.uiBonesCount ? dst.uiBonesCount - 1 : 0;
    dst.uiBufferFlags |= kANBufferFlag_HasContent;
}

/// dst = base with the present bones of `over` in place of its own, or added onto them.
void Layer(ANAnimBuffer& dst, const ANAnimBuffer& base, const ANAnimBuffer& over, bool bAdd)
{
    if (&dst != &base)
        ANJobsBlend::Replace(dst, base);
    for (u32 i = 0; i < MinBones(dst, over); ++i) {
        if (!over.HasBone(i))
            continue;
        dst.pTRS[i] = bAdd && dst.HasBone(i)
                          ? AddOnto(dst.pTRS[i], over.pTRS[i], over.fAdditiveFactor)
                          : over.pTRS[i];
        dst.SetBone(i);
    }
    for (u32 i = 0; i < MinMorphs(dst, over); ++i) {
        if (over.pfMorphs[i] == kfMorphNotSet)
            continue;
        const bool bBoth = bAdd && dst.pfMorphs[i] != kfMorphNotSet;
        dst.pfMorphs[i] =
            bBoth ? dst.pfMorphs[i] + over.pfMorphs[i] * over.fAdditiveFactor : over.pfMorphs[i];
    }
    MarkUsed(dst);
}

/// dst = base with `add` added onto it, bone by bone, so that dst may be `add` itself.
void AddUnder(ANAnimBuffer& dst, const ANAnimBuffer& add, const ANAnimBuffer& base)
{
    for (u32 i = 0; i < MinBones(add, base) && i < dst.uiBonesCount; ++i) {
        const bool bBase = base.HasBone(i);
        const bool bAdd = add.HasBone(i);
        if (bBase)
            dst.pTRS[i] =
                bAdd ? AddOnto(base.pTRS[i], add.pTRS[i], add.fAdditiveFactor) : base.pTRS[i];
        else if (!bAdd)
            dst.ClearBone(i);
        if (bBase || bAdd)
            dst.SetBone(i);
    }
    for (u32 i = 0; i < MinMorphs(add, base) && i < dst.uiMorphsCount; ++i) {
        const float fAdd = add.pfMorphs[i];
        const float fBase = base.pfMorphs[i];
        dst.pfMorphs[i] = fBase == kfMorphNotSet || fAdd == kfMorphNotSet
                              ? (fBase == kfMorphNotSet ? fAdd : fBase)
                              : fBase + fAdd * add.fAdditiveFactor;
    }
    dst.uiBufferFlags &= ~kANBufferFlag_Additive;
    dst.fAdditiveFactor = 1.0f;
    MarkUsed(dst);
}

} // namespace

void ANJobsBlend::ResetUpdate(ANAnimBuffer& buffer)
{
    std::memset(buffer.puiTRSFlags, 0, (buffer.uiBonesCount + 7) / 8);
    for (u32 i = 0; i < buffer.uiMorphsCount; ++i)
        buffer.pfMorphs[i] = kfMorphNotSet;
    buffer.uiFirstUsedBone = buffer.uiBonesCount;
    buffer.uiLastUsedBone = 0;
    buffer.uiBufferFlags &= ~(kANBufferFlag_HasContent | kANBufferFlag_Additive);
    buffer.fAdditiveFactor = 1.0f;
}

void ANJobsBlend::Replace(ANAnimBuffer& dst, const ANAnimBuffer& src)
{
    if (&dst == &src)
        return;
    const u32 uiBones = MinBones(dst, src);
    std::memcpy(dst.puiTRSFlags, src.puiTRSFlags, (uiBones + 7) / 8);
    std::memcpy(dst.pTRS, src.pTRS, uiBones * sizeof(CMTransforms));
    std::memcpy(dst.pfMorphs, src.pfMorphs, MinMorphs(dst, src) * sizeof(float));
    dst.uiFirstUsedBone = src.uiFirstUsedBone;
    dst.uiLastUsedBone = src.uiLastUsedBone;
    dst.uiBufferFlags = src.uiBufferFlags;
    dst.fAdditiveFactor = src.fAdditiveFactor;
}

void ANJobsBlend::Blend(ANAnimBuffer& dst, const ANAnimBuffer& left, const ANAnimBuffer& right,
                        float fWeight)
{
    for (u32 i = 0; i < MinBones(left, right) && i < dst.uiBonesCount; ++i) {
        const bool bLeft = left.HasBone(i);
        const bool bRight = right.HasBone(i);
        if (!bLeft && !bRight) {
            dst.ClearBone(i);
            continue;
        }
        dst.pTRS[i] = bLeft && bRight ? Mix(left.pTRS[i], right.pTRS[i], fWeight)
                                      : (bLeft ? left.pTRS[i] : right.pTRS[i]);
        dst.SetBone(i);
    }
    for (u32 i = 0; i < MinMorphs(left, right) && i < dst.uiMorphsCount; ++i) {
        const float fLeft = left.pfMorphs[i];
        const float fRight = right.pfMorphs[i];
        if (fLeft == kfMorphNotSet || fRight == kfMorphNotSet)
            dst.pfMorphs[i] = fLeft == kfMorphNotSet ? fRight : fLeft;
        else
            dst.pfMorphs[i] = fLeft + (fRight - fLeft) * fWeight;
    }
    MarkUsed(dst);
}

void ANJobsBlend::JobBlend(ANJobBlendBuffers& job)
{
    ANAnimBuffer& dst = *job.pResultBuffer;
    const ANAnimBuffer& left = *job.pLeftBuffer;
    const ANAnimBuffer* pRight = job.pRightBuffer;
    switch (job.uiBlendFlags) {
    case kANBlendJob_Copy: Replace(dst, left); break;
    case kANBlendJob_Layer:
    case kANBlendJob_LayerAdditive: Layer(dst, left, *pRight, false); break;
    case kANBlendJob_Blend:
    case kANBlendJob_BothAdditive: Blend(dst, left, *pRight, job.fBlendFactor); break;
    case kANBlendJob_RightAdditive: Layer(dst, left, *pRight, true); break;
    case kANBlendJob_LeftAdditive: AddUnder(dst, left, *pRight); break;
    default: break;
    }
    if (job.uiBlendFlags & (kANBlendJob_BothAdditive | kANBlendJob_LayerAdditive))
        dst.uiBufferFlags |= kANBufferFlag_Additive;
}
