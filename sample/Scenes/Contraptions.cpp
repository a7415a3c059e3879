#include "Scenes/Contraptions.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWSoftMesh.h"
#include "Scenes/Art.h"

namespace {

constexpr float kDoorHalfWidth = 0.8f;
constexpr float kDoorHalfHeight = 1.1f;

/// Textured with a picture of its own name.
DWGeomMaterial Textured(const std::string& texture)
{
    return {texture, DWMaterial{.name = texture, .stages = {{.texture = texture}}}.Chunk()};
}

/// Stands to the right of the ball, edge on to it, and swings away from it about its far edge.
void AddDoor(DWPackage& package)
{
    constexpr float kThickness = 0.06f;
    constexpr float kGap = 0.05f; ///< Above the ground, so that it swings freely.
    const BUVector3 vHalfSize(kThickness, kDoorHalfHeight, kDoorHalfWidth);
    package.Add(PaintPlanks("Door"));
    package.Add(DWGeometry("Door", DWMesh::Box(vHalfSize), Textured("Door")));
    package.Add(DWLogicCode("Door"));
    package.Add(DWGameObj{.name = "Door",
                          .local = BUMatrix::Translation({0.0f, kDoorHalfHeight + kGap, -6.0f}),
                          .logics = {{"Door"}},
                          .chunks = {DWBody{.prims = {{DWShape::Box(vHalfSize), 15.0f}}}.Chunk()}}
                    .Resource(DW3dObj{.geometry = "Door"}));
}

/// A flat bed on four wheels, whose bones are where the wheels are mounted. It runs across the far
/// end of the yard.
void AddCart(DWPackage& package)
{
    constexpr BUVector3 kHalfBed(0.55f, 0.12f, 0.85f);
    constexpr float kWheelRadius = 0.35f;
    constexpr float kRideHeight = 0.6f; ///< Of the bed's middle, when the springs carry it.

    std::vector<DWBone> bones = {{"Bed"}};
    DWMesh wheels;
    for (const float fSide : {-1.0f, 1.0f}) {
        for (const float fEnd : {-1.0f, 1.0f}) {
            const BUVector3 vMount(fSide * 0.45f, 0.0f, fEnd * 0.6f);
            bones.push_back({"Wheel" + std::to_string(bones.size()), "Bed", vMount});
            const BUVector3 vHub(fSide * (kHalfBed.x + 0.08f), kWheelRadius - kRideHeight,
                                 vMount.z);
            wheels.Append(DWMesh::Cylinder(kWheelRadius, 0.06f, 16)
                              .Transform(BUMatrix::Rotation(kvAxisZ, kfHalfPi))
                              .Move(vHub));
        }
    }
    package.Add(DWHierarchy("Cart", {.bones = bones}));
    package.Add(PaintPlanks("Cart"));
    const DWGeomLOD lod{.prims = {{.mesh = DWMesh::Box(kHalfBed), .materials = {0}},
                                  {.mesh = wheels, .materials = {1}}}};
    package.Add(DWGeometry(
        "Cart", {.lods = {lod},
                 .materials = {Textured("Cart"),
                               {"Tyre", DWMaterial::Plain("Tyre", 0x262626FF).Chunk()}}}));
    package.Add(DWLogicCode("Cart"));
    package.Add(
        DWGameObj{.name = "Cart",
                  .local = {BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, kfHalfPi)),
                            {-4.5f, kRideHeight, 9.5f}},
                  .logics = {{"Cart"}},
                  .chunks = {DWBody{.prims = {{DWShape::Box(kHalfBed), 40.0f}}}.Chunk()}}
            .Resource(DW3dObj{.geometry = "Cart", .hierarchy = "Cart"}));
}

/// A cloth whose column next to the pole is held by it, and whose other particles are free.
DWSoftMesh Cloth(const DWMesh& mesh)
{
    constexpr float kParticleMass = 0.1f;
    DWSoftMesh cloth;
    for (const DWVertex& vertex : mesh.vertices) {
        cloth.vertices.push_back({static_cast<u16>(cloth.particles.size())});
        const bool bOnPole = vertex.uv[0].x < 0.01f;
        cloth.particles.push_back({vertex.vPosition, bOnPole ? 0.0f : kParticleMass});
    }
    for (size_t i = 0; i < mesh.triangles.size(); i += 3)
        cloth.triangles.push_back(
            {mesh.triangles[i], mesh.triangles[i + 1], mesh.triangles[i + 2]});
    return cloth;
}

/// A pole with a cloth at its top, facing the start of the ball.
void AddFlag(DWPackage& package)
{
    constexpr float kPoleHeight = 4.5f;
    constexpr float kPoleRadius = 0.06f;
    constexpr BUVector2 kHalfCloth(0.9f, 0.55f);

    const DWMesh pole =
        DWMesh::Cylinder(kPoleRadius, 0.5f * kPoleHeight).Move({0, 0.5f * kPoleHeight, 0});
    const BUVector3 vClothCentre(kPoleRadius + kHalfCloth.x, kPoleHeight - 0.1f - kHalfCloth.y,
                                 0.0f);
    const DWMesh cloth =
        DWMesh::Quad(vClothCentre, kvAxisX * kHalfCloth.x, kvAxisY * kHalfCloth.y, 8, 5);

    DWMaterial red = DWMaterial::Plain("FlagCloth", 0xC8202AFF);
    red.uiFlags |= kMaterialFlag_SoftMesh;
    const DWGeomLOD lod{
        .prims = {{.mesh = pole, .materials = {0}},
                  {.mesh = cloth, .materials = {1}, .softBody = Cloth(cloth).Bytes()}}};
    package.Add(DWGeometry(
        "Flag", {.lods = {lod},
                 .materials = {{"FlagPole", DWMaterial::Plain("FlagPole", 0xD8D8D0FF).Chunk()},
                               {"FlagCloth", red.Chunk()}}}));
    package.Add(DWLogicCode("Flag"));
    package.Add(DWGameObj{
        .name = "Flag", .local = BUMatrix::Translation({-7.5f, 0.0f, 3.0f}), .logics = {{"Flag"}}}
                    .Resource(DW3dObj{.geometry = "Flag"}));
}

} // namespace

void AddContraptions(DWPackage& package)
{
    AddDoor(package);
    AddCart(package);
    AddFlag(package);
}
