#pragma once

#include "BaseUtils/Math/BUMatrix.h"

/// Which fields of a result hold animated values.
enum ANMaterialAnimResultFlags_e : u32 {
    kMatAnimResult_Color0 = 0x1, ///< The first of four.
    kMatAnimResult_UV0 = 0x10,   ///< The first of six.
    kMatAnimResult_AlphaRef = 0x1000,
    kMatAnimResult_EmissiveFactor = 0x2000,
    kMatAnimResult_BumpFactor = 0x4000,
    kMatAnimResult_BumpFactor2 = 0x8000,
    kMatAnimResult_RimLightColor = 0x10000,
    kMatAnimResult_SpecialMapAlphaRef = 0x20000,
};

/// The values that an animation puts in the place of its material's own.
struct ANMaterialAnimResult {
    static constexpr u32 kColorCount = 4;
    static constexpr u32 kUVCount = 6;

    BUVector4 vStageColor[kColorCount];
    BUMatrix UVTransform[kUVCount];
    BUVector4 vRimLightColor;
    BUVector4 vStagesAlphaRef;
    BUVector4 vSpecialMapAlphaRef;
    float fEmissiveFactor;
    float fBumpFactor;
    float fBumpFactor2;
    u32 uiFlags;
};
