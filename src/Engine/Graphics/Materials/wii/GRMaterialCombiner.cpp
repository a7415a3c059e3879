/*
 * Hands out the GPU's combiner stages, texture maps, coordinates and constant registers to the
 * builders of one draw, and sends each setting to the GPU as it is claimed. Counters hold the next
 * free slot of each kind, and a request beyond the limit is dropped or gets a null ID. A builder
 * first asks for a texture, which checks for room, then claims a map and a coordinate, selects its
 * constants and adds the stage that reads them. Commit comes last, because it passes on the final
 * counts.
 */
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"

#include "Engine/Animation/ANMaterialAnimResult.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZTexture.h"

// Both arguments are kept by reference and must outlive the combiner. The bloom setting is read
// once, so build it while its camera is the one being rendered.
GRMaterialCombiner::GRMaterialCombiner(const GRMaterialImp& material,
                                       const GRMaterialRunTimeParams& params)
    : mMaterial(material), mParams(params),
      mbBloom(gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom)
{
}

void GRMaterialCombiner::Commit() const
{
    gpRSMgrPtr->SetNumTevStages(muiCurTevStage);
    // A combiner stage marked as indirect needs at least one indirect stage switched on, even if
    // the counter has not moved.
    gpRSMgrPtr->SetNumIndStages(BUMax<u32>(muiCurIndStage, muiIndirectStages != 0 ? 1 : 0));
    gpRSMgrPtr->SetNumTexGens(muiCurTexGen);
}

GXColorCombiner GRMaterialCombiner::ColorTimes(GXTevColorArg factor, bool bPrevious)
{
    // The hardware computes d + (1 - c) * a + c * b, so b and c alone give a product, and d alone
    // passes through.
    return bPrevious ? GXColorCombiner{.b = GX_CC_CPREV, .c = factor}
                     : GXColorCombiner{.d = factor};
}

GXAlphaCombiner GRMaterialCombiner::AlphaTimes(GXTevAlphaArg factor, bool bPrevious)
{
    return bPrevious ? GXAlphaCombiner{.b = GX_CA_APREV, .c = factor}
                     : GXAlphaCombiner{.d = factor};
}

GXTevSwapSel GRMaterialCombiner::MaskSwap(u8 uiComponent)
{
    // The alpha combiner can read only a texture's alpha, so a mask in another component has to be
    // swapped into it. This relies on swap tables 1 to 3 being set up to match.
    switch (uiComponent) {
    case 'r': return GX_TEV_SWAP1;
    case 'g': return GX_TEV_SWAP2;
    case 'b': return GX_TEV_SWAP3;
    default: return GX_TEV_SWAP0;
    }
}

void GRMaterialCombiner::AddStage(const GXColorCombiner& color, const GXAlphaCombiner& alpha,
                                  const Inputs& inputs)
{
    if (muiCurTevStage == GX_MAX_TEVSTAGE)
        return;
    gpRSMgrPtr->SetTevOrder(muiCurTevStage, inputs.coord, inputs.map, inputs.channel);
    gpRSMgrPtr->SetTevColorCalc(muiCurTevStage, color);
    // The counter moves only in the last call, since all three must address the same stage.
    // Constants for this stage must be selected before it moves.
    gpRSMgrPtr->SetTevAlphaCalc(muiCurTevStage++, alpha);
}

void GRMaterialCombiner::AddStage(const GXColorCombiner& color, const GXAlphaCombiner& alpha)
{
    AddStage(color, alpha, Inputs());
}

u32 GRMaterialCombiner::AssignColorConstant(u32 uiColor, u32 uiMask)
{
    for (u32 i = 0; i < muiKonstCount; ++i) {
        // Only the masked bits must match. A register holding 0xFF000080 serves a request for
        // 0xFF0000FF under kRGB, but under kAlpha 0x80 and 0xFF differ and a new register is
        // taken.
        if (((muiKonsts[i] ^ uiColor) & uiMask) == 0)
            return i;
    }
    if (muiKonstCount == kKonstCount)
        return 0;
    GXSetTevKColor(GXTevKColorID(muiKonstCount), GXColor::FromRGBA(uiColor));
    muiKonsts[muiKonstCount] = uiColor;
    return muiKonstCount++;
}

void GRMaterialCombiner::SelectKonstColor(u32 uiRegister) const
{
    if (muiCurTevStage < GX_MAX_TEVSTAGE)
        GXSetTevKColorSel(GXTevStageID(muiCurTevStage),
                          GXTevKColorSel(GX_TEV_KCSEL_K0 + uiRegister));
}

