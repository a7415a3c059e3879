/*
 * Checks the contacts between pairs of convex shapes, from the box against box test to the general
 * distance and penetration searches. TestShape poses a shape and Collide returns the contact
 * points, which are compared with analytic depths, with separating axes worked out here, or with
 * support points alone. Throughout, the normal points from the second shape towards the first,
 * mWorldPoint1 lies on the second shape, and a negative distance is a depth. Matrices compose from
 * left to right, so an offset written before a pose is made in that pose's space.
 */
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSEPA.h"
#include "Engine/Physic/Collision/PSGJKPair.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

#include <bit>

namespace {

using testing::SizeIs;

const BUVector3 kvOne(1.0f);

DWShape CubeHull(float fHalfExtent = 1.0f)
{
    return DWShape::Hull(DWConvexHull::Box(BUVector3(fHalfExtent)));
}

// Tests place these shapes by their reach of 1 along Y (the capsule's is 0.5 of radius plus 0.5 of
// half height), so a kind added here has to reach just as far.
std::vector<DWShape> EveryConvexKind()
{
    return {DWShape::Sphere(1.0f), DWShape::Capsule(0.5f, 0.5f), DWShape::Box(kvOne), CubeHull()};
}

/// The gap between two shapes along one direction, from their support points alone.
float GetGapAlong(const TestShape& a, const TestShape& b, const BUVector3& vTowardsA)
{
    // The direction goes into the shape's space to pick the support point, and the point comes
    // back to world space to be measured along the same direction.
    const auto GetReach = [](const TestShape& shape, const BUVector3& vDir) {
        const BUMatrix& pose = shape->mWorldTransform;
        const BUVector3 vSupport = shape.Get<PSConvexPrim>()->GetSupportVertexNonVirtual(
            pose.InverseTransformVector(vDir));
        return Dot(vDir, pose.TransformPoint(vSupport));
    };
    // This is the lowest point of a less the highest point of b along vTowardsA. For unit spheres
    // with centres 1.5 apart the reaches are -0.5 and 1, so the gap is 0.5 - 1 = -0.5.
    return -GetReach(a, -vTowardsA) - GetReach(b, vTowardsA);
}

/// The largest gap along any face normal or edge pair of two cubes of half extent 1.
float GetCubeGap(const BUMatrix& a, const BUMatrix& b)
{
    std::vector<BUVector3> axes;
    for (u32 i = 0; i < 3; ++i) {
        axes.insert(axes.end(), {a.Axis(i), b.Axis(i)});
        // Parallel edges have a zero cross product and no direction to normalize. A face normal
        // stands in for it, which only repeats an axis that is already in the list.
        for (u32 j = 0; j < 3; ++j)
            axes.push_back(NormalizedOr(Cross(a.Axis(i), b.Axis(j)), a.Axis(i)));
    }
    float fGap = -kfFloatMax;
    for (const BUVector3& vAxis : axes) {
        // With half extents of 1, a cube's half width along an axis is the sum of the absolute
        // components of that axis in the cube's space: 1 along a face normal, about 1.73 along a
        // diagonal.
        const float fRadii =
            Dot(kvOne, Abs(a.InverseTransformVector(vAxis)) + Abs(b.InverseTransformVector(vAxis)));
        // Two aligned cubes 1.5 apart give 1.5 - 2 = -0.5 on the stacking axis. The largest value
        // counts, since one positive axis is enough to separate the cubes and the least negative
        // one is the shortest way out.
        fGap = BUMax(fGap, BUAbs(Dot(vAxis, b.Trans() - a.Trans())) - fRadii);
    }
    return fGap;
}

TEST(BoxBox, StackedBoxesGiveFourContactsUnderAnyCommonRotation)
{
    TestRandom random;
    TestShape lower(DWShape::Box(kvOne)), upper(DWShape::Box(kvOne));
    for (int i = 0; i < 2000; ++i) {
        const BUMatrix pose = i == 0 ? BUMatrix::Identity() : random.Pose(10.0f);
        lower.SetPose(pose);
        // The lift comes before the pose, so the upper box sits 1.5 along the lower one's own Y
        // axis and the overlap stays 0.5 however both are turned.
        upper.SetPose(BUMatrix::Translation({0, 1.5f, 0}) * pose);

        const auto contacts = lower.Collide(upper);
        ASSERT_THAT(contacts, SizeIs(4)) << i;
        for (const PSManifoldPoint& contact : contacts) {
            ASSERT_NEAR(contact.mfDistance, -0.5f, 1e-4f) << i;
            ASSERT_THAT(contact.mNormal, IsNear(-pose.Up())) << i;
            if (i == 0) {
                // The upper box's bottom face is at 1.5 - 1 = 0.5. Abs folds its four corners into
                // one, so the order of the contacts doesn't matter.
                EXPECT_THAT(Abs(contact.mWorldPoint1), IsNear({1, 0.5f, 1}));
            }
        }
    }
}

TEST(BoxBox, ASlightTwistDoesNotTurnARestingFaceIntoAnEdge)
{
    TestRandom random;
    TestShape lower(DWShape::Box(kvOne)), upper(DWShape::Box(kvOne));
    for (int i = 0; i < 2000; ++i) {
        const BUMatrix pose(random.Rotation(), kvZero);
        const BUMatrix twist = BUMatrix::Rotation(kvAxisY, random.Float(0.0f, 1e-4f));
        lower.SetPose(pose);
        // The twist is applied first and so turns the upper box about its own centre. The overlap
        // is just 0.001 and the horizontal edges are almost parallel; if such an edge pair won
        // over the face, the four contacts would be lost.
        upper.SetPose(twist * BUMatrix::Translation({0, 1.999f, 0}) * pose);
        ASSERT_THAT(lower.Collide(upper), SizeIs(4)) << i;
    }
}

TEST(BoxBox, CountsContactsByHowTheBoxesMeet)
{
    const BUMatrix eighthTurn = BUMatrix::Rotation(kvAxisY, kfPi / 4);
    const TestShape box(DWShape::Box(kvOne));
    // The turn is about the box's own centre, before the lift. The threshold of 1 is far larger
    // than the gap in the 2.1 case, which still has to give nothing.
    const auto CollideAt = [&](const BUMatrix& turn, float fHeight) {
        return box.Collide(
            TestShape(DWShape::Box(kvOne), turn * BUMatrix::Translation({0, fHeight, 0})), 1.0f);
    };
    EXPECT_THAT(CollideAt(BUMatrix::Identity(), 2.0f), SizeIs(4));
    EXPECT_THAT(CollideAt(BUMatrix::Identity(), 2.1f), SizeIs(0)) << "whatever the threshold";
    // Standing on an edge, the upper box reaches about 1.414 below its centre, to 0.886, and so
    // sinks 0.114 into the face at 1. The two ends of that edge are the contacts.
    EXPECT_THAT(CollideAt(BUMatrix::Rotation(kvAxisX, kfPi / 4), 2.3f), SizeIs(2));

    // Of an octagon, every second corner is kept.
    const auto contacts = CollideAt(eighthTurn, 1.9f);
    ASSERT_THAT(contacts, SizeIs(4));
    // Every second corner of the octagon makes a square around the Y axis, so x and z cancel in
    // the mean. Keeping neighbouring corners would pull it to one side. The height is that of the
    // upper box's bottom, 1.9 - 1.
    BUVector3 vSum = kvZero;
    for (const PSManifoldPoint& contact : contacts)
        vSum += contact.mWorldPoint1;
    EXPECT_THAT(vSum / 4.0f, IsNear({0, 0.9f, 0}));
}

TEST(BoxBox, CrossedEdgesGiveOneContactWhereTheyCross)
{
    const float fRoot2 = BUFastSqrtf(2.0f);
    const TestShape lower(DWShape::Box(kvOne), BUMatrix::Rotation(kvAxisX, kfPi / 4));
    // The lower box's top edge runs along X at height √2 and z = 0. The upper one's bottom edge
    // runs along Z at x = 0.3 and height 2√2 - 0.1 - √2, so they cross at (0.3, 0) with a depth of
    // 0.1. The shift of 0.2 only slides the upper edge along itself.
    const TestShape upper(DWShape::Box(kvOne),
                          BUMatrix::Rotation(kvAxisZ, kfPi / 4) *
                              BUMatrix::Translation({0.3f, 2 * fRoot2 - 0.1f, 0.2f}));
    const auto contacts = lower.Collide(upper);
    ASSERT_THAT(contacts, SizeIs(1));
    EXPECT_THAT(contacts[0].mNormal, IsNear({0, -1, 0}));
    EXPECT_THAT(contacts[0].mWorldPoint0, IsNear({0.3f, fRoot2, 0}));
    EXPECT_THAT(contacts[0].mWorldPoint1, IsNear({0.3f, fRoot2 - 0.1f, 0}));
}

TEST(BoxBox, TouchesExactlyWhenNoAxisSeparates)
{
    TestRandom random;
    TestShape a(DWShape::Box(kvOne)), b(DWShape::Box(kvOne));
    for (int i = 0; i < 3000; ++i) {
        const auto contacts = a.SetPose(random.Pose(1.5f)).Collide(b.SetPose(random.Pose(1.5f)));
        const float fGap = GetCubeGap(a->mWorldTransform, b->mWorldTransform);
        // Closer to touching than this, rounding may decide either way, so the answer isn't
        // checked.
        if (BUAbs(fGap) > 1e-4f) {
            ASSERT_EQ(contacts.empty(), fGap > 0.0f) << i;
        }
        // No contact may be much deeper than the best axis allows: for a gap of -0.5 the limit is
        // -0.525 - 0.0001. Shallower points are fine, since a tilted face has them.
        for (const PSManifoldPoint& contact : contacts)
            ASSERT_GE(contact.mfDistance, 1.05f * fGap - 1e-4f) << i;
    }
}

/// Every bit of a pair's contacts, as the box test reports them.
std::vector<u32> ContactBits(const TestShape& a, const TestShape& b)
{
    // Each contact adds ten words, nine for its three vectors and one for its distance. Comparing
    // bits tells 0 from -0 and lets a NaN equal itself, neither of which a comparison of floats
    // would do.
    std::vector<u32> bits;
    for (const PSManifoldPoint& contact : a.Collide(b)) {
        for (const BUVector3& v : {contact.mNormal, contact.mWorldPoint0, contact.mWorldPoint1}) {
            for (u32 i = 0; i < 3; ++i)
                bits.push_back(std::bit_cast<u32>(v[i]));
        }
        bits.push_back(std::bit_cast<u32>(contact.mfDistance));
    }
    return bits;
}

TEST(BoxBox, TheEdgeAxesInLanesGiveTheBitsOfTheAxesOneByOne)
{
    TestRandom random;
    const float fRoot2 = BUFastSqrtf(2.0f);

    // How the second box meets the first, in the first one's space: anywhere near it, resting on
    // it square or all but square (edges parallel, or nearly), or crossed edge on edge, sunk a
    // little. Everything then turns and moves together, at times far from the origin, where
    // the sums round the most.
    u32 uiWithContacts = 0;
    u32 uiEdgeOnEdge = 0;
    for (u32 i = 0; i < 20000; ++i) {
        const BUVector3 vDims0 = random.Vector(0.2f, 1.5f);
        const BUVector3 vDims1 = random.Vector(0.2f, 1.5f);
        const BUMatrix nudge =
            BUMatrix::Translation({random.Float(-0.3f, 0.3f), 0.0f, random.Float(-0.3f, 0.3f)});
        const BUMatrix twist = BUMatrix::Rotation(random.Direction(), random.Float(0.0f, 1e-3f));
        // A negative sink leaves a gap of up to 0.01, so near misses are compared as well as
        // overlaps.
        const float fSink = random.Float(-0.01f, 0.1f);
        BUMatrix lower = BUMatrix::Identity();
        BUMatrix upper;
        switch (i % 4) {
        case 0: upper = random.Pose(2.0f); break;
        case 1: upper = nudge * BUMatrix::Translation({0, vDims0.y + vDims1.y - fSink, 0}); break;
        case 2:
            upper = twist * nudge * BUMatrix::Translation({0, vDims0.y + vDims1.y - fSink, 0});
            break;
        default:
            // Each on an edge, the upper one's turned across the lower one's by any angle.
            lower = BUMatrix::Rotation(kvAxisX, kfPi / 4 + random.Float(-0.02f, 0.02f));
            // A box turned by 45 degrees reaches the sum of its two half extents over √2 from its
            // centre. With all half extents at 1 the lift is 4 / √2, about 2.83, before the sink.
            // The turn about Y comes after the one about Z, so the bottom edge stays level.
            upper = BUMatrix::Rotation(kvAxisZ, kfPi / 4 + random.Float(-0.02f, 0.02f)) *
                    BUMatrix::Rotation(kvAxisY, random.Float(0.2f, 1.4f)) * nudge *
                    BUMatrix::Translation(
                        {0, (vDims0.y + vDims0.z + vDims1.x + vDims1.y) / fRoot2 - fSink, 0});
            break;
        }
        const BUVector3 vFar = i >= 10000 ? random.Point(1e4f) : kvZero;
        // Two rounds in eight are moved without being turned. They include half of the squarely
        // resting boxes, whose axes then stay exactly aligned.
        const BUMatrix common =
            i % 8 < 2 ? BUMatrix::Translation(vFar) : BUMatrix(random.Rotation(), vFar);
        const TestShape a(DWShape::Box(vDims0), lower * common);
        const TestShape b(DWShape::Box(vDims1), upper * common);

        // The switch is global, so it is put back before the assertion, which may leave the test
        // early and would otherwise hand the plain path to later tests.
        gbPSBoxEdgesPlain = true;
        const std::vector<u32> plain = ContactBits(a, b);
        gbPSBoxEdgesPlain = false;
        ASSERT_EQ(ContactBits(a, b), plain) << i;
        uiWithContacts += !plain.empty();
        // Ten words mean a single contact, the sign of an edge meeting an edge. A quarter of the
        // rounds, 5,000, are set up for it.
        uiEdgeOnEdge += i % 4 == 3 && plain.size() == 10;
    }
    // The cases must mostly touch, and edges meet edges in many of them.
    EXPECT_GT(uiWithContacts, 12000u);
    EXPECT_GT(uiEdgeOnEdge, 2000u);
}

TEST(ShapePair, EveryPairGivesTheAnalyticContactAndSwappingReversesIt)
{
    // Every kind reaches 1 above and below its centre.
    TestRandom random;
    for (const DWShape& upperKind : EveryConvexKind()) {
        for (const DWShape& lowerKind : EveryConvexKind()) {
            SCOPED_TRACE(testing::Message() << upperKind.kind << " on " << lowerKind.kind);
            const BUMatrix pose = random.Pose(50.0f);
            const TestShape lower(lowerKind, pose);
            // Two reaches of 1 with the centres 1.95 apart leave an overlap of 0.05.
            TestShape upper(upperKind, BUMatrix::Translation({0, 1.95f, 0}) * pose);
            const auto down = upper.Collide(lower);
            const auto up = lower.Collide(upper);
            ASSERT_FALSE(down.empty() || up.empty());
            EXPECT_THAT(down[0].mNormal, IsNear(pose.Up(), 5e-3f));
            EXPECT_THAT(up[0].mNormal, IsNear(-pose.Up(), 5e-3f));
            EXPECT_NEAR(down[0].mfDistance, -0.05f, 1e-3f);
            EXPECT_NEAR(up[0].mfDistance, -0.05f, 1e-3f);

            // Two boxes give up to four contacts, and none at all across a gap, so the counts
            // below don't hold for them.
            if (upperKind.kind == kCMColPrimType_Box && lowerKind.kind == kCMColPrimType_Box)
                continue;
            // The second shape's point is on the lower one's top at 1 for one order, and on the
            // upper one's bottom at 1.95 - 1 for the other.
            EXPECT_NEAR(pose.InverseTransformPoint(down[0].mWorldPoint1).y, 1.0f, 1e-3f);
            EXPECT_NEAR(pose.InverseTransformPoint(up[0].mWorldPoint1).y, 0.95f, 1e-3f);

            // The centres are now 2.1 apart. The gap of 0.1 lies between the two thresholds, so
            // only the second may report it.
            upper->Translate(pose.Up() * 0.15f);
            EXPECT_THAT(upper.Collide(lower, 0.09f), SizeIs(0));
            EXPECT_THAT(upper.Collide(lower, 0.11f), SizeIs(1));
        }
    }
}

TEST(ShapePair, AnExpansionThatCannotStartFallsBackToTheGuessWithNoDepth)
{
    // A simplex of one vertex cannot be grown into a tetrahedron: the answer is the way back
    // along the guess (or x without one), no depth, and that vertex alone.
    const TestShape a(DWShape::Sphere(1.0f), BUMatrix::Identity());
    const TestShape b(DWShape::Sphere(1.0f), BUMatrix::Translation({0, 0.5f, 0}));
    const PSMinkowskiDiff difference(a.Get<PSConvexPrim>(), a->mWorldTransform,
                                     b.Get<PSConvexPrim>(), b->mWorldTransform, false);
    // The guess (0, 3, 4) has length 5, so the way back along it is (0, -0.6, -0.8). The zero
    // guess has no direction and takes the x axis.
    for (const auto& [vGuess, vNormal] :
         {std::pair{BUVector3(0, 3, 4), BUVector3(0, -0.6f, -0.8f)}, {kvZero, kvAxisX}}) {
        PSGJK gjk(difference);
        gjk.mSimplex.uiRank = 1;
        // This is the true support point of the difference along Y: the top of a at 1 less the
        // bottom of b at -0.5.
        gjk.mSimplex.vertices[0] = {kvAxisY, {0, 1.5f, 0}};
        PSEPA epa;
        EXPECT_EQ(epa.Evaluate(gjk, vGuess), PSEPAStatus_FallBack);
        EXPECT_THAT(epa.mNormal, IsNear(vNormal, 1e-6f));
        EXPECT_EQ(epa.mfDepth, 0.0f);
        ASSERT_EQ(epa.mResult.uiRank, 1u);
        EXPECT_EQ(epa.mResult.vertices[0].mPos, BUVector3(0, 1.5f, 0));
        EXPECT_EQ(epa.mResult.fP[0], 1.0f);
    }
}

/// A core whose support points come from a list, whatever the direction, so that a search can be
/// led anywhere.
class ListedCore final : public PSConvexPrim {
public:
    explicit ListedCore(std::vector<BUVector3> points)
        : PSConvexPrim(kCMColPrimType_ConvexHull), mPoints(std::move(points))
    {
    }

