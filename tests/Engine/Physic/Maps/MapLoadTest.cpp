/*
 * Loads collision maps from bytes and checks what comes out. HandWrittenGeometry and
 * HandWrittenInfo spell out the smallest map that has one record of each sort, and Wrap joins them
 * into a chunk for the loader. One test reads that map in both versions, and another damages a
 * single word at a time and expects a matching reason. The last two cover maps without a surface
 * to hit and the edge marks made by the map writer.
 */
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWMath.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Support/TestEngine.h"
#include "Support/TestMaps.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

// Where the parts of the hand-written geometry begin.
constexpr u32 kLeaf = 60;
// These offsets hold only without gaps, since each gap moves all that follows it. A leaf of 72
// bytes at 60 puts the material at 132, and 40 bytes of material put the triangle at 172.
constexpr u32 kMaterial = 132;
constexpr u32 kTriangle = 172;
constexpr u32 kShape = 216;
constexpr u32 kPrim = 288;
constexpr u32 kList = 300;
constexpr u32 kInstance = 312;

/// A root with one leaf, which holds a triangle, a ball, and an instance of that ball.
DWBytes HandWrittenGeometry(u32 uiGap)
{
    DWBytes out;
    (out.U32(0x80) << BUBox{kvZero, BUVector3(8.0f)}).Zeros(28).U32(kLeaf);
    (out.U32(0x100) << BUBox{BUVector3(4.0f), BUVector3(4.0f)}).U32(1).U32(1).U32(1);
    // The three offsets count from the leaf's counts, 28 bytes into the leaf: 28 + 32 = 60 is
    // where the first list of references starts. The references are all 0, the first record of
    // each sort.
    out.U32(32).U32(36).U32(40).Zeros(8).Zeros(12).Zeros(uiGap);
    // The triangle after this names material 5, though the map has just one.
    out.U16(7).U16(9).U32(0x20).U64(0x100000002).F32(0.25f).F32(0.5f).F32(0.75f).Zeros(12);
    (out.U32(5) << BUVector3{1, 1, 1} << BUVector3{1, 1, 3} << BUVector3{3, 1, 1}).U32(0x10401);
    (out.U32(kCMColPrimType_Sphere) << BUMatrix::Translation({6, 2, 2})).F32(1.0f);
    out.U32(0).U32(0).U32(0).Zeros(uiGap);
    out.U32(1).U32(8).U32(0).Zeros(uiGap);
    (out << BUAABB{{5, 1, 5}, {7, 3, 7}} << BUMatrix::Translation({0, 0, 4})).U32(0).U32(0);
    return out.Zeros(uiGap);
}

DWBytes HandWrittenInfo(u16 uiVersion, u32 uiGap)
{
    DWBytes out;
    // The old version gives the place and number of each sort of record. The new one gives the
    // size of each block and the gap after it, then the counts.
    if (uiVersion == 5)
        out.Array(std::array<u32, 14>{kTriangle, 1, kMaterial, 1, 0, 0, kShape, kPrim, 1, 1,
                                      kInstance, 1, kList, 1});
    else
        out.Array(
            std::array<u32, 14>{132, uiGap, 12, uiGap, 12, uiGap, 96, uiGap, 1, 1, 1, 1, 1, 1});
    return out.U32(1).Zeros(16).U32("Ice"_crc).U32(0);
}

DWBytes Wrap(const DWBytes& info, const DWBytes& geometry, u16 uiVersion = 6)
{
    return DWChunk(3004, {DWChunk(0, info).Version(uiVersion), DWChunk(0, geometry)}).Bytes();
}

/// Where a ray from y = 10 down to 0 ends.
float HeightAt(PSCollisionMap& map, float x, float z)
{
    // A miss leaves fK at 1, which makes the height 0. A hit at 0.9 means a height of 1.
    float fK = 1.0f;
    PSRayIntersectOut out;
    map.CheckRayIntersectionNoRadius(EnvRay({x, 10, z}, {0, -10, 0}), out, fK);
    return 10.0f * (1.0f - fK);
}

TEST(CollisionMapLoad, ReadsHandWrittenBytesOfBothVersions)
{
    TestEngine engine;
    // The old version has no field for gaps, so it is tested without any.
    for (const auto& [uiVersion, uiGap] : {std::pair<u16, u32>{5, 0}, {6, 20}}) {
        SCOPED_TRACE(uiVersion);
        PSCollisionMap map(0, 0);
        const DWBytes info = HandWrittenInfo(uiVersion, uiGap);
        ASSERT_EQ(LoadMap(map, Wrap(info, HandWrittenGeometry(uiGap), uiVersion)), "");

        EXPECT_EQ(map.FindColMatIndexFromCRC("Ice"_crc), 0u);
        EXPECT_EQ(map.FindColMatIndexFromCRC("Mud"_crc), kColMatIndexNone);
        const PSEnvColMaterial& ice = map.mAttribs[0];
        EXPECT_EQ(std::tie(ice.uiTag, ice.uiType, ice.uiFlags, ice.uiCollisionType),
                  std::tuple(7, 9, 0x20u, 0x100000002u));
        // Quarters are exact in binary, so the floats can be compared for equality.
        EXPECT_EQ(BUVector3(ice.fFriction, ice.fHardness, ice.fRebound), BUVector3(1, 2, 3) / 4);

        const PSEnvMapColTri& tri = map.mTriangles[0];
        EXPECT_EQ(tri.pColMaterial, &ice) << "stands in for one that is missing";
        EXPECT_TRUE(tri.mPrim.IsTwoSided() && tri.mPrim.IsEdgeInterior(0) &&
                    tri.mPrim.IsPointInterior(2));
        EXPECT_FALSE(tri.mPrim.IsEdgeInterior(2) || tri.mPrim.IsPointInterior(0));

        // The first ray meets the triangle at y = 1. The next two meet the tops of the ball and of
        // its copy 4 further along z, both at 2 + 1 = 3. The last passes beyond the slanted edge,
        // where x + z = 4, and falls through.
        EXPECT_NEAR(HeightAt(map, 1.5f, 1.5f), 1.0f, 1e-4f);
        EXPECT_NEAR(HeightAt(map, 6.0f, 2.0f), 3.0f, 1e-4f);
        EXPECT_NEAR(HeightAt(map, 6.0f, 6.0f), 3.0f, 1e-4f);
        EXPECT_EQ(HeightAt(map, 2.5f, 2.5f), 0.0f);
    }
}

