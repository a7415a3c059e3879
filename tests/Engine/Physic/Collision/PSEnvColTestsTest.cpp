/*
 * Runs the static tests of spheres, capsules, boxes and convex hulls against single triangles and
 * checks the contacts they report. Body wraps each shape and its test behind one call, Touch, so
 * the same cases can run over different shapes. ExpectContacts compares exact, hand-computed
 * contacts against one ledge, while the randomised tests place bodies with DrawPose and
 * WithLowestAt and check rules that must hold in any pose. A last test covers a line against a
 * capsule.
 */
#include "Engine/Physic/Collision/PSEnvColTests.h"

#include "DiscWriter/DWConvexHull.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Triangle = PSEnvColTriangleData;
using Contacts = std::vector<PSColTestContactInfo>;

constexpr float kfThreshold = 0.05f;
using TriangleFlags = GLEnvColTriangleFlags_e;
constexpr TriangleFlags kuiTwoSided = kEnvColTriFlag_2Sided;
// With these bits set, the tests below expect contacts on edges and corners to push along the
// face's normal instead of along a rounded one.
constexpr TriangleFlags kuiInterior =
    kEnvColTriFlag_PointInterior0 | kEnvColTriFlag_PointInterior1 | kEnvColTriFlag_PointInterior2 |
    kEnvColTriFlag_EdgeInterior0 | kEnvColTriFlag_EdgeInterior1 | kEnvColTriFlag_EdgeInterior2;

/// A shape as the points that span it and the radius around them, with its triangle test.
struct Body {
    const char* pszName;
    // In the body's own space; the pose given to Touch or GetLowest places them.
    std::vector<BUVector3> points;
    float fRadius;
    // Writes contacts to the buffer and returns their number. The buffer must have room for
    // kMaxEnvContacts.
    std::function<u32(const BUMatrix&, const Triangle&, PSColTestContactInfo*)> Test;

    [[nodiscard]] Contacts Touch(const BUMatrix& pose, const Triangle& tri) const
    {
        // Prefilled with NaN, so that a field the test leaves unwritten fails the comparisons
        // later instead of passing as zero.
        Contacts contacts(kMaxEnvContacts, {NAN, BUVector3(NAN), BUVector3(NAN)});
        // The test runs before resize does, so it sees the full buffer, which is then cut to the
        // contacts it reported.
        contacts.resize(Test(pose, tri, contacts.data()));
        return contacts;
    }

    /// The least that any of its points measures along a direction.
    [[nodiscard]] float GetLowest(const BUMatrix& pose, const BUVector3& vUp) const
    {
        float fLowest = kfFloatMax;
        for (const BUVector3& vPoint : points)
            fLowest = BUMin(fLowest, Dot(pose.TransformPoint(vPoint), vUp));
        // Subtracting the radius is right only for a vUp of unit length. An upright capsule at the
        // origin with half axis 0.5 and radius 0.25 gives -0.5 - 0.25 = -0.75.
        return fLowest - fRadius;
    }
};

Body Sphere(float fRadius)
{
    // Only the position of the pose matters here. The closure captures by value, since it outlives
    // this call.
    return {
        "sphere", {kvZero}, fRadius, [=](const BUMatrix& pose, const Triangle& tri, auto* pOut) {
            return TestSphereStaticColWithEnv({{pose.Trans(), fRadius}, &tri, kfThreshold}, pOut);
        }};
}

Body Capsule(const BUVector3& vHalfAxis, float fRadius)
{
    return {"capsule",
            {vHalfAxis, -vHalfAxis},
            fRadius,
            [=](const BUMatrix& pose, const Triangle& tri, auto* pOut) {
                // The half axis is a direction, so it is turned by the pose but not moved; the
                // position goes in separately as the centre.
                return TestSweptSphereStaticColWithEnv(
                    {pose.Trans(), pose.TransformVector(vHalfAxis), fRadius, &tri, kfThreshold},
                    pOut);
            }};
}