    float GetMargin() const override { return 0.0f; }
    BUVector3 GetSupportVertexWithoutMargin(const BUVector3&) const override
    {
        // Each query moves on by one and the last point repeats once the list runs out. The list
        // must hold at least one point, and a core serves one search, since its place in the list
        // is never reset.
        return mPoints[BUMin<size_t>(muiNext++, mPoints.size() - 1)];
    }
    // The remaining overrides do nothing or report no hit; the search is steered by the margin and
    // the support points above.
    void CalculateAabb(const BUMatrix&, BUVector3&, BUVector3&) override {}
    void GetOabb(BUBox&) override {}
    void PrecalcData(const BUFrame*, const BUMatrix*, const BUMatrix&, bool) override {}
    u32 CheckCollisionRB(PSShape*, PSCheckColPrimVsPrim&) override { return 0; }
    u32 CheckEnvColRB(PSEnvMapColTri*, float, PSColTestContactInfo*) override { return 0; }
    bool TestColPrimRayIntersection(const PSRayIntersectIn&, PSRayIntersectOut&, float&) override
    {
        return false;
    }
    bool TestColPrimSphereCast(const PSSphereCastIn&, PSSphereCastOut*) override { return false; }

private:
    std::vector<BUVector3> mPoints;
    mutable size_t muiNext = 0;
};

TEST(ShapePair, TheDistanceSearchStopsAfterItsLastPassWithoutACode)
{
    // Points on one line that close in by 1% a pass: the simplex keeps only the newest, nothing
    // repeats and nothing stalls, so only the pass limit ends the search. Passes are counted from
    // 0, and the count is tested before it advances: pass 1,001 is the last.
    constexpr u32 kLastPass = 1001;
    // Both runs share the same points but for one: a repeat placed at index 1,001, which the last
    // pass asks for. It tells a last pass that runs from one that is skipped.
    for (const bool bLastPassRepeats : {false, true}) {
        std::vector<BUVector3> points{{1e6f, -1.0f, 0.0f}};
        while (points.size() < kLastPass + 2)
            points.push_back(points.back() * 0.99f);
        if (bLastPassRepeats)
            points[kLastPass] = points[kLastPass - 1];
        ListedCore core(points);
        // A single point at the origin makes the difference of the two cores equal to the listed
        // points themselves.
        const ListedCore origin({kvZero});
        PSGJKPair pair(&core, &origin);

        const bool bContact = pair.GetClosestPoints({1e13f, BUMatrix(true), BUMatrix(true)}, {});
        EXPECT_EQ(pair.muiCurrentIter, kLastPass) << bLastPassRepeats;
        if (bLastPassRepeats) {
            // The last pass runs: it sees the repeat, and the distance stands as a contact.
            EXPECT_TRUE(bContact);
            EXPECT_EQ(pair.miDegenerateSimplex, PSGJKPair::kExit_RepeatedPoint);
            EXPECT_EQ(pair.miLastUsedMethod, PSGJKPair::kMethod_Distance);
            EXPECT_FLOAT_EQ(pair.mfCachedSeparatingDistance, Length(points[kLastPass - 1]));
        } else {
            // No code and no distance; the penetration solver finds the list apart.
            EXPECT_FALSE(bContact);
            EXPECT_EQ(pair.miDegenerateSimplex, PSGJKPair::kExit_None);
            EXPECT_EQ(pair.miLastUsedMethod, PSGJKPair::kMethod_None);
        }
    }
}

TEST(ShapePair, AHullFindsTheAnalyticDepthByDistanceAndByPenetration)
{
    TestRandom random;
    for (const DWShape& kind : EveryConvexKind()) {
        for (int i = 0; i < 100; ++i) {
            // The cores of a sphere and a hull meet only once the centre is inside.
            const bool bDeep = i % 2;
            // At a depth of 1.3 the sphere's centre is 0.7 above the hull's, inside the face at 1.
            // At 0.4 it would still be outside, at 1.6, and the distance search could answer.
            const float fDepth = !bDeep ? 0.05f : kind.kind == kCMColPrimType_Sphere ? 1.3f : 0.4f;
            const BUMatrix pose = i < 2 ? BUMatrix::Identity() : random.Pose(20.0f);
            // Y is cleared so that the sideways shift can't change the depth.
            const BUVector3 vAside = i < 2 ? kvZero : Mul(random.Point(0.3f), {1, 0, 1});
            const TestShape hull(CubeHull(), pose);
            const TestShape other(kind,
                                  BUMatrix::Translation(vAside + kvAxisY * (2.0f - fDepth)) * pose);

            SCOPED_TRACE(testing::Message() << "kind " << kind.kind << ", case " << i);
            PSGJKPair gjk(hull.Get<PSConvexPrim>(), other.Get<PSConvexPrim>());
            ASSERT_TRUE(
                gjk.GetClosestPoints({4.0f, hull->mWorldTransform, other->mWorldTransform}, {}));
            ASSERT_EQ(gjk.miLastUsedMethod,
                      bDeep ? PSGJKPair::kMethod_Penetration : PSGJKPair::kMethod_Distance);
            ASSERT_NEAR(gjk.mfCachedSeparatingDistance, -fDepth, 2e-3f);
            ASSERT_THAT(gjk.mCachedSeparatingAxis, IsNear(-pose.Up(), 0.02f));
        }
    }
}

TEST(ShapePair, AHullsContactIsTheShortestWayOutInAnyPose)
{
    TestRandom random;
    std::vector<BUVector3> cloud;
    for (int i = 0; i < 30; ++i)
        cloud.push_back(random.Point(1.0f));
    TestShape hull(DWShape::Hull(cloud));

    for (const DWShape& kind : EveryConvexKind()) {
        TestShape other(kind);
        for (int i = 0; i < 500; ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << kind.kind << ", case " << i);
            // The wide threshold makes shapes that lie apart report a contact as well, so one
            // check covers both gaps and depths.
            const auto contacts =
                hull.SetPose(random.Pose(0.5f)).Collide(other.SetPose(random.Pose(1.8f)), 10.0f);
            ASSERT_THAT(contacts, SizeIs(1));
            const float fDepth = contacts[0].mfDistance;
            const float fTolerance = 0.01f + 0.03f * BUAbs(fDepth);
            // The reported distance has to agree with the support points along the reported
            // normal; the loop below then looks for a better direction. Apart or overlapping, the
            // true distance is the largest gap over all directions, so no sample may exceed it by
            // more than the tolerance.
            EXPECT_NEAR(GetGapAlong(hull, other, contacts[0].mNormal), fDepth, fTolerance);

            float fBestGap = -kfFloatMax;
            for (int j = 0; j < 200; ++j)
                fBestGap = BUMax(fBestGap, GetGapAlong(hull, other, random.Direction()));
            EXPECT_LE(fBestGap, fDepth + fTolerance);
        }
    }
}

