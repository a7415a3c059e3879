#pragma once

#include "DiscWriter/DWFont.h"
#include "Platform/GX/GXInspect.h"

#include <utility>

/// How a font is drawn from an outline font file into picture pages.
struct DWFontRasterDesc {
    std::string file;       ///< A TrueType or OpenType file.
    u32 uiPixelHeight = 32; ///< The em, in texels.
    std::vector<std::pair<char16_t, char16_t>> ranges = {{0x20, 0x7E}, {0xA0, 0xFF}};
    u32 uiPageSize = 256; ///< The side of each square page texture.
    u32 uiPadding = 1;    ///< Empty texels around each glyph.
    /// The screen that the metrics are fractions of: at this size and scale 1, a texel is a pixel.
    float fScreenWidth = 640.0f;
    float fScreenHeight = 480.0f;
    float fCharSpacing = 0.0f; ///< Added after each glyph, in pixels.
    float fWobbleIntensity = 0.1f;
};

/// A font resource and the textures of its pages, which must come before it on the disc.
struct DWRasterFont {
    DWResource font;
    std::vector<DWResource> textures;
    std::vector<GXImage> pages; ///< What the textures show: white, with the coverage as alpha.
};

/// Draws the characters of the ranges that the file has. Each glyph's corners say how far it may
/// move under its neighbour: the empty room at the sides of its upper and lower halves, beyond
/// what every row of it leaves. Throws std::runtime_error, naming the file, when it cannot be read.
DWRasterFont DWRasteriseFont(const std::string& name, const DWFontRasterDesc& desc);

/// The font files of this system's fonts package.
inline constexpr const char* kDWSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDWSansBoldFont =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
