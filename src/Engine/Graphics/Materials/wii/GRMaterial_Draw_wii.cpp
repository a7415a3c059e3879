// The state around a material's combiner stages, for each kind of draw.

#include "Engine/Animation/ANMaterialAnimResult.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

#include <bit>

namespace {

constexpr float kfDecalZBias = -0.00005f;
constexpr float kfRunTimeZBias = -0.0001f;
constexpr u8 kOpaque = 255;

// Line widths are in sixths of a pixel.
constexpr u8 kDefaultLineWidth = 6;
constexpr float kfEdgeWidthScale = 12.0f;

void SetStandardTexGen(u32 uiCoord)
{
    gpRSMgrPtr->SetTexCoordGen(GXTexCoordID(uiCoord), GX_TG_MTX2x4,
                               GXTexGenSrc(GX_TG_TEX0 + uiCoord), GX_IDENTITY);
}

/// The first four blends are the frame buffer's modes; any other leaves its mode as it is.
void SetFrameBufferBlend(CMStageBlends_e eBlend, float fOpacity = 1.0f)
{
    // Replace would ignore the opacity, so a draw at 0.5, say, has to blend by Lerp instead. At 1
    // it stays Replace.
    if (eBlend == kCMStageBlend_Replace && fOpacity < 1.0f)
        eBlend = kCMStageBlend_Lerp;
    // The cast needs the first four values of both enumerations to agree.
    if (eBlend <= kCMStageBlend_Lerp)
        gpRSMgrPtr->SetBlendMode(BlendMode_e(eBlend));
}

/// Makes coordinate 0 run from 1 where edge lines begin to fade to 0 where they end. Without a
/// fade it is the depth, so that only lines nearer than 1 are faint.
void SetupEdgeFade(const PostFx_EdgeFilter& filter, const BUMatrix& worldView)
{
    BUVector4 vRow = worldView.Column(2);
    // The row gives (end - depth) / (end - start) for a position: with a fade from 10 to 30, depth
    // 10 gives 1, depth 20 gives 0.5 and depth 30 gives 0. The test also keeps the divisor above
    // zero.
    if (filter.fDepthFadeOutEnd > filter.fDepthFadeOutStart) {
        vRow = (BUVector4(kvZero, filter.fDepthFadeOutEnd) - worldView.Column(2)) /
               (filter.fDepthFadeOutEnd - filter.fDepthFadeOutStart);
    }
    const float rows[2][4] = {{vRow.x, vRow.y, vRow.z, vRow.w}, {}};
    gpRSMgrPtr->LoadTexMtxImm(rows, GX_TEXMTX0, GX_MTX2x4);
    gpRSMgrPtr->SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_TEXMTX0);
    gpRSMgrPtr->SetTexture(&gpGraphicsMgrPtr->mGradientTexObj, GX_TEXMAP0, false);
}

} // namespace

u32 GRMaterialImp::GetAlphaRef(const ANMaterialAnimResult* pAnimRes) const
{
    // An animated reference is a fraction taken from x alone, where 1.0 becomes 255; the stored
    // one is already a byte.
    const bool bAnimated = pAnimRes && (pAnimRes->uiFlags & kMatAnimResult_AlphaRef);
    return bAnimated ? BUFloatToInt<u8>(255.0f * pAnimRes->vStagesAlphaRef.x) : muiAlphaRef;
}

// True when the material departs from both testing and writing depth. Begin and End both ask, so
// muiFlags must stay the same between them or the depth mode is not put back.
bool GRMaterialImp::SetsZMode() const
{
    return (muiFlags & kMaterialFlag_NoZTest) || !(muiFlags & kMaterialFlag_ZWrite);
}

// Copies out of the combiner what CloseDraw will have to undo, since the combiner is a local of
// the caller and is gone by then.
void GRMaterialImp::OpenDraw(const GRMaterialCombiner& combiner,
                             const ANMaterialAnimResult* pAnimRes)
{
    mbDrawOpen = true;
    muiCurTexGen = static_cast<u8>(combiner.GetTexGenCount());
    muiManualTexCoords = combiner.GetManualTexCoords();
    muiIndirectStages = combiner.GetIndirectStages();
    combiner.Commit();
    gpRSMgrPtr->SetAlphaRef(GetAlphaRef(pAnimRes));
}

void GRMaterialImp::CloseDraw()
{
    // Clearing the flag as it is read makes a second close, or one with no opening, do nothing.
    if (!std::exchange(mbDrawOpen, false))
        return;
    gpRSMgrPtr->SetAlphaRef(0);
    for (u32 i = 0; i < muiCurTexGen; ++i) {
        SetStandardTexGen(i);
        if (muiManualTexCoords & 1 << i)
            GXSetTexCoordScaleManually(GXTexCoordID(i), false, 0, 0);
    }
    gpRSMgrPtr->SetNumIndStages(0);
    // Each turn clears the lowest set bit: a mask of binary 1010 resets stage 1, then stage 3.
    for (u32 uiLeft = muiIndirectStages; uiLeft != 0; uiLeft &= uiLeft - 1)
        GXSetTevDirect(GXTevStageID(std::countr_zero(uiLeft)));
}