TEST(ShapePair, AHullsDistanceFromACapsuleIsThatOfItsCoreFromTheAxis)
{
    // The hull is taken as a core shrunk by a margin of 0.04, with that margin rounded back on.
    // The gap is therefore the distance from the axis to the core less 0.3 + 0.04.
    const BUVector3 vDims(0.3f, 0.5f, 0.7f), vCore = vDims - 0.04f;
    const TestShape hull(DWShape::Hull(DWConvexHull::Box(vDims)));
    TestShape capsule(DWShape::Capsule(0.3f, 0.6f));
    TestRandom random;
    float fWorst = 0.0f;
    for (int i = 0; i < 15000; ++i) {
        const BUMatrix pose = random.Pose(1.2f);
        float fGap = kfFloatMax;
        // The samples are 0.006 apart along the axis, from -0.6 to 0.6. In the poses kept below,
        // the axis is at least 0.28 from the core, where missing the nearest point by half a step
        // changes the distance by less than 2e-5.
        for (int iStep = -100; iStep <= 100; ++iStep) {
            const BUVector3 v = pose.TransformPoint(kvAxisY * (0.006f * static_cast<float>(iStep)));
            fGap = BUMin(fGap, Distance(v, Clamped(v, -vCore, vCore)) - 0.34f);
        }
        if (fGap < -0.06f)
            continue;
        const auto contacts = hull.Collide(capsule.SetPose(pose), 10.0f);
        ASSERT_THAT(contacts, SizeIs(1)) << pose;
        fWorst = BUMax(fWorst, BUAbs(contacts[0].mfDistance - fGap));
    }
    EXPECT_LT(fWorst, 0.002f);
}

