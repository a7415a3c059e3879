/*
 * Turns the stored bytes of a spatial tree into a flat node array, then tries to derive smaller
 * copies of it for ray walks. Decoding goes depth first and reserves each row of children before
 * descending into it, so a parent's position is lower than its children's, which the later passes
 * rely on. The walk layouts are tried from the most compact to the full records, and a layout is
 * used only if it reproduces the decoded boxes bit for bit. The ray part tests one box at a time
 * and prepares the crossing state from which the header's recursive walks pick the octants in
 * order.
 */
#include "Engine/Physic/Collision/PSOctree.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMathDecode.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Keeps rounding from losing a box that the ray only grazes.
constexpr float kfGrazingSlack = 1.00001f;

constexpr u32 kNbOctants = 8;

/// A centre moved by a step along one axis, as a ray's walk moves it.
float StepAlong(float fCentre, float fStep, bool bPositive)
{
    return fCentre + (bPositive ? fStep : -fStep);
}

/// The least step, not below zero, that moves `fCentre` to `fTo` or beyond. Moving is monotonic
/// in the step, so the bit patterns of the steps, which are in the order of their values, are
/// halved; an infinite step always goes far enough.
float LeastStepTo(float fCentre, float fTo, bool bPositive)
{
    // The least step may lie a little under the plain difference, because the move rounds: from 8
    // down to 4, the float just below 4 already lands on 4.
    const auto Reaches = [&](u32 uiBits) {
        const float fAt = StepAlong(fCentre, std::bit_cast<float>(uiBits), bPositive);
        return bPositive ? fAt >= fTo : fAt <= fTo;
    };
    // uiHigh stays a pattern that reaches the target and all patterns below uiLow fall short, so
    // the two meet at the least step after at most 31 halvings.
    u32 uiLow = 0;
    u32 uiHigh = std::bit_cast<u32>(std::numeric_limits<float>::infinity());
    while (uiLow < uiHigh) {
        const u32 uiMiddle = uiLow + (uiHigh - uiLow) / 2;
        if (Reaches(uiMiddle))
            uiHigh = uiMiddle;
        else
            uiLow = uiMiddle + 1;
    }
    return std::bit_cast<float>(uiLow);
}

// Unlike ==, this tells 0.0 from -0.0, which the walk layouts need to promise the same bits as the
// full records.
bool SameBits(float a, float b)
{
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}

} // namespace

/// Turns stored nodes into an array in which siblings lie side by side.
class PSOctree::Decoder {
public:
    Decoder(const BUByteReader& blob, BUArray<u32>& leafBodies)
        : mBlob(blob), mLeafBodies(leafBodies)
    {
        // A tree cannot have more nodes than fit in its bytes, however they refer to each other.
        const auto uiMaxNodes = static_cast<u32>(blob.Size() / kMinStoredSize + 1);
        // Reserving the most that can be needed keeps the array in place while it fills, as
        // DecodeNode holds a reference to a node while its descendants are appended. A blob of 320
        // bytes allows 320 / 32 + 1 = 11 nodes.
        mNodes.Init(uiMaxNodes, 0);
        mNodes.Append();
        mLeafBodies.Init(uiMaxNodes, 0);
    }

    // Fills the slot `uiNode`, which the caller has already made, from the bytes at `uiOffset`,
    // and recurses through DecodeChildren. Failure at any level ends the whole decoding.
    bool DecodeNode(u32 uiNode, u32 uiOffset, u32 uiDepth)
    {
        BUByteReader in = mBlob.At(uiOffset);
        PSOctreeNode& node = mNodes[uiNode];
        // Dropping all other stored bits lets the flags be counted as children later and be packed
        // into the low nine bits of a walk word.
        node.uiFlags = in.U32() & (PSOctreeNode::kLeafBit | PSOctreeNode::kChildrenMask);
        node.box = ReadBox(in);
        if (!in.Ok())
            return BUFail("an octree node lies outside its tree");
        // Testing the corners also rejects a finite centre and size whose sum overflows. Half
        // sizes of zero pass, negative ones do not.
        if (!IsFinite(node.box.GetMin()) || !IsFinite(node.box.GetMax()) ||
            !AllLessEqual(kvZero, node.box.mHalfDims))
            return BUFail("an octree node has a bad box");
        if (!node.IsLeaf())
            return DecodeChildren(node, in, uiDepth);

        // Leaves are numbered in the order in which the descent meets them, so the number is also
        // the index of the leaf's entry in mLeafBodies.
        node.uiIndex = mLeafBodies.GetCount();
        mLeafBodies.Append(uiOffset + kStoredBodyOffset);
        return true;
    }

