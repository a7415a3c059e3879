/*
 * Places the posts, towel, ball, board and pebbles around one middle point and one direction, and
 * hands the hammock's measurements to the logic as a parameter block. The towel is a soft mesh
 * built from its own drawn mesh, while ball and board get rigid bodies. Moving the group means
 * changing the middle or the direction, from which the rest follows.
 */
#include "Scenes/Hammock.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWParamBlock.h"
#include "DiscWriter/DWSoftMesh.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

namespace {

constexpr BUVector3 kMiddle = {4.4f, 0.0f, -7.2f};   ///< On the floor, under the hammock's middle.
// Of unit length, to within rounding, so that its multiples are true distances and it can serve as
// an axis of the board's rotation.
constexpr BUVector3 kAlong = {0.877f, 0.0f, 0.480f}; ///< From the first post to the second.
constexpr float kHalfLength = 1.1f;                  ///< From the middle to each post.
constexpr float kHalfWidth = 0.4f;
constexpr float kHeight = 0.95f; ///< Of the posts, where the hammock is tied.
constexpr float kBall = 0.22f;

/// A towel that hangs from its top edge, which the post holds.
DWSoftMesh Towel(const DWMesh& mesh, float fTop)
{
    // The mass of each free particle; the held ones get 0 instead.
    constexpr float kParticleMass = 0.05f;
    DWSoftMesh towel;
    for (const DWVertex& vertex : mesh.vertices) {
        // The list's size before the particle is added is that particle's index. Vertices and
        // particles thus pair up one to one, and the mesh's triangle indices can be reused
        // unchanged below.
        towel.vertices.push_back({static_cast<u16>(towel.particles.size())});
        // The margin of 0.01 absorbs rounding, yet is far less than the 0.12 between rows, so the
        // top row alone is held.
        const bool bHeld = vertex.vPosition.y > fTop - 0.01f;
        towel.particles.push_back({vertex.vPosition, bHeld ? 0.0f : kParticleMass});
    }
    for (size_t i = 0; i < mesh.triangles.size(); i += 3)
        towel.triangles.push_back(
            {mesh.triangles[i], mesh.triangles[i + 1], mesh.triangles[i + 2]});
    return towel;
}

void AddTowel(DWPackage& package, const BUVector3& vPost)
{
    constexpr BUVector2 kHalfTowel(0.22f, 0.3f);
    const float fTop = kHeight + 0.05f;
    // Beyond the post, facing the camera.
    const BUVector3 vOut = kAlong * (0.07f + kHalfTowel.x);
    // The towel's near edge is 0.07 from the post's axis, just clear of its radius of 0.06. It
    // hangs from 1.0 down to 0.4, and its 4 by 5 cells give the cloth places to bend.
    const DWMesh towel = DWMesh::Quad(vOut + BUVector3(0, fTop - kHalfTowel.y, 0),
                                      -kAlong * kHalfTowel.x, kvAxisY * kHalfTowel.y, 4, 5);
    DWMaterial cloth = DWMaterial::Plain("Towel", 0xE8B03CFF);
    // Marks the material for the soft body that the same primitive carries.
    cloth.uiFlags |= kMaterialFlag_SoftMesh;
    const DWGeomLOD lod{
        .prims = {{.mesh = towel, .materials = {0}, .softBody = Towel(towel, fTop).Bytes()}}};
    package.Add(DWGeometry("Towel", {.lods = {lod}, .materials = {{"Towel", cloth.Chunk()}}}));
    package.Add(DWGameObj{.name = "Towel", .local = BUMatrix::Translation(vPost)}.Resource(
        DW3dObj{.geometry = "Towel"}));
}

} // namespace

void AddHammock(DWPackage& package)
{
    const BUVector3 vPost0 = kMiddle - kAlong * kHalfLength;
    const BUVector3 vPost1 = kMiddle + kAlong * kHalfLength;
    // Each post is 1.05 tall, 0.1 above the height where the hammock is tied. Both objects share
    // this one model.
    AddModel(package, PaintPlanks("HammockPost"),
             DWMesh::Cylinder(0.06f, 0.5f * kHeight + 0.05f).Move({0, 0.5f * kHeight + 0.05f, 0}));
    for (const auto& [name, vPost] : {std::pair{"HammockPost1", vPost0}, {"HammockPost2", vPost1}})
        package.Add(DWGameObj{.name = name, .local = BUMatrix::Translation(vPost)}.Resource(
            DW3dObj{.geometry = "HammockPost"}));
    AddTowel(package, vPost1);

    // The ball's centre starts at 0.97, which puts its underside 0.2 below the tied ends, where
    // the cloth sags. The drawn sphere and the body take the same radius and have to keep doing
    // so.
    AddModel(package, PaintStripes("HammockBall", {0.75f, 0.2f, 0.25f}), DWMesh::Sphere(kBall, 20));
    package.Add(DWGameObj{
        .name = "HammockBall",
        .local = BUMatrix::Translation(kMiddle + kvAxisY * (kHeight - 0.2f + kBall)),
        .chunks = {DWBody{.prims = {{DWShape::Sphere(kBall), 2.0f}}}.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "HammockBall"}));

    // A heavy board on the floor under it, which catches what falls out.
    constexpr BUVector3 kBoard = {kHalfLength + 0.3f, 0.03f, kHalfWidth + 0.35f};
    AddModel(package, PaintPlanks("HammockBoard"), DWMesh::Box(kBoard));
    // The third axis is the cross product of the other two, which makes this a pure rotation
    // without mirroring. The board's centre is then lifted by its half thickness, so that it lies
    // on the floor.
    const BUMatrix3 alongBoard(kAlong, kvAxisY, Cross(kAlong, kvAxisY));
    package.Add(DWGameObj{.name = "HammockBoard",
                          .local = {alongBoard, kMiddle + kvAxisY * kBoard.y},
                          .chunks = {DWBody{.prims = {{DWShape::Box(kBoard), 150.0f}}}.Chunk()}}
                    .Resource(DW3dObj{.geometry = "HammockBoard"}));

    // The three pebbles share this model and start at one and the same point above the middle,
    // with no body of their own.
    AddModel(package, PaintMarble("Pebble"), DWMesh::Sphere(0.07f, 10));
    for (int i = 1; i <= 3; ++i)
        package.Add(DWGameObj{.name = "Pebble" + std::to_string(i),
                              .local = BUMatrix::Translation(kMiddle + kvAxisY * kHeight)}
                        .Resource(DW3dObj{.geometry = "Pebble"}));

    package.Add(PaintStripes("HammockWeave", {0.85f, 0.8f, 0.65f}));
    // The logic gets seven floats and has to read them in this order: x, height and z of the first
    // end, the same of the second, then the half width. The first end comes to about (3.44, 0.95,
    // -7.73).
    DWParamBlock args{.uiCRC = DWNameCRC("Hammock")};
    for (const BUVector3& vEnd : {vPost0, vPost1})
        args.body.F32(vEnd.x).F32(kHeight).F32(vEnd.z);
    args.body.F32(kHalfWidth);
    package.Add(DWLogicCode("Hammock"));
    package.Add(DWGameObj{.name = "Hammock", .logics = {{"Hammock", args}}}.Resource());
}
