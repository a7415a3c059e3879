// Thin rays test four triangles at a time and enter octree nodes three axes at a time; both must
// give what the one-at-a-time forms give, to the bit.

#include "DiscWriter/DWMath.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Collision/PSRayTriangleBlock.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Support/TestMaps.h"
#include "Support/TestRandom.h"

#include <gmock/gmock.h>

#include <bit>

namespace {

using Crossing = PSRequestUtils::ThinRayCrossing;

std::vector<u32> BitsOf(const Crossing& crossing)
{
    return {std::bit_cast<u32>(crossing.fAlongNormal), std::bit_cast<u32>(crossing.fK),
            std::bit_cast<u32>(crossing.vPoint.x), std::bit_cast<u32>(crossing.vPoint.y),
            std::bit_cast<u32>(crossing.vPoint.z)};
}

Crossing LaneOf(const PSRayTriangleCrossings& crossings, u32 uiLane)
{
    return {
        crossings.fAlongNormal[uiLane],
        crossings.fK[uiLane],
        {crossings.fPoint[0][uiLane], crossings.fPoint[1][uiLane], crossings.fPoint[2][uiLane]}};
}

/// Triangles of hills, whose neighbours share edges, among loose ones, slivers and tiny ones.
std::vector<PSEnvColTriangleData> SomeTriangles(TestRandom& random)
{
    std::vector<PSEnvColTriangleData> triangles;
    const auto Add = [&](const BUVector3& a, const BUVector3& b, const BUVector3& c) {
        PSEnvColTriangleData data;
        if (data.SetVertices(a, b, c))
            triangles.push_back(data);
    };
    for (const DWTriangle& corners : Hills(6))
        Add(corners[0], corners[1], corners[2]);
    for (u32 i = 0; i < 200; ++i) {
        const BUVector3 v = random.Point(4.0f);
        const float fSize = i % 4 == 0 ? 1e-3f : 3.0f;
        const BUVector3 vSide = random.Point(fSize);
        Add(v, v + vSide,
            i % 5 == 0 ? v + vSide * 2.0f + random.Point(1e-3f) : v + random.Point(fSize));
    }
    return triangles;
}

/// A ray aimed at a corner, an edge or the inside of the triangle, or anywhere, or along it.
PSRayIntersectIn SomeRay(TestRandom& random, const PSEnvColTriangleData& tri)
{
    const auto& [a, b, c] = tri.Vertex;
    const float u = random.Float(0, 1);
    const BUVector3 kTargets[] = {a, b + (c - b) * u, a + (b - a) * u + (c - a) * (1 - u) * 0.5f,
                                  random.Point(4.0f)};
    const BUVector3 vTarget = kTargets[random.Index(4)];
    const BUVector3 vOrigin = random.Index(6) == 0 ? a : random.Point(5.0f);
    BUVector3 vRay = (vTarget - vOrigin) * random.Float(0.5f, 2.0f);
    if (random.Index(8) == 0)
        vRay = (b - a) * random.Float(-2, 2); // in the triangle's plane
    if (random.Index(8) == 0)
        vRay = BUVector3::Axis(random.Index(3)) * random.Float(-9, 9);
    return EnvRay(vOrigin, vRay, random.Index(4) == 0 ? random.Float(0, 0.5f) : 0.0f);
}

TEST(RayTriangleBlock, LanesGiveTheBitsOfTheOneTriangleTest)
{
    TestRandom random;
    const std::vector<PSEnvColTriangleData> triangles = SomeTriangles(random);
    const auto uiNbTriangles = static_cast<u32>(triangles.size());

    u32 uiNbCrossings = 0;
    for (u32 uiCase = 0; uiCase < 40000; ++uiCase) {
        SCOPED_TRACE(uiCase);
        const PSEnvColTriangleData* pLanes[PSRayTriangleBlock::kLanes];
        PSRayTriangleBlock block{};
        for (u32 uiLane = 0; uiLane < PSRayTriangleBlock::kLanes; ++uiLane) {
            pLanes[uiLane] = &triangles[random.Index(uiNbTriangles)];
            block.Set(uiLane, pLanes[uiLane]->Plane, pLanes[uiLane]->Edges);
        }
        const PSRayIntersectIn in = SomeRay(random, *pLanes[random.Index(4)]);
        const float kfMaxKs[] = {1.0f, random.Float(0, 1), 0.0f};
        const float fMaxK = kfMaxKs[uiCase % 3];

        PSRayTriangleCrossings lanes, plain;
        const u32 uiCrossed = PSCrossTriangleBlock(block, in, fMaxK, lanes);
        ASSERT_EQ(PSCrossTriangleBlockPlain(block, in, fMaxK, plain), uiCrossed);
        for (u32 uiLane = 0; uiLane < PSRayTriangleBlock::kLanes; ++uiLane) {
            Crossing alone;
            const bool bAlone = PSRequestUtils::CrossesTriangle(
                pLanes[uiLane]->Plane, pLanes[uiLane]->Edges, in, fMaxK, alone);
            ASSERT_EQ((uiCrossed >> uiLane & 1) != 0, bAlone) << "lane " << uiLane;
            if (!bAlone)
                continue;
            ++uiNbCrossings;
            ASSERT_EQ(BitsOf(LaneOf(lanes, uiLane)), BitsOf(alone)) << "lane " << uiLane;
            ASSERT_EQ(BitsOf(LaneOf(plain, uiLane)), BitsOf(alone)) << "lane " << uiLane;
        }
    }
    EXPECT_GT(uiNbCrossings, 6000u);
}

/// The largest |d| of the planes of a block's lanes, as a map gives it to its rays.
float MaxPlaneDist(const PSRayTriangleBlock& block)
{
    float fMax = 0.0f;
    for (const float fDist : block.fDist)
        fMax = BUMax(fMax, BUAbs(fDist));
    return fMax;
}

/// Whether a leaf of the one block, and a leaf of it and another, come through the ray's test of
/// their bounds by both forms of it; true if the ray cannot use the bounds.
bool BoundsAdmit(const PSRayTriangleBlock& block, const PSRayBlockBounds& other,
                 float fOtherMaxPlaneDist, const PSRayIntersectIn& in, float fMaxK)
{
    PSThinRaySegment segment;
    if (!segment.Set(in, fMaxK, BUMax(MaxPlaneDist(block), fOtherMaxPlaneDist), 1.0f))
        return true;
    const PSRayBlockBounds bounds = PSBoundRayTriangleBlock(block);
    for (const PSRayBlockBounds& leaf :
         {bounds, PSJoinRayBlockBounds(bounds, other), PSJoinRayBlockBounds(other, bounds)}) {
        if (!PSMayCrossBlockPlain(segment, leaf, fMaxK) || !PSMayCrossBlock(segment, leaf, fMaxK))
            return false;
    }
    return true;
}

// A leaf's blocks may be skipped only where none of their lanes can be crossed: every crossing
// that the block test finds must come through the bounds, grazing rays and slivers included.
TEST(RayTriangleBlock, EveryCrossingComesToTheBlocksBounds)
{
    TestRandom random;
    const std::vector<PSEnvColTriangleData> triangles = SomeTriangles(random);
    const auto uiNbTriangles = static_cast<u32>(triangles.size());
    const auto RandomBlock = [&](u32 uiFilled, const PSEnvColTriangleData** pLanes) {
        PSRayTriangleBlock block{};
        for (u32 uiLane = 0; uiLane < uiFilled; ++uiLane) {
            pLanes[uiLane] = &triangles[random.Index(uiNbTriangles)];
            block.Set(uiLane, pLanes[uiLane]->Plane, pLanes[uiLane]->Edges);
        }
        return block;
    };

    u32 uiNbCrossings = 0, uiNbPassed = 0, uiNbBounded = 0, uiNbUnset = 0;
    for (u32 uiCase = 0; uiCase < 40000; ++uiCase) {
        SCOPED_TRACE(uiCase);
        const PSEnvColTriangleData* pLanes[PSRayTriangleBlock::kLanes];
        const u32 uiFilled = 1 + random.Index(PSRayTriangleBlock::kLanes);
        const PSRayTriangleBlock block = RandomBlock(uiFilled, pLanes);
        const PSRayBlockBounds bounds = PSBoundRayTriangleBlock(block);
        uiNbBounded += bounds.fMax[0] < kfFloatMax;
        const PSEnvColTriangleData* pOthers[PSRayTriangleBlock::kLanes];
        const PSRayTriangleBlock otherBlock = RandomBlock(1, pOthers);
        const PSRayBlockBounds other = PSBoundRayTriangleBlock(otherBlock);

        PSRayIntersectIn in = SomeRay(random, *pLanes[random.Index(uiFilled)]);
        in.fRadius = 0.0f;
        // Rays from afar as well, whose rounding is larger.
        if (uiCase % 5 == 0)
            in.origin += random.Point(300.0f);
        const float kfMaxKs[] = {1.0f, random.Float(0, 1), 40.0f};
        const float fMaxK = kfMaxKs[uiCase % 3];
        PSThinRaySegment segment;
        if (!segment.Set(in, fMaxK, BUMax(MaxPlaneDist(block), MaxPlaneDist(otherBlock)), 1.0f)) {
            ++uiNbUnset; // a reach too long for the bounds: the ray reads every block
            continue;
        }

        // The vector form answers as the plain one does, whatever the ray.
        ASSERT_EQ(PSMayCrossBlock(segment, bounds, fMaxK),
                  PSMayCrossBlockPlain(segment, bounds, fMaxK));
        PSRayTriangleCrossings crossings;
        if ((PSCrossTriangleBlock(block, in, fMaxK, crossings) & ((1u << uiFilled) - 1)) == 0) {
            uiNbPassed += PSMayCrossBlock(segment, bounds, fMaxK);
            continue;
        }
        ++uiNbCrossings;
        ASSERT_TRUE(BoundsAdmit(block, other, MaxPlaneDist(otherBlock), in, fMaxK));
    }
    EXPECT_GT(uiNbCrossings, 6000u);
    // The bounds are worth having: most blocks are bounded, and most misses are turned away.
    EXPECT_GT(uiNbBounded, 30000u);
    EXPECT_LT(uiNbUnset, 400u);
    EXPECT_LT(uiNbPassed, (40000u - uiNbCrossings - uiNbUnset) / 2);
}

// The same at the edges of what the test takes: short rays that end at points just within its
// reach beyond a corner or an edge, some of them far from the origin, where rounding is larger.
TEST(RayTriangleBlock, CrossingsAtTheReachBeyondCornersComeToTheBounds)
{
    TestRandom random;
    const std::vector<PSEnvColTriangleData> triangles = SomeTriangles(random);
    const auto uiNbTriangles = static_cast<u32>(triangles.size());
    PSRayTriangleBlock other{};
    other.Set(0, triangles[0].Plane, triangles[0].Edges);
    const PSRayBlockBounds otherBounds = PSBoundRayTriangleBlock(other);

    u32 uiNbCrossings = 0;
    for (u32 uiCase = 0; uiCase < 40000; ++uiCase) {
        SCOPED_TRACE(uiCase);
        const PSEnvColTriangleData& near = triangles[random.Index(uiNbTriangles)];
        const BUVector3 vShift = uiCase % 2 == 0 ? kvZero : random.Point(500.0f);
        PSEnvColTriangleData tri;
        if (!tri.SetVertices(near.Vertex[0] + vShift, near.Vertex[1] + vShift,
                             near.Vertex[2] + vShift))
            continue;
        PSRayTriangleBlock block{};
        block.Set(0, tri.Plane, tri.Edges);

        // Beyond a corner, away from the middle, or beyond the middle of an edge.
        const u32 uiCorner = random.Index(3);
        const BUVector3& vCorner = tri.Vertex[uiCorner];
        const BUVector3 vMiddle = (tri.Vertex[0] + tri.Vertex[1] + tri.Vertex[2]) * (1.0f / 3);
        const BUVector3 vAway =
            random.Index(2) == 0 ? Normalized(vCorner - vMiddle) : tri.Edges[uiCorner].mNormal;
        const BUVector3 vOnEdge =
            random.Index(2) == 0 ? vCorner : (vCorner + tri.Vertex[(uiCorner + 1) % 3]) * 0.5f;
        const BUVector3 vTarget = vOnEdge + vAway * (1e-4f * random.Float(0.5f, 1.05f));
        // From off the plane, on the far side of the corner, so that the segment meets the bounds
        // no sooner than at its end.
        const float fSide = random.Index(2) == 0 ? 1.0f : -1.0f;
        const BUVector3 vFrom = vTarget + (tri.Plane.mNormal * fSide + vAway * random.Float(0, 1)) *
                                              random.Float(0.01f, 0.3f);
        const PSRayIntersectIn in = EnvRay(vFrom, vTarget - vFrom);
        const float fMaxK = random.Float(1.0f, 1.0001f);

        PSRayTriangleCrossings crossings;
        if ((PSCrossTriangleBlock(block, in, fMaxK, crossings) & 1) == 0)
            continue;
        ++uiNbCrossings;
        ASSERT_TRUE(BoundsAdmit(block, otherBounds, MaxPlaneDist(other), in, fMaxK));
    }
    EXPECT_GT(uiNbCrossings, 10000u);
}

/// Everything that a query reports, as bits.
std::vector<u64> BitsOf(RayIntersectResults_e result, const PSRayIntersectOut& out)
{
    std::vector<u64> bits{result,
                          out.uiCollisionType,
                          out.uiEnvColMatIndex,
                          out.hEnvHandle,
                          reinterpret_cast<uintptr_t>(out.pTriangleHit),
                          out.uiPrimID};
    for (const float f : {out.intersectionPoint.x, out.intersectionPoint.y, out.intersectionPoint.z,
                          out.normal.x, out.normal.y, out.normal.z, out.fK})
        bits.push_back(std::bit_cast<u32>(f));
    return bits;
}

class RayLanes : public testing::Test {
protected:
    RayLanes() : mEngine(Map()) {}