Body Box(const BUVector3& vDims)
{
    // The dimensions are half extents. The bits of i choose the signs of x, y and z: i = 5 gives
    // (1, -1, 1) times vDims.
    std::vector<BUVector3> corners;
    for (u32 i = 0; i < 8; ++i)
        corners.push_back(Mul(vDims, BUVector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)));
    return {"box", corners, 0.0f, [=](const BUMatrix& pose, const Triangle& tri, auto* pOut) {
                return TestBoxStaticColWithEnv(
                    {vDims, pose, pose.InvertedRigid(), &tri, kfThreshold}, pOut);
            }};
}

Body Hull(const char* pszName, const std::vector<BUVector3>& points)
{
    // Copies of the Body share this one builder through the pointer, so the hull is built once and
    // lives as long as the last copy.
    const auto pHull = std::make_shared<DWConvexHull>(points);
    return {pszName, points, 0.0f, [=](const BUMatrix& pose, const Triangle& tri, auto* pOut) {
                const CMConvexHullDef def = pHull->GetDef();
                return TestConvexHullStaticColWithEnv(
                    {pose, pose.InvertedRigid(), &def, &tri, kfThreshold}, pOut);
            }};
}

Body CubeHull()
{
    // Spans the same solid as Box(0.5), which lets the tests hold the box and hull routines
    // against each other.
    return Hull("cube hull", Box(BUVector3(0.5f)).points);
}

/// Upright, with radius and half height 0.5.
Body Drum(u32 uiNbSides)
{
    std::vector<BUVector3> points;
    // Each step adds one corner to the top and one to the bottom, so 12 sides make 24 points and
    // two caps of 12 corners.
    for (u32 i = 0; i < uiNbSides; ++i) {
        const auto [fSin, fCos] = BUSinCos(kfTwoPi * i / uiNbSides);
        points.push_back(0.5f * BUVector3(fCos, 1, fSin));
        points.push_back(0.5f * BUVector3(fCos, -1, fSin));
    }
    return Hull("drum", points);
}

std::vector<Body> EveryKind()
{
    // The capsule with a zero half axis is deliberate: it covers an axis without direction.
    return {Sphere(0.5f),
            Capsule({0, 0.5f, 0}, 0.25f),
            Capsule(kvZero, 0.5f),
            Box({0.5f, 0.25f, 0.75f}),
            CubeHull(),
            Drum(12)};
}

// The order of the corners decides the facing: the normal points along (b - a) x (c - a). For the
// ledge, (0, 0, 10) x (10, 0, 0) points along +y.
Triangle MakeTriangle(const BUVector3& a, const BUVector3& b, const BUVector3& c,
                      TriangleFlags uiBits = kEnvColTriFlag_None)
{
    Triangle tri{.uiBitField = uiBits};
    tri.SetVertices(a, b, c);
    return tri;
}

/// Faces up from y = 0. Its corner at the origin has edges along +z and +x.
Triangle Ledge(TriangleFlags uiBits = kEnvColTriFlag_None)
{
    return MakeTriangle(kvZero, {0, 0, 10}, {10, 0, 0}, uiBits);
}

/// Covers x and z from -3 to 3 at y = 0.
std::vector<Triangle> TiledFloor()
{
    std::vector<Triangle> tiles;
    // Makes 6 by 6 squares of two triangles, 72 in all. Both halves are wound to face up, and the
    // outer rim is flagged as interior too.
    for (float x = -3; x < 3; ++x) {
        for (float z = -3; z < 3; ++z) {
            tiles.push_back(MakeTriangle({x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z}, kuiInterior));
            tiles.push_back(
                MakeTriangle({x + 1, 0, z + 1}, {x + 1, 0, z}, {x, 0, z + 1}, kuiInterior));
        }
    }
    return tiles;
}

BUMatrix At(const BUVector3& vPosition, const BUVector3& vAxis = kvAxisY, float fDegrees = 0.0f)
{
    // The left factor applies first, so the body turns about its own centre and is then moved. The
    // same order makes c.pose * scene place a body on the ledge before moving both.
    return BUMatrix::Rotation(vAxis, BUDegToRad(fDegrees)) * BUMatrix::Translation(vPosition);
}