    [[nodiscard]] std::span<const PSOctreeNode> GetNodes() const { return mNodes; }

    /// Halving a box this often exhausts the precision of its coordinates.
    static constexpr u32 kMaxDepth = 64;

private:
    static constexpr u32 kMinStoredSize = 32;

    bool DecodeChildren(PSOctreeNode& node, BUByteReader& in, u32 uiDepth)
    {
        // There is one offset for each octant, present or not; those of absent children are read
        // but not used.
        u32 uiOffsets[8];
        in.Array(uiOffsets);
        if (!in.Ok())
            return BUFail("an octree node is cut short");

        // The whole row is reserved before any child is decoded, so grandchildren land behind it.
        // If the root's flags are 0x25, its children for octants 0, 2 and 5 take positions 1, 2
        // and 3, and the first child's own children start at 4.
        node.uiIndex = mNodes.GetCount();
        const u32 uiEnd = node.uiIndex + static_cast<u32>(std::popcount(node.uiFlags));
        // Both limits are tested before the array grows: the first bounds the recursion, the
        // second keeps the array within its reserved capacity. The deepest node that can pass is
        // thus a leaf at depth kMaxDepth.
        if (uiDepth == kMaxDepth || uiEnd > mNodes.GetCapacity())
            return BUFail("the nodes of an octree form a cycle");
        mNodes.SetCount(uiEnd);

        u32 uiChild = node.uiIndex;
        for (u32 uiOctant = 0; uiOctant < 8; ++uiOctant) {
            // The && advances uiChild only for octants that are present, which keeps the row free
            // of gaps.
            if (node.HasChild(uiOctant) && !DecodeNode(uiChild++, uiOffsets[uiOctant], uiDepth + 1))
                return false;
        }
        return true;
    }

    const BUByteReader& mBlob;
    BUArray<u32>& mLeafBodies;
    BUArray<PSOctreeNode> mNodes;
};

bool PSOctree::Decode(const BUByteReader& blob, BUArray<u32>& leafBodies)
{
    if (blob.Size() == 0)
        return true;
    Decoder decoder(blob, leafBodies);
    if (!decoder.DecodeNode(0, 0, 0))
        return false;
    // Reached only when every node has passed, so a failed decode leaves mNodes as it was, though
    // `leafBodies` may already hold some entries.
    mNodes.Assign(decoder.GetNodes(), kMemoryHeap_Custom);
    MakeWalkNodes();
    return true;
}

// Needs at least a root, which Decode ensures. Each early return leaves both walk arrays empty,
// and that is how CastRay knows to use the full records.
void PSOctree::MakeWalkNodes()
{
    mWalkNodes.Destroy();
    mWalkHalfDims.Destroy();
    mWalkWords.Destroy();
    mWalkSteps.Destroy();

    // A node's children come after it, so each node's depth is known before its children's.
    const auto uiNbNodes = static_cast<u32>(mNodes.GetCount());
    BUHeapArray<u8> depths;
    depths.Allocate(uiNbNodes, kMemoryHeap_Custom);
    depths[0] = 0;
    BUArray<WalkHalfDims> halfDims;
    halfDims.Init(Decoder::kMaxDepth + 1, 0);
    for (u32 i = 0; i < uiNbNodes; ++i) {
        const PSOctreeNode& node = mNodes[i];
        // The fourth float is set to 0 so that the memcmp below compares only defined values.
        const WalkHalfDims own{
            {node.box.mHalfDims.x, node.box.mHalfDims.y, node.box.mHalfDims.z, 0}};
        // The first node met at a depth sets that depth's sizes. As its parent came earlier, a
        // node's depth is at most the count so far, so appending leaves no gap.
        if (depths[i] == halfDims.GetCount())
            halfDims.Append(own);
        else if (std::memcmp(&halfDims[depths[i]], &own, sizeof(own)) != 0)
            return;
        // The index has 23 bits beside the flags, so the largest that fits is 8388607.
        if (node.uiIndex > WalkNode::kMaxIndex)
            return;
        if (!node.IsLeaf()) {
            const u32 uiNbChildren = kBitsInByte[node.uiFlags & PSOctreeNode::kChildrenMask];
            for (u32 c = 0; c < uiNbChildren; ++c)
                depths[node.uiIndex + c] = static_cast<u8>(depths[i] + 1);
        }
    }

    mWalkHalfDims.Assign(halfDims, kMemoryHeap_Custom);
    // Flags 0x25 with first child 3 give 0x25 | 3 << 9 = 0x625.
    const auto Word = [&](const PSOctreeNode& node) {
        return node.uiFlags | node.uiIndex << WalkNode::kFlagBits;
    };
    if (MakeWalkSteps({depths.data(), uiNbNodes}, static_cast<u32>(halfDims.GetCount()))) {
        mWalkWords.Allocate(uiNbNodes, kMemoryHeap_Custom, kCacheLine);
        for (u32 i = 0; i < uiNbNodes; ++i)
            mWalkWords[i] = Word(mNodes[i]);
        return;
    }
    mWalkNodes.Allocate(uiNbNodes, kMemoryHeap_Custom, kCacheLine);
    for (u32 i = 0; i < uiNbNodes; ++i) {
        const PSOctreeNode& node = mNodes[i];
        mWalkNodes[i] = {{node.box.mOrigin.x, node.box.mOrigin.y, node.box.mOrigin.z}, Word(node)};
    }
}

