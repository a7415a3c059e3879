/*
 * Combines the bones and morphs of one or two animation buffers into a result buffer, by the
 * single operation that JobBlend reads from the job. The bone operations share one path: find the
 * range of bones to visit, write those the inputs hold, then widen the result's range with
 * MergeRange or empty the result with ResetUpdate if nothing was written. Morphs follow in a
 * separate pass, which must come last because the reset unsets them. A bone counts as present by
 * its flag bit, a morph by differing from kfMorphNotSet. Additive buffers hold offsets from rest,
 * weighed by their own fAdditiveFactor.
 */
#include "Engine/Animation/Jobs/ANJobsBlend.h"

#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Platform/Assert.h"

#include <bit>
#include <cstring>

namespace {

// Factors this close to 0 or 1 reduce a blend to a copy.
constexpr float kfNoBlend = 0.001f;
// Below this, Add drops the whole layer. Between this and kfNoBlend the layer's bones are ignored
// but its morphs still count: at 0.0005 a layer morph of 1 adds 0.0005 to the base.
constexpr float kfNoLayer = 0.0001f;

struct BoneRange {
    u32 uiFirst;
    u32 uiLast; ///< Included; below uiFirst for an empty range.
};

/// The bones that either input may hold, within what the result can take.
BoneRange Visited(const ANAnimBuffer& result, const ANAnimBuffer& a, const ANAnimBuffer& b)
{
    // With a using bones 3 to 40, b using 10 to 60 and a result of 50 bones, the range is 3 to 49.
    // For a result without bones the subtraction wraps to the largest u32, so the next line puts 0
    // in its place and IsEmpty tests the count.
    const u32 uiLast = BUMin(BUMax(a.uiLastUsedBone, b.uiLastUsedBone), result.uiBonesCount - 1);
    return {BUMin(a.uiFirstUsedBone, b.uiFirstUsedBone), result.uiBonesCount ? uiLast : 0};
}

bool IsEmpty(const BoneRange& range, const ANAnimBuffer& result)
{
    // The count is tested apart because a result without bones can still give a range of 0 to 0,
    // which looks like one bone. The loops ask this before each step, so an empty range never
    // reaches a bone.
    return result.uiBonesCount == 0 || range.uiFirst > range.uiLast;
}

/// After a write: the result holds its own range, if it had content, and the one visited.
void MergeRange(ANAnimBuffer& result, const BoneRange& range)
{
    // Without content the old range is stale and must not be merged. The test needs the flag as it
    // was before this write, so this has to run ahead of the morph passes, which may set it too.
    if (ANJobsBlend::HasContent(result)) {
        result.uiFirstUsedBone = BUMin(result.uiFirstUsedBone, range.uiFirst);
        result.uiLastUsedBone = BUMax(result.uiLastUsedBone, range.uiLast);
    } else {
        result.uiFirstUsedBone = range.uiFirst;
        result.uiLastUsedBone = range.uiLast;
    }
    result.uiBufferFlags |= kANBufferFlag_HasContent;
}

void Copy(ANAnimBuffer& result, u32 uiBone, const CMTransforms& trs)
{
    result.pTRS[uiBone] = trs;
    result.SetBone(uiBone);
}

using BUPoseMath::BlendRotation;

CMTransforms BlendTRS(const CMTransforms& a, const CMTransforms& b, float fFactor)
{
    return {Lerp(a.trans, b.trans, fFactor), BlendRotation(a.rot, b.rot, fFactor),
            Lerp(a.scale, b.scale, fFactor)};
}

/// BlendTRS into the result's bone, its rotation normalised as the writer puts it in place.
[[gnu::always_inline]] inline void BlendInto(CMTransforms& out, const CMTransforms& a,
                                             const CMTransforms& b, float fFactor,
                                             BUPoseMath::RotationWriter& rotations)
{
    // Every component is read from both inputs before it is written, so out may be the same
    // transform as a or b. The rotation may reach out.rot only at a later Put or at Flush.
    const BUQuaternion qBlend = BUPoseMath::BlendRotationUnnormalised(a.rot, b.rot, fFactor);
    out.trans = Lerp(a.trans, b.trans, fFactor);
    out.scale = Lerp(a.scale, b.scale, fFactor);
    rotations.Put(out.rot, qBlend, true);
}

/// A factor near 0 or 1: each bone of the range from the nearer side where it has one, else from
/// the other. Whether any was written.
bool CopyNearer(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                const BoneRange& range, bool bLeftNearer)
{
    // The far side only fills gaps: with the left nearer, a bone that just the right holds is
    // still copied at full strength. A bone that neither side holds is not cleared, so the result
    // keeps what it had there.
    const ANAnimBuffer& near = bLeftNearer ? left : right;
    const ANAnimBuffer& far = bLeftNearer ? right : left;
    bool bWrote = false;
    for (u32 i = range.uiFirst; i <= range.uiLast; ++i) {
        if (near.HasBone(i))
            Copy(result, i, near.pTRS[i]);
        else if (far.HasBone(i))
            Copy(result, i, far.pTRS[i]);
        else
            continue;
        bWrote = true;
    }
    return bWrote;
}

/// The crossfade of the bones that both sides hold, and a copy of those that one side holds.
/// Whether any was written.
bool BlendRange(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                const BoneRange& range, float fFactor)
{
    // Each bone is written once, so a rotation may wait in the writer while later bones go on.
    BUPoseMath::RotationWriter rotations;
    bool bWrote = false;
    u32 i = range.uiFirst;
    while (i <= range.uiLast) {
        // Eight bones that both sides hold, as most are, go without a test for each.
        const u32 uiByte = i >> 3;
        // The eight must start on a flag byte and lie wholly within the range. For bones 3 to 20,
        // bones 3 to 7 go singly, 8 to 15 can go together, and 16 to 20 go singly again because 16
        // + 7 is past 20.
        if ((i & 7) == 0 && i + 7 <= range.uiLast &&
            (left.puiTRSFlags[uiByte] & right.puiTRSFlags[uiByte]) == 0xFF) {
            for (u32 j = i; j < i + 8; ++j)
                BlendInto(result.pTRS[j], left.pTRS[j], right.pTRS[j], fFactor, rotations);
            // Stands for eight calls of SetBone.
            result.puiTRSFlags[uiByte] = 0xFF;
            bWrote = true;
            i += 8;
            continue;
        }
        const bool bInLeft = left.HasBone(i);
        const bool bInRight = right.HasBone(i);
        if (bInLeft && bInRight) {
            BlendInto(result.pTRS[i], left.pTRS[i], right.pTRS[i], fFactor, rotations);
            result.SetBone(i);
            bWrote = true;
        } else if (bInLeft || bInRight) {
            // A bone on one side only is taken whole, whatever the factor, as there is nothing to
            // fade it against.
            Copy(result, i, bInLeft ? left.pTRS[i] : right.pTRS[i]);
            bWrote = true;
        }
        ++i;
    }
    // Rotations still waiting in the writer are stored here; without this the last bones would
    // keep their old rotation although their flags say they are written.
    rotations.Flush();
    return bWrote;
}

/// b applied after a, as the layers compose.
CMTransforms Compose(const CMTransforms& a, const CMTransforms& b)
{
    // Translations are summed without being turned by a's rotation, and scales multiply per axis.
    // The order matters for the rotation only: a.rot * b.rot is in general not b.rot * a.rot.
    return {a.trans + b.trans, a.rot * b.rot, Mul(a.scale, b.scale)};
}

CMTransforms Weighted(const CMTransforms& additive, float fFactor)
{
    CMTransforms out;
    ANJobsBlend::AddGetTRS(out, additive, fFactor);
    return out;
}

bool IsSet(float fWeight)
{
    // An exact comparison, so the marker must be stored as it is and never go through arithmetic.
    // The morph passes therefore test both inputs before they weigh or mix them.
    return fWeight != kfMorphNotSet;
}

u32 MorphCount(const ANAnimBuffer& result, const ANAnimBuffer& a, const ANAnimBuffer& b)
{
    // The smallest of the three counts keeps an index valid in every buffer. Morphs of the result
    // beyond it are not touched.
    return BUMin(result.uiMorphsCount, BUMin(a.uiMorphsCount, b.uiMorphsCount));
}

/// A layer or two, each weighed by its own factor: the bones of a layer whose factor is negligible
/// count as absent. `both` composes a bone that both layers hold.
template <class Both>
void MixLayers(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right, Both both)
{
    const float fLeft = left.fAdditiveFactor;
    const float fRight = right.fAdditiveFactor;
    const bool bLeft = fLeft > kfNoBlend;
    const bool bRight = fRight > kfNoBlend;
    // With both layers negligible the result stays exactly as it was; it is not emptied.
    if (!bLeft && !bRight)
        return;

    const BoneRange range = Visited(result, left, right);
    bool bWrote = false;
    for (u32 i = range.uiFirst; !IsEmpty(range, result) && i <= range.uiLast; ++i) {
        const bool bInLeft = bLeft && left.HasBone(i);
        const bool bInRight = bRight && right.HasBone(i);
        if (bInLeft && bInRight)
            Copy(result, i, both(left.pTRS[i], right.pTRS[i]));
        else if (bInLeft)
            Copy(result, i, Weighted(left.pTRS[i], fLeft));
        else if (bInRight)
            Copy(result, i, Weighted(right.pTRS[i], fRight));
        else {
            // Unlike the crossfade, a bone that no counted layer holds is removed, so nothing old
            // remains within the visited range.
            result.ClearBone(i);
            continue;
        }
        bWrote = true;
    }
    if (bWrote) {
        MergeRange(result, range);
        result.uiBufferFlags |= kANBufferFlag_Additive;
        // The weights are already worked into the stored bones. With layers of 0.5 and 0.25,
        // keeping either factor would weigh the result a second time when it is added to a pose.
        result.fAdditiveFactor = 1.0f;
    } else {
        ANJobsBlend::ResetUpdate(&result);
        result.uiBufferFlags |= kANBufferFlag_Additive;
    }
}

/// The right layer over a result that is its own left: the right's bones and morphs go over it,
/// and what the right lacks stays, as when the two are apart. A layer of mouth shapes alone thus
/// keeps the body under it.
void LayerInPlace(ANAnimBuffer& result, const ANAnimBuffer& right)
{
    // An empty right layer changes nothing, not even the factor.
    if (&result == &right || !ANJobsBlend::HasContent(right))
        return;
    const BoneRange range = {right.uiFirstUsedBone,
                             BUMin(right.uiLastUsedBone, result.uiBonesCount - 1)};
    bool bWrote = false;
    for (u32 i = range.uiFirst; !IsEmpty(range, result) && i <= range.uiLast; ++i) {
        if (right.HasBone(i)) {
            Copy(result, i, right.pTRS[i]);
            bWrote = true;
        }
    }
    if (bWrote) {
        MergeRange(result, range);
        // The result was the left side, so its flag survives only if the right is additive too.
        // This gives the same answer as the test of both sides in ReplaceBoth.
        if (!ANJobsBlend::IsAdditive(right))
            result.uiBufferFlags &= ~kANBufferFlag_Additive;
    }
    ANJobsBlend::ReplaceMorphs(result, right);
    result.fAdditiveFactor = right.fAdditiveFactor;
}

} // namespace