    ~RayLanes() override
    {
        PSCollisionMap::sbRayTrianglesOneByOne = false;
        gbPSOctreePlainEntry = false;
    }

    /// Hills, with loose triangles of all four materials, some two-sided, and a few shapes.
    std::vector<DWChunk> Map()
    {
        DWCollisionMap map;
        for (u32 i = 0; i < 4; ++i)
            map.AddMaterial({.name = std::to_string(i), .uiCollisionType = 1u << i});
        map.AddTriangles(Hills(40));
        for (u32 i = 0; i < 400; ++i) {
            const BUVector3 v = mRandom.Point(18.0f);
            const DWTriangle corners{v, v + mRandom.Point(2.0f), v + mRandom.Point(2.0f)};
            map.AddTriangles({&corners, 1}, i % 4, i % 3 == 0);
        }
        for (u32 i = 0; i < 8; ++i)
            map.AddShape({DWShape::Box(BUVector3(0.5f)), mRandom.Pose(15.0f), i % 4});
        return {map.Chunk()};
    }

    /// Slanted, upright and level rays, some from corners of the grid, with options that change
    /// which triangle wins.
    PSRayIntersectIn SomeRay(u32 i)
    {
        BUVector3 vOrigin{mRandom.Float(-19, 19), mRandom.Float(0, 8), mRandom.Float(-19, 19)};
        if (i % 4 == 0) {
            // On the middle planes of nodes, where a ray starts level with a node's middle.
            const BUAABB bounds = TestMaps::CollisionMap().GetBounds();
            const BUVector3 vHalf = bounds.GetSize() * 0.5f;
            for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
                const auto fSixteenths = static_cast<float>(mRandom.Index(31)) - 15.0f;
                vOrigin[uiAxis] = bounds.GetCenter()[uiAxis] + vHalf[uiAxis] * fSixteenths / 16;
            }
        }
        BUVector3 vRay = mRandom.Point(30.0f);
        vRay.y = -BUAbs(vRay.y) * 0.3f;
        if (i % 5 == 0)
            vRay = BUVector3::Axis(i % 3) * mRandom.Float(-30, 30);
        else if (i % 5 == 1)
            vRay.y = 0.0f;
        PSRayIntersectIn in = EnvRay(vOrigin, vRay);
        in.uiEnvCollideWithFlags = i % 7 == 0 ? 0b0110 : ~u64{0};
        const PSIntersectFlags_e kFlags[] = {kIntersectFlag_None, kIntersectFlag_TwoSided,
                                             kIntersectFlag_FirstContact,
                                             kIntersectFlag_KeepTriangleNormal};
        in.uiIntersectFlag = kFlags[i % 4];
        return in;
    }

