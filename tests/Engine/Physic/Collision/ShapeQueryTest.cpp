/*
 * Checks the ray, sphere-cast and arc queries of single collision shapes against answers worked
 * out separately. GetSolids pairs each shape with a formula for its signed distance. The random
 * tests draw rays and spheres in the shape's own space, hand them to the query in world space, and
 * measure the result with that formula. The other tests compare ray options, starts at the centre
 * and arcs with numbers worked out by hand.
 */
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

#include <functional>
#include <optional>

namespace {

/// A shape, and the signed distance from its surface in its own space, worked out apart from it.
struct Solid {
    DWShape shape;
    std::function<float(const BUVector3&)> getDistance;
    float fTolerance = 1e-3f;
};

// Outside, the positive parts of vOutside give the distance. Inside they are all zero, and the
// largest component, which is negative, gives the depth below the nearest face. For half sizes (1,
// 1.5, 2) the point (2, 0, 0) gives 1 + 0 = 1, and the centre gives 0 - 1 = -1.
float GetBoxDistance(const BUVector3& vPoint, const BUVector3& vDims)
{
    const BUVector3 vOutside = Abs(vPoint) - vDims;
    return Length(Max(vOutside, kvZero)) + BUMin(MaxComponent(vOutside), 0.0f);
}

/// Each reaches 1 from its centre along x.
std::vector<Solid> GetSolids()
{
    const BUVector3 vDims(1.0f, 1.5f, 2.0f);
    // A hull is measured as a box shrunk by 0.04 and then grown by 0.04 all round, so its faces
    // stay at vDims but its edges and corners are rounded. It also gets a wider tolerance than the
    // exact shapes. The capsule without length must behave just like the sphere.
    return {
        {DWShape::Sphere(1.0f), [](const BUVector3& v) { return Length(v) - 1.0f; }},
        {DWShape::Capsule(1.0f, 0.0f), [](const BUVector3& v) { return Length(v) - 1.0f; }},
        {DWShape::Capsule(1.0f, 1.5f),
         [](const BUVector3& v) {
             // The nearest point of the axis segment, which runs from y = -1.5 to 1.5, is the
             // centre of the round part that v is measured from.
             return Distance(v, kvAxisY * BUClampF(v.y, -1.5f, 1.5f)) - 1.0f;
         }},
        {DWShape::Box(vDims), [=](const BUVector3& v) { return GetBoxDistance(v, vDims); }},
        {DWShape::Hull(DWConvexHull::Box(vDims)),
         [=](const BUVector3& v) { return GetBoxDistance(v, vDims - 0.04f) - 0.04f; }, 0.011f},
    };
}

TEST(ShapeQuery, RaysStopWhereTheyFirstTouch)
{
    TestRandom random;
    for (const Solid& solid : GetSolids()) {
        TestShape shape(solid.shape);
        for (int i = 0; i < 2000; ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << solid.shape.kind << ", case " << i);
            const BUMatrix pose = random.Pose(10.0f);
            const BUVector3 vStart = random.Point(5.0f);
            // One ray in eight runs along an axis, so two of its components are exactly zero.
            // Those cases have an even i and therefore no radius.
            const BUVector3 vRay =
                i % 8 ? random.Point(3.0f) - vStart : BUVector3::Axis(i % 3) * 8.0f;
            const float fRadius = i % 2 && solid.shape.kind != kCMColPrimType_Box ? 0.5f : 0.0f;
            // Works in the shape's own space. A rigid pose changes neither lengths nor the
            // fraction fK, so the fraction found in world space can be used here.
            const auto GetGap = [&](float fK) {
                return solid.getDistance(vStart + vRay * fK) - fRadius;
            };

            PSRayIntersectOut out;
            float fK = 1.0f;
            const PSRayIntersectIn in{pose.TransformPoint(vStart), pose.TransformVector(vRay),
                                      fRadius};
            if (shape.SetPose(pose)->TestColPrimRayIntersection(in, out, fK)) {
                // Only an upper bound, because a ray that starts inside stops at once with a gap
                // far below zero.
                ASSERT_LT(GetGap(fK), solid.fTolerance);
                ASSERT_THAT(out.intersectionPoint, IsNear(in.origin + in.ray * fK));
                ASSERT_THAT(out.normal, IsUnitVector());
                // A start inside the shape has no way to the surface to check, and the sampling
                // below would fail on its first step.
                if (fK == 0.0f)
                    continue;
                // The reported point is the centre of the swept sphere, fRadius from the surface.
                // One unit along a correct normal must add 1 to that.
                const BUVector3 vLifted =
                    pose.InverseTransformPoint(out.intersectionPoint + out.normal);
                ASSERT_NEAR(solid.getDistance(vLifted), fRadius + 1.0f, 0.1f);
            }
            // The way up to the stop must be clear. After a miss fK is still 1, so the whole ray
            // is sampled and an overlooked hit shows up.
            for (int iStep = 0; iStep <= 50; ++iStep)
                ASSERT_GT(GetGap(fK * static_cast<float>(iStep) / 50), -solid.fTolerance);
        }
    }
}

