/*
 * Casts a ray against the triangles and shapes in the leaves of an octree. A ray without radius
 * walks the tree and normally tests triangles in blocks; a ray with radius first lists and sorts
 * the leaves it touches, then tests their triangles singly. Both routes hand the same `out`,
 * `contact` and `fMaxK` from leaf to leaf. `fMaxK` is the reach still open, as a fraction of
 * `in.ray`, so a near hit found early spares work later.
 */
#include "Engine/Physic/Collision/PSCollisionMap.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/PSRequestUtils.h"

#include <algorithm>

namespace {

constexpr size_t kCacheLine = 64;

struct PSNodeDistancePair {
    bool operator<(const PSNodeDistancePair& other) const
    {
        // Equal distances fall back on the node index, since std::sort promises no order among
        // equals and the order of testing would otherwise be open.
        return fDistanceToRay != other.fDistanceToRay ? fDistanceToRay < other.fDistanceToRay
                                                      : pNode->uiIndex < other.pNode->uiIndex;
    }

    const PSOctreeNode* pNode;
    // The box's `mOrigin` projected on the ray, neither scaled to unit length nor measured from
    // the ray's start. That leaves the order alone, as both are the same for each leaf of one ray.
    float fDistanceToRay;
};

/// Whether the ray, as far as the fraction `fK`, touches the box grown by its radius.
bool CheckCollisionBetweenCapsuleAndNode(const BUBox& box, const PSRayIntersectIn& in, float fK)
{
    constexpr float kfMinMotion = 1e-4f;

    const BUVector3 vLow = box.GetMin() - in.fRadius - in.origin;
    const BUVector3 vHigh = box.GetMax() + in.fRadius - in.origin;
    float fFirst = 0.0f;
    float fLast = 1.0f;
    for (u32 i = 0; i < 3; ++i) {
        const float fMotion = fK * in.ray[i];
        // With bounds 2 to 4 on an axis, a motion of 1 ends short and is rejected, while a motion
        // of 8 is inside from 2 / 8 = 0.25 to 4 / 8 = 0.5.
        if (BUMax(fMotion, 0.0f) < vLow[i] || BUMin(fMotion, 0.0f) > vHigh[i])
            return false;
        // An axis with next to no motion is not divided by; the overlap test above has already
        // settled it. With `fK` at 0 this holds for all three, which leaves a test of the start
        // point alone.
        if (BUAbs(fMotion) >= kfMinMotion) {
            const float fAtLow = vLow[i] / fMotion;
            const float fAtHigh = vHigh[i] / fMotion;
            fFirst = BUMax(fFirst, BUMin(fAtLow, fAtHigh));
            fLast = BUMin(fLast, BUMax(fAtLow, fAtHigh));
        }
    }
    // The spans of the axes must overlap: 0.25 to 0.5 on x and 0.6 to 0.9 on y give 0.6 > 0.5, a
    // miss.
    return fFirst <= fLast;
}

/// Lists the leaves that a thick ray touches, roughly front to back.
void FindIntersectingNodes(const PSOctree& octree, const PSRayIntersectIn& in,
                           BUArray<PSNodeDistancePair>& leaves)
{
    constexpr u32 kGrowth = 512;
    // The list covers the whole ray; the caller narrows it to `fMaxK`, which can drop while the
    // leaves are tested.
    octree.ForEachLeaf(
        [&](const BUBox& box) { return CheckCollisionBetweenCapsuleAndNode(box, in, 1.0f); },
        [&](const PSOctreeNode& node) {
            if (leaves.IsFull())
                leaves.Reallocate(leaves.GetCapacity() + kGrowth);
            leaves.Append({&node, Dot(in.ray, node.box.mOrigin)});
        });
    std::sort(leaves.begin(), leaves.end());
}

} // namespace