void GRMaterialCombiner::SelectKonstAlpha(u32 uiRegister) const
{
    if (muiCurTevStage < GX_MAX_TEVSTAGE)
        GXSetTevKAlphaSel(GXTevStageID(muiCurTevStage),
                          GXTevKAlphaSel(GX_TEV_KASEL_K0_A + uiRegister));
}

GRTexture* GRMaterialCombiner::GetTexture(RZTexture* pResource) const
{
    // Both a map and a coordinate must be free, so that a layer is left out whole rather than
    // claiming one without the other.
    const bool bRoom = muiCurTextureStage < GX_MAX_TEXMAP && muiCurTexGen < GX_MAX_TEXCOORD;
    return pResource && bRoom ? pResource->GetTexture() : nullptr;
}

GRTexture* GRMaterialCombiner::GetReflectionTexture() const
{
    const bool bRoom = muiCurTextureStage < GX_MAX_TEXMAP && muiCurTexGen < GX_MAX_TEXCOORD;
    return bRoom && mParams.pMatReflection ? mParams.pTexReflection : nullptr;
}

GXTexMapID GRMaterialCombiner::AddMap(GRTexture* pTexture, bool bAlphaPlane, u32 uiAddress)
{
    if (muiCurTextureStage == GX_MAX_TEXMAP)
        return GX_TEXMAP_NULL;
    const auto map = GXTexMapID(muiCurTextureStage++);
    // Any addressing other than clamp repeats.
    gpRSMgrPtr->SetTexture(pTexture, map, bAlphaPlane ? 1 : 0,
                           uiAddress == kTextureAdressing_Clamp ? kTextureAdressing_Clamp
                                                                : kTextureAdressing_Repeat);
    return map;
}

GXTexMapID GRMaterialCombiner::AddMap(const GXTexObj* pTexObj, bool bForce)
{
    if (muiCurTextureStage == GX_MAX_TEXMAP)
        return GX_TEXMAP_NULL;
    const auto map = GXTexMapID(muiCurTextureStage++);
    gpRSMgrPtr->SetTexture(pTexObj, map, bForce);
    return map;
}

GXTexCoordID GRMaterialCombiner::AddCoord(GXTexGenType type, u32 uiSource, u32 uiMatrix)
{
    if (muiCurTexGen == GX_MAX_TEXCOORD)
        return GX_TEXCOORD_NULL;
    const auto coord = GXTexCoordID(muiCurTexGen++);
    gpRSMgrPtr->SetTexCoordGen(coord, type, GXTexGenSrc(uiSource), uiMatrix);
    return coord;
}

GXTexCoordID GRMaterialCombiner::SetupTextureCoordGen(u32 uiUVIndex)
{
    const ANMaterialAnimResult* pAnim = mParams.pAnimRes;
    if (!pAnim || uiUVIndex >= ANMaterialAnimResult::kUVCount ||
        !(pAnim->uiFlags & (kMatAnimResult_UV0 << uiUVIndex)))
        return AddCoord(GX_TG_MTX2x4, GX_TG_TEX0 + uiUVIndex);

    // Set 5 would land on the identity's slot, so it takes one that nothing else uses.
    constexpr u32 kLastUVSet = ANMaterialAnimResult::kUVCount - 1;
    // A matrix takes three rows, so sets 0 to 4 use GX_TEXMTX5 to GX_TEXMTX9: set 1 gets 45 + 3 =
    // 48. Set 5 would get 45 + 15 = 60, which is GX_IDENTITY.
    const u32 uiMatrix =
        uiUVIndex == kLastUVSet ? u32{GX_TEXMTX3} : GX_TEXMTX5 + GX_ROWS_PER_MATRIX * uiUVIndex;
    // The engine's matrices are for row vectors and GX multiplies columns, hence the transpose.
    gpRSMgrPtr->LoadTexMtxImm(pAnim->UVTransform[uiUVIndex].Transposed().m, uiMatrix, GX_MTX3x4);
    return AddCoord(GX_TG_MTX3x4, GX_TG_TEX0 + uiUVIndex, uiMatrix);
}

GXColorCombiner GRMaterialCombiner::HalvedForBloom(GXColorCombiner color) const
{
    // This replaces any scale that the combiner already had.
    if (mbBloom)
        color.scale = GX_CS_DIVIDE_2;
    return color;
}

u32 GRMaterialCombiner::HalvedForBloom(GXColor color) const
{
    // Shifting by the flag halves and rounds down, or does nothing without bloom. With it, (255,
    // 128, 0, 255) packs to 0x7F4000FF: alpha is coverage, not brightness, and stays whole.
    const auto scaled = [this](u32 uiComponent) { return uiComponent >> mbBloom; };
    return scaled(color.r) << 24 | scaled(color.g) << 16 | scaled(color.b) << 8 | color.a;
}
