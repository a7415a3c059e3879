/*
 * Paints a 64 by 64 target image texel by texel, packs it as a texture and places a game object
 * with no 3D object, whose logic does the rest.
 */
#include "Scenes/ChalkMark.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWTexture.h"

#include <cmath>

namespace {

constexpr u32 kSize = 64;

/// Three chalk rings and a dot, worn thin in places; clear between them.
GXColor Chalk(u32 uiX, u32 uiY)
{
    // Texel centres run from -0.984 to 0.984, so the outer ring, which ends at 0.95, stays inside
    // the image.
    const float fX = (static_cast<float>(uiX) + 0.5f) / kSize * 2.0f - 1.0f;
    const float fY = (static_cast<float>(uiY) + 0.5f) / kSize * 2.0f - 1.0f;
    const float fRadius = std::sqrt(fX * fX + fY * fY);
    const bool bLine = fRadius < 0.12f || std::abs(fRadius - 0.4f) < 0.05f ||
                       std::abs(fRadius - 0.65f) < 0.05f || std::abs(fRadius - 0.9f) < 0.05f;
    // A fixed pattern, the same on each build: about one texel in nine is worn, such as (0, 9),
    // where 117 % 9 is 0.
    const u32 uiWear = (uiX * 7 + uiY * 13 + (uiX * uiY) % 5) % 9;
    const u8 uiAlpha = bLine ? static_cast<u8>(uiWear == 0 ? 90 : 220) : 0;
    const bool bRed = fRadius < 0.12f || std::abs(fRadius - 0.65f) < 0.05f;
    return bRed ? GXColor{200, 40, 30, uiAlpha} : GXColor{245, 245, 240, uiAlpha};
}

} // namespace

void AddChalkMark(DWPackage& package)
{
    package.Add(DWTexture("ChalkTarget", DWPaintImage(kSize, kSize, Chalk)));
    package.Add(DWLogicCode("ChalkMark"));
    package.Add(DWGameObj{.name = "ChalkMark",
                          .local = BUMatrix::Translation({-2.0f, 0.0f, -3.6f}),
                          .logics = {{"ChalkMark"}}}
                    .Resource());
}