void ANJobsBlend::JobBlend(ANJobBlendBuffers& job)
{
    // The blender asks for exactly one operation, always on a result and a left pose, and on a
    // right pose too unless it only copies the left.
    const u32 uiOperation = job.uiBlendFlags & kANBlend_Operations;
    BUAssert(std::has_single_bit(uiOperation));
    BUAssert(job.pResultBuffer != nullptr && job.pLeftBuffer != nullptr);
    BUAssert(uiOperation == kANBlend_Replace || job.pRightBuffer != nullptr);
    ANAnimBuffer& result = *job.pResultBuffer;
    const ANAnimBuffer& left = *job.pLeftBuffer;
    switch (uiOperation) {
    case kANBlend_Replace: Replace(result, left); break;
    case kANBlend_ReplaceBoth: ReplaceBoth(result, left, *job.pRightBuffer); break;
    case kANBlend_Blend: Blend(result, left, *job.pRightBuffer, job.fBlendFactor); break;
    case kANBlend_AddOverLeft: Add(result, left, *job.pRightBuffer); break;
    // Add takes the base first and the layer second, so here the sides are swapped: the left is
    // the layer, weighed by its own factor, and the right is the pose under it.
    case kANBlend_AddOverRight: Add(result, *job.pRightBuffer, left); break;
    case kANBlend_AddBlend: AddBlend(result, left, *job.pRightBuffer, job.fBlendFactor); break;
    case kANBlend_AddAdd: AddAdd(result, left, *job.pRightBuffer, job.fBlendFactor); break;
    default: return; // Never: see above. The pose stays as it was and the job stays undone.
    }
    // Set only after an operation has run, so a job that falls to the default case can be told
    // apart.
    job.uiBlendFlags |= kANBlend_Done;
}

