/*
 * Checks the bounding shapes, rectangles and zones on cases small enough to work out by hand, and
 * the less obvious ones against brute force or a property that must hold. Boxes are given by
 * centre and half extents, bounds by their two corners, rectangles by corner and size. Many cases
 * sit exactly on a border, since the shapes differ on whether touching counts.
 */
#include "BaseUtils/Math/BUZone.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"

TEST(Sphere, GrowsJustEnoughToIncludeAnother)
{
    // Each pair is the sphere to take in and the result expected. In the case set apart, the two
    // span -2 to 8 along x, hence centre 3 and radius 5.
    const std::pair<BUSphere, BUSphere> cases[] = {
        {{{0, 0, 0}, 3}, {{0, 0, 0}, 3}}, // Concentric.
        {{{1, 0, 0}, 1}, {{0, 0, 0}, 2}}, // Inside.
        {{{7, 0, 0}, 1}, {{3, 0, 0}, 5}}, // Apart.
        {{{1, 0, 0}, 9}, {{1, 0, 0}, 9}}, // Around.
    };
    for (const auto& [other, expected] : cases) {
        BUSphere sphere{kvZero, 2.0f};
        sphere.IncludeSphere(other.mOrigin, other.mfRadius);
        EXPECT_THAT(sphere, IsNear(expected));
    }
}

TEST(Sphere, EnclosesItsPoints)
{
    TestRandom random;
    BUVector3 points[200];
    for (BUVector3& vPoint : points)
        vPoint = BUVector3(5, 6, 7) + random.Direction();

    BUSphere sphere;
    sphere.FromPoints(points, 1);
    EXPECT_EQ(sphere, (BUSphere{points[0], 0.0f}));
    sphere.FromPoints(points, 200);
    // The points lie on a unit sphere, so the result may be up to 15% larger than needed, but no
    // point may stick out.
    EXPECT_LT(sphere.mfRadius, 1.15f);
    for (const BUVector3& vPoint : points)
        EXPECT_LE(Distance(vPoint, sphere.mOrigin), sphere.mfRadius + 1e-5f);
}

TEST(Shapes, AgreeOnWhatTouchingMeans)
{
    const BUBox box{kvZero, {1, 2, 3}};
    const BUSphere beside{{2, 0, 0}, 1.0f};
    // The spheres touch at x = 1, which does not count as overlap, while the box below touches the
    // same sphere there and does.
    EXPECT_FALSE(beside.IsOverlapping(kvZero, 1.0f));
    EXPECT_TRUE(box.ToAABB().IntersectWithSphere(beside));
    // The nearest point of the box is (1, 2, 0), about 1.13 away, although the sphere's own bounds
    // overlap the box.
    EXPECT_FALSE(box.ToAABB().IntersectWithSphere({{1.8f, 2.8f, 0}, 1.0f}));
    EXPECT_TRUE((BUSphere{kvZero, 1.0f}.IsCompletelyIncluded(box.ToAABB())));
    // The side the normal points to is outside, and a shape that touches the plane is not
    // completely outside.
    EXPECT_FALSE(BUPlane::Through(kvAxisX, kvAxisX).IsCompletelyOutside(beside));
    EXPECT_FALSE(BUPlane::Through({0, 2.0f, 0}, -kvAxisY).IsCompletelyOutside(box));
    EXPECT_TRUE(BUPlane::Through({0, 2.1f, 0}, -kvAxisY).IsCompletelyOutside(box));
}

TEST(Box, MeetsTheSegmentsThatPassThroughIt)
{
    const BUBox box{{1, 0, -1}, {1, 2, 3}};
    TestRandom random;
    for (int i = 0; i < 500; ++i) {
        const BUVector3 vFrom = random.Point(6.0f), vTo = random.Point(6.0f);
        const auto PassesWithin = [&](float fMargin) {
            bool bInside = false;
            // Steps of 1/512 are exact in binary, so the loop reaches 1 itself. A segment may cut
            // a corner between two samples, which is why a hit is checked with a margin and a miss
            // without.
            for (float fT = 0.0f; fT <= 1.0f; fT += 0x1p-9f)
                bInside |= box.ToAABB().Grown(fMargin).Contains(Lerp(vFrom, vTo, fT));
            return bInside;
        };
        if (box.IntersectSegment(vFrom, vTo))
            EXPECT_TRUE(PassesWithin(0.1f));
        else
            EXPECT_FALSE(PassesWithin(0.0f));
    }
}

TEST(AABB, GrowsOnlyWhereSomethingPokesThrough)
{
    BUAABB bounds = BUAABB::Empty();
    bounds.InsertPoint({2, 2, 2});
    bounds.Include(BUBox{kvZero, {2, 1, 2}});
    EXPECT_FALSE(bounds.TestInclusionAndInclude(BUSphere{kvZero, 1.0f}, 0.5f));
    // The sphere reaches x = 3 and y = -2. Only those two sides move, each to 0.5 beyond the
    // sphere.
    EXPECT_TRUE(bounds.TestInclusionAndInclude(BUSphere{{2, -1, 0}, 1.0f}, 0.5f));
    EXPECT_EQ(bounds, (BUAABB{{-2, -2.5f, -2}, {3.5f, 2, 2}}));
}

TEST(Rect, UnionTakesInEvenABareCorner)
{
    BURect rect(1, 1, 2, 2);
    // A rectangle without size still counts as a point: x now spans 1 to 5 and y 0 to 3.
    rect.UnionRect({5, 0, 0, 0});
    EXPECT_EQ(rect, BURect(1, 0, 4, 3));
}

TEST(Zone, KnowsTheInsideAndTheWallsOfAnLShape)
{
    // One corner comes twice, which makes a wall without length.
    const BUVector3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 2},
                                 {2, 0, 2}, {2, 0, 4}, {0, 0, 4}};
    // The zone is 3 high and its top belongs to it. The point at (3.5, 1, 3) lies in the notch of
    // the L, and heights above 3 are brought down to 3 for the nearest point.
    const struct {
        BUVector3 vPoint;
        bool bInside;
        BUVector3 vNearest;
    } cases[] = {
        {{0.5f, 0, 2}, true, {0, 0, 2}},     {{3, 3, 0.5f}, true, {3, 3, 0}},
        {{3.5f, 1, 3}, false, {3.5f, 1, 2}}, {{3, 3.5f, 0.5f}, false, {3, 3, 0}},
        {{5, 1, -1}, false, {4, 1, 0}},
    };
    for (const auto& [vPoint, bInside, vNearest] : cases) {
        EXPECT_EQ(BUZone::IsPointInZone(vPoint, 3.0f, corners, 7), bInside) << vPoint;
        BUVector3 vFound;
        BUZone::GetNearestPointOnEdge(vPoint, vFound, corners, 7, 3.0f);
        EXPECT_THAT(vFound, IsNear(vNearest));
    }
}