TEST(CollisionMapLoad, RefusesDamageWithAReason)
{
    constexpr u32 kNaN = 0x7FC00000;
    // Each case overwrites one 32-bit word of a map that is otherwise valid. At 56 the root names
    // its child, so a 0 there leads back to the root. Most of the references have a single record
    // to point to, which makes 1 already too large.
    const struct {
        bool bInInfo;
        u32 uiOffset;
        u32 uiValue;
        const char* zReason;
    } kCases[] = {
        {true, 0, 0x7FFFFFFF, "more records"},
        {true, 24, 200, "cut short"},
        {true, 32, 0x20000000, "header"},
        {true, 36, 0xFFFFFFFF, "more records"},
        {true, 48, 2, "more records"},
        {true, 80, 1, "names a material"},
        {false, 56, 0, "cycle"},
        {false, 56, 120, "outside"},
        {false, 16, kNaN, "bad box"},
        {false, kLeaf + 28, 0xFFFFFFFF, "more references"},
        {false, kLeaf + 40, 0xFFFFFFF0, "refers to"},
        {false, kLeaf + 60, 1024, "refers to"},
        {false, kLeaf + 64, 1, "refers to"},
        {false, kLeaf + 68, 1, "refers to"},
        {false, kMaterial + 16, kNaN, "not finite"},
        {false, kTriangle + 8, kNaN, "not finite"},
        {false, kShape, kCMColPrimType_Plane, "bad kind"},
        {false, kPrim, 1, "bad shape"},
        {false, kPrim + 4, 1, "or material"},
        {false, kList + 4, 12, "refers to"},
        {false, kList + 8, 1, "refers to"},
        {false, kInstance + 88, 1, "bad list"},
    };

    TestEngine engine;
    for (const auto& test : kCases) {
        DWBytes info = HandWrittenInfo(6, 0), geometry = HandWrittenGeometry(0);
        (test.bInInfo ? info : geometry).Patch(test.uiOffset, test.uiValue);
        // A new map for each case, so nothing of a refused load carries over.
        PSCollisionMap map(0, 0);
        EXPECT_THAT(LoadMap(map, Wrap(info, geometry)), HasSubstr(test.zReason)) << test.uiOffset;
    }
}

TEST(CollisionMapLoad, AMapWithoutGeometryAndATriangleWithoutAreaMeetNothing)
{
    TestEngine engine;
    PSCollisionMap empty(0, 0);
    ASSERT_EQ(LoadMap(empty, Wrap(HandWrittenInfo(6, 0), {})), "");
    EXPECT_EQ(HeightAt(empty, 0.0f, 0.0f), 0.0f);

    // The corners lie on one line, so there is no normal. The ray at the origin runs right through
    // the middle corner and must still go on to the end.
    const DWTriangle line[] = {{{{-1, 5, 0}, {0, 5, 0}, {1, 5, 0}}}};
    PSCollisionMap map(0, 0);
    ASSERT_EQ(LoadMap(map, DWCollisionMap().AddTriangles(line).Chunk().Bytes()), "");
    EXPECT_EQ(HeightAt(map, 0.0f, 0.0f), 0.0f);
}

TEST(CollisionMapWriter, MarksLevelJoinsAndValleysAsInteriorButNotRidgesOrRims)
{
    TestEngine engine;
    for (const float fSlope : {0.0f, 0.5f, -0.5f}) {
        // Height is the slope times |x|: 0.5 makes a valley along x = 0, -0.5 a ridge, and 0 a
        // level sheet.
        const auto fold = DWGrid(4, 1.0f, [=](float x, float) { return fSlope * BUAbs(x); });
        PSCollisionMap map(0, 0);
        ASSERT_EQ(LoadMap(map, DWCollisionMap().AddTriangles(fold).Chunk().Bytes()), "");

        const auto IsExposed = [&](const BUVector3& v) {
            // The grid reaches from -2 to 2, so 2 marks the rim. Corners and edge middles are
            // multiples of 0.5, which allows exact comparison.
            return BUAbs(v.x) == 2.0f || BUAbs(v.z) == 2.0f || (fSlope < 0.0f && v.x == 0.0f);
        };
        for (const auto& [pMaterial, tri] : map.mTriangles) {
            for (u32 i = 0; i < 3; ++i) {
                // The middle tells an edge that lies along the rim or ridge from one that only
                // ends there.
                const BUVector3 vMiddle = tri.Vertex[i] + tri.GetEdgeVector(i) * 0.5f;
                EXPECT_NE(tri.IsEdgeInterior(i), IsExposed(vMiddle)) << fSlope;
                EXPECT_NE(tri.IsPointInterior(i), IsExposed(tri.Vertex[i])) << fSlope;
            }
        }
    }
}

} // namespace
