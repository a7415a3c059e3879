#pragma once

#include "API/APIFlags.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Platform/GX/GXEnums.h"

class GRCamera;
class GRTexture;
class RZTexture;
struct ANMaterialAnimResult;
struct BUMatrix;
struct CMRGBA;
struct GXTexObj;

enum GRMaterialRunTimeFlags_e : u32 {
    kMaterialRunTime_TextShadow = 0x1, ///< Glyphs are drawn without the stage's constant colour.
    kMaterialRunTime_ZBias = 0x2,      ///< Pulls it towards the camera; the bias stays set.
    kMaterialRunTime_Gradient = 0x8,
};
API_FLAG_OPERATORS(GRMaterialRunTimeFlags_e)

inline constexpr u32 kNoLightingChannel = 0xFFFFFFFF;

/// What a material is told of one draw.
struct GRMaterialRunTimeParams {
    GRCamera* pCam = nullptr;
    s32 iVertexFormat = 0;
    u32 uiDiffuseConst = 0xFFFFFFFF;
    const CMRGBA* pMaterialColor = nullptr; ///< Laid over the result by its alpha.
    float fOpacity = 1.0f;
    RZTexture* pLightMapTexture = nullptr; ///< In place of the material's own.
    RZTexture* pText3DTexture = nullptr;
    const BUMatrix* pMatWorld = nullptr;
    /// A planar reflection's picture, and the projection from the world onto it (row vectors, its
    /// fourth column giving the divisor). Nothing on this console renders one, so both stay null
    /// unless a caller has its own.
    const BUMatrix* pMatReflection = nullptr;
    GRTexture* pTexReflection = nullptr;
    const ANMaterialAnimResult* pAnimRes = nullptr;
    u32 uiFirstStage = 0;
    u32 uiNbStages = 0;
    GRMaterialRunTimeFlags_e uiRunTimeFlags{};

    // As the light manager gives them.
    u32 uiLightingColChanIdx = kNoLightingChannel;
    GXTevScale uiLightingScale = GX_CS_SCALE_1;

    // As the light grids baked them for this draw.
    const GXTexObj* pLightGridTex = nullptr;
    const float* pfLGTranslation = nullptr; ///< Two values.

    // A ramp of this colour, or of white, along the coordinate that one of the matrices makes.
    const CMRGBA* pGradientSamplingColor = nullptr;
    const float (*pMat2x4GenGradientSamplingTexCoord)[4] = nullptr;
    const float (*pMat3x4GenGradientSamplingTexCoord)[4] = nullptr;
    CMStageBlends_e gradientSamplingBlendMode = kCMStageBlend_Add;
    GXTexGenSrc gradientSamplingTexCoordSrc = GX_TG_POS;

    // For distortion.
    u32 uiLOD = 0;
    float fDistortionAlpha = 0.0f;
    float fDistortionIndex = 0.0f;
    float fDistanceFromCam = 0.0f;
};
