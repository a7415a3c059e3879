// The surface's own colour and alpha. Each layer is worked out in the previous-stage register; the
// layers below it wait in register 0.

#include "API/APIGraphicsTypes.h"
#include "Engine/Animation/ANMaterialAnimResult.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"

namespace {

/// Stages whose texture is not looked up by the mesh's coordinates.
constexpr u32 kSpecialTextures =
    kStageFlag_EnvMap | kStageFlag_PlanarReflection | kStageFlag_Distortion;

bool HasAlphaPlane(const GRTexture& texture)
{
    return texture.mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
}

/// The table that brings a mask's component into alpha.
GXTevSwapSel GetMaskSwap(u8 uiComponent)
{
    switch (uiComponent) {
    case 'r': return GX_TEV_SWAP1;
    case 'g': return GX_TEV_SWAP2;
    case 'b': return GX_TEV_SWAP3;
    default: return GX_TEV_SWAP0;
    }
}

} // namespace

bool GRMaterialCombiner::IsColorAnimated(u32 uiStage) const
{
    return mParams.pAnimRes && (mParams.pAnimRes->uiFlags & (kMatAnimResult_Color0 << uiStage));
}

BUVector4 GRMaterialCombiner::GetStageColor(u32 uiStage) const
{
    return IsColorAnimated(uiStage) ? mParams.pAnimRes->vStageColor[uiStage]
                                    : mMaterial.mpStages[uiStage].vColor;
}

bool GRMaterialCombiner::NeedsAlphaPlane(const GRMaterialStage& stage,
                                         const GRTexture& texture) const
{
    return HasAlphaPlane(texture) &&
           (stage.uiBlend != kCMStageBlend_Replace || mMaterial.muiAlphaRef != 0);
}

void GRMaterialCombiner::SetupDiffuseStage(u32 uiStage)
{
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    const bool bWhite =
        (mParams.iVertexFormat & kVtxFormat_ConstantColor) && mParams.uiDiffuseConst == kRGBA;
    bool bConstant = (stage.uiStageFlags & kStageFlag_ConstantColor) || IsColorAnimated(uiStage);
    bool bVertexColor = (stage.uiStageFlags & kStageFlag_VertexColor) && !bWhite;
    bool bVertexAlpha = (stage.uiStageFlags & kStageFlag_VertexAlpha) && !bWhite;
    RZTexture* pResource = stage.uiStageFlags & kSpecialTextures ? nullptr : stage.pTextureRez;
    if (uiStage == 0 && (mMaterial.muiFlags & kMaterialFlag_Text3D)) {
        pResource = mParams.pText3DTexture;
        bVertexColor = bVertexAlpha = true;
        bConstant &= !(mParams.uiRunTimeFlags & kMaterialRunTime_TextShadow);
    }

    GRTexture* pTexture = GetTexture(pResource);
    if (pTexture)
        SetupTexture(stage, pTexture);
    if (bVertexColor || bVertexAlpha)
        SetupVertexColorAndAlpha(bVertexColor, bVertexAlpha, pTexture);
    bool bOutput = pTexture || bVertexColor || bVertexAlpha;
    if (bConstant)
        SetupConstantColor(uiStage, std::exchange(bOutput, true));

    const GXColorCombiner white = HalvedForBloom(GXColorCombiner{.d = GX_CC_ONE});
    if (GRTexture* pMask = GetTexture(stage.pMaskTextureRez)) {
        SetupMaskTexture(stage, pMask, SetupTextureCoordGen(stage.uiMaskUVIndex),
                         bOutput ? GXColorCombiner{.d = GX_CC_CPREV} : white, bOutput);
    } else if (!bOutput) {
        AddStage(white, kAlphaOne);
    }
    SetupInterstageBlend(uiStage);
}

void GRMaterialCombiner::SetupTexture(const GRMaterialStage& stage, GRTexture* pTexture)
{
    const GXTexCoordID coord = SetupTextureCoordGen(stage.uiUVIndex);
    const bool bAlphaPlane = NeedsAlphaPlane(stage, *pTexture);
    if (bAlphaPlane)
        AddStage({}, {.d = GX_CA_TEXA}, {coord, AddMap(pTexture, true, stage.uiUVAddress)});
    AddStage(HalvedForBloom(GXColorCombiner{.d = GX_CC_TEXC}),
             {.d = bAlphaPlane ? GX_CA_APREV : GX_CA_TEXA},
             {coord, AddMap(pTexture, false, stage.uiUVAddress)});
}