TEST(ShapeQuery, RaysThatPassASmallHullDoNotHitIt)
{
    const BUVector3 vDims(0.1f, 0.15f, 0.2f);
    const TestShape hull(DWShape::Hull(DWConvexHull::Box(vDims)));
    TestRandom random;
    for (int i = 0; i < 5000; ++i) {
        const BUVector3 vStart = random.Point(2.5f);
        PSRayIntersectOut out;
        float fK = 1.0f;
        // The ray is twice as long as the way to a point near the hull, so it passes that point at
        // half its length. Any hit must lie close to the true box, which a hull swollen by a fixed
        // margin would fail at this size.
        if (hull->TestColPrimRayIntersection({vStart, (random.Point(0.25f) - vStart) * 2.0f}, out,
                                             fK)) {
            ASSERT_LT(GetBoxDistance(out.intersectionPoint, vDims), 0.02f) << i;
        }
    }
}

TEST(ShapeQuery, RaysStopOnTheSurfaceOfAHullOfAnySize)
{
    TestRandom random;
    for (const float fSize : {0.1f, 1.0f, 10.0f, 100.0f}) {
        const BUVector3 vDims = BUVector3(1.0f, 1.5f, 2.0f) * fSize;
        const TestShape hull(DWShape::Hull(DWConvexHull::Box(vDims)));
        float fWorstHit = 0.0f, fWorstPass = 0.0f;
        for (int i = 0; i < 5000; ++i) {
            // The farthest corner is about 2.7 * fSize from the centre, so even with the radius of
            // 0.5 each start lies outside. That matters because the gap at a hit is taken as an
            // absolute value.
            const BUVector3 vStart = random.Direction() * (4.0f * fSize + 2.0f);
            const PSRayIntersectIn in{vStart, (random.Point(2.5f * fSize) - vStart) * 2.0f,
                                      i % 2 ? 0.5f : 0.0f};
            const auto GetGap = [&](float fK) {
                // The rounding stays 0.04 at every size, and so does the limit of 0.005 below.
                return GetBoxDistance(vStart + in.ray * fK, vDims - 0.04f) - 0.04f - in.fRadius;
            };
            PSRayIntersectOut out;
            float fK = 1.0f;
            if (hull->TestColPrimRayIntersection(in, out, fK))
                fWorstHit = BUMax(fWorstHit, BUAbs(GetGap(fK)));
            for (int iStep = 0; iStep <= 50; ++iStep)
                fWorstPass = BUMax(fWorstPass, -GetGap(fK * static_cast<float>(iStep) / 50));
        }
        EXPECT_LT(fWorstHit, 0.005f) << fSize;
        EXPECT_LT(fWorstPass, 0.005f) << fSize;
    }
}