// Works in two passes over the parent and child pairs: the first gathers one step per depth and
// axis, the second checks that it suits every child. `depths` must match mNodes position for
// position.
bool PSOctree::MakeWalkSteps(std::span<const u8> depths, u32 uiNbDepths)
{
    // Calls Visit(parent, child, octant) for every child.
    const auto ForEachChild = [&](auto&& Visit) {
        for (u32 i = 0; i < depths.size(); ++i) {
            const PSOctreeNode& node = mNodes[i];
            if (node.IsLeaf())
                continue;
            u32 uiChild = node.uiIndex;
            for (u32 uiOctant = 0; uiOctant < kNbOctants; ++uiOctant) {
                if (node.HasChild(uiOctant) && !Visit(node, mNodes[uiChild++], uiOctant))
                    return false;
            }
        }
        return true;
    };

    // Each child asks for a range of steps along each axis, and the least of its range is the
    // least step that reaches its centre; the steps are raised to the greatest of those. Whether
    // they then land on every child, to the bit, is checked apart.
    BUHeapArray<WalkLanes> steps;
    steps.Allocate(uiNbDepths * kNbOctants, kMemoryHeap_Custom);
    ForEachChild([&](const PSOctreeNode& parent, const PSOctreeNode& child, u32 uiOctant) {
        // During this pass only the first of a depth's eight entries is used, to gather the
        // positive step.
        float* pStep = steps[kNbOctants * depths[GetPosition(child)]].f;
        for (u32 i = 0; i < 3; ++i) {
            const bool bPositive = uiOctant >> i & 1;
            const float fFrom = parent.box.mOrigin[i];
            const float fTo = child.box.mOrigin[i];
            // A step that already lands exactly is no less than the child's least step, so the
            // search could not raise it and is skipped.
            if (!SameBits(StepAlong(fFrom, pStep[i], bPositive), fTo))
                pStep[i] = BUMax(pStep[i], LeastStepTo(fFrom, fTo, bPositive));
        }
        return true;
    });
    for (u32 uiDepth = 1; uiDepth < uiNbDepths; ++uiDepth) {
        WalkLanes* pRow = &steps[kNbOctants * uiDepth];
        // Copied first, because the loop overwrites entry 0 with the all-negative step. A step of
        // (4, 2, 1) gives octant 5, binary 101, the entry (4, -2, 1).
        const WalkLanes step = pRow[0];
        for (u32 uiOctant = 0; uiOctant < kNbOctants; ++uiOctant) {
            for (u32 i = 0; i < 3; ++i)
                pRow[uiOctant].f[i] = uiOctant >> i & 1 ? step.f[i] : -step.f[i];
        }
    }

    // A step raised for a later child may overshoot an earlier one, so all are checked again, with
    // the same single addition that StepTo makes during a walk.
    const bool bLands =
        ForEachChild([&](const PSOctreeNode& parent, const PSOctreeNode& child, u32 uiOctant) {
            const WalkLanes& step = steps[kNbOctants * depths[GetPosition(child)] + uiOctant];
            for (u32 i = 0; i < 3; ++i) {
                if (!SameBits(parent.box.mOrigin[i] + step.f[i], child.box.mOrigin[i]))
                    return false;
            }
            return true;
        });
    if (!bLands)
        return false;
    // The steps are kept only after the check, so mWalkSteps stays empty when this returns false.
    mWalkSteps = std::move(steps);
    const BUVector3& vRoot = mNodes[0].box.mOrigin;
    mWalkRoot = {{vRoot.x, vRoot.y, vRoot.z, 0.0f}};
    return true;
}

