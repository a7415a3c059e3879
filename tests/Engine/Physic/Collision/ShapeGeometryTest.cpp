/*
 * Checks distance, intersection and sphere sweep routines against slow, simple references and
 * hand-worked cases. The random tests lean on one fact: the distance from a point moving along a
 * line to a convex shape is convex in time, so Minimize can find its least value. Returned
 * parameters and times are also put back into the geometry, which catches a right distance paired
 * with a wrong place.
 */
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Engine/Physic/Collision/PSEnvMapColTri.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

namespace {

/// The least value of a convex function between 0 and 1.
template <class Function>
float Minimize(Function function)
{
    // A ternary search: the third beyond the larger probe is dropped, which is sound only for a
    // convex function. After 36 rounds the bracket is (2/3)^36, about 5e-7, wide.
    float fLow = 0.0f, fHigh = 1.0f;
    for (int i = 0; i < 36; ++i) {
        const float fA = Lerp(fLow, fHigh, 1 / 3.0f), fB = Lerp(fLow, fHigh, 2 / 3.0f);
        (function(fA) < function(fB) ? fHigh = fB : fLow = fA);
    }
    return function(fLow);
}

/// Often on a grid, so that parallel, touching and zero-length cases come up.
BUVector3 PickPoint(TestRandom& random, bool bOnGrid)
{
    const auto Step = [&] { return static_cast<float>(random.Index(3)) * 2.0f - 2.0f; };
    return bOnGrid ? BUVector3{Step(), Step(), Step()} : random.Point(3.0f);
}

TEST(ShapeGeometry, SegmentDistancesMatchBruteForce)
{
    TestRandom random;
    for (int i = 0; i < 400; ++i) {
        // Every third round is a hundred times smaller; the tolerances carry fScale so that these
        // are judged as strictly.
        const float fScale = i % 3 ? 1.0f : 0.01f;
        const auto Pick = [&] { return PickPoint(random, i % 2) * fScale; };
        const BUVector3 a0 = Pick(), a1 = Pick(), b0 = Pick();
        // Every fifth round makes b parallel to a, forwards or backwards, and without length when
        // a0 equals a1.
        const BUVector3 b1 = i % 5 ? Pick() : b0 + (a1 - a0) * random.Float(-1.0f, 1.0f);
        // Distance is convex in both parameters together, so its least value over fT is still
        // convex in fS and one search may be nested in the other.
        const auto DistanceToB = [&](float fS) {
            return Minimize([&](float fT) { return Distance(Lerp(a0, a1, fS), Lerp(b0, b1, fT)); });
        };

        float fS, fT;
        const float fDistance =
            BUFastSqrtf(PSShape::SegmentSegmentDistanceSq(&fS, &fT, a0, a1, b0, b1));
        ASSERT_NEAR(fDistance, Minimize(DistanceToB), 1e-3f * fScale) << i;
        ASSERT_NEAR(fDistance, Distance(Lerp(a0, a1, fS), Lerp(b0, b1, fT)), 1e-4f * fScale) << i;
        ASSERT_NEAR(BUFastSqrtf(PSShape::PointSegmentDistanceSq(nullptr, a0, b0, b1)),
                    DistanceToB(0.0f), 1e-3f * fScale)
            << i;
    }
}

TEST(ShapeGeometry, SegmentToBoxDistancesMatchBruteForce)
{
    const BUVector3 vDims(1.0f, 2.0f, 0.5f);
    TestRandom random;
    TestShape box(DWShape::Box(vDims));
    for (int i = 0; i < 5000; ++i) {
        const BUMatrix pose = i % 4 < 2 ? BUMatrix::Identity() : random.Pose(5.0f);
        const BUVector3 a = PickPoint(random, i % 2), b = PickPoint(random, i % 2);
        const float fExpected = Minimize([&](float fT) {
            return Distance(Lerp(a, b, fT), Clamped(Lerp(a, b, fT), -vDims, vDims));
        });

        float fT;
        BUVector3 vOnBox;
        const float fSqrDistance = PSColSweptSphere::GetSegmentBoxDistanceSq(
            fT, vOnBox, pose.TransformPoint(a), pose.TransformPoint(b),
            box.SetPose(pose).Get<PSColBox>());
        ASSERT_NEAR(BUFastSqrtf(fSqrDistance), fExpected, 1e-3f) << i;
        // Here a and b are still in the box's space, so vOnBox has to come back in that space too,
        // whatever the pose.
        ASSERT_NEAR(Distance(Lerp(a, b, fT), vOnBox), fExpected, 1e-3f) << i;
    }
}

TEST(ShapeGeometry, ASphereSweptAtASegmentMeetsItsSideOrItsEnds)
{
    // The segment runs from the origin to (4, 0, 0) and the sphere's radius is 1. In the fourth
    // row the centre falls from 2.8 to 0.8 in half the move; its offset from the segment's end is
    // then (0.6, 0.8), of length 1, which gives both the time 0.5 and the normal.
    const struct {
        BUVector3 vPos, vVel;
        u32 uiResult;
        // The defaults are expectations too: a row that ends after its result wants zero time,
        // normal and push.
        float fTime = 0.0f;
        BUVector3 vNormal = kvZero;
        float fPushSize = 0.0f;
    } cases[] = {
        {{2, 3, 0}, {0, -4, 0}, kSweep_Contact, 0.5f, {0, 1, 0}},
        {{2, 1, 0}, {0, -4, 0}, kSweep_Contact, 0.0f, {0, 1, 0}},
        {{-3, 0, 0}, {4, 0, 0}, kSweep_Contact, 0.5f, {-1, 0, 0}},
        {{4.6f, 2.8f, 0}, {0, -4, 0}, kSweep_Contact, 0.5f, {0.6f, 0.8f, 0}},
        {{2, 0.25f, 0}, {0, 4, 0}, kSweep_Overlap, 0.0f, {0, 1, 0}, 0.75f},
        {{2, 0, 0}, {0, 0, 0}, kSweep_Overlap, 0.0f, {0, 0, 1}, 1.0f},
        {{4.5f, 0, 0}, {0, 0, 0}, kSweep_Overlap, 0.0f, {1, 0, 0}, 0.5f},
        {{2, 3, 0}, {4, 0, 0}, kSweep_Miss},
        {{6, 3, 0}, {0, -4, 0}, kSweep_Miss},
        {{2, 3, 0}, {0, 4, 0}, kSweep_Behind},
        {{2, 3, 0}, {0, -1, 0}, kSweep_Beyond},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        PSSphereVectorColOut out;
        EXPECT_EQ(
            PSShape::CheckSphereSegmentCol({{test.vPos, test.vVel, 1.0f, 1.0f}, {4, 0, 0}}, out),
            test.uiResult);
        EXPECT_NEAR(out.fTime, test.fTime, 1e-5f);
        EXPECT_THAT(out.normal, IsNear(test.vNormal));
        EXPECT_NEAR(out.fPushSize, test.fPushSize, 1e-5f);
    }
}

TEST(ShapeGeometry, LinesMeetATriangleFromTheFrontAndSegmentsFromEitherSide)
{
    const BUVector3 a(0, 0, 0), b(0, 0, 2), c(2, 0, 0);
    EXPECT_TRUE(PSShape::IntersectLineTriangle({0.5f, 1, 0.5f}, -kvAxisY, a, b, c));
    EXPECT_FALSE(PSShape::IntersectLineTriangle({0.5f, -1, 0.5f}, kvAxisY, a, b, c));
    EXPECT_FALSE(PSShape::IntersectLineTriangle({1.5f, 1, 1.5f}, -kvAxisY, a, b, c));

    // fK is read as well as written. The hit at 1 / 4 of the third segment leaves 0.25, so the
    // last one, which would meet the triangle at 0.5, is refused as farther.
    float fK = 1.0f;
    EXPECT_FALSE(PSShape::IntersectLineSegmentTriangle({1.5f, 1, 1.5f}, {0, -4, 0}, a, b, c, fK));
    EXPECT_FALSE(PSShape::IntersectLineSegmentTriangle({-1, 0, 0.5f}, {4, 0, 0}, a, b, c, fK));
    EXPECT_TRUE(PSShape::IntersectLineSegmentTriangle({0.5f, -1, 0.5f}, {0, 4, 0}, a, b, c, fK));
    EXPECT_EQ(fK, 0.25f);
    EXPECT_FALSE(PSShape::IntersectLineSegmentTriangle({0.5f, 2, 0.5f}, {0, -4, 0}, a, b, c, fK));
}

// Inside all three edge planes, above or below the face, the nearest point lies on the face and
// the plane gives the distance. Elsewhere it lies on an edge, so the nearest of the three segments
// decides.
float GetDistance(const PSEnvColTriangleData& tri, const BUVector3& vPoint)
{
    bool bAbove = true;
    float fToEdges = kfFloatMax;
    for (u32 i = 0; i < 3; ++i) {
        bAbove = bAbove && tri.Edges[i].GetDist(vPoint) <= 0.0f;
        fToEdges = BUMin(fToEdges, PSShape::PointSegmentDistanceSq(nullptr, vPoint, tri.Vertex[i],
                                                                   tri.Vertex[tri.Next(i)]));
    }
    return bAbove ? BUAbs(tri.Plane.GetDist(vPoint)) : BUFastSqrtf(fToEdges);
}

TEST(ShapeGeometry, ASphereSweptAtATriangleStopsWhereItFirstTouches)
{
    constexpr float kfRadius = 0.5f;
    TestRandom random;
    for (int i = 0; i < 20000; ++i) {
        PSEnvColTriangleData tri;
        ASSERT_TRUE(tri.SetVertices(random.Point(2.0f), random.Point(2.0f), random.Point(2.0f)));
        const BUVector3 vStart = random.Point(2.5f), vEnd = random.Point(2.5f);
        const auto GetGap = [&](float fT) {
            return GetDistance(tri, Lerp(vStart, vEnd, fT)) - kfRadius;
        };

        PSCheckColOut out;
        const u32 uiResult =
            PSColSphere(vStart, kfRadius).CheckEnvCol(&tri, {.vel = vEnd - vStart}, out);
        if (uiResult == kSweep_None) {
            EXPECT_GT(Minimize(GetGap), -2e-3f) << i;
            continue;
        }
        EXPECT_THAT(out.normal, IsUnitVector()) << i;
        EXPECT_NEAR(GetGap(out.fColTime), -out.fPushSize, 2e-3f) << i;
        if (uiResult == kSweep_Contact) {
            // Scaling fT by the contact time searches only the path up to the contact, so an
            // earlier touch that was passed over would show as a negative gap.
            EXPECT_GT(Minimize([&](float fT) { return GetGap(fT * out.fColTime); }), -2e-3f) << i;
        }
    }
}

TEST(ShapeGeometry, ATriangleWithoutAreaIsNeverMet)
{
    PSEnvColTriangleData tri;
    // The three points lie on one line. The sphere is then swept straight through them, so a miss
    // can't be put down to its path.
    EXPECT_FALSE(tri.SetVertices({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
    PSCheckColOut out;
    EXPECT_EQ(PSColSphere({1, 1, 0}, 0.5f).CheckEnvCol(&tri, {.vel = {0, -2, 0}}, out),
              kSweep_None);
}

} // namespace
