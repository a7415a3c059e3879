// The passes that take only a material's alpha, and draw it in one colour.

#include "API/APIGraphicsTypes.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"

namespace {

/// The register of the pass's colour, which is the first to be assigned.
constexpr u32 kPassKonst = 0;

// The shadow pass draws in plain white. The other pass reads the constant colour, so kPassKonst
// has to be selected for each stage that uses this combiner.
GXColorCombiner GetPassColor(bool bShadow)
{
    return {.d = bShadow ? GX_CC_ONE : GX_CC_KONST};
}

} // namespace

// Vertex colour is left out because the pass brings its own. Vertex alpha is dropped too when the
// draw's constant colour has a full alpha byte, since multiplying by 1 would only cost a stage:
// 0xFFFFFFFF drops it, 0xFFFFFF80 keeps it.
GRMaterialCombiner::StageParts GRMaterialCombiner::GetConstantPassParts(u32 uiStage) const
{
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    const bool bSolid = (mParams.iVertexFormat & kVtxFormat_ConstantColor) &&
                        (mParams.uiDiffuseConst & kAlpha) == kAlpha;
    return {stage.uiStageFlags & kStageFlags_NoCoverage ? nullptr : stage.pTextureRez,
            (stage.uiStageFlags & kStageFlag_ConstantColor) || IsColorAnimated(uiStage), false,
            (stage.uiStageFlags & kStageFlag_VertexAlpha) && !bSolid};
}

// Multiplies the alphas of texture, constant and vertices together in the previous-stage register,
// then the mask's. Returns whether one of the first three took part; if none did, the stage comes
// out opaque and its mask is not looked up.
bool GRMaterialCombiner::SetupCoverageStage(u32 uiStage, bool bShadow)
{
    const GRMaterialStage& stage = mMaterial.mpStages[uiStage];
    const StageParts parts = bShadow ? GetStageParts(uiStage) : GetConstantPassParts(uiStage);
    const GXColorCombiner color = GetPassColor(bShadow);
    bool bOutput = false;
    // The first factor starts the product and sets bOutput; later ones multiply what is there, so
    // alphas of 0.5 and 0.5 leave 0.25.
    const auto multiplyAlpha = [&](GXTevAlphaArg factor, const Inputs& inputs) {
        SelectKonstColor(kPassKonst);
        AddStage(color, AlphaTimes(factor, std::exchange(bOutput, true)), inputs);
    };

    if (GRTexture* pTexture = GetTexture(parts.pTexture)) {
        multiplyAlpha(GX_CA_TEXA,
                      {SetupTextureCoordGen(stage.uiUVIndex),
                       AddMap(pTexture, NeedsAlphaPlane(stage, *pTexture), stage.uiUVAddress)});
    }
    if (parts.bConstant) {
        SelectKonstAlpha(AssignColorConstant(BUColorFtoI(GetStageColor(uiStage).w), kAlpha));
        multiplyAlpha(GX_CA_KONST, {});
    }
    if (parts.bVertexAlpha)
        multiplyAlpha(GX_CA_RASA, {.channel = GX_COLOR0A0});

    SelectKonstColor(kPassKonst);
    if (!bOutput) {
        AddStage(color, kAlphaOne);
    } else if (GRTexture* pMask = GetTexture(stage.pMaskTextureRez)) {
        const GXTexCoordID coord = bShadow
                                       ? SetupTextureCoordGen(stage.uiMaskUVIndex)
                                       : AddCoord(GX_TG_MTX2x4, GX_TG_TEX0 + stage.uiMaskUVIndex);
        SetupMaskTexture(stage, pMask, coord, color, true);
    }
    return bOutput;
}

void GRMaterialCombiner::SetupCoverage(bool bShadow)
{
    // Stage 0 is set up even when the count is 0, so the pass still gets a combiner stage.
    const u32 uiStageCount = BUMax<u32>(mMaterial.muiNbStages, 1);
    for (u32 i = 0; i < uiStageCount; ++i) {
        if (!SetupCoverageStage(i, bShadow) || i + 1 == uiStageCount)
            continue;
        const CMStageBlends_e eBlend = mMaterial.mpStages[i].uiBlend;
        const bool bReplaces =
            i == 0 || eBlend == kCMStageBlend_Replace || eBlend == kCMStageBlend_ReplaceColor;
        SelectKonstColor(kPassKonst);
        AddStage(GetPassColor(bShadow),
                 {.d = bReplaces ? GX_CA_APREV : GX_CA_A0, .out = GX_TEVREG0});
    }
}

void GRMaterialCombiner::SetupConstantPass(GXColor color)
{
    // This has to precede every other assignment, so that the colour lands in the register
    // SetupCoverage selects as kPassKonst.
    AssignColorConstant(HalvedForBloom(color), kRGBA);
    SetupCoverage(false);
    // A full alpha would multiply by 1, so its stage is saved.
    if (color.a != kAlpha) {
        SelectKonstAlpha(kPassKonst);
        AddStage({.d = GX_CC_CPREV}, AlphaTimes(GX_CA_KONST, true));
    }
}

void GRMaterialCombiner::SetupShadowPass()
{
    SetupCoverage(true);
    // Only the alpha of the material's colour matters to a shadow: 128 of 255 about halves its
    // coverage. Null leaves it as it is.
    if (mParams.pMaterialColor) {
        SelectKonstAlpha(AssignColorConstant(mParams.pMaterialColor->a, kAlpha));
        AddStage(GetPassColor(true), AlphaTimes(GX_CA_KONST, true));
    }
}