/// Every other pose is exactly aligned with the axes, on a grid of quarters.
BUMatrix DrawPose(TestRandom& random, int iRound, float fExtent)
{
    if (iRound % 2)
        return random.Pose(fExtent);
    const u32 uiUp = random.Index(3);
    // Adding 1 or 2 modulo 3 never returns to uiUp, so the two axes always differ: with uiUp = 2
    // and a draw of 1, vAt is axis 1.
    const BUVector3 vUp = BUVector3::Axis(uiUp),
                    vAt = BUVector3::Axis((uiUp + 1 + random.Index(2)) % 3);
    // Drawn four times too large, rounded and divided by 4: with an extent of 1, 2.6 becomes 3 and
    // then 0.75. Quarters are exact in binary, so faces and edges can line up without rounding
    // error.
    const BUVector3 v = random.Point(4 * fExtent);
    return {Cross(vUp, vAt), vUp, vAt,
            BUVector3(std::round(v.x), std::round(v.y), std::round(v.z)) / 4};
}

BUMatrix WithLowestAt(const Body& body, BUMatrix pose, float fHeight)
{
    // Moves the body only along y, so x, z and the rotation survive. A lowest point at -0.75 that
    // should be at 0.1 lifts it by 0.85.
    pose.Trans().y += fHeight - body.GetLowest(pose, kvAxisY);
    return pose;
}

struct Case {
    const char* pszWhat;
    Body body;
    BUMatrix pose;
    u32 uiBits; ///< The triangle's flags; 0 for a plain one.
    // Negative when the shape reaches into the triangle, positive for a gap.
    float fDepth = 0.0f;
    BUVector3 vNormal{};
    // Left empty, it means that no contact may be found; depth and normal then go unused.
    std::vector<BUVector3> points{};
};

/// Holds each case against the ledge, as given and with the whole scene turned and moved.
void ExpectContacts(std::initializer_list<Case> cases)
{
    for (const BUMatrix& scene : {BUMatrix::Identity(), TestRandom(7).Pose(3.0f)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.body.pszName << ": " << c.pszWhat);
            // The binding copies the vertices, so they outlast the temporary ledge.
            const auto [v0, v1, v2] = Ledge().Vertex;
            const Triangle tri = MakeTriangle(scene.TransformPoint(v0), scene.TransformPoint(v1),
                                              scene.TransformPoint(v2), TriangleFlags(c.uiBits));

            std::vector<BUVector3> found;
            for (const PSColTestContactInfo& contact : c.body.Touch(c.pose * scene, tri)) {
                EXPECT_NEAR(contact.fDepth, c.fDepth, 1e-3f);
                // Results are taken back into the ledge's space, so the expected values are
                // written once for both scenes. Normals only turn back; points are moved back too.
                EXPECT_THAT(scene.InverseTransformVector(contact.vNormal),
                            IsNear(c.vNormal, 1e-3f));
                found.push_back(scene.InverseTransformPoint(contact.vContactPoint));
            }
            // The order of contacts is left open, but their number is not: an extra or missing one
            // fails the match.
            std::vector<testing::Matcher<BUVector3>> expected;
            for (const BUVector3& vPoint : c.points)
                expected.push_back(IsNear(vPoint, 1e-3f));
            EXPECT_THAT(found, testing::UnorderedElementsAreArray(expected));
        }
    }
}

TEST(ShapeOnTriangle, SphereMeetsFaceEdgeAndCorner)
{
    // A capsule without length is a sphere too.
    for (const Body& ball : {Sphere(1.0f), Capsule(kvZero, 1.0f)}) {
        // At the rounded edge the centre is 0.5 from the nearest point (0, 0, 3), so the depth is
        // 0.5 - 1. At an interior edge depth is measured straight up: 0.6 beyond the edge, the
        // ball reaches 0.8 below its centre, since 0.6² + 0.8² = 1, which gives 0.5 - 0.8 = -0.3.
        ExpectContacts({
            {"within the threshold", ball, At({2, 1.04f, 3}), 0, 0.04f, kvAxisY, {{2, 0, 3}}},
            {"beyond it", ball, At({2, 1.06f, 3}), 0},
            {"under a two-sided face",
             ball,
             At({2, -0.5f, 3}),
             kuiTwoSided,
             -0.5f,
             -kvAxisY,
             {{2, 0, 3}}},
            {"rounded edge", ball, At({-0.3f, 0.4f, 3}), 0, -0.5f, {-0.6f, 0.8f, 0}, {{0, 0, 3}}},
            {"interior edge", ball, At({-0.6f, 0.5f, 3}), kuiInterior, -0.3f, kvAxisY, {{0, 0, 3}}},
            {"rounded corner",
             ball,
             At({-0.2f, 0.4f, -0.4f}),
             0,
             -0.4f,
             BUVector3(-1, 2, -2) / 3,
             {kvZero}},
            {"interior corner",
             ball,
             At({-0.36f, 0.5f, -0.48f}),
             kuiInterior,
             -0.3f,
             kvAxisY,
             {kvZero}},
        });
    }
}

