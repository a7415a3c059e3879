#pragma once

#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Platform/GX/GXCombiner.h"

class GRTexture;

/// Builds the chain of combiner stages for one draw of a material, and drops what the GPU has no
/// room for. Lives on the main thread's stack.
///
/// For a camera with bloom, colours are halved so that the bloom pass can recover those above 1.
class GRMaterialCombiner {
public:
    GRMaterialCombiner(const GRMaterialImp& material, const GRMaterialRunTimeParams& params);

    // GRMaterialCombiner_Diffuse.cpp
    void SetupDiffuseStage(u32 uiStage);
    void SetupMaterialColor(const CMRGBA& color);
    void SetupGradientSampling();

    // GRMaterialCombiner_Coverage.cpp

    /// In place of all other stages: one colour, with the alpha that the material would have.
    void SetupConstantPass(GXColor color);
    void SetupShadowPass();

    // GRMaterialCombiner_Lighting.cpp
    void SetupTotalLighting();

    // GRMaterialCombiner_Special.cpp
    void SetupParaboloidMap(GRTexture* pTexture);
    void SetupDistortionTexture(const GRMaterialStage& stage, GRTexture* pTexture);
    void SetupReflectionTexture(GRTexture* pTexture);
    void SetupDistortionNormals();
    void SetupEmissiveMap();
    void SetupRimLightStage();

    /// Tells the GPU how many stages and coordinates are in use.
    void Commit() const;
    [[nodiscard]] u32 GetTexGenCount() const { return muiCurTexGen; }
    [[nodiscard]] u8 GetManualTexCoords() const { return muiManualTexCoords; }
    [[nodiscard]] u16 GetIndirectStages() const { return muiIndirectStages; }

private:
    /// What a stage reads besides the registers.
    struct Inputs {
        GXTexCoordID coord = GX_TEXCOORD_NULL;
        GXTexMapID map = GX_TEXMAP_NULL;
        GXChannelID channel = GX_COLOR_NULL;
    };

    /// What a layer multiplies together.
    struct StageParts {
        RZTexture* pTexture;
        bool bConstant;
        bool bVertexColor;
        bool bVertexAlpha;
    };

    /// One source of light, which is multiplied with the surface and added to those before it.
    struct LightTerm {
        GXTevColorArg light;
        GXTevScale scale;
        Inputs inputs;
        float fOpacity = 1.0f;
    };

    static constexpr GXAlphaCombiner kAlphaOne = {.bias = GX_TB_ADDHALF, .scale = GX_CS_SCALE_2};
    static constexpr GXAlphaCombiner kKeepAlpha = {.d = GX_CA_APREV};
    static constexpr u32 kKonstCount = 4;
    static constexpr u32 kRGB = 0xFFFFFF00, kAlpha = 0xFF, kRGBA = kRGB | kAlpha;

    /// `factor` alone, or times the last stage's result.
    static GXColorCombiner ColorTimes(GXTevColorArg factor, bool bPrevious);
    static GXAlphaCombiner AlphaTimes(GXTevAlphaArg factor, bool bPrevious);

    /// The swap table that brings a mask's component ('r', 'g' or 'b') into alpha; any other
    /// component is alpha itself.
    static GXTevSwapSel MaskSwap(u8 uiComponent);

    void AddStage(const GXColorCombiner& color, const GXAlphaCombiner& alpha, const Inputs& inputs);
    void AddStage(const GXColorCombiner& color, const GXAlphaCombiner& alpha);

    /// The register that holds the masked part of a 0xRRGGBBAA colour; 0 if there is none left.
    u32 AssignColorConstant(u32 uiColor, u32 uiMask);

    // These choose the constant of the next stage.
    void SelectKonstColor(u32 uiRegister) const;
    void SelectKonstAlpha(u32 uiRegister) const;

    /// Null unless it has texels and there is room to sample it.
    [[nodiscard]] GRTexture* GetTexture(RZTexture* pResource) const;
    [[nodiscard]] GRTexture* GetReflectionTexture() const;
    GXTexMapID AddMap(GRTexture* pTexture, bool bAlphaPlane, u32 uiAddress);
    GXTexMapID AddMap(const GXTexObj* pTexObj, bool bForce);
    GXTexCoordID AddCoord(GXTexGenType type, u32 uiSource, u32 uiMatrix = GX_IDENTITY);
    GXTexCoordID SetupTextureCoordGen(u32 uiUVIndex);

    [[nodiscard]] GXColorCombiner HalvedForBloom(GXColorCombiner color) const;
    [[nodiscard]] u32 HalvedForBloom(GXColor color) const;
    [[nodiscard]] bool IsColorAnimated(u32 uiStage) const;
    [[nodiscard]] BUVector4 GetStageColor(u32 uiStage) const;
    [[nodiscard]] bool NeedsAlphaPlane(const GRMaterialStage& stage,
                                       const GRTexture& texture) const;

    void SetupTexture(const GRMaterialStage& stage, GRTexture* pTexture);
    void SetupVertexColorAndAlpha(bool bColor, bool bAlpha, bool bTexture);
    void SetupConstantColor(u32 uiStage, bool bColorOutput);
    void SetupMaskTexture(const GRMaterialStage& stage, GRTexture* pMask, GXTexCoordID coord,
                          const GXColorCombiner& color, bool bPreviousAlpha);
    void SetupInterstageBlend(u32 uiStage);

    [[nodiscard]] StageParts GetStageParts(u32 uiStage) const;
    [[nodiscard]] StageParts GetConstantPassParts(u32 uiStage) const;

    /// The colour is white in a shadow, and otherwise constant 0.
    void SetupCoverage(bool bShadow);
    bool SetupCoverageStage(u32 uiStage, bool bShadow);

    /// Samples the frame copy where the surface lies; the next stage adds to that coordinate.
    GXTexCoordID SetupDistortionCommon(float fStrength, bool bWorldView);
    [[nodiscard]] float DistortionStrength(float fIndex) const;
    u32 LoadPostMatrix(const float (*pRows)[4]);
    GXTexCoordID AddCoord2(GXTexGenSrc source, u32 uiMatrix, bool bNormalize, u32 uiPostMatrix);
    GXIndTexStageID TakeIndirectStage();
    GXIndTexMtxID TakeIndirectMatrix();

    void AddLightTerm(const LightTerm& term, bool bLast);
    void SetupLightMap(GRTexture* pLightMap, bool bLast);
    void SetupOpacityAndLightGrid(bool bLightGrid, bool bLast);
    void SampleLightGrid();
    GXTexCoordID AddLightGridCoord(const float (*pRows)[4]);
    [[nodiscard]] bool HasRoomForLightGrid() const;
    void SetupCellShadingLighting(GRTexture* pRamp);

    const GRMaterialImp& mMaterial;
    const GRMaterialRunTimeParams& mParams;
    const bool mbBloom;

    u32 muiCurTevStage = 0;
    u32 muiCurTextureStage = 0;
    u32 muiCurTexGen = 0;
    u8 muiManualTexCoords = 0;
    u16 muiIndirectStages = 0;
    u32 muiKonstCount = 0;
    u32 muiKonsts[kKonstCount] = {};
    bool mbHasLight = false; ///< A term has been added.

    // Counters of the next post-transform matrix, indirect stage and indirect matrix (from
    // GX_ITM_0), which every builder takes its own from.
    u32 muiCurPostMtx = GX_PTTEXMTX0;
    u32 muiCurIndStage = 0;
    u32 muiCurIndMtx = 0;
    GXTexMapID mDistortionFrame = GX_TEXMAP_NULL;
};
