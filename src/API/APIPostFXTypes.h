/*
 * Plain records that carry the settings of each post effect, with a bit mask that can name several
 * effects at once. Only the resource handles have initialisers here, so whoever fills a record
 * must set its other numbers and switches, or start it with empty braces to have them zeroed.
 */
#pragma once

// The settings of a camera's post effects.

#include "API/APIResourceTypes.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"

// Or-ing two bits gives a plain u32, which needs a cast back: bloom with fog is 0x1 | 0x10 = 0x11.
enum PostFxFlags_e : u32 {
    kPostFxFlag_Bloom = 0x1,
    kPostFxFlag_DepthOfField = 0x2,
    kPostFxFlag_MotionBlur = 0x4,
    kPostFxFlag_RadialBlur = 0x8,
    kPostFxFlag_Fog = 0x10,
    kPostFxFlag_HeatHaze = 0x40,
    kPostFxFlag_Colorization = 0x100,
    kPostFxFlag_Grain = 0x200,
    kPostFxFlag_Halo = 0x400,
    kPostFxFlag_EdgeFilter = 0x800,
};

enum GrainBlendModes_e : u32 { kGrainBlendMode_Modulate, kGrainBlendMode_Add };
// The values count up from 0 and are not the sizes themselves: kHaloSize_4x4 is 2, and 1 << 2
// gives the 4.
enum HaloSize_e : u32 { kHaloSize_1x1, kHaloSize_2x2, kHaloSize_4x4 };

struct PostFx_HDR {
    float fThreshold, fFactor;
};

struct PostFx_DOF {
    float fNear, fFar, fFocus;
};

struct PostFx_Bokeh {
    float fFocalPoint, fFocusLength, fFocusFadeLength, fMaxCoCRadius;
    bool bNearBlur, bFarBlur;
};

struct PostFx_MotionBlur {
    float fBlur;
};

struct PostFx_RadialBlur {
    float fInsideRadius, fRadiusDiff, fVelocity, fNbSamples, fPosX, fPosY;
};

struct PostFx_Fog {
    float fStartDistance, fEndDistance;
    BUVector4 FogColor;
    bool bFogDome;
};

struct PostFx_HeatVision {
    BUVector4 VisionColor;
    ResourceHandle hResTexture = kResourceHandleInvalid;
};

struct PostFx_HeatHaze {
    BUVector2 SampleOffset, DispScale;
};

// Handles and floats alternate, so a positional initialiser must follow this order.
struct PostFx_Colorization {
    ResourceHandle hResTexture = kResourceHandleInvalid;
    float fFactor;
    ResourceHandle hResInterpolTexture = kResourceHandleInvalid;
    float fInterpolationFactor;
};

struct PostFx_Grain {
    ResourceHandle hResTexture = kResourceHandleInvalid;
    float fFactor;
    BUVector3 vLuminance;
    BUVector2 vScale;
    bool bPaused;
    GrainBlendModes_e eBlend;
};

struct PostFx_Halo {
    float fFactor, fRadiance;
    HaloSize_e eSize;
};

// Empty braces leave fDepthFadeOutEnd at 0, and so without a limit.
struct PostFx_EdgeFilter {
    float fEdgeWidth, fEdgeTolerance;
    BUVector4 vEdgeColor;
    float fDepthBias, fDepthFadeOutStart;
    float fDepthFadeOutEnd; ///< No edge lines beyond it; 0 is no limit.
};

// Thirteen floats in a row: the compiler cannot notice two swapped in a positional initialiser.
struct PostFx_SSAO {
    float fSpreadMin, fSpreadMax, fSpreadDistMin, fSpreadDistMax, fIntensity;
    float fFadeDistStart, fFadeDistEnd, fBrightness, fContrast;
    float fAcceptRangeNear, fAcceptRangeFar, fShowOcclusion, fMinDarkness;
};
