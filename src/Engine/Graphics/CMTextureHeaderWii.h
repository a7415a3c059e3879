#pragma once

#include "Platform/GX/GXEnums.h"

enum CMWiiTextureFormats_e : u32 {
    kCMWiiTextureFormat_RGBA32,
    kCMWiiTextureFormat_RGB565,
    kCMWiiTextureFormat_RGB5A3,
    kCMWiiTextureFormat_CMPR,
    kCMWiiTextureFormat_CMPR_A, ///< With its alpha as a second image in I8.
    kCMWiiTextureFormat_I4,
    kCMWiiTextureFormat_I8,
};

enum CMWiiTextureFilterings_e : u8 {
    kCMWiiTextureFiltering_Trilinear,
    kCMWiiTextureFiltering_Aniso2,
    kCMWiiTextureFiltering_Aniso4,
    kCMWiiTextureFiltering_Count,
};

enum CMWiiTextureFlags_e : u32 {
    kCMWiiTextureFlag_SecondIA8 = 0x1 | 0x2, ///< Either bit.
    kCMWiiTextureFlag_SecondSameFormat = 0x4,
    kCMWiiTextureFlag_CanRepeat = 0x40, ///< Both sides are powers of two.
    kCMWiiTextureFlag_SecondRGBA8 = 0x80,
};

/// Describes a texture; docs/formats/picture-resources.md has its stored form.
struct CMTextureHeaderWii {
    u32 uiHeight = 0;
    u32 uiWidth = 0;
    CMWiiTextureFilterings_e ui8Anisotropy = kCMWiiTextureFiltering_Trilinear;
    u8 ui8NumberMipMap = 0; ///< Levels, the top one included.
    CMWiiTextureFormats_e uiTextureFormat = kCMWiiTextureFormat_RGBA32;
    u32 uiFirstTextureSize = 0; ///< In bytes; where a second image begins.
    u32 uiFlags = 0;
    u8 uiLightMapHue[3] = {};
    u8 uiLightMapPower = 0;
    float fBumpScaleFactor = 0.0f;

    [[nodiscard]] constexpr bool CanRepeat() const { return uiFlags & kCMWiiTextureFlag_CanRepeat; }

    /// Of the main image.
    [[nodiscard]] constexpr GXTexFmt GetGXFormat() const
    {
        switch (uiTextureFormat) {
        case kCMWiiTextureFormat_RGB565: return GX_TF_RGB565;
        case kCMWiiTextureFormat_RGB5A3: return GX_TF_RGB5A3;
        case kCMWiiTextureFormat_CMPR:
        case kCMWiiTextureFormat_CMPR_A: return GX_TF_CMPR;
        case kCMWiiTextureFormat_I4: return GX_TF_I4;
        case kCMWiiTextureFormat_I8: return GX_TF_I8;
        default: return GX_TF_RGBA8;
        }
    }
};
