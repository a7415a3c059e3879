/*
 * Checks the mesh builder's geometry and the encoder that turns a mesh into vertex data and a
 * display list. Shapes are measured by signed volume, which catches wrong size and wrong winding
 * at once. Encoded lists are read back into triangles and compared with the mesh, and one small
 * mesh is checked byte by byte in both skinning modes.
 */
#include "DiscWriter/DWMeshEncoding.h"
#include "Engine/Graphics/GRVertexReader.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <set>

namespace {

/// Positive for a closed surface that faces outwards.
float Volume(const DWMesh& mesh)
{
    float fVolume = 0.0f;
    // Each triangle spans a tetrahedron with the origin. Parts outside the shape cancel out, so a
    // closed mesh may stand anywhere, as the moved box does.
    for (size_t i = 0; i < mesh.GetTriangleCount(); ++i)
        fVolume += Dot(mesh.GetCorner(i, 0), Cross(mesh.GetCorner(i, 1), mesh.GetCorner(i, 2))) / 6;
    return fVolume;
}

TEST(Mesh, ShapesEncloseTheirVolumeAndTheirNormalsAgreeWithTheirFronts)
{
    const std::pair<DWMesh, float> cases[] = {
        {DWMesh::Box({1, 2, 3}).Move({5, 6, 7}), 48.0f},
        {DWMesh::Box({1, 1, 1}).TurnInsideOut(), -8.0f},
        {DWMesh::Sphere(2, 64), 32.0f / 3 * kfPi},
        {DWMesh::Sphere(1, 64).Transform(BUMatrix::Scaling({-3, 1, 1})), 4.0f * kfPi},
        {DWMesh::Cylinder(1, 2, 64, 3), 4.0f * kfPi},
        {DWMesh::Plane(3, 1, 4, 2).Move(kvAxisY), 4.0f}, // Its pyramid over the origin.
    };
    for (const auto& [mesh, fVolume] : cases) {
        // The ratio also checks the sign: if mirroring by -3 did not reverse the winding, it would
        // be -1.
        EXPECT_NEAR(Volume(mesh) / fVolume, 1.0f, 0.01f) << fVolume;
        for (size_t i = 0; i < mesh.GetTriangleCount(); ++i) {
            const BUVector3 vA = mesh.GetCorner(i, 0);
            const BUVector3 vFront = Cross(mesh.GetCorner(i, 1) - vA, mesh.GetCorner(i, 2) - vA);
            ASSERT_GT(Dot(Normalized(vFront), mesh.vertices[mesh.triangles[3 * i]].vNormal), 0.95f)
                << fVolume;
        }
    }
}

using Triangle = std::array<u32, 3>;

Triangle LowestFirst(Triangle triangle)
{
    // Rotating keeps the winding where sorting would lose it: {5, 2, 9} becomes {2, 9, 5}, but its
    // mirror image {5, 9, 2} becomes {2, 5, 9}.
    std::ranges::rotate(triangle, std::ranges::min_element(triangle));
    return triangle;
}

TEST(MeshEncoding, TheListDrawsEachTriangleOnceWithItsWindingInFewIndices)
{
    for (const DWMesh& mesh : {DWMesh::Plane(1, 1, 10, 10), DWMesh::Sphere(1, 40)}) {
        std::multiset<Triangle> wanted, drawn;
        for (size_t i = 0; i < mesh.triangles.size(); i += 3)
            wanted.insert(
                LowestFirst({mesh.triangles[i], mesh.triangles[i + 1], mesh.triangles[i + 2]}));

        const DWEncodedMesh encoded = DWEncodeMesh(mesh, {.eSkinning = kDWSkinning_Palette});
        GRDisplayListReader(encoded.displayList, encoded.iVertexFormat)
            .ForEachTriangle([&](u32 uiA, u32 uiB, u32 uiC) {
                drawn.insert(LowestFirst({uiA, uiB, uiC}));
                return true;
            });
        EXPECT_EQ(drawn, wanted);
        // Separate triangles would take 3 indices each; the strip must stay below 1.5.
        EXPECT_LT(encoded.strip.size(), wanted.size() * 3 / 2);
    }
}

TEST(MeshEncoding, AVertexIsLaidOutAsTheGPUAndTheSkinnerReadIt)
{
    DWMesh mesh = DWMesh().AddTriangle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}).BindToBone(7);
    mesh.vertices[0] = {{1, 0, 0}, {0, -1, 0}, {{0.5f, 2}}, 0x11223344, {7, 30}, {1, 3}};

    const DWEncodedMesh blended =
        DWEncodeMesh(mesh, {.bColors = true, .bShortUVs = true, .eSkinning = kDWSkinning_Weights});
    EXPECT_EQ(blended.iVertexFormat, 0x342B);
    EXPECT_EQ(blended.uiStride, 32u);
    EXPECT_THAT(blended.bonePalette, testing::ElementsAre(7, 30));
    DWBytes expected = DWBytes().F32(1).F32(0).F32(0).U32(0x00C00000).U32(0x11223344);
    // Short UVs are scaled by 1024, so 0.5 and 2 become 512 and 2048. Bones 7 and 30 are stored as
    // palette slots 0 and 1. The weights 1 and 3 are scaled to a sum of 255: 64 (0x40) and 191
    // (0xBF).
    expected.U16(512).U16(2048).U32(0x00010000).U32(0x40BF0000);
    EXPECT_TRUE(std::ranges::equal(blended.vertices.Span().first(32), expected.Span()));

    const DWEncodedMesh rigid =
        DWEncodeMesh(mesh, {.bNormals = false, .uiUVSets = 0, .eSkinning = kDWSkinning_Palette});
    // After the count of 3 come pairs of matrix index and vertex index. Vertex 0 follows its
    // heavier bone, 30, in slot 1, whose matrix index is 3 * 1; the others use slot 0.
    EXPECT_THAT(rigid.displayList.Span().first(10),
                testing::ElementsAre(0, 0x9A, 0, 3, 3, 0, 0, 1, 0, 2));
}

} // namespace
