#include "Scenes/Tortoise.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWNavMesh.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr BUVector3 kMiddle = {6.6f, 0.0f, -4.8f}; ///< Of the walkable square, on the floor.
constexpr u32 kCells = 6;                          ///< Along each side.
constexpr float kCellSize = 0.6f;
constexpr float kHedge = 0.6f; ///< Half its side: the middle two by two cells.

/// The square's triangles, less those under the hedge.
DWNavMesh Ground()
{
    DWNavMesh ground{.name = "TortoiseGround"};
    for (DWTriangle triangle : DWGrid(kCells, kCellSize, [](float, float) { return 0.0f; })) {
        const BUVector3 vCenter = DWCenter(triangle);
        if (std::abs(vCenter.x) < kHedge && std::abs(vCenter.z) < kHedge)
            continue;
        for (BUVector3& vCorner : triangle)
            vCorner += kMiddle;
        ground.triangles.push_back(triangle);
    }
    return ground;
}

/// A domed shell, flattened, with a head at its front (+z).
DWMesh Shell()
{
    DWMesh shell = DWMesh::Sphere(0.36f, 16);
    for (DWVertex& vertex : shell.vertices)
        vertex.vPosition.y = std::max(vertex.vPosition.y, -0.06f) * 0.6f + 0.12f;
    shell.Append(DWMesh::Sphere(0.11f, 10).Move({0.0f, 0.15f, 0.4f}));
    return shell;
}

} // namespace

void AddTortoise(DWPackage& package)
{
    // The ground lies in an environment of its own, which holds nothing else.
    package.Add(DWEnvironment("TortoisePaths", {DWNavMeshMap{.meshes = {Ground()}}.Chunk()}));

    AddModel(package, PaintLeaves("TortoiseHedge"),
             DWMesh::Box({kHedge - 0.1f, 0.18f, kHedge - 0.1f}).Move({0, 0.18f, 0}));
    package.Add(DWGameObj{
        .name = "TortoiseHedge", .local = BUMatrix::Translation(kMiddle), .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "TortoiseHedge"}));

    // From the near corner cell on the left to the far one on the right.
    const float fCorner = 0.5f * kCellSize * static_cast<float>(kCells - 1);
    const BUVector3 vStart = kMiddle + BUVector3(-fCorner, 0.0f, -fCorner);
    const BUVector3 vGoal = kMiddle + BUVector3(fCorner, 0.0f, fCorner);
    DWParamBlock args{.uiCRC = DWNameCRC("Walk")};
    args.body.F32(vGoal.x).F32(vGoal.y).F32(vGoal.z).F32(1.2f); // The far corner; metres a second.
    AddModel(package, PaintPlanks("Tortoise"), Shell());
    package.Add(DWLogicCode("Wanderer"));
    package.Add(DWGameObj{.name = "Tortoise",
                          .local = BUMatrix::Translation(vStart),
                          .logics = {{"Wanderer", args}},
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Tortoise"}));
}
