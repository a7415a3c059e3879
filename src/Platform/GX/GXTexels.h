#pragma once

// The tiled texel formats of docs/formats/texels.md.

#include "Platform/GX/GXTypes.h"

inline constexpr u32 kGXMaxTextureSize = 1024;

struct GXTileShape {
    u32 uiWidth;
    u32 uiHeight;
    u32 uiBytes; ///< 0 for an unknown format.
};

[[nodiscard]] constexpr GXTileShape GXGetTileShape(GXTexFmt format)
{
    switch (format) {
    case GX_TF_I4:
    case GX_CTF_R4:
    case GX_TF_CMPR: return {8, 8, 32};
    case GX_TF_I8:
    case GX_CTF_A8: return {8, 4, 32};
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3: return {4, 4, 32};
    case GX_TF_RGBA8:
    case GX_TF_Z24X8: return {4, 4, 64};
    }
    return {1, 1, 0};
}

/// The width or height of a mip level.
[[nodiscard]] constexpr u32 GXGetLevelExtent(u32 uiTopExtent, u32 uiLevel)
{
    return uiTopExtent >> uiLevel ? uiTopExtent >> uiLevel : 1;
}

/// The levels from this size down to one texel.
[[nodiscard]] u32 GXGetFullLevelCount(u32 uiWidth, u32 uiHeight);

[[nodiscard]] size_t GXGetLevelSize(u32 uiWidth, u32 uiHeight, GXTexFmt format);

/// The four colours that a block of GX_TF_CMPR chooses from, given its two RGB565 ends.
void GXMakeBlockPalette(u16 uiFirst, u16 uiSecond, GXColor palette[4]);

/// Decodes one level of GXGetLevelSize bytes into rows of pixels.
void GXDecodeLevel(const u8* pTexels, u32 uiWidth, u32 uiHeight, GXTexFmt format, GXColor* pPixels);