// Copies what the source holds over the result. If both are of the same kind and at least one bone
// is copied, the result's other bones stay; if nothing is copied, or one is additive and the other
// is not, the result is emptied first. Add also uses this when its layer does not count.
void ANJobsBlend::Replace(ANAnimBuffer& result, const ANAnimBuffer& source)
{
    if (&result == &source)
        return;
    const ANBufferFlags_e uiContent = kANBufferFlag_HasContent;
    if (!ANJobsBlend::HasContent(source))
        result.uiBufferFlags =
            (source.uiBufferFlags & ~uiContent) | (result.uiBufferFlags & uiContent);
    bool bEmptied = false;
    // Offsets and full poses cannot share a buffer, since one flag speaks for all its bones, so
    // the old content goes before the first bone is copied.
    if (ANJobsBlend::IsAdditive(source) != ANJobsBlend::IsAdditive(result)) {
        ResetUpdate(&result);
        result.fAdditiveFactor = source.fAdditiveFactor;
        bEmptied = true;
    }

    const BoneRange range = {source.uiFirstUsedBone,
                             BUMin(source.uiLastUsedBone, result.uiBonesCount - 1)};
    bool bCopied = false;
    for (u32 i = range.uiFirst; !IsEmpty(range, result) && i <= range.uiLast; ++i) {
        if (source.HasBone(i)) {
            Copy(result, i, source.pTRS[i]);
            bCopied = true;
        }
    }
    if (bCopied)
        MergeRange(result, range);
    else if (!bEmptied)
        ResetUpdate(&result);
    // Every flag but the content one is taken from the source. Content is kept if either has it.
    result.uiBufferFlags = (result.uiBufferFlags & uiContent) | source.uiBufferFlags;

    ReplaceMorphs(result, source);
    result.fAdditiveFactor = source.fAdditiveFactor;
}

