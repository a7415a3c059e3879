#pragma once

#include "Platform/GX/GXInspect.h"

#include <gmock/gmock.h>

inline constexpr GXColor kBlack = {0, 0, 0, 255};
inline constexpr GXColor kWhite = {255, 255, 255, 255};
inline constexpr GXColor kRed = {255, 0, 0, 255};
inline constexpr GXColor kGreen = {0, 255, 0, 255};
inline constexpr GXColor kBlue = {0, 0, 255, 255};

inline void PrintTo(GXColor color, std::ostream* pOut)
{
    *pOut << '(' << +color.r << ", " << +color.g << ", " << +color.b << ", " << +color.a << ')';
}

MATCHER_P2(IsColorNear, expected, iTolerance, "")
{
    return std::abs(arg.r - expected.r) <= iTolerance &&
           std::abs(arg.g - expected.g) <= iTolerance &&
           std::abs(arg.b - expected.b) <= iTolerance && std::abs(arg.a - expected.a) <= iTolerance;
}

/// An opaque colour, to within the rounding of a blend or a filter.
inline auto IsRGB(int iRed, int iGreen, int iBlue, int iTolerance = 1)
{
    return IsColorNear(GXColor{u8(iRed), u8(iGreen), u8(iBlue), 255}, iTolerance);
}

/// One pixel of the frame buffer. To look at many, read the whole of it once.
inline GXColor PixelAt(u32 uiX, u32 uiY)
{
    return GXReadFrameBuffer().At(uiX, uiY);
}

/// The first column of a row, from the left, that is more green than red; the width if none is.
inline u32 FirstGreen(const GXImage& image, u32 uiY)
{
    for (u32 x = 0; x < image.uiWidth; ++x) {
        if (image.At(x, uiY).g > image.At(x, uiY).r)
            return x;
    }
    return image.uiWidth;
}
