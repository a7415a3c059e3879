#pragma once

// Turns pictures into the GPU's tiled texels.

#include "DiscWriter/DWBytes.h"
#include "Platform/GX/GXInspect.h"

/// A picture whose pixels are `paint(x, y)`.
template <class Paint>
[[nodiscard]] GXImage DWPaintImage(u32 uiWidth, u32 uiHeight, Paint paint)
{
    GXImage image = {uiWidth, uiHeight};
    for (u32 y = 0; y < uiHeight; ++y)
        for (u32 x = 0; x < uiWidth; ++x)
            image.pixels.push_back(paint(x, y));
    return image;
}

/// The next mip level: each pixel is the mean of four.
[[nodiscard]] GXImage DWHalveImage(const GXImage& image);

/// The picture and its mip levels, one after another. Intensity is the pixel's luma; in GX_TF_CMPR
/// a pixel of less than half alpha is transparent. Throws for a format that only copies have.
[[nodiscard]] DWBytes DWEncodeTexels(const GXImage& image, GXTexFmt format, u32 uiLevelCount = 1);