TEST(ShapePair, RandomAndExactlyAlignedPosesGiveFiniteUnitNormals)
{
    std::vector<DWShape> kinds = EveryConvexKind();
    // Without height this capsule's axis shrinks to a point, a degenerate segment for the
    // searches.
    kinds.push_back(DWShape::Capsule(1.0f, 0.0f));
    TestRandom random;
    const auto OnGrid = [&] { return 0.5f * static_cast<float>(random.Index(5)); };
    for (const DWShape& kindA : kinds) {
        for (const DWShape& kindB : kinds) {
            TestShape a(kindA), b(kindB);
            for (int i = 0; i < 400; ++i) {
                const BUVector3 vOffset = i == 0 ? kvZero : BUVector3{OnGrid(), OnGrid(), OnGrid()};
                // Even rounds stay unturned on a grid of 0.5, where faces, edges and centres line
                // up exactly; the first puts both centres on the same point.
                b.SetPose(i % 2 ? random.Pose(2.0f) : BUMatrix::Translation(vOffset));
                const auto contacts = a.Collide(b, 0.1f);

                SCOPED_TRACE(testing::Message() << kindA.kind << " and " << kindB.kind << " at "
                                                << b->mWorldTransform);
                // Every kind here holds a ball of radius 0.5 about its centre, so centres less
                // than 1 apart always mean an overlap and a contact is due.
                ASSERT_FALSE(contacts.empty() && Length(b->mWorldTransform.Trans()) < 0.99f);
                for (const PSManifoldPoint& contact : contacts) {
                    ASSERT_THAT(contact.mNormal, IsUnitVector());
                    ASSERT_TRUE(IsFinite(contact.mWorldPoint0) && IsFinite(contact.mWorldPoint1));
                }
            }
        }
    }
}

