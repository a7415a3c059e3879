/*
 * Checks the nav mesh queries of the API table and the loader behind them. The first tests build
 * maps with the disc writer, load them through TestMaps and compare the answers with brute force
 * or with floors at known heights. The NavMeshLoad tests write the bytes by hand instead, so that
 * they can link triangles in ways that suit the test and damage one word at a known offset.
 * Throughout, kNavIndexNone is the answer for nothing found.
 */
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNavMesh.h"
#include "Engine/GameLogic/common/GLAPINavMesh.h"
#include "Engine/NavMesh/NMNavMeshMap.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/TestMaps.h"
#include "Support/TestRandom.h"

namespace {

using API = GLAPINavMesh;

constexpr EnvironmentHandle kEnv = TestMaps::Handle(0);
constexpr EnvironmentHandle kHouse = MakeEnvironmentHandle(3, 0);
constexpr BUVector3 kvUp{0, 10, 0};

// Looks from above: the y of each cross product depends on x and z alone, so height plays no part.
// The point has to lie on the same side of all three edges, which relies on the winding of the
// triangles; the small tolerance lets a point on a shared edge count for both.
bool IsOver(const BUVector3& vPoint, const NMNavMeshTriInfos& tri)
{
    for (u32 i = 0; i < 3; ++i) {
        if (Cross(tri.pvPoints[(i + 1) % 3] - tri.pvPoints[i], vPoint - tri.pvPoints[i]).y < -1e-4f)
            return false;
    }
    return true;
}

TEST(NavMesh, TheTableKeepsItsOrder)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APINavMesh),
                 "FindNavMeshIndexFromCRC FindGroupIndexFromCRC GetGroupData FindTriIdxFromRay "
                 "FindNearestTriIdxFromPoint GetTriCount GetTriangles FindNearestTriIdxFromRay "
                 "GetNeighborRemoteEnvHandle FindNavMeshTriIdxFromRay "
                 "FindNavMeshNearestTriIdxFromPoint FindNavMeshNearestTriIdxFromRay "
                 "GetNavMeshCount GetNavMeshBBox");
}

TEST(NavMesh, AWalkByNeighboursAgreesWithTheOctreeAndWithBruteForce)
{
    // Without an octree, only the neighbours can find the way.
    const std::vector<DWNavMesh> meshes = {{"Porch", Floor(2, 30.0f)}, {"Hills", Hills(30)}};
    // The same meshes twice: environment 0 has an octree to check against, environment 1 has none.
    TestMaps engine({DWNavMeshMap{meshes}.Chunk(),
                     DWNavMeshMap{.meshes = meshes, .uiVersion = 2, .bOctree = false}.Chunk()});
    const std::span triangles(API::GetTriangles(kEnv, 1), API::GetTriCount(kEnv, 1));
    ASSERT_EQ(triangles.size(), 1800u);

    TestRandom random;
    u32 uiPrevious = kNavIndexNone;
    for (u32 uiStep = 0; uiStep < 2000; ++uiStep) {
        const float fTime = 0.004f * static_cast<float>(uiStep);
        // The path moves at most about 0.056 along x (14 * 0.004) and 0.095 along z per step, so
        // the next triangle is never far from the previous one.
        const BUVector3 v{14.0f * std::sin(fTime + 0.1f), 0.0f, 14.0f * std::cos(1.7f * fTime + 1)};
        const u32 uiTri = API::FindTriIdxFromRay(kEnv, 1, v + kvUp, v - kvUp, kNavIndexNone);
        ASSERT_TRUE(uiTri < triangles.size() && IsOver(v, triangles[uiTri])) << uiStep;
        // The first step has neither an octree nor a previous triangle to start from, so it finds
        // nothing. From then on each answer is the start of the next walk.
        ASSERT_EQ(API::FindTriIdxFromRay(TestMaps::Handle(1), 1, v + kvUp, v - kvUp, uiPrevious),
                  uiStep == 0 ? kNavIndexNone : uiTri);
        uiPrevious = uiTri;

        const BUVector3 vPoint = Mul(random.Point(16.0f), {1, 0.25f, 1});
        const auto DistanceTo = [&](const auto& tri) { return SqrDistance(vPoint, tri.vCenter); };
        const auto nearest = std::ranges::min_element(triangles, {}, DistanceTo);
        // Nearness is measured to the centre of a triangle, not to its surface. The radius of 2 is
        // compared as a squared distance, hence the 4.
        ASSERT_EQ(API::FindNearestTriIdxFromPoint(kEnv, 1, vPoint, 2.0f),
                  DistanceTo(*nearest) < 4.0f ? nearest - triangles.begin() : kNavIndexNone);
    }
}