TEST(ShapeOnTriangle, CapsuleMeetsFaceEdgeAndCorner)
{
    const Body upright = Capsule(kvAxisY, 0.5f), lying = Capsule(kvAxisZ, 0.5f);
    const Body leaning = Capsule({0.8f, 0.6f, 0}, 0.5f), sloping = Capsule({0, 0.6f, 0.8f}, 0.5f);
    const BUVector3 vOverEdge(-0.6f, 0.8f, 0);
    // Most depths are -0.1. Over the rounded edge the axis is 0.4 away, the length of (0.24,
    // 0.32), less the radius of 0.5. Across the interior edge the leaning side lies 0.5 / 0.8 =
    // 0.625 below the axis, hence 0.525 - 0.625. The short capsule's 0.2 is under half its radius,
    // so its two ends merge into the middle.
    ExpectContacts({
        {"standing", upright, At({2, 1.4f, 3}), 0, -0.1f, kvAxisY, {{2, 0, 3}}},
        {"lying", lying, At({2, 0.4f, 3}), 0, -0.1f, kvAxisY, {{2, 0, 2}, {2, 0, 4}}},
        {"lying half off", lying, At({2, 0.4f, 0}), 0, -0.1f, kvAxisY, {{2, 0, 0}, {2, 0, 1}}},
        {"lying underneath",
         lying,
         At({2, -0.4f, 3}),
         kuiTwoSided,
         -0.1f,
         -kvAxisY,
         {{2, 0, 2}, {2, 0, 4}}},
        {"too short for two",
         Capsule({0, 0, 0.1f}, 0.5f),
         At({2, 0.4f, 3}),
         0,
         -0.1f,
         kvAxisY,
         {{2, 0, 3}}},
        {"along an edge",
         lying,
         At({-0.24f, 0.32f, 3}),
         0,
         -0.1f,
         vOverEdge,
         {{0, 0, 2}, {0, 0, 4}}},
        {"across an edge", leaning, At({-0.24f, 0.32f, 3}), 0, -0.1f, vOverEdge, {{0, 0, 3}}},
        {"standing on an edge", upright, At({-0.24f, 1.32f, 3}), 0, -0.1f, vOverEdge, {{0, 0, 3}}},
        {"beside an edge",
         upright,
         At({-0.4f, 0.2f, 3}),
         kuiTwoSided,
         -0.1f,
         -kvAxisX,
         {{0, 0, 3}}},
        {"beside a corner",
         upright,
         At({-0.24f, 0.2f, -0.32f}),
         kuiTwoSided,
         -0.1f,
         {-0.6f, 0, -0.8f},
         {kvZero}},
        {"along an interior edge",
         lying,
         At({-0.3f, 0.3f, 3}),
         kuiInterior,
         -0.1f,
         kvAxisY,
         {{0, 0, 2}, {0, 0, 4}}},
        {"across an interior edge",
         leaning,
         At({0, 0.525f, 3}),
         kuiInterior,
         -0.1f,
         kvAxisY,
         {{0, 0, 3}}},
        {"standing on an interior edge",
         upright,
         At({-0.3f, 1.3f, 3}),
         kuiInterior,
         -0.1f,
         kvAxisY,
         {{0, 0, 3}}},
        {"sloping along an interior edge",
         sloping,
         At({-0.3f, 0.9f, 3}),
         kuiInterior,
         -0.1f,
         kvAxisY,
         {{0, 0, 2.44f}}},
        {"standing on an interior corner",
         upright,
         At({-0.18f, 1.3f, -0.24f}),
         kuiInterior,
         -0.1f,
         kvAxisY,
         {kvZero}},
    });
}