    TestRandom mRandom;
    TestMaps mEngine;
};

TEST_F(RayLanes, WholeQueriesGiveTheSameBitsAsOneAtATime)
{
    u32 uiNbHits = 0;
    for (u32 i = 0; i < 6000; ++i) {
        SCOPED_TRACE(i);
        const PSRayIntersectIn in = SomeRay(i);
        PSRayIntersectOut lanes, alone;
        PSCollisionMap::sbRayTrianglesOneByOne = false;
        gbPSOctreePlainEntry = false;
        const RayIntersectResults_e result = gpRaycastMgrPtr->TestRayIntersection(in, lanes);
        PSCollisionMap::sbRayTrianglesOneByOne = true;
        gbPSOctreePlainEntry = true;
        ASSERT_EQ(BitsOf(result, lanes),
                  BitsOf(gpRaycastMgrPtr->TestRayIntersection(in, alone), alone));
        uiNbHits += result != kRayIntersectResult_NoCollision;
    }
    EXPECT_GT(uiNbHits, 1200u);
}

/// The leaves that a ray's walk comes to, in order, once with the walk's own records and once
/// with the full ones.
std::pair<std::vector<u32>, std::vector<u32>> LeavesAlong(const PSOctree& tree, BUVector3 vOrigin,
                                                          BUVector3 vRay)
{
    std::pair<std::vector<u32>, std::vector<u32>> leaves;
    for (bool bFull : {false, true}) {
        gbPSOctreePlainEntry = bFull;
        std::vector<u32>& into = bFull ? leaves.second : leaves.first;
        const float fMaxK = 1.0f;
        tree.CastRay(vOrigin, vRay, fMaxK, false, [&](const PSOctreeNode& leaf) {
            into.push_back(leaf.uiIndex);
            return false;
        });
    }
    gbPSOctreePlainEntry = false;
    return leaves;
}