void ANJobsBlend::ReplaceBoth(ANAnimBuffer& result, const ANAnimBuffer& left,
                              const ANAnimBuffer& right)
{
    // With the left as the result, the reset further down could unset the left's morphs before
    // they are read, so this case has its own path.
    if (&left == &result) {
        LayerInPlace(result, right);
        return;
    }
    if (!ANJobsBlend::HasContent(left) && !ANJobsBlend::HasContent(right))
        return;

    const BoneRange range = Visited(result, left, right);
    bool bWrote = false;
    for (u32 i = range.uiFirst; !IsEmpty(range, result) && i <= range.uiLast; ++i) {
        // The right wins wherever it holds the bone; the left only fills the gaps.
        const ANAnimBuffer* pFrom = right.HasBone(i) ? &right : left.HasBone(i) ? &left : nullptr;
        if (pFrom) {
            Copy(result, i, pFrom->pTRS[i]);
            bWrote = true;
        }
    }
    if (bWrote) {
        MergeRange(result, range);
        result.uiBufferFlags &= ~kANBufferFlag_Additive;
        // The result counts as offsets only if both inputs do; one full pose among them makes it a
        // full pose.
        if (ANJobsBlend::IsAdditive(left) && ANJobsBlend::IsAdditive(right))
            result.uiBufferFlags |= kANBufferFlag_Additive;
    } else {
        ResetUpdate(&result);
        result.uiBufferFlags = left.uiBufferFlags;
    }

    // Without content on the right, the left alone decides the morphs and the factor.
    if (!ANJobsBlend::HasContent(right)) {
        ReplaceMorphs(result, left);
        result.fAdditiveFactor = left.fAdditiveFactor;
        return;
    }
    // The right's morph wins, then the left's. With 0.2 on the right and 0.7 on the left the
    // result is 0.2; where both are unset the result keeps its own value.
    for (u32 i = 0; i < MorphCount(result, left, right); ++i) {
        if (IsSet(right.pfMorphs[i]))
            result.pfMorphs[i] = right.pfMorphs[i];
        else if (IsSet(left.pfMorphs[i]))
            result.pfMorphs[i] = left.pfMorphs[i];
    }
    result.uiBufferFlags |= kANBufferFlag_HasContent;
    result.fAdditiveFactor = right.fAdditiveFactor;
}

