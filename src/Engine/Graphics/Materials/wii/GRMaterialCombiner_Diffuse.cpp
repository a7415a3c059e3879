// The surface's own colour and alpha. Each layer is worked out in the previous-stage register; the
// layers below it wait in register 0.

#include "API/APIGraphicsTypes.h"
#include "Engine/Animation/ANMaterialAnimResult.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

namespace {

/// Stages whose texture is not looked up by the mesh's coordinates.
constexpr u32 kSpecialTextures =
    kStageFlag_EnvMap | kStageFlag_PlanarReflection | kStageFlag_Distortion;

// This format keeps alpha in a plane apart from the colour, which takes a texture map of its own
// to read.
bool HasAlphaPlane(const GRTexture& texture)
{
    return texture.mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
}

} // namespace

// The animation result has one flag bit per stage, counted up from the bit of stage 0.
bool GRMaterialCombiner::IsColorAnimated(u32 uiStage) const
{
    return mParams.pAnimRes && (mParams.pAnimRes->uiFlags & (kMatAnimResult_Color0 << uiStage));
}

BUVector4 GRMaterialCombiner::GetStageColor(u32 uiStage) const
{
    return IsColorAnimated(uiStage) ? mParams.pAnimRes->vStageColor[uiStage]
                                    : mMaterial.mpStages[uiStage].vColor;
}

// Reading the plane costs a combiner stage and a map, so it is done only where alpha counts: in a
// blend other than Replace, or when the material has an alpha reference to test against.
bool GRMaterialCombiner::NeedsAlphaPlane(const GRMaterialStage& stage,
                                         const GRTexture& texture) const
{
    return HasAlphaPlane(texture) &&
           (stage.uiBlend != kCMStageBlend_Replace || mMaterial.muiAlphaRef != 0);
}

// Tells which factors a stage multiplies. Stage 0 of 3D text takes the draw's own texture and both
// vertex parts whatever its flags say, and its shadow drops the constant colour.
GRMaterialCombiner::StageParts GRMaterialCombiner::GetStageParts(u32 uiStage) const
{
    const u32 uiFlags = mMaterial.mpStages[uiStage].uiStageFlags;
    const bool bConstant = (uiFlags & kStageFlag_ConstantColor) || IsColorAnimated(uiStage);
    if (uiStage == 0 && (mMaterial.muiFlags & kMaterialFlag_Text3D)) {
        const bool bShadow = mParams.uiRunTimeFlags & kMaterialRunTime_TextShadow;
        return {mParams.pText3DTexture, bConstant && !bShadow, true, true};
    }

    // A constant vertex colour of full white multiplies by 1, so both vertex parts are dropped.
    // 0xFFFFFF80 is not full white and keeps both.
    const bool bWhite =
        (mParams.iVertexFormat & kVtxFormat_ConstantColor) && mParams.uiDiffuseConst == kRGBA;
    return {mMaterial.mpStages[uiStage].pTextureRez, bConstant,
            (uiFlags & kStageFlag_VertexColor) && !bWhite,
            (uiFlags & kStageFlag_VertexAlpha) && !bWhite};
}

// Builds one layer as a product in the previous-stage register: texture, vertex colour, constant,
// then mask. SetupInterstageBlend must come last, since it joins the finished layer to those
// below. bOutput tells each step whether the register already holds part of this layer or still
// that of the one before.
void GRMaterialCombiner::SetupDiffuseStage(u32 uiStage)
{
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    const auto [pResource, bConstant, bVertexColor, bVertexAlpha] = GetStageParts(uiStage);
    const GXColorCombiner white = HalvedForBloom(GXColorCombiner{.d = GX_CC_ONE});

    // An environment map without its texture is white, whatever else the stage asks for.
    if ((stage.uiStageFlags & kStageFlag_EnvMap) && !GetTexture(pResource)) {
        AddStage(white, kAlphaOne);
        SetupInterstageBlend(uiStage);
        if (gpRSMgrPtr->muiNumChans == 0)
            gpRSMgrPtr->SetNumChans(1);
        return;
    }

    // A reflection stage shows the picture of the draw's reflection plane, not a texture of its
    // own.
    const u32 uiSpecial = stage.uiStageFlags & kSpecialTextures;
    GRTexture* pTexture =
        uiSpecial & kStageFlag_PlanarReflection ? GetReflectionTexture() : GetTexture(pResource);
    // When a stage has several of these flags, the first match in this order decides how it is
    // sampled.
    if (pTexture && (uiSpecial & kStageFlag_EnvMap))
        SetupParaboloidMap(pTexture);
    else if (pTexture && (uiSpecial & kStageFlag_Distortion))
        SetupDistortionTexture(stage, pTexture);
    else if (pTexture && (uiSpecial & kStageFlag_PlanarReflection))
        SetupReflectionTexture(pTexture);
    else if (pTexture)
        SetupTexture(stage, pTexture);
    // Whether there is a texture decides if this step multiplies or starts the layer.
    if (bVertexColor || bVertexAlpha)
        SetupVertexColorAndAlpha(bVertexColor, bVertexAlpha, pTexture);
    bool bOutput = pTexture || bVertexColor || bVertexAlpha;
    if (bConstant)
        SetupConstantColor(uiStage, std::exchange(bOutput, true));

    // The mask touches only alpha. With nothing before it, its stage also writes white, so that
    // the colour of the layer before does not show through.
    if (GRTexture* pMask = GetTexture(stage.pMaskTextureRez)) {
        SetupMaskTexture(stage, pMask, SetupTextureCoordGen(stage.uiMaskUVIndex),
                         bOutput ? GXColorCombiner{.d = GX_CC_CPREV} : white, bOutput);
    } else if (!bOutput) {
        AddStage(white, kAlphaOne);
    }
    SetupInterstageBlend(uiStage);
}

