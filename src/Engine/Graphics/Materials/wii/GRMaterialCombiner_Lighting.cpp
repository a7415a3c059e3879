// The light on the surface. The surface's colour stays in the previous-stage register until the
// last term replaces it; the terms before that add up in register 0.

#include "Engine/Graphics/GRLightGridsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

#include <bit>

void GRMaterialCombiner::SetupTotalLighting()
{
    // A draw without stages is white.
    if (muiCurTevStage == 0)
        AddStage(HalvedForBloom(GXColorCombiner{.d = GX_CC_ONE}), kAlphaOne);

    const u32 uiFlags = mMaterial.muiFlags;
    const u32 uiChannel = mParams.uiLightingColChanIdx;
    const bool bPerVertex =
        !(uiFlags & kMaterialFlag_NoLighting) && uiChannel != kNoLightingChannel;
    const bool bLightGrid = (uiFlags & kMaterialFlag_LightGrid) && mParams.pLightGridTex;
    const bool bOpacity = bLightGrid || mParams.fOpacity < 1.0f;
    GRTexture* pRamp = bPerVertex && (uiFlags & kMaterialFlag_CellShading)
                           ? GetTexture(mMaterial.mpCellShadingTextureRez)
                           : nullptr;
    GRTexture* pLightMap = nullptr;
    if (uiFlags & kMaterialFlag_LightMap) {
        pLightMap = GetTexture(mParams.pLightMapTexture ? mParams.pLightMapTexture
                                                        : mMaterial.mpLightMapTextureRez);
    }

    if (bPerVertex && !pRamp) {
        AddLightTerm({GX_CC_RASC,
                      mParams.uiLightingScale,
                      {.channel = GXChannelID(GX_COLOR0A0 + uiChannel)}},
                     !pLightMap && !bOpacity);
    }
    if (pLightMap)
        SetupLightMap(pLightMap, !bOpacity && !pRamp);
    if (bOpacity)
        SetupOpacityAndLightGrid(bLightGrid && HasRoomForLightGrid(), !pRamp);
    if (pRamp)
        SetupCellShadingLighting(pRamp);
}

void GRMaterialCombiner::AddLightTerm(const LightTerm& term, bool bLast)
{
    GXColorCombiner color = {.b = GX_CC_CPREV, .c = term.light, .scale = term.scale};
    Inputs inputs = term.inputs;
    if (mbHasLight && term.scale != GX_CS_SCALE_1) {
        // The scale is this term's alone.
        color.out = GX_TEVREG1;
        AddStage(color, kKeepAlpha, std::exchange(inputs, {}));
        color = {.a = GX_CC_C1};
    }
    color.d = std::exchange(mbHasLight, true) ? GX_CC_C0 : GX_CC_ZERO;
    color.out = bLast ? GX_TEVPREV : GX_TEVREG0;

    const bool bFades = term.fOpacity < 1.0f;
    if (bFades)
        SelectKonstAlpha(AssignColorConstant(BUFloatToInt<u8>(255.0f * term.fOpacity), kAlpha));
    AddStage(color, bFades ? AlphaTimes(GX_CA_KONST, true) : kKeepAlpha, inputs);
}

void GRMaterialCombiner::SetupLightMap(GRTexture* pLightMap, bool bLast)
{
    const CMTextureHeaderWii& header = pLightMap->mTexHeader;
    const Inputs inputs = {AddCoord(GX_TG_MTX2x4, GX_TG_TEX0 + mMaterial.muiLightMapTexCoord),
                           AddMap(pLightMap, false, kTextureAdressing_Clamp)};

    const auto& [uiRed, uiGreen, uiBlue] = header.uiLightMapHue;
    const bool bHue =
        header.uiTextureFormat == kCMWiiTextureFormat_I8 && (uiRed != uiGreen || uiGreen != uiBlue);
    if (bHue) {
        SelectKonstColor(AssignColorConstant(u32{uiRed} << 24 | uiGreen << 16 | uiBlue << 8, kRGB));
        AddStage({.b = GX_CC_TEXC, .c = GX_CC_KONST, .out = GX_TEVREG1}, kKeepAlpha, inputs);
    }

    const auto scale = GXTevScale(std::bit_width(header.uiLightMapPower / 2u) & GX_CS_DIVIDE_2);
    AddLightTerm({bHue ? GX_CC_C1 : GX_CC_TEXC, scale, inputs}, bLast);
}

void GRMaterialCombiner::SetupOpacityAndLightGrid(bool bLightGrid, bool bLast)
{
    // Where nothing lights the surface, its colour passes as it is. Where a cel term follows, it
    // is the light, and this term adds none: else a fading object would grow up to twice as bright.
    const bool bOnlyTerm = !mbHasLight && bLast;
    LightTerm term = {bOnlyTerm ? GX_CC_ONE : GX_CC_ZERO, GX_CS_SCALE_1, {}};
    if (bLightGrid) {
        SampleLightGrid();
        term.light = GX_CC_C1;
        term.scale = GX_CS_SCALE_2;
    }
    term.fOpacity = mParams.fOpacity;
    AddLightTerm(term, bLast);
}