TEST(ShapeOnTriangle, ACapsuleAlongAnEdgeSpanningExactlyTheSpacingKeepsTwoOnlyOnARoundedEdge)
{
    // Edge 0 runs 4 along z, the capsule's axis 0.25 along it: exactly half its radius, in sums
    // that are exact in binary. A rounded edge merges only a shorter stretch; a flat one merges
    // this one too.
    const Triangle rounded = MakeTriangle(kvZero, {0, 0, 4}, {4, 0, 0});
    const Triangle flat = MakeTriangle(kvZero, {0, 0, 4}, {4, 0, 0}, kEnvColTriFlag_EdgeInterior0);
    const struct {
        const Triangle& tri;
        // How far the capsule's axis lies beyond the edge, towards -x.
        float fOutside;
        std::vector<float> alongZ;
    } kCases[] = {{rounded, 0.3f, {1.875f, 2.125f}}, {flat, 0.2f, {2.0f}}};
    for (const auto& test : kCases) {
        PSColTestContactInfo out[kMaxEnvContacts];
        const u32 uiCount = TestSweptSphereStaticColWithEnv(
            {{-test.fOutside, 0.3f, 2}, {0, 0, 0.125f}, 0.5f, &test.tri, kfThreshold}, out);
        ASSERT_EQ(uiCount, test.alongZ.size()) << test.fOutside;
        // Unlike ExpectContacts, this compares in order: the contact with the lower z must come
        // first.
        for (u32 i = 0; i < uiCount; ++i)
            EXPECT_THAT(out[i].vContactPoint, IsNear(BUVector3(0, 0, test.alongZ[i])));
    }
}

TEST(ShapeOnTriangle, CubeMeetsFaceEdgeAndCorner)
{
    // From the cube's centre to the middle of an edge. A cube balanced on an edge at this height
    // less 0.02 dips in by 0.02.
    const float fHalfDiagonal = std::sqrt(0.5f);
    const BUVector3 vTilted(-0.5f, std::sqrt(0.75f), 0);
    const BUVector3 vSteep = Normalized({-1, 2, -1});
    // Turns the cube's y axis to vSteep and puts its centre 0.48 along it. The lower face, 0.5
    // from the centre, then passes the ledge's corner by 0.02.
    const BUMatrix onCorner(BUQuaternion::ShortestArcQuat(kvAxisY, vSteep), vSteep * 0.48f);
    // Balanced on one of its edges, which then is tilted to lie across the ledge's.
    const BUMatrix crossing =
        At({0, fHalfDiagonal - 0.02f, 0}, kvAxisX, 45) * At({0, 0, 3}, kvAxisZ, 30);

    for (const Body& cube : {Box(BUVector3(0.5f)), CubeHull()}) {
        // On interior edges and corners the same overlap is measured along y and grows by 1 /
        // vTilted.y or 1 / vSteep.y: 0.02 / 0.866 is about 0.0231. Over the corner, the cube's
        // span from -0.3 to 0.7 is clipped at 0. In the last case its side stops 0.01 short of the
        // edge, within the threshold, yet no contact is expected.
        ExpectContacts({
            {"flat",
             cube,
             At({2, 0.48f, 2}),
             0,
             -0.02f,
             kvAxisY,
             {{1.5f, 0, 1.5f}, {1.5f, 0, 2.5f}, {2.5f, 0, 1.5f}, {2.5f, 0, 2.5f}}},
            {"underneath",
             cube,
             At({2, -0.48f, 2}),
             kuiTwoSided,
             -0.02f,
             -kvAxisY,
             {{1.5f, 0, 1.5f}, {1.5f, 0, 2.5f}, {2.5f, 0, 1.5f}, {2.5f, 0, 2.5f}}},
            {"over a corner",
             cube,
             At({0.2f, 0.48f, 0.2f}),
             0,
             -0.02f,
             kvAxisY,
             {kvZero, {0.7f, 0, 0}, {0, 0, 0.7f}, {0.7f, 0, 0.7f}}},
            {"on its edge",
             cube,
             At({2, fHalfDiagonal - 0.02f, 2}, kvAxisZ, 45),
             0,
             -0.02f,
             kvAxisY,
             {{2, 0, 1.5f}, {2, 0, 2.5f}}},
            {"face on a corner", cube, onCorner, 0, -0.02f, vSteep, {kvZero}},
            {"face on an interior corner",
             cube,
             onCorner,
             kuiInterior,
             -0.02f / vSteep.y,
             kvAxisY,
             {kvZero}},
            {"edge across an edge", cube, crossing, 0, -0.02f, vTilted, {{0, 0, 3}}},
            {"edge across an interior edge",
             cube,
             crossing,
             kuiInterior,
             -0.02f / vTilted.y,
             kvAxisY,
             {{0, 0, 3}}},
            {"beside an interior edge", cube, At({-0.51f, 0.2f, 3}), kuiInterior},
        });
    }

    // Lifts the cube 0.52 along its own y before tilting it by 30 degrees, so its lower face
    // hovers 0.02 over the edge. The edge is covered for the cube's whole width, z = 2.5 to 3.5,
    // which gives two contacts.
    const BUMatrix overEdge = At({0, 0.52f, 0}) * At({0, 0, 3}, kvAxisZ, 30);
    const std::vector<BUVector3> span = {{0, 0, 2.5f}, {0, 0, 3.5f}};
    ExpectContacts({
        {"face on an edge", CubeHull(), overEdge, 0, 0.02f, vTilted, span},
        {"face on an interior edge", CubeHull(), overEdge, kuiInterior, 0.02f / vTilted.y, kvAxisY,
         span},
        {"face on an interior edge", Box(BUVector3(0.5f)), overEdge, kuiInterior, 0.02f / vTilted.y,
         kvAxisY, span},
    });
}

