// How a web is drawn: its tube, built in scratch memory and copied once into the GPU's ring.

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/FX/GRWeb.h"
#include "Engine/Graphics/FX/wii/GRFXStrip.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GEWriteGatherPipe.h"

namespace {

// There is no colour attribute: a web has one colour, which the combiner takes from a constant
// register.
constexpr s32 kWebFormat = kVtxFormat_Position | kVtxFormat_Index16 | GRVtxFormatTexSets(1);
constexpr u32 kIndexCapacityLimit = 0xFFFF;

// Multiplies the texture by the web's colour, or shows the colour alone if there is no texture.
// The scale applies to colour only, never to alpha.
void SetUpCombiner(GRTexture* pTexture, CMRGBA color, GXTevScale scale)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    GXSetTevKColor(GX_KCOLOR0, {color.r, color.g, color.b, color.a});
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    // The calls above go straight to GX, past the state manager, so its flag is changed by hand.
    state.mbCanUseFastCallDL = false;

    if (!pTexture) {
        state.SetNumTexGens(0);
        state.SetNumTevStages(1);
        state.SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        state.SetTevColorCalc(0, {.d = GX_CC_KONST, .scale = scale});
        state.SetTevAlphaCalc(0, {.d = GX_CA_KONST});
        return;
    }
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Repeat);
    state.SetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    const GXAlphaCombiner alpha = {.b = GX_CA_TEXA, .c = GX_CA_KONST};
    if (pTexture->mTexHeader.uiTextureFormat != kCMWiiTextureFormat_CMPR_A) {
        state.SetNumTevStages(1);
        state.SetTevColorCalc(0, {.b = GX_CC_TEXC, .c = GX_CC_KONST, .scale = scale});
        state.SetTevAlphaCalc(0, alpha);
        return;
    }
    // The alpha comes from the texture's second image.
    state.SetNumTevStages(2);
    // The scale waits for the second stage, so that it is applied once.
    state.SetTevColorCalc(0, {.b = GX_CC_TEXC, .c = GX_CC_KONST});
    // Left empty because the second stage makes its alpha from the second image and the constant,
    // without reading this one.
    state.SetTevAlphaCalc(0, {});
    state.SetTexture(pTexture, GX_TEXMAP1, 1, kTextureAdressing_Repeat);
    state.SetTevOrder(1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
    // The constant is selected for each stage separately, so the second stage needs its own choice
    // for alpha.
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K0_A);
    state.SetTevColorCalc(1, {.d = GX_CC_CPREV, .scale = scale});
    state.SetTevAlphaCalc(1, alpha);
}

} // namespace

// Generates the tube at the current level of detail into scratch buffers first, because the strip
// can be opened only when the final counts are known.
void GRWeb::Render(GRCamera* pCam, float /*fDistance*/)
{
    if ((muiFlags & kGRWebFlag_Hidden) || miCurrentLOD >= kGRWebLOD_Count)
        return;
    const u32 uiPoints = static_cast<u32>(miNbInterpolatedPositions);
    // The level of detail picks how many vertices go round the tube at each point.
    const u32 uiRing = suiWebLOD[miCurrentLOD];
    // A long web would wrap a 16-bit count round to a small one; it is cut short instead.
    const u32 uiIdxCapacity = BUMin(uiPoints * (2 * uiRing + 4), kIndexCapacityLimit);
    if (uiIdxCapacity < 3)
        return;
    const u32 uiVtxCapacity = BUMin<u32>(uiPoints * uiRing, kMaxVertices);

    MMAutoWorkBuffer<WebVertex> vertices(uiVtxCapacity);
    MMAutoWorkBuffer<u16> indices(uiIdxCapacity);
    // The work buffers can come out smaller than asked for; the web is then skipped for this
    // frame.
    if (vertices.GetCount() < uiVtxCapacity || indices.GetCount() < uiIdxCapacity)
        return;
    // These go in as capacities and come back as the counts that were really used. The limit on
    // the index capacity keeps its cast from losing bits.
    u16 uiVtxCount = static_cast<u16>(uiVtxCapacity), uiIdxCount = static_cast<u16>(uiIdxCapacity);
    GRWebUtils::GenerateVertices(pCam->mViewMatrix.Trans(), pCam->mViewMatrix.At(),
                                 mpPositions.data(), miNbInterpolatedPositions,
                                 static_cast<u16>(uiRing), mfTextOffsetU, mfTextOffsetV, mfWidth,
                                 mfVTiling, muiFlags & kGRWebFlag_FaceCamera, uiVtxCount,
                                 vertices.data(), uiIdxCount, indices.data());
    // Fewer than three indices make no triangle.
    if (uiIdxCount < 3)
        return;

    GRFXStrip strip;
    if (!strip.Begin(uiIdxCount, GRGetIndexCount(kWebFormat), uiVtxCount * sizeof(WebVertex)))
        return;
    for (u32 i = 0; i < uiIdxCount; ++i)
        strip.Index(indices[i]);
    strip.EndIndices();
    // Five floats per vertex, in the order of kWebFormat: the position, then the texture
    // coordinates.
    for (const WebVertex& vertex : std::span(vertices.data(), uiVtxCount))
        GEWriteGatherPipe::Push(vertex.vPos.x, vertex.vPos.y, vertex.vPos.z, vertex.fU, vertex.fV);

    // Must come before the lights and the combiner, whose GX commands would otherwise be written
    // behind the vertices.
    strip.EndVertices();

    GRTexture* pTexture = mpTexture ? mpTexture->GetTexture() : nullptr;
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags =
        kLightApply_Unlit | kLightApply_VertexColor | (pTexture ? u32{kLightApply_Textured} : 0u);
    gpLightsMgr->ApplySelectedLights(lighting);
    // Under bloom the colour is halved, as the bloom brightens the picture again.
    SetUpCombiner(pTexture, mWebColor,
                  gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom ? GX_CS_DIVIDE_2
                                                                    : GX_CS_SCALE_1);
    strip.Draw(kWebFormat);
}