// Stores inverses so that distances become fractions of `vRay` by multiplication. A ray of (2, 0,
// -4) gives inverses (0.5, 0, -0.25) and is not slanted, as y stands still.
PSOctree::Ray::Ray(const BUVector3& vStart, const BUVector3& vRay)
{
    // The inverse of anything less could overflow.
    constexpr float kfMinMotion = 1e-20f;
    bSlanted = true;
    for (u32 i = 0; i < 3; ++i) {
        fOrigin[i] = vStart[i];
        fInverse[i] = BUAbs(vRay[i]) > kfMinMotion ? 1.0f / vRay[i] : 0.0f;
        fAbsInverse[i] = BUAbs(fInverse[i]);
        bSlanted &= fInverse[i] != 0.0f;
    }
    fOrigin[3] = fInverse[3] = fAbsInverse[3] = 0.0f;
}

bool PSOctree::Ray::Enter(const BUBox& box, float fMaxK, Crossing& crossing) const
{
#if defined(__SSE2__)
    if (bSlanted && !gbPSOctreePlainEntry)
        return EnterSlanted(box, fMaxK, crossing);
#endif
    return EnterPlain(box, fMaxK, crossing);
}

// Does not look at gbPSOctreePlainEntry, since CastRay takes the compact walks only when that is
// off.
bool PSOctree::Ray::EnterAt(const float* pOrigin, const float* pHalfDims, float fMaxK,
                            Crossing& crossing) const
{
#if defined(__SSE2__)
    if (bSlanted)
        return EnterSlanted(pOrigin, pHalfDims, fMaxK, crossing);
#endif
    return EnterPlain(pOrigin, pHalfDims, fMaxK, crossing);
}

bool PSOctree::Ray::EnterAt(WalkCentre vCentre, const float* pHalfDims, float fMaxK,
                            Crossing& crossing) const
{
#if defined(__SSE2__)
    if (bSlanted)
        return EnterSlanted(vCentre, pHalfDims, fMaxK, crossing);
    // The plain form reads its centre from memory, so the register is stored first.
    alignas(16) float fCentre[4];
    _mm_store_ps(fCentre, vCentre);
    return EnterPlain(fCentre, pHalfDims, fMaxK, crossing);
#else
    return EnterPlain(vCentre.f, pHalfDims, fMaxK, crossing);
#endif
}

bool PSOctree::Ray::EnterPlain(const BUBox& box, float fMaxK, Crossing& crossing) const
{
    return EnterPlain(&box.mOrigin.x, &box.mHalfDims.x, fMaxK, crossing);
}

// Intersects the spans in which the ray lies between each pair of faces. With start 0, motion 10,
// centre 5 and half size 1 on an axis, the middle is at 0.5 and the span runs from 0.4 to 0.6.
bool PSOctree::Ray::EnterPlain(const float* pOrigin, const float* pHalfDims, float fMaxK,
                               Crossing& crossing) const
{
    // Starting at 0 makes a ray that begins inside the box enter at once, and rejects a box wholly
    // behind the start, whose exit is negative.
    float fEntryK = 0.0f;
    float fExitK = kfFloatMax;
    float fToCenter[3];
    for (u32 i = 0; i < 3; ++i) {
        fToCenter[i] = pOrigin[i] - fOrigin[i];
        if (fInverse[i] != 0.0f) {
            const float fHalfSpan = pHalfDims[i] * fAbsInverse[i];
            fEntryK = BUMax(fEntryK, fToCenter[i] * fInverse[i] - fHalfSpan);
            fExitK = BUMin(fExitK, fToCenter[i] * fInverse[i] + fHalfSpan);
        } else if (BUAbs(fToCenter[i]) > pHalfDims[i] * kfGrazingSlack) {
            // The ray does not move on this axis and starts outside the box's extent, so it cannot
            // come in.
            return false;
        }
    }
    crossing.fExitK = fExitK * kfGrazingSlack;
    if (fEntryK > BUMin(fMaxK, crossing.fExitK))
        return false;

    crossing.uiOctant = 0;
    for (u32 i = 0; i < 3; ++i) {
        const bool bMoves = fInverse[i] != 0.0f;
        const float fMiddleK = fToCenter[i] * fInverse[i];
        const bool bYetToPass = bMoves && fMiddleK >= fEntryK;
        // Before the middle the ray is on the side it comes from, after it on the side it heads
        // for. Moving up x with the middle at 0.5 and entry at 0.4, it starts with bit 0 clear,
        // and Advance flips the bit at 0.5. On a still axis the start point decides, and a start
        // exactly on the centre counts as the negative side.
        const bool bPositiveSide =
            bMoves ? (fInverse[i] > 0.0f) != bYetToPass : fToCenter[i] < 0.0f;
        crossing.uiOctant |= u32{bPositiveSide} << i;
        crossing.fMiddleK[i] = bYetToPass ? fMiddleK : kfFloatMax;
    }
    return true;
}

