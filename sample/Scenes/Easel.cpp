/*
 * Adds an easel and, as an object of its own, a leaning canvas with a painted sunset. Both are
 * placed from `kPlace` without a parent between them, so moving one at run time leaves the other
 * behind. The logic sits on the canvas, not on the frame.
 */
#include "Scenes/Easel.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexels.h"
#include "DiscWriter/DWTexture.h"
#include "Scenes/Stage.h"

#include <cmath>

namespace {

constexpr BUVector3 kPlace = {-2.2f, 0.0f, -4.4f}; ///< Below the middle of its canvas.
constexpr float kLean = 0.2f;                      ///< Radians back from upright.
constexpr float kCanvasHeight = 0.62f;             ///< Of the canvas's middle.
constexpr BUVector2 kHalfCanvas = {0.26f, 0.2f};
constexpr u32 kPictureSize = 64;

/// A sun going down into the sea, under a sky from gold to violet.
DWResource PaintSunset()
{
    return DWTexture(
        "Sunset", DWPaintImage(kPictureSize, kPictureSize, [](u32 x, u32 y) {
            const float fX = (static_cast<float>(x) + 0.5f) / kPictureSize;
            const float fY = (static_cast<float>(y) + 0.5f) / kPictureSize;
            constexpr float kHorizon = 0.62f;
            if (fY > kHorizon) {
                // The sun's path glitters on the water below it.
                const bool bGlint = std::abs(fX - 0.5f) < 0.12f * (fY - 0.5f) && y % 4 < 2;
                return bGlint ? GXColor{250, 200, 90, 255} : GXColor{25, 45, 95, 255};
            }
            // The sea has returned already, so only the half of the disc above the horizon is
            // painted.
            const float fSun = std::hypot(fX - 0.5f, (fY - kHorizon) * 1.1f);
            if (fSun < 0.16f)
                return GXColor{255, 225, 110, 255};
            // Never above 1 here, which keeps the colours in range: red reaches exactly 1 at the
            // horizon.
            const float fUp = fY / kHorizon; // 0 at the top, 1 at the horizon.
            return GXColor{BUColorFtoI(0.45f + 0.55f * fUp), BUColorFtoI(0.15f + 0.45f * fUp * fUp),
                           BUColorFtoI(0.5f - 0.3f * fUp), 255};
        }));
}

/// Three legs and a ledge, in wood, leaning back as the canvas does.
DWResource Frame()
{
    constexpr float kLegHalf = 0.45f;
    DWMesh mesh;
    for (const float fSide : {-1.0f, 1.0f}) {
        // The turn tips each leg's top inwards, so the feet stand about 0.25 from the middle and
        // the tops about 0.15.
        mesh.Append(DWMesh::Box({0.012f, kLegHalf, 0.012f})
                        .Transform(BUMatrix::Rotation(kvAxisZ, fSide * 0.12f))
                        .Move({fSide * 0.2f, kLegHalf, 0.0f}));
    }
    // The back leg's top tilts forward to meet the others near z = 0, its foot at about z = 0.43.
    // Tilting takes some 0.055 off its reach at each end, so it is set 0.04 lower to bring the
    // foot near the floor.
    mesh.Append(DWMesh::Box({0.012f, kLegHalf, 0.012f})
                    .Transform(BUMatrix::Rotation(kvAxisX, -0.5f))
                    .Move({0.0f, kLegHalf - 0.04f, 0.21f}));
    mesh.Append(
        DWMesh::Box({0.29f, 0.014f, 0.035f}).Move({0.0f, kCanvasHeight - kHalfCanvas.y, -0.02f}));
    const DWMaterial wood = DWMaterial::Lit("EaselWood", 0x7A4E2CFF);
    return DWGeometry("Easel", mesh, {wood.name, wood.Chunk()});
}

DWResource Canvas()
{
    const DWMaterial picture{.name = "Sunset",
                             .stages = {{.texture = "Sunset"}},
                             .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting};
    return DWGeometry("Canvas",
                      DWMesh::Quad(kvZero, kvAxisX * kHalfCanvas.x, kvAxisY * kHalfCanvas.y),
                      {picture.name, picture.Chunk()});
}

} // namespace

void AddEasel(DWPackage& package)
{
    package.Add(PaintSunset()).Add(Frame()).Add(Canvas());
    package.Add(DWLogicCode("Easel"));
    package.Add(DWGameObj{.name = "Easel", .local = BUMatrix::Translation(kPlace)}.Resource(
        DW3dObj{.geometry = "Easel"}));
    // The quad is centred on its origin, so it leans about its own middle, its top away from the
    // camera, and its lower edge stays by the ledge.
    const BUMatrix lean = BUMatrix::Rotation(kvAxisX, kLean);
    package.Add(DWGameObj{
        .name = "Canvas",
        .local = BUMatrix(lean.GetAxes(), kPlace + BUVector3(0.0f, kCanvasHeight, -0.03f)),
        .logics = {{"Easel"}}}
                    .Resource(DW3dObj{.geometry = "Canvas"}));
}