// The alpha plane is read first, into the previous alpha, because the colour stage after it then
// only has to keep that alpha. The other way round, the first stage's empty colour would wipe out
// the texture's. Both stages share one coordinate.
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
    // A part that is not wanted becomes a factor of 1. Halving for bloom is left out after a
    // texture, because the texture's stage has done it and a second one would leave a quarter.
    const GXColorCombiner color = ColorTimes(bColor ? GX_CC_RASC : GX_CC_ONE, bTexture);
    const GXAlphaCombiner& otherAlpha = bTexture ? kKeepAlpha : kAlphaOne;
    AddStage(bTexture ? color : HalvedForBloom(color),
             bAlpha ? AlphaTimes(GX_CA_RASA, bTexture) : otherAlpha, {.channel = GX_COLOR0A0});
}

// Multiplies the layer by the scaled and offset stage colour, counted double. With 0.2 below and a
// red of 1.5, the first stage gives 0.2 × 1 and the second adds 0.2 × 0.5, which makes 0.3 and is
// doubled to 0.6.
void GRMaterialCombiner::SetupConstantColor(u32 uiStage, bool bColorOutput)
{
    // A constant holds no more than 1, so the excess takes a second one. The doubling is done
    // once, on the sum of the two parts, so that a colour above 1 in one channel leaves the
    // others as they would be without it.
    const BUVector2& vHDR = mMaterial.mpStages[uiStage].vHDRScaleAndOffset;
    const BUVector4 vStage = GetStageColor(uiStage);
    const BUVector4 vColor(vStage.XYZ() * vHDR.x + vHDR.y, vStage.w);
    const u32 uiHigh = BUVector4(vColor.XYZ() - 1.0f, vColor.w - 1.0f).ToRGBA();
    // Under bloom, a constant that starts the layer is neither doubled nor halved, as the two
    // cancel out. After another factor that is already halved, the doubling stays.
    const GXTevScale lastScale = mbBloom && !bColorOutput ? GX_CS_SCALE_1 : GX_CS_SCALE_2;

    const u32 uiLow = AssignColorConstant(vColor.ToRGBA(), kRGBA);
    SelectKonstColor(uiLow);
    SelectKonstAlpha(uiLow);
    GXColorCombiner color = ColorTimes(GX_CC_KONST, bColorOutput);
    color.scale = uiHigh != 0 ? GX_CS_SCALE_1 : lastScale;
    // With an excess to add, the first product goes to register 1, because the second stage still
    // needs the colour below in the previous register. Alpha is finished in the first stage.
    color.out = uiHigh != 0 ? GX_TEVREG1 : GX_TEVPREV;
    AddStage(color, AlphaTimes(GX_CA_KONST, bColorOutput));
    if (uiHigh == 0)
        return;

    // Without a colour below it, the previous register holds another layer's.
    SelectKonstColor(AssignColorConstant(uiHigh, kRGB));
    AddStage({.b = bColorOutput ? GX_CC_CPREV : GX_CC_ONE,
              .c = GX_CC_KONST,
              .d = GX_CC_C1,
              .scale = lastScale},
             kKeepAlpha);
}

// The swap moves the chosen component of the mask into alpha. A separate alpha plane is therefore
// read only when no swap is made; the other components are in the colour plane.
void GRMaterialCombiner::SetupMaskTexture(const GRMaterialStage& stage, GRTexture* pMask,
                                          GXTexCoordID coord, const GXColorCombiner& color,
                                          bool bPreviousAlpha)
{
    GXAlphaCombiner alpha = AlphaTimes(GX_CA_TEXA, bPreviousAlpha);
    alpha.texSwap = MaskSwap(stage.uiMaskComponent);
    const bool bAlphaPlane = alpha.texSwap == GX_TEV_SWAP0 && HasAlphaPlane(*pMask);
    AddStage(color, alpha, {coord, AddMap(pMask, bAlphaPlane, stage.uiMaskUVAddress)});
}

