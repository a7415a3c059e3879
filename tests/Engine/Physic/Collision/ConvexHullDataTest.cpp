/*
 * Checks the hulls that DWConvexHull builds and the byte layout that PSShapeDef decodes. The
 * builder tests hand each hull to ExpectClosedAndConvex, either straight from the builder or after
 * a trip through the encoded definition. The layout tests read single fields of a definition at
 * fixed offsets, then damage one field at a time and expect Decode to refuse it.
 */
#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"
#include "DiscWriter/DWMath.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

namespace {

void ExpectClosedAndConvex(const CMConvexHullDef& hull, std::span<const BUVector3> points)
{
    // Each edge is stored once for both of the faces it joins, hence the halving. A cube gives 8 -
    // 24 / 2 + 6 = 2, and 2 * 8 - 4 = 12 triangles.
    EXPECT_EQ(hull.uiVertexCount - hull.uiEdgeCount / 2 + hull.uiFaceCount, 2);
    EXPECT_EQ(hull.uiTriangleCount, 2 * hull.uiVertexCount - 4);
    for (const CMConvexHullDef::Face& face : std::span(hull.pFaces, hull.uiFaceCount)) {
        for (const BUVector3& vPoint : points)
            ASSERT_LT(face.FacePlane.GetDist(vPoint), 1e-3f);
        // Being inside is not enough for the offset vertices: they must keep more than 0.039 away
        // from each face.
        for (const BUVector3& vCore : std::span(hull.pOffsetVertices, hull.uiVertexCount))
            ASSERT_LT(face.FacePlane.GetDist(vCore), -0.039f);

        const auto edges = hull.GetEdges(face);
        for (size_t i = 0; i < edges.size(); ++i) {
            const CMConvexHullDef::Face& neighbour = hull.pFaces[edges[i].uiFaceIdx];
            ASSERT_NE(&neighbour, &face);
            // An edge runs from its own vertex to that of the next edge, and the last one wraps
            // round to the first.
            for (const size_t j : {i, (i + 1) % edges.size()}) {
                const BUVector3& vEnd = hull.pVertices[edges[j].uiVertexIdx];
                ASSERT_NEAR(face.FacePlane.GetDist(vEnd), 0.0f, 1e-3f);
                ASSERT_NEAR(neighbour.FacePlane.GetDist(vEnd), 0.0f, 1e-3f);
                ASSERT_NEAR(edges[i].EdgePlane.GetDist(vEnd), 0.0f, 1e-3f);
            }
            // The vertex after the edge's end must measure negative, so the edge plane has to face
            // out of the polygon.
            ASSERT_LT(edges[i].EdgePlane.GetDist(
                          hull.pVertices[edges[(i + 2) % edges.size()].uiVertexIdx]),
                      0.0f);
        }
    }
}

TEST(HullBuilder, ReducesALatticeInAnyPoseToTheSixFacesOfItsBox)
{
    TestRandom random;
    for (int i = 0; i < 100; ++i) {
        const BUMatrix pose = i == 0 ? BUMatrix::Identity() : random.Pose(3.0f);
        std::vector<BUVector3> points;
        // Visits the 64 lattice points twice: j = 5 and j = 69 both give (1, 1, 0). The builder
        // has to drop duplicates as well as points inside the box and its faces.
        for (int j = 0; j < 2 * 64; ++j)
            points.push_back(pose.TransformPoint(BUVector3(j % 4, j / 4 % 4, j / 16 % 4)));

        DWConvexHull builder(points);
        const CMConvexHullDef hull = builder.GetDef();
        ASSERT_EQ(hull.uiFaceCount, 6) << i;
        ASSERT_EQ(hull.uiVertexCount, 8) << i;
        ExpectClosedAndConvex(hull, points);
    }
}

TEST(HullBuilder, EnclosesRandomCloudsAndSurvivesTheFile)
{
    TestRandom random;
    for (u32 uiCount = 8; uiCount < 300; uiCount += 7) {
        std::vector<BUVector3> points;
        for (u32 i = 0; i < uiCount; ++i)
            points.push_back(uiCount % 2 ? random.Point(2.0f) : random.Direction() * 2.0f);

        const DWShape shape = DWShape::Hull(points);
        BUByteReader in(shape.definition);
        PSShapeDef def;
        ASSERT_TRUE(def.Decode(in, shape.kind));
        EXPECT_EQ(in.Remaining(), 0u);
        ExpectClosedAndConvex(*def.GetHullDef(), points);
    }
}

TEST(HullBuilder, RefusesPointsWithoutVolume)
{
    EXPECT_THROW(DWConvexHull(std::span<const BUVector3>()), std::invalid_argument);
    EXPECT_THROW(DWConvexHull::Box({1, 0, 1}), std::invalid_argument);
    EXPECT_THROW(DWConvexHull::Box({1, 0, 0}), std::invalid_argument);
}

TEST(ShapeDef, ReadsTheFieldsWhereTheFormatPutsThem)
{
    // Floats are big-endian: 0x3F000000 is 0.5 and 0x40000000 is 2.
    const u8 capsule[] = {0x3F, 0, 0, 0, 0x40, 0, 0, 0};
    BUByteReader in(capsule);
    PSShapeDef def;
    ASSERT_TRUE(def.Decode(in, kCMColPrimType_SweptSphere));
    PSShapeStorage storage;
    const auto* pCapsule = static_cast<PSColSweptSphere*>(def.CreateShape(&storage));
    EXPECT_EQ(pCapsule->mfRadius, 0.5f);
    EXPECT_EQ(pCapsule->mfLen, 2.0f);

    const DWBytes cube = DWShape::Hull(DWConvexHull::Box({2, 3, 6})).definition;
    const BUByteReader bytes(cube);
    EXPECT_EQ(cube.Size(), 72u + 8 * 24 + 6 * 20 + 24 * 20 + 12 * 6);
    // Four 16-bit counts: 8 vertices, 6 faces, 24 edges and 12 triangles.
    EXPECT_EQ(bytes.At(0).U64(), 0x0008'0006'0018'000Cu);
    EXPECT_EQ(bytes.At(36).F32(), 3.0f);
    // The length of (2, 3, 6): the root of 4 + 9 + 36 is 7.
    EXPECT_EQ(bytes.At(44).F32(), 7.0f);
    EXPECT_EQ(bytes.At(48).F32(), 2.0f);
    // The index selects a 20-byte face record behind the header and vertices; 4 bytes into it lies
    // the y of the plane's normal.
    const u32 uiFaceTowardsMinusY = bytes.At(12).U16();
    EXPECT_EQ(bytes.At(72 + 8 * 24 + uiFaceTowardsMinusY * 20 + 4).F32(), -1.0f);
}

TEST(ShapeDef, RefusesDamagedData)
{
    constexpr u32 kVertices = 72, kFaces = kVertices + 8 * 24, kEdges = kFaces + 6 * 20,
                  kTriangles = kEdges + 24 * 20;
    // Patched over the upper half of a big-endian float, this makes it NaN whatever the lower half
    // holds. In the same way 0xBF80 turns 1 into -1.
    constexpr u16 kNaN = 0x7FC0;
    const DWShape cube = DWShape::Hull(DWConvexHull::Box({1, 1, 1}));
    // Bad indices are the first ones out of range: 8 for a vertex, 6 for a face.
    const struct {
        DWShape shape;
        u32 uiOffset;
        u16 uiValue;
    } cases[] = {
        {cube, 0, 0xFFFF},
        {cube, 6, 13},
        {cube, 18, 6},
        {cube, 32, 0xBF80},
        {cube, kVertices, kNaN},
        {cube, kFaces - 4, kNaN},
        {cube, kFaces + 16, 2},
        {cube, kFaces + 18, 21},
        {cube, kEdges + 12, kNaN},
        {cube, kEdges + 16, 8},
        {cube, kEdges + 18, 6},
        {cube, kTriangles, 8},
        {DWShape::Sphere(1.0f), 0, 0xBF80},
        {DWShape::Capsule(1.0f, 1.0f), 4, kNaN},
        {DWShape::Box({1, 1, 1}), 8, kNaN},
    };
    for (const auto& test : cases) {
        const DWBytes damaged = DWBytes(test.shape.definition).Patch(test.uiOffset, test.uiValue);
        const std::span<const u8> whole = test.shape.definition;
        // Each case is tried twice: patched, and unpatched but one byte short. The readers are
        // copied because decoding advances them.
        for (BUByteReader in :
             {BUByteReader(damaged), BUByteReader(whole.first(whole.size() - 1))}) {
            EXPECT_FALSE(PSShapeDef().Decode(in, test.shape.kind)) << &test - cases;
            EXPECT_STRNE(BUTakeFailure(), "");
        }
    }
}

} // namespace