void GRMaterialCombiner::SetupVertexColorAndAlpha(bool bColor, bool bAlpha, bool bTexture)
{
    const GXColorCombiner color = ColorTimes(bColor ? GX_CC_RASC : GX_CC_ONE, bTexture);
    const GXAlphaCombiner& otherAlpha = bTexture ? kKeepAlpha : kAlphaOne;
    AddStage(bTexture ? color : HalvedForBloom(color),
             bAlpha ? AlphaTimes(GX_CA_RASA, bTexture) : otherAlpha, {.channel = GX_COLOR0A0});
}

void GRMaterialCombiner::SetupConstantColor(u32 uiStage, bool bColorOutput)
{
    // A constant holds no more than 1, so the excess takes a second one.
    const BUVector2& vHDR = mMaterial.mpStages[uiStage].vHDRScaleAndOffset;
    const BUVector4 vStage = GetStageColor(uiStage);
    const BUVector4 vColor(vStage.XYZ() * vHDR.x + vHDR.y, vStage.w);
    const u32 uiHigh = BUVector4(vColor.XYZ() - 1.0f, vColor.w - 1.0f).ToRGBA();
    const GXTevScale lastScale = mbBloom && !bColorOutput ? GX_CS_SCALE_1 : GX_CS_SCALE_2;

    const u32 uiLow = AssignColorConstant(vColor.ToRGBA(), kRGBA);
    SelectKonstColor(uiLow);
    SelectKonstAlpha(uiLow);
    GXColorCombiner color = ColorTimes(GX_CC_KONST, bColorOutput);
    color.scale = uiHigh != 0 ? GX_CS_SCALE_2 : lastScale;
    color.out = uiHigh != 0 ? GX_TEVREG1 : GX_TEVPREV;
    AddStage(color, AlphaTimes(GX_CA_KONST, bColorOutput));
    if (uiHigh == 0)
        return;

    SelectKonstColor(AssignColorConstant(uiHigh, kRGB));
    AddStage({.b = GX_CC_CPREV, .c = GX_CC_KONST, .d = GX_CC_C1, .scale = lastScale}, kKeepAlpha);
}

void GRMaterialCombiner::SetupMaskTexture(const GRMaterialStage& stage, GRTexture* pMask,
                                          GXTexCoordID coord, const GXColorCombiner& color,
                                          bool bPreviousAlpha)
{
    GXAlphaCombiner alpha = AlphaTimes(GX_CA_TEXA, bPreviousAlpha);
    alpha.texSwap = GetMaskSwap(stage.uiMaskComponent);
    const bool bAlphaPlane = alpha.texSwap == GX_TEV_SWAP0 && HasAlphaPlane(*pMask);
    AddStage(color, alpha, {coord, AddMap(pMask, bAlphaPlane, stage.uiMaskUVAddress)});
}

void GRMaterialCombiner::SetupInterstageBlend(u32 uiStage)
{
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    const bool bFirst = uiStage == mParams.uiFirstStage;
    const bool bLast = uiStage + 1 == mParams.uiFirstStage + mParams.uiNbStages;
    const GXTevColorArg below = bFirst ? GX_CC_CPREV : GX_CC_C0;

    GXColorCombiner color{.b = GX_CC_CPREV, .c = GX_CC_APREV};
    GXAlphaCombiner alpha{.d = GX_CA_A0};
    switch (bFirst ? kCMStageBlend_Replace : stage.uiBlend) {
    case kCMStageBlend_Replace:
        alpha = kKeepAlpha;
        if (stage.uiStageFlags & kStageFlag_CrossFade) {
            const ANMaterialAnimResult* pAnim = mParams.pAnimRes;
            const u32 uiShare =
                pAnim ? BUFloatToInt<u8>(255.0f * (1.0f - pAnim->vStagesAlphaRef[uiStage])) : 0;
            SelectKonstColor(AssignColorConstant(uiShare * 0x01010100, kRGB));
            color = {.a = below, .b = GX_CC_CPREV, .c = GX_CC_KONST};
        } else if (bLast) {
            return;
        } else {
            color = {.d = GX_CC_CPREV};
        }
        break;
    case kCMStageBlend_Sub: color.op = GX_TEV_SUB; [[fallthrough]];
    case kCMStageBlend_Add: color.d = below; break;
    case kCMStageBlend_Lerp: color.a = below; break;
    default: return;
    }
    color.out = alpha.out = bLast ? GX_TEVPREV : GX_TEVREG0;
    AddStage(color, alpha);
}