// Joins the layer in the previous register to the layers below in register 0. With 0.2 below and a
// layer of 0.8 at alpha 0.25, Lerp gives 0.35, Add 0.4 and Sub 0. These three keep the alpha from
// below; Replace takes the layer's own.
void GRMaterialCombiner::SetupInterstageBlend(u32 uiStage)
{
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    // First and last are counted within the draw's range of stages, not the material's. The first
    // has nothing below it, so its own blend mode is ignored.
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
            // The share of the new layer is the inverse of the animated value: 0 gives 255, the
            // new layer alone, and 1 gives 0, the layers below alone. Without an animation the
            // share is 0.
            const u32 uiShare =
                pAnim ? BUFloatToInt<u8>(255.0f * (1.0f - pAnim->vStagesAlphaRef[uiStage])) : 0;
            SelectKonstColor(AssignColorConstant(uiShare * 0x01010100, kRGB));
            color = {.a = below, .b = GX_CC_CPREV, .c = GX_CC_KONST};
        } else if (bLast) {
            // The layer is already where the last result belongs, so no stage is needed.
            return;
        } else {
            color = {.d = GX_CC_CPREV};
        }
        break;
    // Sub goes on into Add for its d input, since the combiner then takes the product away from d.
    case kCMStageBlend_Sub: color.op = GX_TEV_SUB; [[fallthrough]];
    case kCMStageBlend_Add: color.d = below; break;
    case kCMStageBlend_Lerp: color.a = below; break;
    default: return;
    }
    // The last result goes to the previous register, where the lighting expects it; earlier ones
    // wait in register 0 for the next layer.
    color.out = alpha.out = bLast ? GX_TEVPREV : GX_TEVREG0;
    AddStage(color, alpha);
}

// Draws the surface towards the colour by the colour's alpha: without bloom, 0.2 towards 1 at
// alpha 0.5 gives 0.6. A stage can select one constant for its colour inputs, so the first stage
// parks the alpha in register 1 and the second mixes with it. The surface's own alpha stays.
void GRMaterialCombiner::SetupMaterialColor(const CMRGBA& color)
{
    const u32 uiKonst =
        AssignColorConstant(HalvedForBloom(GXColor{color.r, color.g, color.b, color.a}), kRGBA);
    SelectKonstAlpha(uiKonst);
    AddStage({.d = GX_CC_CPREV}, {.d = GX_CA_KONST, .out = GX_TEVREG1});
    SelectKonstColor(uiKonst);
    AddStage({.a = GX_CC_CPREV, .b = GX_CC_KONST, .c = GX_CC_A1}, kKeepAlpha);
}

// Lays the gradient texture, times a colour, over the finished surface. It overwrites register 0
// when it mixes, so it must not run while layers still wait there. The 2 × 4 matrix wins if both
// are set, and with neither nothing is added.
void GRMaterialCombiner::SetupGradientSampling()
{
    const bool bFlat = mParams.pMat2x4GenGradientSamplingTexCoord;
    const auto* pRows = bFlat ? mParams.pMat2x4GenGradientSamplingTexCoord
                              : mParams.pMat3x4GenGradientSamplingTexCoord;
    if (!pRows)
        return;
    gpRSMgrPtr->LoadTexMtxImm(pRows, GX_TEXMTX9, bFlat ? GX_MTX2x4 : GX_MTX3x4);
    const Inputs inputs = {AddCoord(bFlat ? GX_TG_MTX2x4 : GX_TG_MTX3x4,
                                    mParams.gradientSamplingTexCoordSrc, GX_TEXMTX9),
                           AddMap(&gpGraphicsMgrPtr->mGradientTexObj, false)};

    const CMRGBA* pColor = mParams.pGradientSamplingColor;
    const GXColor color =
        pColor ? GXColor{pColor->r, pColor->g, pColor->b, pColor->a} : GXColor::FromRGBA(kRGBA);
    const u32 uiKonst = AssignColorConstant(HalvedForBloom(color), kRGBA);
    SelectKonstColor(uiKonst);

    // The mix needs two stages: the tinted gradient goes to register 0 and the colour's alpha to
    // register 1, so the surface is untouched until the second stage. Without a given colour the
    // alpha is full, and the gradient replaces the surface.
    if (mParams.gradientSamplingBlendMode == kCMStageBlend_Lerp) {
        SelectKonstAlpha(uiKonst);
        AddStage({.b = GX_CC_TEXC, .c = GX_CC_KONST, .out = GX_TEVREG0},
                 {.d = GX_CA_KONST, .out = GX_TEVREG1}, inputs);
        AddStage({.a = GX_CC_CPREV, .b = GX_CC_C0, .c = GX_CC_A1}, kKeepAlpha);
    } else {
        // Adding or subtracting fits in one stage and does not use the colour's alpha.
        const GXTevOp op =
            mParams.gradientSamplingBlendMode == kCMStageBlend_Sub ? GX_TEV_SUB : GX_TEV_ADD;
        AddStage({.b = GX_CC_TEXC, .c = GX_CC_KONST, .d = GX_CC_CPREV, .op = op}, kKeepAlpha,
                 inputs);
    }
}