TEST(ShapePair, AnAxisOrCentreInsideABoxIsOneRadiusDeep)
{
    const BUMatrix pose = TestRandom().Pose(100.0f);
    const TestShape box(DWShape::Box(BUVector3(20.0f)), pose);
    const auto ball = TestShape(DWShape::Sphere(0.5f), pose.TransformPoint({7, 9, 3})).Collide(box);
    ASSERT_THAT(ball, SizeIs(1));
    // The normal is the world's Y axis and doesn't turn with the box. The depth is the radius
    // alone, not the 11 or more that it takes to reach a face.
    EXPECT_THAT(ball[0].mNormal, IsNear({0, 1, 0}));
    EXPECT_FLOAT_EQ(ball[0].mfDistance, -0.5f);

    const auto rod =
        TestShape(DWShape::Capsule(0.5f, 30.0f), BUMatrix::Translation({15, 0, 0}) * pose)
            .Collide(box);
    ASSERT_THAT(rod, SizeIs(1));
    // Unlike the ball's, this normal is fixed in the box's space and turns with the pose.
    EXPECT_THAT(rod[0].mNormal, IsNear(pose.TransformVector({0.6f, 0.8f, 0})));
    EXPECT_FLOAT_EQ(rod[0].mfDistance, -0.5f);
}

TEST(ShapePair, APlaneTouchesNothing)
{
    const TestShape plane(DWShape::Plane());
    for (const DWShape& kind : EveryConvexKind()) {
        EXPECT_THAT(plane.Collide(TestShape(kind)), SizeIs(0));
        EXPECT_THAT(TestShape(kind).Collide(plane), SizeIs(0));
    }
}

} // namespace