TEST(ShapeQuery, RayOptionsChooseThePointThatIsReported)
{
    // The surface is at x = -1 and the ray is 10 long with a radius of 0.5. From -5 its centre
    // stops at -1.5, which is 3.5 / 10 = 0.35. The surface point lies one radius further on. From
    // -0.75 the sphere already overlaps, so fK is 0 and the point is the start, or with the
    // push-out -1.5.
    const struct {
        float fStartX;
        u32 uiFlags;
        float fK, fPointX;
    } cases[] = {
        {-5.0f, 0, 0.35f, -1.5f},
        {-5.0f, kIntersectFlag_SurfacePoint, 0.35f, -1.0f},
        {-0.75f, 0, 0.0f, -0.75f},
        {-0.75f, kIntersectFlag_PushOut, 0.0f, -1.5f},
    };
    for (const Solid& solid : GetSolids()) {
        const TestShape shape(solid.shape);
        // Off the centre where that is possible: the way out of a capsule starts from its axis.
        const float fY = solid.shape.vMax.y > 1.0f ? 0.5f : 0.0f;
        // At a height of 0.5 the taller shapes still reach x = -1, so the numbers hold. The unit
        // sphere would reach only 0.87 there.
        for (const auto& test : cases) {
            if (solid.shape.kind == kCMColPrimType_ConvexHull && test.fK == 0.0f)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "kind " << solid.shape.kind << ", case " << &test - cases);
            const PSRayIntersectIn in{.origin = {test.fStartX, fY, 0},
                                      .ray = {10, 0, 0},
                                      .fRadius = 0.5f,
                                      .uiIntersectFlag = PSIntersectFlags_e(test.uiFlags)};
            PSRayIntersectOut out;
            // The incoming fK is the limit to beat: with 0.34 a hit at 0.35 must be refused.
            float fK = test.fK - 0.01f;
            EXPECT_TRUE(test.fK == 0.0f || !shape->TestColPrimRayIntersection(in, out, fK))
                << "a nearer hit stands";

            fK = 1.0f;
            ASSERT_TRUE(shape->TestColPrimRayIntersection(in, out, fK));
            EXPECT_NEAR(fK, test.fK, solid.fTolerance);
            EXPECT_THAT(out.intersectionPoint, IsNear({test.fPointX, fY, 0}, 3 * solid.fTolerance));
            EXPECT_THAT(out.normal, IsNear({-1, 0, 0}, 5 * solid.fTolerance));
        }
    }
}

TEST(ShapeQuery, QueriesFromTheVeryCentreGiveUnitNormals)
{
    for (const Solid& solid : GetSolids()) {
        const TestShape shape(solid.shape);
        // Neither the centre nor a ray of length zero offers a direction to derive a normal from.
        for (const BUVector3& vRay : {kvZero, kvAxisY}) {
            PSRayIntersectOut out;
            float fK = 1.0f;
            ASSERT_TRUE(shape->TestColPrimRayIntersection({.ray = vRay}, out, fK));
            EXPECT_EQ(fK, 0.0f);
            EXPECT_THAT(out.normal, IsUnitVector());
        }
        PSSphereCastOut out;
        ASSERT_TRUE(shape->TestColPrimSphereCast(
            {.fRadius = 0.5f, .uiIntersectFlag = kIntersectFlag_CastPushOut}, &out));
        EXPECT_THAT(out.normal, IsUnitVector());
        EXPECT_NEAR(solid.getDistance(out.colPos), 0.5f, 0.02f) << solid.shape.kind;
    }
}

TEST(ShapeQuery, SphereCastsFindOverlapsAndPushTheSphereClear)
{
    TestRandom random;
    for (const Solid& solid : GetSolids()) {
        TestShape shape(solid.shape);
        for (int i = 0; i < 1000; ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << solid.shape.kind << ", case " << i);
            const BUMatrix pose = random.Pose(10.0f);
            const BUVector3 vLocal = random.Point(2.5f);
            const float fDistance = solid.getDistance(vLocal);
            const PSSphereCastIn in{.origin = pose.TransformPoint(vLocal),
                                    .fRadius = 0.5f,
                                    .uiIntersectFlag = kIntersectFlag_CastPushOut};
            // Within a hair of touching, rounding may decide either way.
            if (BUAbs(fDistance - in.fRadius) < 1e-3f)
                continue;
            ASSERT_EQ(shape.SetPose(pose)->TestColPrimSphereCast(in, nullptr),
                      fDistance < in.fRadius);

            // A box pushes out only a centre that is inside it.
            PSSphereCastOut out;
            // Uses the pose set by the overlap test above. Without an output that test reports
            // just the overlap.
            const bool bPushed = shape->TestColPrimSphereCast(in, &out);
            ASSERT_EQ(bPushed,
                      fDistance < (solid.shape.kind == kCMColPrimType_Box ? 0.0f : in.fRadius));
            if (bPushed) {
                EXPECT_NEAR(solid.getDistance(pose.InverseTransformPoint(out.colPos)), in.fRadius,
                            2 * solid.fTolerance);
                // The push is the radius less the distance: a centre 0.2 outside the surface moves
                // 0.3, and one 0.25 inside moves 0.75.
                EXPECT_THAT(out.colPos, IsNear(in.origin + out.normal * (in.fRadius - fDistance),
                                               3 * solid.fTolerance));
            }
        }
    }
}

