#include "Scenes/Tide.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWTexture.h"

#include <cmath>

namespace {

/// A soft dark oval, longer than it is wide, along the texture's v.
DWResource PaintFootprint()
{
    constexpr u32 kSize = 32;
    GXImage image{kSize, kSize, {}};
    for (u32 uiY = 0; uiY < kSize; ++uiY) {
        for (u32 uiX = 0; uiX < kSize; ++uiX) {
            const float fX = (static_cast<float>(uiX) + 0.5f) / kSize * 2.0f - 1.0f;
            const float fY = (static_cast<float>(uiY) + 0.5f) / kSize * 2.0f - 1.0f;
            const float fEdge = std::sqrt(fX * fX * 4.0f + fY * fY);
            const float fAlpha = BUSaturate(1.6f * (1.0f - fEdge));
            image.pixels.push_back({70, 52, 38, static_cast<u8>(170.0f * fAlpha)});
        }
    }
    return DWTexture("Footprint", image);
}

} // namespace

void AddTide(DWPackage& package, const char* pszPool)
{
    // The broad swell first, as the pool has it, then the two ripples that ride on it.
    DWParamBlock args{.uiCRC = DWNameCRC("Tide")};
    args.body.U32(DWNameCRC(pszPool)).F32(8.0f).F32(0.3f); // Its period in seconds; its rise.
    const float waves[][6] = {{1.0f, 0.4f, 0.07f, 2.2f, 0.8f, 0.8f},
                              {-0.3f, 1.0f, 0.025f, 1.1f, 0.6f, 0.5f},
                              {0.8f, -0.6f, 0.012f, 0.6f, 0.5f, 0.4f}};
    args.body.U32(std::size(waves));
    for (const auto& wave : waves) {
        for (const float fValue : wave)
            args.body.F32(fValue);
    }
    package.Add(DWLogicCode("Tide"));
    package.Add(DWGameObj{.name = "PoolTide", .logics = {{"Tide", args}}}.Resource());
}

void AddFootprints(DWPackage& package, const char* pszWalker)
{
    package.Add(PaintFootprint());
    DWParamBlock args{.uiCRC = DWNameCRC("Steps")};
    args.body.U32(DWNameCRC(pszWalker)).U32(DWNameCRC("Footprint"));
    args.body.F32(0.35f).F32(0.09f); // A stride and half the gap between the feet, in metres.
    package.Add(DWLogicCode("Footprints"));
    package.Add(DWGameObj{.name = "Footprints", .logics = {{"Footprints", args}}}.Resource());
}
