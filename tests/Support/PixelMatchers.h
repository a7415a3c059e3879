#pragma once

#include "Platform/GX/GXInspect.h"

#include <gmock/gmock.h>
#include <type_traits>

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

/// How many pixels of the box [x0, x1) by [y0, y1) are of a kind, which is told by the pixel's
/// colour, or by its colour and its place.
template <typename IsOfKind>
u32 CountIn(const GXImage& image, u32 x0, u32 x1, u32 y0, u32 y1, IsOfKind isOfKind)
{
    u32 uiCount = 0;
    for (u32 y = y0; y < y1; ++y) {
        for (u32 x = x0; x < x1; ++x) {
            if constexpr (std::is_invocable_v<IsOfKind&, GXColor>)
                uiCount += isOfKind(image.At(x, y));
            else
                uiCount += isOfKind(image.At(x, y), x, y);
        }
    }
    return uiCount;
}