void GRMaterialImp::Begin(GRMaterialRunTimeParams& params)
{
    // The start is clamped first so that the subtraction cannot go below zero. With 3 stages, a
    // start of 2 and a count of 4 leave 1 stage; a start of 5 becomes 3 and leaves none. The
    // caller's params keep the clamped values.
    params.uiFirstStage = BUMin<u32>(params.uiFirstStage, muiNbStages);
    params.uiNbStages = BUMin(params.uiNbStages, muiNbStages - params.uiFirstStage);

    GRMaterialCombiner combiner(*this, params);
    for (u32 i = 0; i < params.uiNbStages; ++i)
        combiner.SetupDiffuseStage(params.uiFirstStage + i);
    if (params.pMaterialColor)
        combiner.SetupMaterialColor(*params.pMaterialColor);
    if (params.uiRunTimeFlags & kMaterialRunTime_Gradient)
        combiner.SetupGradientSampling();
    combiner.SetupTotalLighting();
    OpenDraw(combiner, params.pAnimRes);

    // The first stage drawn decides how the whole pass meets the frame buffer. With no stages left
    // there is none to read, so Replace is assumed.
    const CMStageBlends_e eBlend =
        params.uiNbStages > 0 ? mpStages[params.uiFirstStage].uiBlend : kCMStageBlend_Replace;
    SetFrameBufferBlend(eBlend, params.fOpacity);

    if (SetsZMode()) {
        gpRSMgrPtr->SetZMode(!(muiFlags & kMaterialFlag_NoZTest), GX_LEQUAL,
                             (muiFlags & kMaterialFlag_ZWrite) != 0);
    }
    if (muiFlags & kMaterialFlag_DecalLayer)
        gpRSMgrPtr->SetZBias(kfDecalZBias * mfDecalLayerPercent);
    else if (params.uiRunTimeFlags & kMaterialRunTime_ZBias)
        gpRSMgrPtr->SetZBias(kfRunTimeZBias);

    // Remembered so that End turns fog back on only if this draw turned it off; fog that was
    // already off stays off.
    mbFogSwitchedOff = (muiFlags & kMaterialFlag_NoFog) && gpGraphicsMgrPtr->mbFogEnabled;
    if (mbFogSwitchedOff)
        gpGraphicsMgrPtr->SetFog(nullptr);
}

void GRMaterialImp::End(const GRMaterialRunTimeParams& params)
{
    if (!mbDrawOpen)
        return;
    CloseDraw();
    if (SetsZMode())
        gpRSMgrPtr->SetZMode(true, GX_LEQUAL, true);
    if (muiFlags & kMaterialFlag_DecalLayer)
        gpRSMgrPtr->SetZBias(0.0f);
    if (muiFlags & kMaterialFlag_LightMap)
        GRRenderStateMgr::SetUpSwapTables();
    if (std::exchange(mbFogSwitchedOff, false))
        gpGraphicsMgrPtr->SetFog(params.pCam);
}

void GRMaterialImp::BeginConstantColor(s32 iVtxFmt, u32 uiDiffuseConst, GXColor color, u8 uiAlpha,
                                       const ANMaterialAnimResult* pAnimRes)
{
    const GRMaterialRunTimeParams params = {
        .iVertexFormat = iVtxFmt, .uiDiffuseConst = uiDiffuseConst, .pAnimRes = pAnimRes};
    GRMaterialCombiner combiner(*this, params);
    combiner.SetupConstantPass({color.r, color.g, color.b, uiAlpha});
    OpenDraw(combiner, pAnimRes);
    SetFrameBufferBlend(mpStages[0].uiBlend);
}

void GRMaterialImp::BeginZPass(s32 iVtxFmt, u32 uiDiffuseConst, float fOpacity,
                               const ANMaterialAnimResult* pAnimRes)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // A nonzero reference means that alpha decides which pixels write depth, so the constant pass
    // is set up. With 0, one empty combiner stage without texture coordinates is enough, and no
    // draw is opened.
    if (GetAlphaRef(pAnimRes) != 0) {
        BeginConstantColor(iVtxFmt, uiDiffuseConst, {255, 255, 255, 255},
                           BUFloatToInt<u8>(255.0f * fOpacity), pAnimRes);
    } else {
        state.SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        state.SetTevColorCalc(0, {});
        state.SetTevAlphaCalc(0, {});
        state.SetNumTexGens(0);
        state.SetNumTevStages(1);
    }
    // Comes after BeginConstantColor, which would otherwise leave the first stage's blend in
    // force. Colour writes stay off until EndZPass.
    state.SetBlendMode(kBlendMode_None);
    state.SetColorUpdate(false);
}

