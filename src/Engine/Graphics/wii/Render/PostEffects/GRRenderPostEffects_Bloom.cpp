// Bloom and depth of field: one pass composes the frame with a blurred half-size copy, by the depth
// of each pixel, and with a blurred quarter-size copy of what is brighter than the threshold.

#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRPostFXPass.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRRenderPostEffects.h"

#include <array>

namespace {

using namespace GRPostFXPass;

constexpr u32 kTaps = 5;

/// The half-size blur: a centre of one half and four taps of an eighth, in texels.
constexpr std::array<BUVector2, kTaps> kHalfBlurTaps = {
    {{0.0f, 0.0f}, {1.0f, -0.5f}, {0.5f, 1.0f}, {-1.0f, 0.5f}, {-0.5f, -1.0f}}};
constexpr std::array<GXTevKColorSel, kTaps> kHalfBlurKonst = {
    GX_TEV_KCSEL_K0, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K1};

/// The bloom's blur along one axis: binomial weights of 1, 4, 6, 4 and 1 sixteenths.
constexpr std::array<float, kTaps> kBloomTaps = {-3.5f, -1.5f, 0.0f, 1.5f, 3.5f};
constexpr std::array<float, 3> kBloomWeights = {0.0625f, 0.25f, 0.375f};
constexpr std::array<GXTevKColorSel, kTaps> kBloomKonst = {
    GX_TEV_KCSEL_K0, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K2, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K0};

/// Stage i adds map 0 at coordinate i, times its konst.
void SetWeightedTaps(std::span<const GXTevKColorSel> konst)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetNumTevStages(u32(konst.size()));
    for (u32 i = 0; i < konst.size(); ++i) {
        state.SetTevOrder(i, GXTexCoordID(GX_TEXCOORD0 + i), GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevKColorSel(GXTevStageID(i), konst[i]);
        state.SetTevColorCalc(
            i, {.b = GX_CC_TEXC, .c = GX_CC_KONST, .d = i == 0 ? GX_CC_ZERO : GX_CC_CPREV});
        state.SetTevAlphaCalc(i, {});
    }
}

u16 Width(const WiiPostFXBuffer& buffer)
{
    return buffer.texObj.uiWidth;
}

u16 Height(const WiiPostFXBuffer& buffer)
{
    return buffer.texObj.uiHeight;
}

} // namespace