/// A root with two leaves, at its lowest and highest octants; the second's half size is
/// `fHalfOfLast` rather than the half of its parent's.
DWBytes TwoLeaves(float fHalfOfLast)
{
    constexpr u32 kNodeSize = 60;
    DWBytes out;
    out.U32(0x81) << BUBox{kvZero, BUVector3(8.0f)};
    out.Array(std::array<u32, 8>{kNodeSize, 0, 0, 0, 0, 0, 0, 2 * kNodeSize});
    for (const BUBox& box :
         {BUBox{BUVector3(-4.0f), BUVector3(4.0f)}, BUBox{BUVector3(4.0f), BUVector3(fHalfOfLast)}})
        (out.U32(0x100) << box).Zeros(kNodeSize - 28);
    return out;
}

TEST(OctreeWalk, TakesTheWalksRecordsOnlyWhereEveryDepthHasOneSize)
{
    // A slanted ray that crosses the high octant near its top, above the smaller leaf's box; and
    // one through both leaves.
    const BUVector3 vOver[2] = {{-7.0f, 7.5f, 7.0f}, {15.0f, -0.1f, 0.1f}};
    const BUVector3 vThrough[2] = {{-7.0f, -6.0f, -7.5f}, {14.0f, 13.0f, 14.5f}};
    struct Case {
        float fHalfOfLast;
        std::vector<u32> over;
    };
    for (const Case& c : {Case{4.0f, {1}}, Case{1.0f, {}}}) {
        SCOPED_TRACE(c.fHalfOfLast);
        const DWBytes blob = TwoLeaves(c.fHalfOfLast);
        PSOctree tree;
        BUArray<u32> bodies;
        ASSERT_TRUE(tree.Decode(BUByteReader(BigEndianReader(blob.Span())), bodies));

        const auto [over, overFull] = LeavesAlong(tree, vOver[0], vOver[1]);
        EXPECT_EQ(over, c.over);
        EXPECT_EQ(overFull, c.over);
        const auto [through, throughFull] = LeavesAlong(tree, vThrough[0], vThrough[1]);
        EXPECT_EQ(through, (std::vector<u32>{0, 1}));
        EXPECT_EQ(throughFull, through);
    }
}