void GRMaterialImp::EndZPass()
{
    EndConstantColor();
    gpRSMgrPtr->SetColorUpdate(true);
}

void GRMaterialImp::BeginOutline(s32 iVtxFmt, u32 uiDiffuseConst, u8 uiAlpha,
                                 const ANMaterialAnimResult* pAnimRes)
{
    BeginConstantColor(iVtxFmt, uiDiffuseConst, mEdgeExtrusionColor, uiAlpha, pAnimRes);
    // The frame buffer's alpha receives 255 whatever uiAlpha is; uiAlpha still takes part in
    // blending.
    GXSetDstAlpha(true, kOpaque);
    // With front faces culled only the far side of the shape is drawn, so the outline does not
    // cover the object itself.
    gpRSMgrPtr->SetCullMode(GX_CULL_FRONT);
    gpRSMgrPtr->SetBlendMode(uiAlpha == kOpaque ? kBlendMode_Opaque : kBlendMode_Alpha);
}

void GRMaterialImp::EndOutline()
{
    EndConstantColor();
    GXSetDstAlpha(false, 0);
    gpRSMgrPtr->SetCullMode(GX_CULL_BACK);
}

void GRMaterialImp::BeginShadow(GRMaterialRunTimeParams& params)
{
    // Has to come before the combiner is built and the alpha reference chosen, so that neither
    // sees the animation. The caller's params lose the pointer as well.
    if (!(muiFlags & kMaterialFlag_AnimatedShadow))
        params.pAnimRes = nullptr;
    GRMaterialCombiner combiner(*this, params);
    combiner.SetupShadowPass();
    OpenDraw(combiner, params.pAnimRes);

    gpRSMgrPtr->SetAlphaUpdate(false);
    if (muiFlags & kMaterialFlag_SolidShadow) {
        // Overrides the reference that OpenDraw has just set, so a solid shadow is not cut out by
        // alpha.
        gpRSMgrPtr->SetAlphaRef(0);
        gpRSMgrPtr->SetBlendMode(kBlendMode_None);
    } else {
        SetFrameBufferBlend(mpStages[0].uiBlend, params.fOpacity);
    }
}

void GRMaterialImp::BeginEdgesLineStrips(const GRCamera* pCam, const BUMatrix& world)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const PostFx_EdgeFilter& filter = pCam->mpGOCam->mPostFXParams.EdgeFilter;
    GXSetLineWidth(BUFloatToInt<u8>(kfEdgeWidthScale * filter.fEdgeWidth), GX_TO_ZERO);

    // Seen from a little nearer, the lines win the depth test against their own surfaces.
    BUMatrix eye = pCam->mViewMatrix;
    eye.Trans() += eye.At() * filter.fDepthBias;
    const BUMatrix view = eye.InvertedAffine();
    state.SetViewMatrix(view);
    state.SetWorldMatrix(world, false);
    SetupEdgeFade(filter, world * view);

    GXSetTevKColor(GX_KCOLOR0, GXColor::FromRGBA(filter.vEdgeColor.ToRGBA()));
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    const bool bBloom = gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom;
    // Stage 0 puts out the constant edge colour, halved under bloom; stage 1 passes the colour on
    // and weights its alpha by the fade texture.
    state.SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    state.SetTevColorCalc(0, {.d = GX_CC_KONST, .scale = bBloom ? GX_CS_DIVIDE_2 : GX_CS_SCALE_1});
    state.SetTevAlphaCalc(0, {.d = GX_CA_KONST});
    state.SetTevOrder(1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    state.SetTevColorCalc(1, {.d = GX_CC_CPREV});
    state.SetTevAlphaCalc(1, {.b = GX_CA_APREV, .c = GX_CA_TEXA});
    state.SetNumTevStages(2);
    state.SetNumChans(0);
    state.SetNumTexGens(1);
    state.SetBlendMode(kBlendMode_Alpha);
}

void GRMaterialImp::EndEdgesLineStrips(const GRCamera* pCam, const BUMatrix& world)
{
    GXSetLineWidth(kDefaultLineWidth, GX_TO_ZERO);
    // BeginEdgesLineStrips moved the view and pointed coordinate 0 at the position, so both are
    // set back here.
    gpRSMgrPtr->SetViewMatrix(pCam->mViewMatrix.InvertedAffine());
    gpRSMgrPtr->SetWorldMatrix(world, true);
    SetStandardTexGen(0);
}
