/*
 * Builds the pool from three objects set out from one place: a rim that is both drawn and solid, a
 * sheet of procedural water, and a float run by the "Floater" logic. The constants below size the
 * kerbs, the basin's bottom and the water alike, so the parts keep fitting when one of them
 * changes. Water and float are both raised by kWaterLevel, so the float starts at the height of
 * the still surface.
 */
#include "Scenes/Pool.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWProcMesh.h"

namespace {

constexpr float kHalfX = 2.0f, kHalfZ = 1.5f; ///< Of the water.
constexpr float kRimWidth = 0.3f, kRimHeight = 0.45f;
// Leaves 0.13 of kerb above the still water. The amplitudes in Water add up to 0.107, so even
// where all three crests meet the surface reaches about 0.427, under the rim's 0.45.
constexpr float kWaterLevel = 0.32f;

/// Four marble kerbs around the water, which also stop the ball.
void AddRim(DWPackage& package, const BUVector3& vPlace)
{
    const DWMaterial marble{.name = "PoolRim", .stages = {{.texture = "Marble"}}};
    DWMesh rim;
    std::vector<DWBodyPrim> kerbs;
    // One centre and half size feed both the drawn box and the body's box, so what is seen and
    // what stops the ball cannot drift apart.
    const auto AddKerb = [&](const BUVector3& vCentre, const BUVector3& vHalf) {
        rim.Append(DWMesh::Box(vHalf).Move(vCentre));
        kerbs.push_back({DWShape::Box(vHalf), 0.0f, BUMatrix::Translation(vCentre)});
    };
    const float fHalfHeight = 0.5f * kRimHeight;
    for (const float fSide : {-1.0f, 1.0f}) {
        // These two kerbs take in the corners: 2.3 to each side in x, and from 1.5 to 1.8 in z.
        AddKerb({0, fHalfHeight, fSide * (kHalfZ + 0.5f * kRimWidth)},
                {kHalfX + kRimWidth, fHalfHeight, 0.5f * kRimWidth});
        // These fit between the other two, only as long as the water, so the boxes meet at the
        // corners without overlapping.
        AddKerb({fSide * (kHalfX + 0.5f * kRimWidth), fHalfHeight, 0},
                {0.5f * kRimWidth, fHalfHeight, kHalfZ});
    }
    // The bottom of the basin, darker under the water.
    rim.Append(DWMesh::Plane(kHalfX, kHalfZ).Move({0, 0.02f, 0}));
    package.Add(DWGeometry("PoolRim", rim, {"PoolRim", marble.Chunk()}));
    package.Add(DWGameObj{.name = "PoolRim",
                          .local = BUMatrix::Translation(vPlace),
                          .chunks = {DWBody{.prims = kerbs}.Chunk()}}
                    .Resource(DW3dObj{.geometry = "PoolRim"}));
}

/// A long swell across the basin, with two shorter ripples on it.
DWProcMesh Water()
{
    const DWMaterial water{
        .name = "Water",
        .stages = {{.uiFlags = kStageFlag_ConstantColor, .vColor = {0.07f, 0.2f, 0.3f, 1.0f}}}};
    // Cells are square: 4 / 48 and 3 / 36 are both about 0.083. The shortest wave, 0.6 long, then
    // spans about seven cells; much coarser cells would lose its shape.
    return {.material = water,
            .uiCellsX = 48,
            .uiCellsZ = 36,
            .fSizeX = 2.0f * kHalfX,
            .fSizeZ = 2.0f * kHalfZ,
            .waves = {{.fDirX = 1.0f,
                       .fDirZ = 0.4f,
                       .fAmplitude = 0.07f,
                       .fWaveLength = 2.2f,
                       .fSpeed = 0.8f,
                       .fSteepness = 0.8f},
                      {.fDirX = -0.3f,
                       .fDirZ = 1.0f,
                       .fAmplitude = 0.025f,
                       .fWaveLength = 1.1f,
                       .fSpeed = 0.6f,
                       .fSteepness = 0.5f},
                      {.fDirX = 0.8f,
                       .fDirZ = -0.6f,
                       .fAmplitude = 0.012f,
                       .fWaveLength = 0.6f,
                       .fSpeed = 0.5f,
                       .fSteepness = 0.4f}}};
}

/// A striped float that the logic keeps on the surface.
void AddFloat(DWPackage& package, const BUVector3& vPlace)
{
    const DWMaterial stripes{.name = "PoolFloat", .stages = {{.texture = "Ball"}}};
    package.Add(DWGeometry("PoolFloat", DWMesh::Cylinder(0.22f, 0.07f, 20),
                           {"PoolFloat", stripes.Chunk()}));
    package.Add(DWLogicCode("Floater"));
    package.Add(
        DWGameObj{.name = "PoolFloat",
                  .local = BUMatrix::Translation(vPlace + BUVector3(-0.6f, kWaterLevel, 0.3f)),
                  .logics = {{"Floater"}}}
            .Resource(DW3dObj{.geometry = "PoolFloat"}));
}

} // namespace

void AddPool(DWPackage& package, const BUVector3& vPlace)
{
    AddRim(package, vPlace);
    package.Add(DWGameObj{.name = "Pool",
                          .local = BUMatrix::Translation(vPlace + BUVector3(0, kWaterLevel, 0))}
                    .Resource(Water()));
    AddFloat(package, vPlace);
}
