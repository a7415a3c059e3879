/*
 * Builds five painted meshes, stores each once as a geometry, and then places objects that refer
 * to those geometries by name. The hedges, beds and trees therefore share their meshes, and moving
 * one is a matter of its place alone. Places are given as distances beyond the wall's outer face,
 * which one helper turns into yard coordinates.
 */
#include "Scenes/Garden.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Scenes/Stage.h"

namespace {

constexpr DWVertexLayout kPainted = {.bColors = true};

/// A point of the garden, `fOut` beyond the far wall's outer face.
BUVector3 At(float fAcross, float fOut, float fHeight = 0.0f)
{
    // An fOut of 0 gives z = 16.4, the wall's outer face, and 11.6 gives 28, the far hedge.
    return {fAcross, fHeight, kFarSide * (kGardenNear + fOut)};
}

DWMesh Hedge(float fHalfLength)
{
    // Box takes half sizes, so lifting it by its own half height of 0.6 stands it on the ground.
    return DWMesh::Box({0.45f, 0.6f, fHalfLength}).Move({0, 0.6f, 0}).Paint(0x2F6B2AFF);
}

DWMesh FarHedge()
{
    return DWMesh::Box({kGardenHalfWidth, 0.7f, 0.45f}).Move({0, 0.7f, 0}).Paint(0x2F6B2AFF);
}

DWMesh FlowerBed()
{
    DWMesh bed = DWMesh::Box({1.0f, 0.12f, 1.6f}).Move({0, 0.12f, 0}).Paint(0x5A3E2BFF);
    constexpr u32 kBlooms[] = {0xE8434FFF, 0xF2C230FF, 0xF4F0E6FF, 0xC05BD0FF};
    for (int i = 0; i < 12; ++i) {
        // Three columns at x = -0.5, 0 and 0.5, and four rows from z = -0.825 to 0.825. The soil's
        // top is at 0.24 and a bloom's underside at 0.18, so each is slightly sunk in.
        const BUVector3 vPlace(0.5f * ((i % 3) - 1), 0.34f, 0.55f * ((i / 3) - 1.5f));
        // Four colours over rows of three shift by one from row to row, so neighbours differ.
        bed.Append(DWMesh::Sphere(0.16f, 8).Move(vPlace).Paint(kBlooms[i % 4]));
    }
    return bed;
}

DWMesh Bench()
{
    constexpr u32 kStone = 0xC9C2B4FF;
    DWMesh bench = DWMesh::Box({1.1f, 0.08f, 0.35f}).Move({0, 0.5f, 0}).Paint(kStone);
    for (const float fSide : {-0.8f, 0.8f})
        bench.Append(DWMesh::Box({0.12f, 0.22f, 0.3f}).Move({fSide, 0.22f, 0}).Paint(kStone));
    return bench;
}

DWMesh YoungTree()
{
    // The trunk reaches up to 1.8 and the crown starts at 1.4, which hides the joint.
    DWMesh tree = DWMesh::Cylinder(0.1f, 0.9f, 8).Move({0, 0.9f, 0}).Paint(0x6B4A2EFF);
    tree.Append(DWMesh::Sphere(0.9f, 16).Move({0, 2.3f, 0}).Paint(0x3F8A35FF));
    return tree;
}

/// One of the garden's things, of a geometry of its own or shared.
void Place(DWPackage& package, const std::string& name, const std::string& geometry,
           const BUVector3& vPlace)
{
    package.Add(DWGameObj{.name = name, .local = BUMatrix::Translation(vPlace)}.Resource(
        DW3dObj{.geometry = geometry}));
}

} // namespace

void AddGarden(DWPackage& package)
{
    // The depth is 11.6, so a side hedge is 9.6 long and, centred at 6.3, runs from 1.5 to 11.1,
    // just short of the far hedge's face at 11.15.
    const float fDepth = kGardenFar - kGardenNear;
    const struct {
        std::string name;
        DWMesh mesh;
    } geometries[] = {{"Hedge", Hedge(0.5f * fDepth - 1.0f)},
                      {"FarHedge", FarHedge()},
                      {"FlowerBed", FlowerBed()},
                      {"Bench", Bench()},
                      {"YoungTree", YoungTree()}};
    for (const auto& [name, mesh] : geometries)
        package.Add(DWGeometry(name, mesh, VertexColoured("Garden" + name), kPainted));

    // Hedges line the path from the gate, and one closes the garden's far end.
    for (const float fSide : {-1.0f, 1.0f})
        Place(package, fSide < 0 ? "HedgeLeft" : "HedgeRight", "Hedge",
              At(fSide * 2.6f, 0.5f * fDepth + 0.5f));
    Place(package, "FarHedge", "FarHedge", At(0.0f, fDepth));
    // Odd i goes right and the first two go near, so beds 1 and 2 lie at 3.5, and 3 and 4 at 8.
    for (int i = 0; i < 4; ++i)
        Place(package, "FlowerBed" + std::to_string(i + 1), "FlowerBed",
              At(i % 2 ? 5.0f : -5.0f, i < 2 ? 3.5f : 8.0f));
    Place(package, "Bench", "Bench", At(0.0f, fDepth - 1.2f));
    for (const float fSide : {-1.0f, 1.0f})
        Place(package, fSide < 0 ? "TreeLeft" : "TreeRight", "YoungTree",
              At(fSide * 6.5f, fDepth - 1.8f));
}
