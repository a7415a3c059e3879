#pragma once

#include "Platform/GX/GXEnums.h"

struct GXColor {
    u8 r, g, b, a;

    /// From 0xRRGGBBAA.
    [[nodiscard]] static constexpr GXColor FromRGBA(u32 uiColor)
    {
        return {u8(uiColor >> 24), u8(uiColor >> 16), u8(uiColor >> 8), u8(uiColor)};
    }

    bool operator==(const GXColor&) const = default;
};

/// A combiner register's value; each component runs from -1024 to 1023.
struct GXColorS10 {
    s16 r, g, b, a;
};

/// Describes texels in memory and how to sample them. A plain value: any thread may make or copy
/// one, and nothing reaches the GPU before it is drawn with.
struct GXTexObj {
    const void* pTexels;
    u16 uiWidth;
    u16 uiHeight;
    GXTexFmt format;
    GXTexWrapMode wrapS;
    GXTexWrapMode wrapT;
    GXTexFilter minFilter;
    GXTexFilter magFilter;
    GXAnisotropy anisotropy;
    bool bMipMap;
    u8 uiMinLod;
    u8 uiMaxLod;
    float fLodBias;
};

/// Stands for a run of commands and all that they read: equal digests would draw the same pixels.
struct GXDigest {
    u64 uiLow = 0;
    u64 uiHigh = 0;

    bool operator==(const GXDigest&) const = default;
};

/// A light in view space. A plain value, filled by the GXInitLight calls.
struct GXLightObj {
    GXColor color;
    float position[3];
    float direction[3];    ///< The way it shines.
    float angleAttn[3];    ///< Factors of 1, cos and cos squared.
    float distanceAttn[3]; ///< Factors of 1, distance and distance squared.
};

/// A video mode. Sizes are in pixels and lines.
struct GXRenderModeObj {
    u32 viTVmode; ///< The TV format times 4, plus the scan mode.
    u16 fbWidth;
    u16 efbHeight;
    u16 xfbHeight;
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    u32 xFBmode;
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};
static_assert(sizeof(GXRenderModeObj) == 60);