void ANJobsBlend::Blend(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                        float fFactor)
{
    if (!ANJobsBlend::HasContent(left) && !ANJobsBlend::HasContent(right))
        return;

    const BoneRange range = Visited(result, left, right);
    bool bWrote = false;
    if (!IsEmpty(range, result)) {
        // A factor of 0.0005 copies from the left and 0.9995 from the right, which saves the
        // interpolation. A factor outside 0 to 1 ends up here too, so the bones are never
        // extrapolated. The morph pass below has no such shortcut and uses the factor as given.
        if (fFactor < kfNoBlend || fFactor > 1.0f - kfNoBlend)
            bWrote = CopyNearer(result, left, right, range, fFactor < kfNoBlend);
        else
            bWrote = BlendRange(result, left, right, range, fFactor);
    }
    if (bWrote) {
        MergeRange(result, range);
        result.uiBufferFlags &= ~kANBufferFlag_Additive;
    } else {
        ResetUpdate(&result);
    }
    BlendMorphs(result, left, right, fFactor);
}

void ANJobsBlend::Add(ANAnimBuffer& result, const ANAnimBuffer& base, const ANAnimBuffer& layer)
{
    const float fFactor = layer.fAdditiveFactor;
    if (!ANJobsBlend::HasContent(layer) || fFactor < kfNoLayer) {
        Replace(result, base);
        return;
    }

    const BoneRange range = Visited(result, base, layer);
    bool bWrote = false;
    for (u32 i = range.uiFirst; !IsEmpty(range, result) && i <= range.uiLast; ++i) {
        if (!base.HasBone(i))
            continue; // What only the layer moves has nothing to be added to.
        // The base comes first in Compose, so the layer's weighted rotation is multiplied on its
        // right. A layer too weak for this test leaves the base bone as it is.
        if (fFactor > kfNoBlend && layer.HasBone(i))
            Copy(result, i, Compose(base.pTRS[i], Weighted(layer.pTRS[i], fFactor)));
        else
            Copy(result, i, base.pTRS[i]);
        bWrote = true;
    }
    if (bWrote)
        MergeRange(result, range);
    else
        Replace(result, base);
    AddMorphs(result, base, layer, fFactor);
    // A layer over a base counts as a full pose. This comes last because Replace may just have
    // copied the base's flags.
    result.uiBufferFlags &= ~kANBufferFlag_Additive;
}

void ANJobsBlend::AddBlend(ANAnimBuffer& result, const ANAnimBuffer& left,
                           const ANAnimBuffer& right, float fFactor)
{
    // MixLayers makes the same test, but the return is needed here as well so that the morph pass
    // is skipped along with the bones.
    if (left.fAdditiveFactor <= kfNoBlend && right.fAdditiveFactor <= kfNoBlend)
        return;
    MixLayers(result, left, right, [&](const CMTransforms& l, const CMTransforms& r) {
        return BlendTRS(Weighted(l, left.fAdditiveFactor), Weighted(r, right.fAdditiveFactor),
                        fFactor);
    });
    BlendMorphs(result, left, right, fFactor);
}

void ANJobsBlend::AddAdd(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                         float /*fFactor*/)
{
    // Both factors are read before MixLayers, which sets the result's factor to 1. If the result
    // is also one of the inputs, the morph pass would otherwise weigh that side by 1.
    const float fLeft = left.fAdditiveFactor;
    const float fRight = right.fAdditiveFactor;
    if (fLeft <= kfNoBlend && fRight <= kfNoBlend)
        return;
    MixLayers(result, left, right, [&](const CMTransforms& l, const CMTransforms& r) {
        // With factors 0.5 and 0.25, translations of (4, 0, 0) and (0, 8, 0) give (2, 2, 0). The
        // job's blend factor plays no part.
        return Compose(Weighted(l, fLeft), Weighted(r, fRight));
    });
    // A layer of negligible weight adds nothing, bones or morphs.
    AddAddMorphs(result, left, right, fLeft > kfNoBlend ? fLeft : 0.0f,
                 fRight > kfNoBlend ? fRight : 0.0f);
}

// Scales an offset towards rest, which is the identity rotation, scale 1 and no translation. At a
// factor of 0.5 a scale of 1.4 becomes 1.2 and a translation of 10 becomes 5; scaling 1.4 itself
// by the factor would shrink the bone to 0.7.
void ANJobsBlend::AddGetTRS(CMTransforms& out, const CMTransforms& additive, float fFactor)
{
    out.rot = BlendRotation(BUQuaternion::Identity(), additive.rot, fFactor);
    out.scale = BUVector3(1.0f) + (additive.scale - BUVector3(1.0f)) * fFactor;
    out.trans = additive.trans * fFactor;
}

