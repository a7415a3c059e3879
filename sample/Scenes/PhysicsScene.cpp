#include "Scenes/PhysicsScene.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Scenes/Art.h"
#include "Scenes/Contraptions.h"
#include "Scenes/Ribbons.h"
#include "Scenes/Stage.h"

namespace {

void AddBody(DWPackage& package, const std::string& name, const std::string& geometry,
             const BUMatrix& place, const DWShape& shape, float fMass)
{
    package.Add(DWGameObj{.name = name,
                          .local = place,
                          .logics = {{"Faller"}},
                          .chunks = {DWBody{.prims = {{shape, fMass}}}.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = geometry}));
}

/// Crates dropped one above the other, each turned a little, that land in a leaning stack; and a
/// striped ball dropped beside them, which the ribbon follows.
void AddFallingBodies(DWPackage& package)
{
    constexpr BUVector3 kHalfSize(0.45f);
    AddModel(package, PaintPlanks("FallingCrate"), DWMesh::Box(kHalfSize));
    package.Add(DWLogicCode("Faller"));
    for (int i = 0; i < 5; ++i) {
        const BUMatrix3 turn = BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, 0.3f * i));
        const BUVector3 vPlace(3.0f + 0.12f * (i % 2), 1.0f + 1.6f * i, -1.0f - 0.1f * i);
        AddBody(package, "FallingCrate" + std::to_string(i + 1), "FallingCrate", {turn, vPlace},
                DWShape::Box(kHalfSize), 10.0f);
    }
    AddModel(package, PaintStripes("Ball"), DWMesh::Sphere(0.4f, 24));
    AddBody(package, "Ball", "Ball", BUMatrix::Translation({1.6f, 6.0f, -2.0f}),
            DWShape::Sphere(0.4f), 8.0f);
}

/// A weight that hangs from a point in the air on a cone joint and swings round it.
void AddPendulum(DWPackage& package)
{
    AddModel(package, PaintMarble("Weight"), DWMesh::Sphere(0.35f, 20));
    package.Add(DWLogicCode("Pendulum"));
    package.Add(DWGameObj{
        .name = "Pendulum",
        .local = BUMatrix::Translation({4.5f, 1.2f, 3.0f}),
        .logics = {{"Pendulum"}},
        .chunks = {DWBody{.prims = {{DWShape::Sphere(0.35f), 6.0f}}}.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Weight"}));
}

} // namespace

void AddPhysicsScene(DWPackage& package)
{
    AddStage(package, "PhysicsStage", "Flagstones", 30.0f);
    AddFallingBodies(package);
    AddPendulum(package);
    AddContraptions(package);
    // A guy line from the flag's pole to a peg in the floor beside it.
    AddRibbons(package, RopeEnds{{-7.5f, 3.4f, 3.0f}, {-9.8f, 0.05f, 1.0f}});
    AddSceneCamera(package, {.vEye = {6.5f, 5.0f, -13.0f}, .vAt = {-1.5f, 1.5f, 1.5f}});
}