/// A root with four leaves of the same size, in its four octants on the high side of z, each
/// centred in its octant except the last, which lies `fLastLower` lower.
DWBytes FourLeaves(float fLastLower)
{
    constexpr u32 kNodeSize = 60;
    DWBytes out;
    out.U32(0xF0) << BUBox{kvZero, BUVector3(8.0f)};
    out.Array(
        std::array<u32, 8>{0, 0, 0, 0, kNodeSize, 2 * kNodeSize, 3 * kNodeSize, 4 * kNodeSize});
    for (const BUVector3& vCentre :
         {BUVector3(-4.0f, -4.0f, 4.0f), BUVector3(4.0f, -4.0f, 4.0f), BUVector3(-4.0f, 4.0f, 4.0f),
          BUVector3(4.0f, 4.0f, 4.0f - fLastLower)})
        (out.U32(0x100) << BUBox{vCentre, BUVector3(4.0f)}).Zeros(kNodeSize - 28);
    return out;
}

TEST(OctreeWalk, WalksTheWordsAloneOnlyWhereEveryCentreFollowsFromItsParents)
{
    // A slanted ray through the first, third and last octants near the root's top, where the last
    // leaf reaches only if it lies where its octant does; and one low through the same leaves.
    const BUVector3 vHigh[2] = {{-7.0f, -5.0f, 7.4f}, {14.0f, 12.0f, 0.2f}};
    const BUVector3 vLow[2] = {{-7.0f, -5.0f, 1.0f}, {14.0f, 12.0f, 0.3f}};
    struct Case {
        float fLastLower;
        std::vector<u32> high;
    };
    for (const Case& c : {Case{0.0f, {0, 2, 3}}, Case{1.0f, {0, 2}}}) {
        SCOPED_TRACE(c.fLastLower);
        const DWBytes blob = FourLeaves(c.fLastLower);
        PSOctree tree;
        BUArray<u32> bodies;
        ASSERT_TRUE(tree.Decode(BUByteReader(BigEndianReader(blob.Span())), bodies));

        const auto [high, highFull] = LeavesAlong(tree, vHigh[0], vHigh[1]);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(highFull, c.high);
        const auto [low, lowFull] = LeavesAlong(tree, vLow[0], vLow[1]);
        EXPECT_EQ(low, (std::vector<u32>{0, 2, 3}));
        EXPECT_EQ(lowFull, low);
    }
}

} // namespace
