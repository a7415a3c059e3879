#include "Scenes/Grass.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWFoliage.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWTexture.h"

#include <cmath>

namespace {

constexpr u32 kTextureSize = 32;
constexpr u32 kBladesPerPatch = 260;
constexpr float kPatchHalfSize = 1.6f;

/// A fixed sequence of fractions, so that the disc is the same each time it is written.
class Scatter {
public:
    float Next()
    {
        muiState = muiState * 1664525u + 1013904223u;
        return static_cast<float>(muiState >> 8) / static_cast<float>(1u << 24);
    }

private:
    u32 muiState = 12345;
};

/// A few blades that rise from the bottom edge and thin to points; clear between them.
GXColor PaintBlades(u32 uiX, u32 uiY)
{
    const float fUp = 1.0f - static_cast<float>(uiY) / kTextureSize;
    const u32 uiBlade = uiX / 8;
    const float fLean = (static_cast<float>(uiBlade % 3) - 1.0f) * 2.5f * fUp * fUp;
    const float fCentre = static_cast<float>(uiBlade * 8 + 4) + fLean;
    const float fHalfWidth = 3.2f * (1.0f - fUp) + 0.3f;
    const bool bBlade = std::abs(static_cast<float>(uiX) + 0.5f - fCentre) < fHalfWidth;
    const u8 uiGreen = static_cast<u8>(110 + 90 * fUp);
    return {static_cast<u8>(40 + 50 * fUp), uiGreen, 30, u8(bBlade ? 255 : 0)};
}

/// A square patch of blades, each an upright quad turned its own way, in no order, so that those
/// drawn from afar are spread over all of it.
DWFoliageMesh Patch(float fX, float fZ, Scatter& scatter)
{
    DWFoliageMesh patch{.texture = "GrassBlades", .fStartLODDist = 8.0f, .fEndLODDist = 28.0f};
    for (u32 i = 0; i < kBladesPerPatch; ++i) {
        const BUVector3 vRoot(fX + (2.0f * scatter.Next() - 1.0f) * kPatchHalfSize, 0.0f,
                              fZ + (2.0f * scatter.Next() - 1.0f) * kPatchHalfSize);
        const float fAngle = scatter.Next() * kfPi;
        const float fHeight = 0.35f + 0.3f * scatter.Next();
        const BUVector3 vAcross = BUVector3(std::cos(fAngle), 0.0f, std::sin(fAngle)) * 0.22f;
        const u32 uiShade = 0xC0 + static_cast<u32>(scatter.Next() * 0x3F);
        const u32 uiColor = uiShade << 24 | uiShade << 16 | uiShade << 8 | 0xFF;
        const auto corner = [&](float fSide, bool bTip) {
            return DWFoliageVertex{.vPosition = vRoot + vAcross * fSide +
                                                BUVector3(0, bTip ? fHeight : 0.0f, 0),
                                   .uv = {fSide > 0 ? 1.0f : 0.0f, bTip ? 0.0f : 1.0f},
                                   .uiColor = uiColor,
                                   .uiLayer = u8(bTip ? 9 : 0)};
        };
        patch.quads.push_back(
            {corner(-1, true), corner(1, true), corner(1, false), corner(-1, false)});
    }
    patch.windPower = {0, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f};
    return patch;
}

} // namespace

void AddGrass(DWPackage& package)
{
    package.Add(DWTexture("GrassBlades", DWPaintImage(kTextureSize, kTextureSize, PaintBlades)));

    // Along the left of the yard, around the near tree and on towards the crates.
    Scatter scatter;
    DWFoliageLibrary grass;
    for (const auto& [fX, fZ] : {std::pair{-9.5f, -9.5f},
                                 {-9.5f, -6.3f},
                                 {-9.5f, -3.1f},
                                 {-6.3f, -9.5f},
                                 {-9.5f, 0.1f},
                                 {-6.3f, -3.1f}})
        grass.world.push_back(Patch(fX, fZ, scatter));
    package.Add(grass.Chunk());

    package.Add(DWLogicCode("Breeze"));
    package.Add(DWGameObj{.name = "Breeze", .logics = {{"Breeze"}}}.Resource());
}