bool PSCollisionMapBC::CheckRayIntersectionNoRadius(const PSRayIntersectIn& in,
                                                    PSRayIntersectOut& out, float& fMaxK)
{
    PSEnvRayContact contact;
    // A ray that moves along every axis passes through many leaves and comes to the triangles of
    // few, so it tries each leaf's bounds before it fetches the leaf's blocks; a ray along an axis
    // passes through few leaves, and does without.
    PSThinRaySegment segment;
    const bool bSlanted = in.ray.x != 0.0f && in.ray.y != 0.0f && in.ray.z != 0.0f;
    // Null turns the bounds test off. The segment is a local that the leaf tests point to, so it
    // must live until the walk returns.
    const PSThinRaySegment* pSegment =
        bSlanted && segment.Set(in, fMaxK, mfRayMaxPlaneDist, mfRayMaxNormal) &&
                segment.uiStill == 0
            ? &segment
            : nullptr;
    const u32 uiReportSearch = BeginReportSearch(in);
    const auto Hits = [&](const PSOctreeNode& node) {
        if (uiReportSearch != 0)
            return CheckRayIntersectionLeaf(mLeaves[node.uiIndex], in, out, fMaxK, contact, false,
                                            uiReportSearch);
        return CheckThinRayIntersectionLeaf(node, in, pSegment, out, fMaxK, contact);
    };
    // Eight records at most, 64 bytes, so they lie on the lines of the first and the last.
    const auto FetchChildren = [&](u32 uiFirst, u32 uiCount) {
        const auto* pFirst = reinterpret_cast<const char*>(mRayLeaves.data() + uiFirst);
        // The last byte, not the one after it: eight records from the start of a line end at byte
        // 63, and byte 64 would fetch a line too many.
        const auto* pLast =
            reinterpret_cast<const char*>(mRayLeaves.data() + uiFirst + uiCount) - 1;
        __builtin_prefetch(pFirst);
        __builtin_prefetch(pLast);
    };
    const bool bStopAtFirst = in.uiIntersectFlag & kIntersectFlag_FirstContact;
    return mOctree.CastRay(in.origin, in.ray, fMaxK, bStopAtFirst, Hits, FetchChildren);
}

bool PSCollisionMapBC::CheckRayIntersectionWithRadius(const PSRayIntersectIn& in,
                                                      PSRayIntersectOut& out, float& fMaxK)
{
    // A starting size, not a limit: a longer list is reallocated as it fills.
    constexpr u32 kUsualMaxLeaves = 3072;
    MMAutoWorkBuffer<PSNodeDistancePair> room(kUsualMaxLeaves);
    BUArray<PSNodeDistancePair> leaves(room.Span());
    FindIntersectingNodes(mOctree, in, leaves);

    PSEnvRayContact contact;
    const u32 uiReportSearch = BeginReportSearch(in);
    bool bHit = false;
    for (const PSNodeDistancePair& pair : leaves) {
        // The reach may have shrunk since the list was made: after a hit at 0.3, a leaf entered at
        // 0.5 is skipped. The loop goes on regardless, as the sorting is only rough and a later
        // leaf can still be nearer.
        if (CheckCollisionBetweenCapsuleAndNode(pair.pNode->box, in, fMaxK)) {
            const Leaf& leaf = mLeaves[pair.pNode->uiIndex];
            bHit |= CheckRayIntersectionLeaf(leaf, in, out, fMaxK, contact, true, uiReportSearch);
        }
        if (fMaxK == 0.0f)
            break;
    }
    return bHit;
}

