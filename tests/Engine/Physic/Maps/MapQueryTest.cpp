/*
 * Checks queries against small generated collision maps: swept rays, arcs, plane-bounded views, a
 * cache of triangles near a sphere, and the turning of shapes into triangles. The map tests build
 * a TestMaps first and then go through the global managers or TestMaps::CollisionMap(), so they
 * share that state and the local engine has to outlive the queries. Expected values come from
 * simple geometry, mostly a level floor at y = 0, while the cache tests watch the map's search
 * counter to tell whether a search ran.
 */
#include "Engine/Physic/Collision/PSColPrimCache.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Support/MathMatchers.h"
#include "Support/TestMaps.h"
#include "Support/TestShapes.h"

namespace {

constexpr BUVector3 kvDown{0, -4, 0};

std::vector<DWChunk> MapOf(const std::vector<DWTriangle>& triangles)
{
    return {DWCollisionMap().AddTriangles(triangles).Chunk()};
}

bool Hits(const PSRayIntersectIn& in)
{
    PSRayIntersectOut out;
    return gpRaycastMgrPtr->TestRayIntersection(in, out) != kRayIntersectResult_NoCollision;
}

TEST(MapRay, OptionsChooseTheSideAndTheReportedPoint)
{
    // The height hit is fStartY + fRayY * fK. A thin ray from 2 with -4 meets the ground at 2 - 4
    // * 0.5 = 0. With radius 1 the sphere touches when its centre is at 1, so fK is 0.25, and the
    // flags choose whether the centre or the surface is reported. The ray of -1.5 ends at 0.5: its
    // sphere would touch, but the ray itself never reaches the ground, so SurfacePointOnRay makes
    // it a miss. Starts at 0.25 already overlap, hence fK 0.
    const struct {
        float fStartY, fRayY, fRadius;
        u32 uiFlags;
        float fK; ///< 1 for a miss.
        float fPointY;
    } kCases[] = {
        {2.0f, -4.0f, 0.0f, 0, 0.5f, 0.0f},
        {-1.0f, 4.0f, 0.0f, 0, 1.0f, 0.0f},
        {-1.0f, 4.0f, 0.0f, kIntersectFlag_TwoSided, 0.25f, 0.0f},
        {2.0f, -4.0f, 1.0f, 0, 0.25f, 1.0f},
        {2.0f, -4.0f, 1.0f, kIntersectFlag_SurfacePoint, 0.25f, 0.0f},
        {2.0f, -4.0f, 1.0f, kIntersectFlag_SurfacePointOnRay, 0.25f, 0.0f},
        {2.0f, -1.5f, 1.0f, kIntersectFlag_SurfacePointOnRay, 1.0f, 0.0f},
        {0.25f, -4.0f, 1.0f, 0, 0.0f, 0.25f},
        {0.25f, -4.0f, 1.0f, kIntersectFlag_SurfacePoint, 0.0f, 0.0f},
        {0.25f, -4.0f, 1.0f, kIntersectFlag_PushOut, 0.0f, 2.0f},
    };

    const DWTriangle ground = {{{-50, 0, -50}, {0, 0, 50}, {50, 0, -50}}};
    TestMaps engine(MapOf({ground}));
    for (const auto& test : kCases) {
        SCOPED_TRACE(&test - kCases);
        PSRayIntersectIn in = EnvRay({1, test.fStartY, 1}, kvAxisY * test.fRayY, test.fRadius);
        in.uiIntersectFlag = PSIntersectFlags_e(test.uiFlags);
        PSRayIntersectOut out;
        EXPECT_EQ(gpRaycastMgrPtr->TestRayIntersection(in, out) != 0, test.fK < 1.0f);
        // Checked for misses too: a ray that finds nothing must still report fK as 1.
        EXPECT_NEAR(out.fK, test.fK, 1e-4f);
        if (test.fK < 1.0f) {
            EXPECT_THAT(out.intersectionPoint, IsNear({1, test.fPointY, 1}, 1e-3f));
            // The ray is vertical, so the normal is its reverse even for the two-sided hit from
            // below, where it points down.
            EXPECT_THAT(out.normal, IsNear(-Normalized(in.ray), 1e-5f));
        }
    }
    EXPECT_FALSE(Hits(EnvRay({0, 1e-5f, 0}, {0, -5e-5f, 0}))) << "too short";
    EXPECT_FALSE(Hits(EnvRay({NAN, 1, 0}, kvDown)));
}

TEST(MapRay, NoneSlipsThroughAnEdgeOrACorner)
{
    TestMaps engine(MapOf(Hills(64)));
    // Steps of 0.5 are exact in floating point, so the 127 positions along each axis do not drift
    // off the grid lines.
    for (float x = -31.5f; x < 32.0f; x += 0.5f) {
        for (float z = -31.5f; z < 32.0f; z += 0.5f)
            ASSERT_TRUE(Hits(EnvRay({x, 5, z}, {0, -10, 0}))) << x << ' ' << z;
    }
}

TEST(MapArc, FindsTheNearestPointBetweenItsBoundsAndKeepsTheCallersHeader)
{
    TestMaps engine(MapOf(Floor(16)));
    // The first bound lies along (1, -1) from the centre, and that line meets the floor 2 across
    // and 2 down, at x = 2.1. Its distance is 2 * sqrt(2), about 2.83, which is inside the radius
    // of 3 but outside the 2.5 tried below.
    TestArcCircleCollisionInputData in{.vCenter = {0.1f, 2, 0.3f},
                                       .vBoundPts = {{1.1f, 1, 0.3f}, {5, 2, 0.3f}},
                                       .fCircleRadius = 3.0f,
                                       .uiEnvCollisionWithType = 1};
    TestArcCircleCollisionOutputData out;
    ASSERT_TRUE(gpRaycastMgrPtr->TestArcCircleCollision(in, out));
    EXPECT_THAT(out.vColPos, IsNear({2.1f, 0, 0.3f}, 1e-4f));
    EXPECT_THAT(out.vNormal, IsNear(kvAxisY, 1e-5f));
    EXPECT_EQ(out.triangleHit.pColMaterial, &TestMaps::CollisionMap().mAttribs[0]);
    EXPECT_EQ(out.uiStructId, 0x4E3F0015u);

    in.fCircleRadius = 2.5f;
    EXPECT_FALSE(gpRaycastMgrPtr->TestArcCircleCollision(in, out));
    // A miss still writes the distance, as the radius plus 1e-4.
    EXPECT_FLOAT_EQ(out.fOutDistance, 2.5001f);

    // Equal bounds lie on one line with the centre, so the three points no longer define the arc's
    // plane.
    in.vBoundPts[0] = in.vBoundPts[1] = {0.1f, 0, 0.3f};
    EXPECT_FALSE(gpRaycastMgrPtr->TestArcCircleCollision(in, out)) << "no plane";
}

TEST(MapMaterial, ChangesReachTheQueriesAndThePhysicsManager)
{
    TestMaps engine(MapOf(Floor(2)));
    PSCollisionMap& map = TestMaps::CollisionMap();
    // Reads and clears both fields, so each expectation sees only what changed since the previous
    // call.
    const auto TakeNews = [] {
        return std::pair(std::exchange(gpPhysicMgrPtr->muiFlags, PSPhysicMgrFlags_e{}) & 0x21Cu,
                         std::exchange(gpPhysicMgrPtr->muiCollisionFlagsModifiedLastFrame, 0));
    };

    map.ColMaterialSetFlags(0, kEnvColFlag_Disabled);
    EXPECT_EQ(TakeNews(), std::pair(0x218u, 1u));
    EXPECT_FALSE(Hits(EnvRay(kvAxisY, kvDown)));
    map.ColMaterialSetFlags(0, kEnvColFlag_None);
    EXPECT_EQ(TakeNews(), std::pair(0x204u, 0u));
    EXPECT_TRUE(Hits(EnvRay(kvAxisY, kvDown)));

    // Going from type 0b001 to 0b110 both removes and adds bits, so the flags combine those of the
    // disabling and enabling cases above, and the second value holds just the removed bit. The
    // next change only removes 0b100.
    map.ColMaterialSetCollisionType(0, 0b110);
    EXPECT_EQ(TakeNews(), std::pair(0x21Cu, 1u));
    map.ColMaterialSetCollisionType(0, 0b010);
    EXPECT_EQ(TakeNews(), std::pair(0x218u, 0b100u));
    map.ColMaterialSetCollisionType(1, 0);
    EXPECT_EQ(TakeNews(), std::pair(0u, 0u));
}

TEST(MapView, TakesEachVisibleTriangleOnceAndFlagsThoseThatCross)
{
    TestMaps engine(MapOf(Floor(16)));
    // The planes face opposite ways and bound a slab 3 wide whose sides fall in the middle of
    // cells.
    const BUPlane planes[] = {{kvAxisX, -2.5f}, {-kvAxisX, -0.5f}};
    std::vector<PSEnvMapColTri> triangles(512);
    std::vector<GLEnvViewClipFlags_e> crossings(512);
    const auto Look = [&](const BUVector3& vLookAt, u32 uiRoom) {
        PSGetPrimitivesFromViewRequest request{.mpClippingPlanes = planes,
                                               .muiNbPlanes = 2,
                                               .mvCamLookAt = vLookAt,
                                               .muiColPrimMax = uiRoom,
                                               .muiCollisionFlags = 1,
                                               .mbVisibleOnly = true,
                                               .mpColPrimData = triangles.data(),
                                               .mpuiColPrimClipFlags = crossings.data()};
        TestMaps::CollisionMap().GetPrimitivesFromView(request);
        return request.muiColPrimCount;
    };

    // Four columns of 32 triangles, of which the outer two are cut.
    EXPECT_EQ(Look(kvDown, 512), 128u);
    // Counts over all 512 entries, of which the query fills 128; the rest keep the zero they were
    // created with. Later calls reuse the same arrays, so this must come before them.
    EXPECT_EQ(std::ranges::count(crossings, kEnvViewClipFlag_Crosses), 64);
    EXPECT_EQ(Look(kvDown, 10), 10u);
    // Looking up, the floor's triangles face away from the viewer and mbVisibleOnly drops them.
    EXPECT_EQ(Look(kvAxisY, 512), 0u);
}

TEST(PrimCache, RefillsOnlyWhenItMust)
{
    TestMaps engine(MapOf(Floor(16)));
    PSColPrimCache cache;
    // A changed search counter is the sign of a refill; the cache itself is not asked.
    const auto Refills = [&](float x, u64 uiTypes = 1) {
        const u32 uiBefore = TestMaps::CollisionMap().muiPrimSearchCount;
        cache.Update({{x, 0, 0}, 1.0f}, nullptr, uiTypes, nullptr);
        return TestMaps::CollisionMap().muiPrimSearchCount != uiBefore;
    };

    EXPECT_TRUE(Refills(0.0f));
    EXPECT_FALSE(Refills(0.49f));
    EXPECT_TRUE(Refills(0.5f));
    EXPECT_TRUE(Refills(0.5f, 3));
    cache.SetParams({.fExtraRadius = 2.0f});
    EXPECT_TRUE(Refills(0.5f, 3));
    // With the larger margin a move of 2.4 is served from the cache, where 0.5 was enough to force
    // a search before.
    EXPECT_FALSE(Refills(2.9f, 3));

    cache.Reset();
    PSRayIntersectOut out;
    EXPECT_FALSE(cache.CheckRayIntersectionNoRadius(EnvRay({0.3f, 1, 0.1f}, kvDown), out));
    EXPECT_TRUE(Refills(0.5f, 3));
    ASSERT_TRUE(cache.CheckRayIntersectionNoRadius(EnvRay({0.3f, 1, 0.1f}, kvDown), out));
    EXPECT_EQ(cache.GetTriangles()[out.uiPrimID], out.pTriangleHit);

    // Starts with false so that both passes really change the activation and make the cache stale.
    for (const bool bActive : {false, true}) {
        TestMaps::Activate(0, bActive);
        EXPECT_FALSE(cache.IsCurrent());
        Refills(0.5f, 3);
        EXPECT_EQ(cache.GetTriangles().empty(), !bActive);
    }
}

TEST(PrimCache, LosesNoTriangleWhenTheSearchMarksComeRoundAgain)
{
    TestMaps engine(MapOf(Floor(16)));
    PSColPrimCache cache;
    // Reset comes first so that every call has to search the map instead of reusing the last
    // result.
    const auto Gather = [&](float x) {
        cache.Reset();
        cache.Update({{x, 0, 0.5f}, 0.1f}, nullptr, 1, nullptr);
        return cache.muiNbTriangles;
    };
    const u32 uiExpected = Gather(-4.5f);
    ASSERT_GT(uiExpected, 0u);

    // One spot is left alone for as long as a 16-bit mark would take to recur.
    for (u32 i = 1; i <= 70000; ++i)
        ASSERT_EQ(Gather(i == 0x10000 ? -4.5f : 4.5f), uiExpected) << i;

    // A reference, so the assignments below move the map's own counter. Putting it back to 24 set
    // bits before each search makes successive searches start from the same count, so marks left
    // by one would match the next unless the wrap is handled.
    u32& uiMark = TestMaps::CollisionMap().muiPrimSearchCount;
    for (const float x : {-4.5f, -4.5f, 0.5f}) {
        uiMark = 0xFFFFFF;
        EXPECT_EQ(Gather(x), uiExpected);
    }
}

TEST(ShapeToTriangles, GivesWholeOutwardFacesOfBoxesAndHulls)
{
    const BUMatrix pose = BUMatrix::Rotation({1, 2, 3}, 0.7f) * BUMatrix::Translation({5, 6, 7});
    const TestShape box(DWShape::Box({1, 2, 3}), pose);
    PSEnvColMaterial material;
    GLEnvColTriangle triangles[12];
    // Each box face takes two triangles, so room for 11 holds five whole faces and the last slot
    // stays unused.
    EXPECT_EQ(PSRequestUtils::ConvertToTriangles(box.Get(), &material, triangles, 11), 10u);
    ASSERT_EQ(PSRequestUtils::ConvertToTriangles(box.Get(), &material, triangles, 12), 12u);

    // By the divergence theorem, which needs a closed surface that faces outward.
    float fVolume = 0.0f;
    for (const auto& [pMaterial, tri] : triangles) {
        const auto& [a, b, c] = tri.Vertex;
        // Each term is area times height over three, or cross length / 6 times the plane's
        // distance from the origin. The origin lies outside the box, so some terms are negative
        // and a flipped or missing triangle would spoil the sum. Half sizes 1, 2 and 3 give 2 * 4
        // * 6 = 48.
        fVolume += Length(Cross(b - a, c - a)) / 6.0f * -tri.Plane.mfDist;
        EXPECT_EQ(pMaterial, &material);
        EXPECT_EQ(tri.uiBitField, 0u);
    }
    EXPECT_NEAR(fVolume, 48.0f, 1e-3f);

    const TestShape ball(DWShape::Sphere(1.0f));
    EXPECT_EQ(PSRequestUtils::ConvertToTriangles(ball.Get(), &material, triangles, 12), 0u);
}

} // namespace