/// In how many of 500 poses in which one body just dips into a lone triangle another feels nothing.
int CountMissedTouches(const Body& reference, const Body& body)
{
    // Two-sided, so that poses from beneath count as well.
    const Triangle tri =
        MakeTriangle({0, 0, -0.75f}, {0, 0, 0.75f}, {1.5f, 0, -0.75f}, kuiTwoSided);
    TestRandom random;
    int iNbShallow = 0, iNbMissed = 0;
    while (iNbShallow < 500) {
        const BUMatrix pose = random.Pose(1.0f);
        const Contacts contacts = reference.Touch(pose, tri);
        // Keeps poses with a single contact between 0.01 and 0.05 deep. Others are drawn again
        // without counting, so the loop ends only if the reference body does touch the triangle
        // this way.
        if (contacts.size() != 1 || BUAbs(contacts[0].fDepth + 0.03f) > 0.02f)
            continue;
        ++iNbShallow;
        iNbMissed += body.Touch(pose, tri).empty();
    }
    return iNbMissed;
}

TEST(ShapeOnTriangle, AHullCatchesOnTheOutlineWhereABoxDoes)
{
    // Allows 10 misses in 500 poses, or 2 percent, as the two routines need not agree in each
    // borderline pose.
    EXPECT_LE(CountMissedTouches(Box(BUVector3(0.5f)), CubeHull()), 10);
}

TEST(ShapeOnTriangle, ABoxCatchesOnTheOutlineWhereAHullDoes)
{
    // The roles are swapped because the count is one-sided: it sees only what the second body
    // misses.
    EXPECT_LE(CountMissedTouches(CubeHull(), Box(BUVector3(0.5f))), 10);
}

TEST(ShapeOnTriangle, AFaceWithManyCornersRestsOnFourThatAreSpreadOut)
{
    // The lower face has 64 corners, about 0.05 apart. Four neighbours would span some 0.15, so a
    // spread above 0.75 shows that they were picked from all round the rim.
    const Contacts contacts = Drum(64).Touch(At({2, 0.48f, 2}), Ledge());
    ASSERT_EQ(contacts.size(), 4u);
    BUAABB spread = BUAABB::Empty();
    for (const PSColTestContactInfo& contact : contacts)
        spread.InsertPoint(contact.vContactPoint);
    EXPECT_GT(BUMin(spread.GetSize().x, spread.GetSize().z), 0.75f);
}