bool PSCollisionMapBC::CheckThinRayIntersectionLeaf(const PSOctreeNode& node,
                                                    const PSRayIntersectIn& in,
                                                    const PSThinRaySegment* pSegment,
                                                    PSRayIntersectOut& out, float& fMaxK,
                                                    PSEnvRayContact& contact) const
{
    // The node's own record is read only for a leaf with shapes: the walk has not needed it.
    const u32 uiPosition = mOctree.GetPosition(node);
    // `mRayLeaves` and `mRayLeafBounds` go by the node's position in the octree, `mLeaves` by its
    // `uiIndex`; the two must not be mixed.
    const RayLeaf& leaf = mRayLeaves[uiPosition];
    if (sbRayTrianglesOneByOne) {
        bool bHit = false;
        for (PSEnvMapColTri* pTri : mLeaves[node.uiIndex].triangles)
            bHit |= PSRequestUtils::CheckRayIntersectionNoRadius(*pTri, in, out, fMaxK, contact);
        // The shapes come first in the expression, so that a triangle hit does not short-circuit
        // their test.
        return TestShapes(leaf, node, in, out, fMaxK, contact) || bHit;
    }

    // The bounds speak for the triangles only, so a miss still leaves the shapes to test.
    if (pSegment && !PSMayCrossBlock(*pSegment, mRayLeafBounds[uiPosition], fMaxK))
        return TestShapes(leaf, node, in, out, fMaxK, contact);

    // The blocks hold the planes alone: the triangle itself is read only for a hit.
    constexpr u32 kLanes = PSRayTriangleBlock::kLanes;
    const u32 uiNbTriangles = leaf.uiNbTriangles;
    // Rounded up, so a part-filled block counts. Each block owns `kLanes` hit records, filled or
    // not, which is why the same first block finds both arrays.
    const u32 uiNbBlocks = (uiNbTriangles + kLanes - 1) / kLanes;
    const PSRayTriangleBlock* pBlocks = mRayBlocks.data() + leaf.uiFirstBlock;
    const RayTriangleHit* pHits = mRayHits.data() + leaf.uiFirstBlock * kLanes;

    // The leaf's stretch of blocks is loaded at once rather than line after line, and with it
    // the hit records, which a crossing would otherwise wait for.
    const auto* pBytes = reinterpret_cast<const char*>(pBlocks);
    for (size_t uiByte = 0; uiByte < uiNbBlocks * sizeof(PSRayTriangleBlock); uiByte += kCacheLine)
        __builtin_prefetch(pBytes + uiByte, 0, 0);
    const auto* pHitBytes = reinterpret_cast<const char*>(pHits);
    for (size_t uiByte = 0; uiByte < uiNbTriangles * sizeof(RayTriangleHit); uiByte += kCacheLine)
        __builtin_prefetch(pHitBytes + uiByte, 0, 0);

    bool bHit = false;
    for (u32 uiBlock = 0; uiBlock < uiNbBlocks; ++uiBlock) {
        const PSRayTriangleBlock& block = pBlocks[uiBlock];
        // Only the last block can be part-filled. With 2 triangles left the mask is (1 << 2) - 1 =
        // 3, which drops crossings in empty lanes, whose hit records must not be read.
        const u32 uiFilled = BUMin(uiNbTriangles - uiBlock * kLanes, kLanes);
        PSRayTriangleCrossings crossings;
        u32 uiCrossed = PSCrossTriangleBlock(block, in, fMaxK, crossings) & ((1u << uiFilled) - 1);

        // One triangle after another, as if tested alone: a hit lowers the reach of the next.
        for (; uiCrossed != 0; uiCrossed &= uiCrossed - 1) {
            const u32 uiLane = static_cast<u32>(__builtin_ctz(uiCrossed));
            // The block was tested against the reach at its start, which an earlier lane may have
            // lowered since. Written as a negation, the test also drops a NaN.
            if (!(crossings.fK[uiLane] <= fMaxK))
                continue;
            const PSRequestUtils::ThinRayCrossing crossing{crossings.fAlongNormal[uiLane],
                                                           crossings.fK[uiLane],
                                                           {crossings.fPoint[0][uiLane],
                                                            crossings.fPoint[1][uiLane],
                                                            crossings.fPoint[2][uiLane]}};
            const RayTriangleHit& hit = pHits[uiBlock * kLanes + uiLane];
            bHit |= PSRequestUtils::TakeThinRayHit(*hit.pTriangle, *hit.pMaterial,
                                                   block.GetNormal(uiLane), in, crossing, out,
                                                   fMaxK, contact);
        }
    }
    return TestShapes(leaf, node, in, out, fMaxK, contact) || bHit;
}

bool PSCollisionMapBC::TestShapes(const RayLeaf& leaf, const PSOctreeNode& node,
                                  const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK,
                                  PSEnvRayContact& contact) const
{
    if (!leaf.bHasShapes)
        return false;
    const Leaf& lists = mLeaves[node.uiIndex];
    return PSRequestUtils::CheckRayIntersectionEnvColPrim(in, out, lists.prims, lists.instances,
                                                          fMaxK, contact);
}

bool PSCollisionMapBC::CheckRayIntersectionLeaf(const Leaf& leaf, const PSRayIntersectIn& in,
                                                PSRayIntersectOut& out, float& fMaxK,
                                                PSEnvRayContact& contact, bool bWithRadius,
                                                u32 uiReportSearch) const
{
    bool bHit = false;
    if (in.uiIntersectFlag & kIntersectFlag_ReportAllTriangles) {
        const GameObjHandle hOwner = PSRequestUtils::ResolveRayOwner(in.hRaycastOwner);
        // Without a valid owner nothing is reported, and the leaf counts as a miss.
        if (hOwner == kGameObjHandleInvalid)
            return false;
        for (PSEnvMapColTri* pTri : leaf.triangles) {
            if (pTri->mPrim.Claim(uiReportSearch))
                bHit |= PSRequestUtils::ReportTriangleHit(hOwner, *pTri, in, out, fMaxK, contact,
                                                          bWithRadius);
        }
        // Shapes are left out when all triangles are reported.
        return bHit;
    }

    // A leaf's triangles are scattered, so their cache misses are made to overlap.
    for (const PSEnvMapColTri* pTri : leaf.triangles)
        __builtin_prefetch(pTri);

    const auto Test = PSRequestUtils::GetTriangleTest(bWithRadius);
    for (PSEnvMapColTri* pTri : leaf.triangles)
        bHit |= Test(*pTri, in, out, fMaxK, contact);
    return PSRequestUtils::CheckRayIntersectionEnvColPrim(in, out, leaf.prims, leaf.instances,
                                                          fMaxK, contact) ||
           bHit;
}