void GRMaterialCombiner::SetupMaterialColor(const CMRGBA& color)
{
    const u32 uiKonst =
        AssignColorConstant(HalvedForBloom(GXColor{color.r, color.g, color.b, color.a}), kRGBA);
    SelectKonstAlpha(uiKonst);
    AddStage({.d = GX_CC_CPREV}, {.d = GX_CA_KONST, .out = GX_TEVREG1});
    SelectKonstColor(uiKonst);
    AddStage({.a = GX_CC_CPREV, .b = GX_CC_KONST, .c = GX_CC_A1}, kKeepAlpha);
}

bool GRMaterialCombiner::SetupConstantPassStage(u32 uiStage, u32 uiKonst)
{
    constexpr GXColorCombiner kColor{.d = GX_CC_KONST};
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    const bool bSolid = (mParams.iVertexFormat & kVtxFormat_ConstantColor) &&
                        (mParams.uiDiffuseConst & kAlpha) == kAlpha;
    bool bOutput = false;
    const auto multiplyAlpha = [&](GXTevAlphaArg factor, const Inputs& inputs) {
        SelectKonstColor(uiKonst);
        AddStage(kColor, AlphaTimes(factor, std::exchange(bOutput, true)), inputs);
    };

    GRTexture* pTexture = GetTexture(stage.pTextureRez);
    if (pTexture && !(stage.uiStageFlags & kStageFlags_NoCoverage)) {
        multiplyAlpha(GX_CA_TEXA,
                      {SetupTextureCoordGen(stage.uiUVIndex),
                       AddMap(pTexture, NeedsAlphaPlane(stage, *pTexture), stage.uiUVAddress)});
    }
    if ((stage.uiStageFlags & kStageFlag_ConstantColor) || IsColorAnimated(uiStage)) {
        SelectKonstAlpha(AssignColorConstant(BUColorFtoI(GetStageColor(uiStage).w), kAlpha));
        multiplyAlpha(GX_CA_KONST, {});
    }
    if ((stage.uiStageFlags & kStageFlag_VertexAlpha) && !bSolid)
        multiplyAlpha(GX_CA_RASA, {.channel = GX_COLOR0A0});

    SelectKonstColor(uiKonst);
    if (!bOutput) {
        AddStage(kColor, kAlphaOne);
    } else if (GRTexture* pMask = GetTexture(stage.pMaskTextureRez)) {
        SetupMaskTexture(stage, pMask, AddCoord(GX_TG_MTX2x4, GX_TG_TEX0 + stage.uiMaskUVIndex),
                         kColor, true);
    }
    return bOutput;
}

void GRMaterialCombiner::SetupConstantPass(GXColor color)
{
    const u32 uiKonst = AssignColorConstant(HalvedForBloom(color), kRGBA);
    const u32 uiStageCount = BUMax<u32>(mMaterial.muiNbStages, 1);
    for (u32 i = 0; i < uiStageCount; ++i) {
        if (!SetupConstantPassStage(i, uiKonst) || i + 1 == uiStageCount)
            continue;
        const CMStageBlends_e eBlend =
            i == 0 ? kCMStageBlend_Replace : mMaterial.mpStages[i].uiBlend;
        const bool bReplaces =
            eBlend == kCMStageBlend_Replace || eBlend == kCMStageBlend_ReplaceColor;
        SelectKonstColor(uiKonst);
        AddStage({.d = GX_CC_KONST}, {.d = bReplaces ? GX_CA_APREV : GX_CA_A0, .out = GX_TEVREG0});
    }
    if (color.a != kAlpha) {
        SelectKonstAlpha(uiKonst);
        AddStage({.d = GX_CC_CPREV}, AlphaTimes(GX_CA_KONST, true));
    }
}