TEST(ShapeOnTriangle, ATiledFloorAlwaysHoldsAndPushesStraightUp)
{
    const std::vector<Triangle> floor = TiledFloor();
    for (const Body& body : EveryKind()) {
        TestRandom random;
        int iNbExact = 0;
        for (int i = 0; i < 2000; ++i) {
            // The largest gap, 0.04, stays below the threshold, so each pose must yield a contact.
            const float fDepth = random.Float(-0.1f, 0.04f);
            const BUMatrix pose = WithLowestAt(body, DrawPose(random, i, 1.0f), fDepth);
            // If no tile reports anything, this value remains and fails the check after the loop.
            float fDeepest = kfFloatMax;
            for (const Triangle& tile : floor) {
                for (const PSColTestContactInfo& contact : body.Touch(pose, tile)) {
                    // Compared without tolerance: even at a seam the push may not lean at all, or
                    // a body sliding over the floor would catch there.
                    ASSERT_EQ(contact.vNormal, kvAxisY) << body.pszName << pose;
                    ASSERT_NEAR(contact.vContactPoint.y, 0.0f, 1e-3f) << body.pszName << pose;
                    // A body can lie over several tiles, and only the one below its lowest point
                    // need report the full depth.
                    fDeepest = BUMin(fDeepest, contact.fDepth);
                }
            }
            ASSERT_NEAR(fDeepest, fDepth, 0.1f) << body.pszName << pose;
            // The check above tolerates an error of 0.1. This counts the poses that are right to
            // 0.001, and more than 98 percent must be.
            iNbExact += BUAbs(fDeepest - fDepth) < 1e-3f;
        }
        // Now and then a corner near a seam is measured at the seam.
        EXPECT_GT(iNbExact, 1960) << body.pszName;
    }
}

TEST(ShapeOnTriangle, ABoxSunkAcrossALevelJoinStaysHeld)
{
    // Two triangles of one floor meet along z = 0. The box leans over the join, its lowest edge
    // just on the near side of it, where each triangle's boundary lies within the box's reach.
    const Triangle floor[] = {MakeTriangle(kvZero, {0, 0, 10}, {10, 0, 0}, kuiInterior),
                              MakeTriangle(kvZero, {10, 0, 0}, {5, 0, -10}, kuiInterior)};
    const Body box = Box(BUVector3(0.5f));
    for (const float fLean : {0.3f, 0.5f}) {
        for (const float fSink : {0.0f, 0.02f, 0.05f, 0.1f}) {
            SCOPED_TRACE(testing::Message() << fLean << ' ' << fSink);
            // Where the lowest edge lies in z relative to the centre: turning the corner y = -0.5,
            // z = 0.5 about x by fLean gives z = 0.5 * (cos - sin), about 0.33 for a lean of 0.3.
            const float fEdgeZ = 0.5f * (std::cos(fLean) - std::sin(fLean));
            // Takes that offset off the centre, so the edge lands at z = 0.02. Setting the height
            // afterwards changes only y and keeps it there.
            const BUMatrix pose =
                WithLowestAt(box, At({5, 0, 0.02f - fEdgeZ}, kvAxisX, BURadToDeg(fLean)), -fSink);
            float fDeepest = kfFloatMax;
            for (const Triangle& tri : floor) {
                for (const PSColTestContactInfo& contact : box.Touch(pose, tri)) {
                    EXPECT_THAT(contact.vNormal, IsNear(kvAxisY, 1e-5f));
                    fDeepest = BUMin(fDeepest, contact.fDepth);
                }
            }
            // One triangle alone may report less, but the deepest contact of both must match the
            // sink, even when the box just touches at 0.
            EXPECT_NEAR(fDeepest, -fSink, 1e-3f);
        }
    }
}

TEST(ShapeOnTriangle, OnlyATwoSidedTriangleIsFeltFromBehind)
{
    for (const Body& body : EveryKind()) {
        TestRandom random;
        for (int i = 0; i < 500; ++i) {
            // The triangle faces down, so that the shape reaches into it from above.
            const BUMatrix pose = WithLowestAt(body, DrawPose(random, i, 1.0f), -0.1f);
            // Wound the other way round from the ledge, so its normal is -y. It is large enough to
            // keep its edges away from the bodies.
            const auto Ceiling = [](TriangleFlags uiBits) {
                return MakeTriangle({-5, 0, -5}, {15, 0, -5}, {-5, 0, 15}, uiBits);
            };
            ASSERT_THAT(body.Touch(pose, Ceiling(kEnvColTriFlag_None)), testing::IsEmpty())
                << body.pszName << pose;
            // The interior bits change how edges and corners respond; they must not make a
            // triangle two-sided.
            ASSERT_THAT(body.Touch(pose, Ceiling(kuiInterior)), testing::IsEmpty())
                << body.pszName << pose;
            const Contacts contacts = body.Touch(pose, Ceiling(kuiTwoSided));
            ASSERT_FALSE(contacts.empty()) << body.pszName << pose;
            // The push goes against the triangle's own normal, towards the side the body is on.
            ASSERT_EQ(contacts[0].vNormal, kvAxisY);
        }
    }
}