TEST(NavMesh, StackedFloorsGiveTheNearestAcrossMeshesAndPackages)
{
    DWDisc disc;
    disc.AddPackage({.uiID = 3, .name = "House"})
        .Add(DWEnvironment("House", {DWNavMeshMap{{{"Hall", Floor(1, 2.0f)}}}.Chunk()}));
    TestMaps engine({DWNavMeshMap{{{"Cellar", Floor(1, 0.0f)}, {"Attic", Floor(1, 4.0f)}}}.Chunk()},
                    disc);
    ASSERT_TRUE(engine.LoadPackage(3));

    using Place = std::pair<EnvironmentHandle, u32>;
    const Place kCellar{kEnv, 0}, kAttic{kEnv, 1}, kHall{kHouse, 0}, kNowhere{~0u, ~0u};
    const auto Check = [](float fHeight, const Place& expected) {
        const BUVector3 v{0.2f, fHeight, 0.1f};
        // Three ways to ask for the same floor: straight down, within a radius of 3, and down
        // again but starting from triangle 0 of mesh 1, the attic, which must not tie the answer
        // to that mesh.
        Place below, near, followed;
        API::FindNavMeshNearestTriIdxFromRay(v, v - kvUp, below.first, below.second);
        API::FindNavMeshNearestTriIdxFromPoint(v, 3.0f, near.first, near.second);
        API::FindNavMeshTriIdxFromRay(kEnv, 1, v, v - kvUp, 0, followed.first, followed.second);
        EXPECT_THAT((std::array{below, near, followed}), testing::Each(expected)) << fHeight;
    };
    Check(4.5f, kAttic);
    Check(2.5f, kHall);
    Check(0.5f, kCellar);
    // Below everything: the ray only goes further down, and the cellar is 5 away, outside the
    // radius of 3.
    Check(-5.0f, kNowhere);

    ASSERT_TRUE(engine.UnloadPackage(3));
    // The hall at height 2 would have been the nearest by far. With it gone the cellar is 1.9 away
    // and the attic 2.1.
    Check(1.9f, kCellar);
    EXPECT_EQ(API::FindNearestTriIdxFromRay(kHouse, 0, kvUp, -kvUp), kNavIndexNone);
    EXPECT_EQ(API::FindNearestTriIdxFromPoint(kHouse, 0, kvZero, 9.0f), kNavIndexNone);
    EXPECT_EQ(API::FindGroupIndexFromCRC(kHouse, 0), kNavIndexNone);
}

TEST(NavMesh, NamesAndGroupsAreLookedUpAndGroupsWithoutDataAreDropped)
{
    const DWParamBlock mud{.uiCRC = "Ground"_crc, .body = DWBytes().F32(0.5f)};
    TestMaps engine({DWNavMeshMap{.meshes = {{"Empty", {}}, {"Yard", Floor(2, 3.0f), {0, 1, 2}}},
                                  .groups = {{"Bare"}, {"Mud", mud}}}
                         .Chunk()});

    EXPECT_EQ(API::GetNavMeshCount(kEnv), 2u);
    EXPECT_EQ(API::FindNavMeshIndexFromCRC(kEnv, "Yard"_crc), 1u);
    EXPECT_EQ(API::FindGroupIndexFromCRC(kEnv, "Mud"_crc), 1u);
    EXPECT_EQ(ReadParams(API::GetGroupData(kEnv, 1), "Ground"_crc).F32(), 0.5f);
    // Centre and half extents: a floor of two by two at height 3.
    EXPECT_EQ(API::GetNavMeshBBox(kEnv, 1), (BUBox{{0, 3, 0}, {1, 0, 1}}));
    EXPECT_EQ(API::GetTriangles(kEnv, 2), nullptr);
    // The upper 16 bits are kept and the lower ones replaced by the index.
    EXPECT_EQ(API::GetNeighborRemoteEnvHandle(0x50003, 7), 0x50007u);

    const NMNavMeshTriInfos* pTris = API::GetTriangles(kEnv, 1);
    // Triangle 0 named the group without data and triangle 2 a group that does not exist, so both
    // end up with none. "Mud" keeps its index 1 although the group before it was dropped.
    EXPECT_THAT((std::array{pTris[0].uiGroup, pTris[1].uiGroup, pTris[2].uiGroup}),
                testing::ElementsAre(kNavIndexNone, 1, kNavIndexNone));
}

