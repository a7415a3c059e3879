// The light on the surface. The surface's colour stays in the previous-stage register until the
// last term replaces it; the terms before that add up in register 0.

#include "Engine/Graphics/GRRenderTypes.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"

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
    const bool bOpacity = mParams.fOpacity < 1.0f;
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
                      {.channel = GXChannelID(GX_COLOR0A0 + uiChannel)},
                      kKeepAlpha},
                     !pLightMap && !bOpacity);
    }
    if (pLightMap)
        SetupLightMap(pLightMap, !bOpacity && !pRamp);
    if (bOpacity)
        SetupOpacity(!pRamp);
    if (pRamp)
        SetupCellShadingLighting(pRamp);
}

void GRMaterialCombiner::AddLightTerm(const LightTerm& term, bool bLast)
{
    const GXTevColorArg sum = mbHasLight ? GX_CC_C0 : GX_CC_ZERO;
    const GXTevRegID out = bLast ? GX_TEVPREV : GX_TEVREG0;
    if (term.scale == GX_CS_SCALE_1 || !mbHasLight) {
        AddStage({.b = GX_CC_CPREV, .c = term.light, .d = sum, .scale = term.scale, .out = out},
                 term.alpha, term.inputs);
    } else {
        // The scale is this term's alone.
        AddStage({.b = GX_CC_CPREV, .c = term.light, .scale = term.scale, .out = GX_TEVREG1},
                 kKeepAlpha, term.inputs);
        AddStage({.a = GX_CC_C1, .d = sum, .out = out}, term.alpha);
    }
    mbHasLight = true;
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
    AddLightTerm({bHue ? GX_CC_C1 : GX_CC_TEXC, scale, inputs, kKeepAlpha}, bLast);
}

void GRMaterialCombiner::SetupOpacity(bool bLast)
{
    // Where nothing lights the surface, its colour passes as it is.
    const bool bOnlyTerm = !mbHasLight && bLast;
    SelectKonstAlpha(AssignColorConstant(BUFloatToInt<u8>(255.0f * mParams.fOpacity), kAlpha));
    AddLightTerm(
        {bOnlyTerm ? GX_CC_ONE : GX_CC_ZERO, GX_CS_SCALE_1, {}, AlphaTimes(GX_CA_KONST, true)},
        bLast);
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
    AddLightTerm({GX_CC_C1, GX_CS_SCALE_1, {}, kKeepAlpha}, true);
}