void ANJobsBlend::ReplaceMorphs(ANAnimBuffer& result, const ANAnimBuffer& source)
{
    const u32 uiCount = BUMin(result.uiMorphsCount, source.uiMorphsCount);
    for (u32 i = 0; i < uiCount; ++i) {
        // A morph the source leaves unset does not erase the result's, so a source with few morphs
        // can go over one with many.
        if (IsSet(source.pfMorphs[i]))
            result.pfMorphs[i] = source.pfMorphs[i];
    }
    if (result.uiMorphsCount)
        result.uiBufferFlags |= kANBufferFlag_HasContent;
}

void ANJobsBlend::BlendMorphs(ANAnimBuffer& result, const ANAnimBuffer& left,
                              const ANAnimBuffer& right, float fFactor)
{
    for (u32 i = 0; i < MorphCount(result, left, right); ++i) {
        const float fLeft = left.pfMorphs[i];
        const float fRight = right.pfMorphs[i];
        // A morph set on one side only is taken at full strength. If both are unset, the right's
        // value is the marker itself, so the result becomes unset as well.
        if (!IsSet(fLeft))
            result.pfMorphs[i] = fRight;
        else if (!IsSet(fRight))
            result.pfMorphs[i] = fLeft;
        else
            result.pfMorphs[i] = (1.0f - fFactor) * fLeft + fFactor * fRight;
    }
    result.uiBufferFlags |= kANBufferFlag_HasContent;
}

void ANJobsBlend::AddMorphs(ANAnimBuffer& result, const ANAnimBuffer& base,
                            const ANAnimBuffer& layer, float fFactor)
{
    for (u32 i = 0; i < MorphCount(result, base, layer); ++i) {
        const float fBase = base.pfMorphs[i];
        // As with bones, a layer's morph needs a base to be added to; without one the result's
        // value stays as it is.
        if (!IsSet(fBase))
            continue;
        const float fLayer = layer.pfMorphs[i];
        // With a base of 0.4, a layer of 0.5 and a factor of 0.5 the result is 0.65.
        result.pfMorphs[i] = IsSet(fLayer) ? fBase + fFactor * fLayer : fBase;
    }
}

void ANJobsBlend::AddBlendMorphs(ANAnimBuffer& result, const ANAnimBuffer& left,
                                 const ANAnimBuffer& right, float fFactor)
{
    AddAddMorphs(result, left, right, (1.0f - fFactor) * left.fAdditiveFactor,
                 fFactor * right.fAdditiveFactor);
}

void ANJobsBlend::AddAddMorphs(ANAnimBuffer& result, const ANAnimBuffer& left,
                               const ANAnimBuffer& right, float fLeftFactor, float fRightFactor)
{
    for (u32 i = 0; i < MorphCount(result, left, right); ++i) {
        const float fLeft = left.pfMorphs[i];
        const float fRight = right.pfMorphs[i];
        if (!IsSet(fLeft) && !IsSet(fRight))
            result.pfMorphs[i] = kfMorphNotSet;
        else if (!IsSet(fRight))
            result.pfMorphs[i] = fLeft * fLeftFactor;
        else if (!IsSet(fLeft))
            result.pfMorphs[i] = fRight * fRightFactor;
        else
            result.pfMorphs[i] = fLeftFactor * fLeft + fRightFactor * fRight;
    }
    result.uiBufferFlags |= kANBufferFlag_HasContent;
}

void ANJobsBlend::ResetUpdate(ANAnimBuffer* pBuffer)
{
    // First above last marks an empty range. These values also drop out of the minimum and maximum
    // in Visited and MergeRange when the other buffer has as many bones.
    pBuffer->uiFirstUsedBone = pBuffer->uiBonesCount;
    pBuffer->uiLastUsedBone = 0;
    if (pBuffer->uiBonesCount)
        std::memset(pBuffer->puiTRSFlags, 0, (pBuffer->uiBonesCount + 7) / 8);
    pBuffer->uiBufferFlags &= ~kANBufferFlag_HasContent;
    ResetMorphs(pBuffer);
}

void ANJobsBlend::ResetMorphs(ANAnimBuffer* pBuffer)
{
    for (u32 i = 0; i < pBuffer->uiMorphsCount; ++i)
        pBuffer->pfMorphs[i] = kfMorphNotSet;
}