/// Forty triangles in a row along x, whose one-way links fan out from the first, three by three.
DWBytes HandWrittenMeshes()
{
    // The header takes 44 bytes, with the triangle count at offset 40. Each triangle takes 88:
    // four vectors (48), three links of 12 bytes and the group.
    DWBytes out;
    (out.U32(1).U32(40 * 88).U32("Row"_crc).U32(0) << BUBox{}).U32(40);
    for (u32 i = 0; i < 40; ++i) {
        const BUVector3 v = kvAxisX * static_cast<float>(i);
        out << v << v << v + kvAxisZ << v + kvAxisX;
        // Triangle 0 links to 1, 2 and 3, triangle 1 to 4, 5 and 6, and triangle 12 to 37, 38 and
        // 39, so every triangle can be reached from the first. The later ones only carry numbers
        // beyond the row, which the loader accepts.
        for (u32 j = 1; j <= 3; ++j)
            out.U32(i < 13 ? 3 * i + j : 0x10000 + j).F32(1.0f).F32(2.0f);
        out.U32(kNavIndexNone);
    }
    return out;
}

/// A root with one leaf that holds the first triangle.
DWBytes HandWrittenOctree()
{
    // The root is 60 bytes long: a word, a box of 24 bytes and eight child offsets, of which the
    // first is 60, where the leaf begins. The leaf ends with its count, a mesh index and a
    // triangle index.
    DWBytes out;
    (out.U32(0x01) << BUBox{BUVector3(1.0f), BUVector3(2.0f)}).U32(60).Zeros(28);
    return (out.U32(0x100) << BUBox{kvZero, BUVector3(1.0f)}).U32(1).U32(0).U32(0);
}

DWBytes Wrap(const DWBytes& meshes, const DWBytes& octree)
{
    return DWChunk(3007, {DWChunk(0), DWChunk(0, meshes).Version(3), DWChunk(3011, octree)})
        .Bytes();
}

TEST(NavMeshLoad, ReadsHandWrittenBytesAndFollowsOneWayLinks)
{
    NMNavMeshMap map(0);
    ASSERT_EQ(LoadMap(map, Wrap(HandWrittenMeshes(), HandWrittenOctree())), "");
    EXPECT_THAT(map.GetTriangles(0)[1].puiNeighbors, testing::ElementsAre(4, 5, 6));
    EXPECT_THAT(map.GetTriangles(0)[1].pfNeighborsDistance, testing::Each(2.0f));

    // The octree knows only triangle 0. Triangle 39 is reached over the links 0, 3, 12, 39; from
    // 39 no link leads back, so 0 has to come from the octree; x = 50 lies past the end of the
    // row.
    for (const auto& [x, uiPrevious, uiExpected] :
         {std::tuple{39.2f, 0u, 39u}, {0.2f, 39u, 0u}, {50.0f, 0u, kNavIndexNone}}) {
        float fK = 1.0f;
        NMNavOctreeInfo found;
        map.FindTriIdxFromRay(0, {x, 5, 0.2f}, -kvUp, uiPrevious, false, fK, found);
        EXPECT_EQ(found.uiPrimIndex, uiExpected);
    }
}

TEST(NavMeshLoad, RefusesDamageWithAReason)
{
    // Offsets count from the start of each block. In the meshes, 56 is the first corner of
    // triangle 0 and 92 its first link, where 40 is one past the last triangle. In the octree, 28
    // is the root's child offset, so 0 makes the root its own child, and 88, 92 and 96 are the
    // leaf's count, mesh and triangle.
    const struct {
        bool bInOctree;
        u32 uiOffset;
        u32 uiValue;
        const char* zReason;
    } kCases[] = {
        {false, 0, 0xFFFFFFFF, "more meshes"},
        {false, 12, 1, "names a mesh"},
        {false, 40, 41, "cut short"},
        {false, 56, 0x7F800000, "bad corner"},
        {false, 92, 40, "neighbour"},
        {true, 28, 0, "cycle"},
        {true, 28, 0xFFFFFFFC, "outside"},
        {true, 88, 0xFFFFFFFF, "more triangles"},
        {true, 88, 2, "refers to"},
        {true, 92, 1, "refers to"},
        {true, 96, 40, "refers to"},
    };
    for (const auto& test : kCases) {
        // Built anew for each case, so that only one word is wrong at a time.
        DWBytes meshes = HandWrittenMeshes(), octree = HandWrittenOctree();
        (test.bInOctree ? octree : meshes).Patch(test.uiOffset, test.uiValue);
        NMNavMeshMap map(0);
        EXPECT_THAT(LoadMap(map, Wrap(meshes, octree)), testing::HasSubstr(test.zReason));
    }
}

} // namespace