TEST(ShapeOnTriangle, EveryPoseGivesFiniteContactsWithUnitNormals)
{
    for (const Body& body : EveryKind()) {
        TestRandom random;
        size_t uiNbContacts = 0;
        for (int i = 0; i < 40000; ++i) {
            // Uses only the position of a drawn pose. On even rounds the corners fall on the grid
            // of quarters, where they can coincide or form a line and leave a triangle without
            // area.
            const auto Corner = [&] { return DrawPose(random, i, 1.0f).Trans(); };
            const BUVector3 corners[] = {Corner(), Corner(), Corner()};
            // Draws from all 256 values of an 8-bit mask, so flags also occur in mixtures that the
            // other tests do not use.
            const Triangle tri =
                MakeTriangle(corners[0], corners[1], corners[2], TriangleFlags(random.Index(256)));
            const BUMatrix pose = DrawPose(random, i, 0.75f);
            for (const PSColTestContactInfo& contact : body.Touch(pose, tri)) {
                // A triangle without area has a zero normal to push along, so it must report no
                // contact at all.
                ASSERT_NE(tri.Plane.mNormal, kvZero) << "touched a triangle without area";
                ASSERT_THAT(contact.vNormal, IsUnitVector()) << body.pszName << i;
                // Also catches NaN, for which each such comparison is false.
                ASSERT_LT(BUAbs(contact.fDepth), 3.0f) << body.pszName << i;
                ASSERT_NEAR(tri.Plane.GetDist(contact.vContactPoint), 0.0f, 1e-3f)
                    << body.pszName << i;
                ++uiNbContacts;
            }
        }
        // Guards against passing for want of contacts, as the checks above run only when a body
        // touches.
        EXPECT_GT(uiNbContacts, 5000u) << body.pszName;
    }
}

TEST(LineAgainstCapsule, EntersAndLeavesThroughSideAndCaps)
{
    const struct {
        BUVector3 vStart, vVector;
        u32 uiCount;
        // Parameters along vVector, not distances: from x = -4 with steps of 2, the side at x = -1
        // is reached at 1.5. They may be negative, as the line also extends behind its start.
        float fIn = 0.0f, fOut = 0.0f;
    } cases[] = {
        {{-4, 1, 0}, {2, 0, 0}, 2, 1.5f, 2.5f},
        {{0.6f, -3, 0}, kvAxisY, 2, 2.2f, 5.8f},
        {{0, 2.6f, 0}, kvAxisX, 2, -0.8f, 0.8f},
        {{0, 3.1f, 0}, kvAxisX, 0},
        {{1.1f, 0, 0}, kvAxisY, 0},
        {{1.1f, 1, 0}, kvAxisZ, 0},
    };
    for (const auto& c : cases) {
        float fIn = 0.0f, fOut = 0.0f;
        // The capsule runs from y = 0 to y = 2 with radius 1, so its caps end at -1 and 3. At x =
        // 0.6 the caps are met 0.8 beyond the ends, at y = -0.8 and 2.8, which from y = -3 gives
        // 2.2 and 5.8.
        ASSERT_EQ(
            TestVectorAgainstSweptSphere(kvZero, {0, 2, 0}, c.vStart, c.vVector, 1.0f, fIn, fOut),
            c.uiCount)
            << c.vStart;
        // On a miss only the count is checked; nothing is asked of the two outputs.
        if (c.uiCount != 0) {
            EXPECT_THAT(BUVector2(fIn, fOut), IsNear(BUVector2(c.fIn, c.fOut)));
        }
    }
}

} // namespace