bool GRRenderPostEffects::RenderBloomAndDOF(GRCamera* pCam, bool bMirror)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const GOPostFX_Params& fx = pCam->mpGOCam->mPostFXParams;
    const bool bBloom = fx.uiPostFxFlags & kPostFxFlag_Bloom;
    const bool bDOF = fx.uiPostFxFlags & kPostFxFlag_DepthOfField;
    const WiiPostFXBuffer& depth = mBuffers[kBuffer_Depth];
    const WiiPostFXBuffer& half = mBuffers[kBuffer_Half];
    const WiiPostFXBuffer& quarter = mBuffers[kBuffer_Quarter];

    CopyInto(kBuffer_Frame, false, false, false);
    if (bDOF)
        CopyInto(kBuffer_Depth, true, false, false);
    CopyInto(kBuffer_Half, true, false, false);

    // The half-size copy, softened.
    Begin(kLights_Textured);
    state.SetTexture(&half.texObj, GX_TEXMAP0, true);
    std::array<BUVector2, kTaps> offsets{};
    for (u32 i = 0; i < kTaps; ++i)
        offsets[i] = {kHalfBlurTaps[i].x / Width(half), kHalfBlurTaps[i].y / Height(half)};
    SetShiftedCoords(offsets);
    GXSetTevKColor(GX_KCOLOR0, {0x80, 0x80, 0x80, 0xFF});
    GXSetTevKColor(GX_KCOLOR1, {0x20, 0x20, 0x20, 0xFF});
    SetWeightedTaps(kHalfBlurKonst);
    DrawQuad(Width(half), Height(half));
    // Only the depth of field reads the softened picture as a texture; bloom halves it again from
    // the frame buffer, where it still lies.
    if (bDOF)
        CopyArea(kBuffer_Half, Width(half), Height(half), false, half.texFormat, false, false);

    if (bBloom) {
        // What is brighter than the threshold, at a quarter of the size. The picture was drawn at
        // half its brightness, and so is the threshold.
        CopyArea(kBuffer_Quarter, Width(half), Height(half), true, quarter.texFormat, false, false);
        const s16 iThreshold = s16(-BUUnitToByte(0.5f * fx.Bloom.fThreshold));
        GXSetTevColorS10(GX_TEVREG2, {iThreshold, iThreshold, iThreshold, 0});
        const GXTexObj nearest = Filtered(quarter.texObj, GX_NEAR);
        state.SetTexture(&nearest, GX_TEXMAP0, true);
        SetPlainCoords(1);
        state.SetNumTevStages(1);
        state.SetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        state.SetTevColorCalc(0, {.a = GX_CC_TEXC, .d = GX_CC_C2});
        state.SetTevAlphaCalc(0, {});
        DrawQuad(Width(quarter), Height(quarter));
        CopyArea(kBuffer_Quarter, Width(quarter), Height(quarter), false, quarter.texFormat, false,
                 false);

        // Spread across and then down.
        for (u32 i = 0; i < kBloomWeights.size(); ++i) {
            const u8 k = BUUnitToByte(kBloomWeights[i] * fx.Bloom.fFactor);
            GXSetTevKColor(GXTevKColorID(GX_KCOLOR0 + i), {k, k, k, 0xFF});
        }
        state.SetTexture(&quarter.texObj, GX_TEXMAP0, true);
        SetWeightedTaps(kBloomKonst);
        for (const bool bAcross : {true, false}) {
            for (u32 i = 0; i < kTaps; ++i)
                offsets[i] = bAcross ? BUVector2(kBloomTaps[i] / Width(quarter), 0.0f)
                                     : BUVector2(0.0f, kBloomTaps[i] / Height(quarter));
            SetShiftedCoords(offsets);
            DrawQuad(Width(quarter), Height(quarter));
            CopyArea(kBuffer_Quarter, Width(quarter), Height(quarter), false, quarter.texFormat,
                     false, false);
        }
    }

    // How much of the blurred copy each pixel takes: fog over the depth, as intensities.
    GXTexObj factor{};
    if (bDOF) {
        GXInitTexObj(&factor, depth.puiBufferAddr, Width(depth), Height(depth), GX_TF_I8, GX_CLAMP,
                     GX_CLAMP, false);
        factor = Filtered(factor, GX_LINEAR);
        const u8 c = BUUnitToByte(fx.DepthOfField.fFocus);
        GXSetFog(GX_FOG_PERSP_LIN, fx.DepthOfField.fNear, fx.DepthOfField.fFar, pCam->mfNear,
                 pCam->mfFar, {c, c, c, c});
        state.SetTexture(&depth.texObj, GX_TEXMAP0, true);
        GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
        SetPlainCoords(1);
        state.SetNumTevStages(1);
        state.SetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        state.SetTevColorCalc(0, {});
        state.SetTevAlphaCalc(0, {});
        DrawQuad(Width(depth), Height(depth));
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        gpGraphicsMgrPtr->SetFog(nullptr);
        // Kept at the size that the composite reads it at.
        CopyArea(kBuffer_Depth, Width(depth), Height(depth), false, GX_TF_I8, false, false);
    }

    // The composite.
    state.SetTexture(&mBuffers[kBuffer_Frame].texObj, GX_TEXMAP0, true);
    if (bDOF) {
        state.SetTexture(&factor, GX_TEXMAP1, true);
        state.SetTexture(&half.texObj, GX_TEXMAP2, true);
    }
    if (bBloom)
        state.SetTexture(&quarter.texObj, GX_TEXMAP3, true);
    SetPlainCoords(4);
    u32 uiStage = 0;
    if (bDOF) {
        state.SetTevOrder(uiStage, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
        state.SetTevColorCalc(
            uiStage, {.a = GX_CC_TEXA, .d = GX_CC_ONE, .op = GX_TEV_SUB, .out = GX_TEVREG0});
        state.SetTevAlphaCalc(uiStage++, {.d = GX_CA_TEXA, .out = GX_TEVREG0});
        state.SetTevOrder(uiStage, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        state.SetTevColorCalc(uiStage, {.b = GX_CC_TEXC, .c = GX_CC_C0, .out = GX_TEVREG1});
        state.SetTevAlphaCalc(uiStage++, {});
        state.SetTevOrder(uiStage, GX_TEXCOORD2, GX_TEXMAP2, GX_COLOR_NULL);
        state.SetTevColorCalc(uiStage, {.b = GX_CC_TEXC, .c = GX_CC_A0, .d = GX_CC_C1});
        state.SetTevAlphaCalc(uiStage++, {});
    } else {
        state.SetTevOrder(uiStage, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        state.SetTevColorCalc(uiStage, {.d = GX_CC_TEXC});
        state.SetTevAlphaCalc(uiStage++, {});
    }
    if (bBloom) {
        // Doubling gives back the brightness that the scene was drawn without.
        state.SetTevOrder(uiStage, GX_TEXCOORD3, GX_TEXMAP3, GX_COLOR_NULL);
        state.SetTevColorCalc(uiStage, {.a = GX_CC_TEXC, .d = GX_CC_CPREV, .scale = GX_CS_SCALE_2});
        state.SetTevAlphaCalc(uiStage++, {});
    }
    state.SetNumTevStages(uiStage);
    DrawQuad(mRenderRect.w, mRenderRect.h, bMirror);
    return bMirror;
}