bool PSOctree::Ray::EnterSlanted(const BUBox& box, float fMaxK, Crossing& crossing) const
{
    // The centre is loaded as four floats, so the fourth must be the box's own mHalfDims.x. The
    // load of the half sizes likewise takes four bytes beyond the box, where a PSOctreeNode has
    // its uiIndex.
    static_assert(offsetof(BUBox, mHalfDims) == 3 * sizeof(float));
    return EnterSlanted(&box.mOrigin.x, &box.mHalfDims.x, fMaxK, crossing);
}

bool PSOctree::Ray::EnterSlanted(const float* pOrigin, const float* pHalfDims, float fMaxK,
                                 Crossing& crossing) const
{
#if defined(__SSE2__)
    return EnterSlanted(_mm_loadu_ps(pOrigin), pHalfDims, fMaxK, crossing);
#else
    return EnterAt(pOrigin, pHalfDims, fMaxK, crossing);
#endif
}

#if defined(__SSE2__)
bool PSOctree::Ray::EnterSlanted(__m128 vCentre, const float* pHalfDims, float fMaxK,
                                 Crossing& crossing) const
{
    // The three axes in three lanes, each the plain form's arithmetic. The limits are then folded
    // in the plain form's order with maxss and minss, which are BUMax and BUMin, NaN and zeros
    // included. The fourth lane is never read.
    const __m128 vToCenter = _mm_sub_ps(vCentre, _mm_load_ps(fOrigin));
    const __m128 vHalfSpan = _mm_mul_ps(_mm_loadu_ps(pHalfDims), _mm_load_ps(fAbsInverse));
    const __m128 vInverse = _mm_load_ps(fInverse);
    const __m128 vMiddleK = _mm_mul_ps(vToCenter, vInverse);
    const __m128 vLow = _mm_sub_ps(vMiddleK, vHalfSpan);
    const __m128 vHigh = _mm_add_ps(vMiddleK, vHalfSpan);

    const auto Lane = [](__m128 v, int i) {
        // Brings lane `i` down to the lowest lane, the only one that the scalar max and min
        // compare.
        return i == 0 ? v : i == 1 ? _mm_shuffle_ps(v, v, 1) : _mm_shuffle_ps(v, v, 2);
    };
    __m128 vEntryK = _mm_max_ss(_mm_setzero_ps(), vLow);
    __m128 vExitK = _mm_min_ss(_mm_set_ss(kfFloatMax), vHigh);
    for (int i = 1; i < 3; ++i) {
        vEntryK = _mm_max_ss(vEntryK, Lane(vLow, i));
        vExitK = _mm_min_ss(vExitK, Lane(vHigh, i));
    }
    const float fEntryK = _mm_cvtss_f32(vEntryK);
    crossing.fExitK = _mm_cvtss_f32(vExitK) * kfGrazingSlack;
    if (fEntryK > BUMin(fMaxK, crossing.fExitK))
        return false;

    // Still axes need no case here, since callers come this way only when bSlanted holds and no
    // inverse is 0.
    const __m128 vYetToPass = _mm_cmpge_ps(vMiddleK, _mm_set1_ps(fEntryK));
    const __m128 vPositive = _mm_xor_ps(vYetToPass, _mm_cmpgt_ps(vInverse, _mm_setzero_ps()));
    // The mask drops the sign of the unused fourth lane, which would otherwise appear as bit 3 of
    // the octant.
    crossing.uiOctant = static_cast<u32>(_mm_movemask_ps(vPositive)) & 7;
    alignas(16) float fMiddleK[4];
    // Selects without a branch: the middle where it is yet to be passed, else kfFloatMax, which
    // Advance takes as no crossing left.
    _mm_store_ps(fMiddleK, _mm_or_ps(_mm_and_ps(vYetToPass, vMiddleK),
                                     _mm_andnot_ps(vYetToPass, _mm_set1_ps(kfFloatMax))));
    // Only three are copied, because fExitK follows fMiddleK in Crossing and a store of four would
    // overwrite it.
    for (u32 i = 0; i < 3; ++i)
        crossing.fMiddleK[i] = fMiddleK[i];
    return true;
}
#endif