bool GRMaterialCombiner::HasRoomForLightGrid() const
{
    constexpr u32 kIndirectMatrices = GX_ITM_2 - GX_ITM_0 + 1;
    return muiCurTextureStage + 2 <= GX_MAX_TEXMAP && muiCurTexGen + 2 <= GX_MAX_TEXCOORD &&
           muiCurTevStage + 4 <= GX_MAX_TEVSTAGE && muiCurIndStage < GX_MAX_INDTEXSTAGE &&
           muiCurIndMtx < kIndirectMatrices;
}

GXTexCoordID GRMaterialCombiner::AddLightGridCoord(const float (*pRows)[4])
{
    const auto coord = GXTexCoordID(muiCurTexGen++);
    const u32 uiPostMatrix = LoadPostMatrix(pRows);
    gpRSMgrPtr->SetTexCoordGen2(coord, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX4, true, uiPostMatrix);
    GXSetTexCoordScaleManually(coord, true, 1, 1);
    muiManualTexCoords |= 1 << coord;
    return coord;
}

void GRMaterialCombiner::SampleLightGrid()
{
    // The baked texture is a stack of slices. The world normal's x and y are a place in a slice;
    // its z looks up which two slices to take, and the share of each.
    constexpr float kToSlice[3][4] = {{0, 0, 64, 63}, {0, 0, 0, 0.5f}, {0, 0, 0, 1}};
    constexpr float kSliceOffset[2][3] = {{0, 0, 0}, {0, 1.0f / 64, 0}};
    constexpr s8 kSliceOffsetExponent = 10;
    const float* pfOrigin = mParams.pfLGTranslation;
    const float toPlace[3][4] = {{2, 0, 0, pfOrigin[0]}, {0, 2, 0, pfOrigin[1]}, {0, 0, 0, 1}};

    const BUMatrix3 axes = mParams.pMatWorld ? mParams.pMatWorld->GetAxes() : BUMatrix3::Identity();
    gpRSMgrPtr->LoadTexMtxImm(BUMatrix(axes.Transposed(), kvZero).m, GX_TEXMTX4, GX_MTX3x4);
    Inputs inputs = {AddLightGridCoord(toPlace), AddMap(mParams.pLightGridTex, true)};
    const GXTexCoordID sliceCoord = AddLightGridCoord(kToSlice);
    // A distortion before it holds the first indirect stage and matrix.
    const GXIndTexStageID indirect = TakeIndirectStage();
    const GXIndTexMtxID matrix = TakeIndirectMatrix();
    gpRSMgrPtr->SetIndTexOrder(indirect, sliceCoord, AddMap(&gpLightGridsMgr->mIndTex, false));
    gpRSMgrPtr->SetIndTexCoordScale(indirect, GX_ITS_1, GX_ITS_1);
    GXSetIndTexMtx(matrix, kSliceOffset, kSliceOffsetExponent);

    const auto addSlice = [&](GXIndTexBiasSel bias, GXIndTexAlphaSel share,
                              const GXColorCombiner& color) {
        GXSetTevIndirect(GXTevStageID(muiCurTevStage), indirect, GX_ITF_3, bias, matrix, GX_ITW_16,
                         GX_ITW_16, false, true, share);
        muiIndirectStages |= 1 << muiCurTevStage;
        AddStage(color, kKeepAlpha, inputs);
    };
    addSlice(GX_ITB_NONE, GX_ITBA_OFF, {.d = GX_CC_TEXC, .out = GX_TEVREG1});
    inputs.channel = GX_ALPHA_BUMP;
    addSlice(GX_ITB_T, GX_ITBA_S,
             {.a = GX_CC_C1, .b = GX_CC_TEXC, .c = GX_CC_RASA, .out = GX_TEVREG1});
}

void GRMaterialCombiner::SetupCellShadingLighting(GRTexture* pRamp)
{
    // The GPU makes coordinates of the second channel only after some of the first.
    const u32 uiChannel = mParams.uiLightingColChanIdx;
    if (uiChannel == 1)
        AddCoord(GX_TG_SRTG, GX_TG_COLOR0);

    GXAlphaCombiner alpha = kKeepAlpha;
    alpha.rasSwap = GX_TEV_SWAP1;
    AddStage({.b = GX_CC_TEXC, .c = GX_CC_RASC, .out = GX_TEVREG1}, alpha,
             {AddCoord(GX_TG_SRTG, GX_TG_COLOR0 + uiChannel),
              AddMap(pRamp, false, kTextureAdressing_Clamp), GXChannelID(GX_COLOR0A0 + uiChannel)});
    AddLightTerm({GX_CC_C1, GX_CS_SCALE_1, {}}, true);
}