TEST(ShapeQuery, ArcsFindTheNearestPointWithinTheirSector)
{
    // The quarter of the ground between +x and +z, out to 10.
    TestArcCircleCollisionIn arc{.vBoundPts = {kvAxisX, kvAxisZ},
                                 .fCircleRadius = 10.0f,
                                 .circlePlane = {kvAxisY, 0.0f},
                                 .boundPlanes = {{-kvAxisZ, 0.0f}, {-kvAxisX, 0.0f}}};
    const DWShape ball = DWShape::Sphere(1.0f);
    const DWShape box = DWShape::Box(BUVector3(1.0f));
    const DWShape hull = DWShape::Hull(DWConvexHull::Box(BUVector3(1.0f)));
    // The ball at (3, 0, 4) is 5 away, so its near side is at 4, or (2.4, 0, 3.2). The one at z =
    // -0.6 cuts the x axis at 5 - 0.8 = 4.2. The ball around the centre is hit at the centre
    // itself. Misses lie above the ground, beyond a bound or out of reach, and the capsule is
    // passed over although it cuts the ground.
    const struct {
        DWShape shape;
        BUVector3 vPosition;
        std::optional<BUVector3> vHit;
    } cases[] = {
        {ball, {3, 0, 4}, {{2.4f, 0, 3.2f}}},
        {ball, {5, 0, -0.6f}, {{4.2f, 0, 0}}},
        {ball, {0.3f, 0, 0.4f}, kvZero},
        {ball, {3, 1.1f, 4}},
        {ball, {5, 0, -1.1f}},
        {ball, {9, 0, 9}},
        {box, {4, 0.3f, 5}, {{3, 0, 4}}},
        {box, {4, 0.3f, -0.5f}, {{3, 0, 0}}},
        {box, {-4, 0.3f, 5}},
        {box, {9, 0.3f, 9}},
        {hull, {4, 0.3f, 5}, {{3, 0, 4}}},
        {hull, {4, 1.1f, 5}},
        {DWShape::Capsule(1.0f, 1.0f), {3, 0, 4}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        float fDist = arc.fCircleRadius;
        BUVector3 vPoint = kvZero;
        ASSERT_EQ(TestShape(test.shape, test.vPosition)->TestArcIntersection(arc, fDist, vPoint),
                  test.vHit.has_value());
        EXPECT_THAT(vPoint, IsNear(test.vHit.value_or(kvZero)));
        // A miss must leave the limit as it was. The distance may come back negative when the
        // shape covers the centre.
        EXPECT_NEAR(BUMax(fDist, 0.0f), test.vHit ? Length(*test.vHit) : arc.fCircleRadius, 1e-4f);
    }

    // The sides of the box have normals with y = 0, inside the ignored range, and they gave the
    // hit for this position above.
    arc.fNormalYIgnoreMin = -0.5f;
    arc.fNormalYIgnoreMax = 0.5f;
    float fDist = arc.fCircleRadius;
    BUVector3 vPoint;
    EXPECT_FALSE(TestShape(box, BUVector3(4, 0.3f, 5))->TestArcIntersection(arc, fDist, vPoint))
        << "walls are ignored";
}

} // namespace
