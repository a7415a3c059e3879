// A spot light's shadow on its receivers: the rendered texture seen from the light, dimmed by the
// cone's fall-off and by the distance from the light.

#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Shadows/GRLightShadowsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Platform/OS/OSCache.h"

#include <cmath>

namespace {

// Shadow strength is built up wholly in alpha over three TEV stages: the rendered texture times
// the opacity, then the distance gradient, then the cone's ramp, and the result is blended over
// the frame. BeginReceiverFrame sets the state that the lights share, BeginReceiver loads one
// light's matrices, opacity and textures, and ProjectInEnv draws cached triangles with whatever
// was loaded last. EndReceiverFrame then puts back depth writing and direct texturing. A light's
// ramp must have been generated before BeginReceiver binds it.
constexpr u32 kRampTexels = 256;
constexpr float kfReceiverZBias = -0.0001f;

// Takes at most three rows, the height of m; rows not given stay zero.
void LoadRows(u32 uiId, std::initializer_list<BUVector4> rows, GXTexMtxType type)
{
    float m[3][4] = {};
    u32 i = 0;
    for (const BUVector4& v : rows) {
        m[i][0] = v.x, m[i][1] = v.y, m[i][2] = v.z, m[i][3] = v.w;
        ++i;
    }
    gpRSMgrPtr->LoadTexMtxImm(m, uiId, type);
}

} // namespace

void GRLightShadowsMgrImp::GenerateFallOffTexture(GOLight& light)
{
    static const u32 suiBytes = GXGetTexBufferSize(kRampTexels, 1, GX_TF_I8, false, 0);
    // The extra cache line leaves room to align the start upwards, as both the GPU's textures and
    // the flush below need.
    auto* pTexels = BUAlignUp(
        static_cast<u8*>(gpGraphicsMgrPtr->mMEM2RenderBuf.Get(suiBytes + kOSCacheLineSize)),
        kOSCacheLineSize);
    GRLightShadowCasterInfos& caster = *light.mpShadowCasterInfos;
    GXInitTexObj(&caster.mFallOffTexObj, pTexels, kRampTexels, 1, GX_TF_I8, GX_CLAMP, GX_CLAMP,
                 false);
    GXInitTexObjLOD(&caster.mFallOffTexObj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, false, false,
                    GX_ANISO_1);

    // Full inside the hot spot, then a straight fall to nothing at the edge of the cone. A hot spot
    // wider than the cone counts as the whole cone.
    const float fRatio = light.mfFallOff > 0.0f ? light.mfHotSpot / light.mfFallOff : 1.0f;
    // A ratio of 0.75 gives 191 full texels and 65 falling ones in steps of about 3.86, so the
    // last texel is 8. A ratio of 2 is cut to 256 full texels; the ramp is then empty, and the + 1
    // below keeps its divisor above zero.
    const u32 uiLimit = BUMin<u32>(BUFloatToInt<u32>(255.0f * fRatio), kRampTexels);
    const u32 uiRamp = kRampTexels - uiLimit;
    const float fStep = 255.0f / static_cast<float>(uiRamp + 1);
    // I8 texels lie in tiles of 8 by 4, 32 bytes each. With a single row, only the first 8 bytes
    // of a tile are used, so texel 9 is at byte 33.
    const auto place = [&](u32 x) -> u8& { return pTexels[(x / 8) * 32 + x % 8]; };
    for (u32 x = 0; x < uiLimit; ++x)
        place(x) = 255;
    for (u32 i = 0; i < uiRamp; ++i)
        place(uiLimit + i) =
            static_cast<u8>(255 - BUFloatToInt<u32>(static_cast<float>(i) * fStep));
    // The GPU reads memory and not the CPU's cache, so this must follow the last write.
    DCFlushRange(pTexels, suiBytes);
}

void GRLightShadowsMgrImp::BeginReceiverFrame()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetZBias(kfReceiverZBias);
    // Depth is tested but not written, as the shadow only tints surfaces; EndReceiverFrame turns
    // writing on again.
    state.SetZMode(true, GX_LEQUAL, false);
    state.SetCullMode(GX_CULL_BACK);
    state.SetCurrentMtx(GX_PNMTX0);
    state.SetAlphaRef(0);
    state.SetNumChans(0);
    state.SetTexture(&gpGraphicsMgrPtr->mGradientTexObj, GX_TEXMAP1, false);
    state.SetTexture(&gpGraphicsMgrPtr->mScreenDistTexObj, GX_TEXMAP3, false);

    // DrawCache sends positions and nothing else, so every coordinate is generated from GX_TG_POS.
    // Normalising before the second matrix does no harm: that matrix has no constant column, so
    // the length cancels in the division by q.
    state.SetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0, true, GX_PTTEXMTX0);
    state.SetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_POS, GX_TEXMTX1);
    state.SetTexCoordGen2(GX_TEXCOORD2, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0, true, GX_PTTEXMTX0);
    state.SetTexCoordGen(GX_TEXCOORD3, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY);

    const GXAlphaCombiner texTimesK0 = {.b = GX_CA_TEXA, .c = GX_CA_KONST};
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    state.SetTevColorCalc(GX_TEVSTAGE0, {});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, texTimesK0);

    state.SetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
    state.SetTevColorCalc(GX_TEVSTAGE1, {.d = GX_CC_CPREV});
    state.SetTevAlphaCalc(GX_TEVSTAGE1, {.b = GX_CA_TEXA, .c = GX_CA_APREV});

    // The distance from the cone's axis, read from the radial texture, takes the place of the
    // coordinate into the fall-off ramp.
    state.SetNumIndStages(1);
    state.SetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD2, GX_TEXMAP3);
    state.SetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    // The exponent of 1 doubles 0.5 to a factor of 1, so a byte of 191 in the radial texture picks
    // texel 191 of the ramp. GX_ITW_0 drops TEXCOORD3's own value.
    const float indirect[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    GXSetIndTexMtx(GX_ITM_1, indirect, 1);
    GXSetTevIndirect(GX_TEVSTAGE2, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_1, GX_ITW_0,
                     GX_ITW_0, false, false, GX_ITBA_OFF);

    const bool bBloom = gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom;
    state.SetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD3, GX_TEXMAP2, GX_COLOR_NULL);
    state.SetTevColorCalc(GX_TEVSTAGE2,
                          {.d = GX_CC_CPREV, .scale = bBloom ? GX_CS_DIVIDE_2 : GX_CS_SCALE_1});
    state.SetTevAlphaCalc(GX_TEVSTAGE2, {.b = GX_CA_TEXA, .c = GX_CA_APREV});

    state.SetNumTevStages(3);
    // One more than the stages, because the indirect lookup has TEXCOORD2 to itself.
    state.SetNumTexGens(4);
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    state.mbCanUseFastCallDL = false;
}

void GRLightShadowsMgrImp::BeginReceiver(GOLight& light, u32 uiCamSlot)
{
    const GRLightShadowCasterInfos& caster = *light.mpShadowCasterInfos;
    const BUMatrix& view = caster.mInvViewMat;
    LoadRows(GX_TEXMTX0, {view.Column(0), view.Column(1), view.Column(2)}, GX_MTX3x4);

    // After division by q, s is 0.5 + 0.5k * x / z. A point on the axis gets 0.5, and one at x = z
    // * tan(mfFallOff) gets 1, so mfFallOff is the half-angle in radians.
    const float k = 1.0f / std::tan(light.mfFallOff);
    LoadRows(
        GX_PTTEXMTX0,
        {{-0.5f * k, 0.0f, -0.5f, 0.0f}, {0.0f, 0.5f * k, -0.5f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f}},
        GX_MTX3x4);

    BUVector4 vDepth = view.Column(2);
    // Gives (end - z) / range: with a start of 10 and an end of 30, depth 10 maps to 1, 20 to 0.5
    // and 30 to 0. The test keeps the divisor above zero, and w is scaled before the offset is
    // added to it.
    if (light.mfAttStart < light.mfAttEnd) {
        const float fRange = light.mfAttEnd - light.mfAttStart;
        vDepth = vDepth * (-1.0f / fRange);
        vDepth.w += light.mfAttEnd / fRange;
    }
    LoadRows(GX_TEXMTX1, {vDepth, BUVector4(0.0f)}, GX_MTX2x4);

    const u8 uiOpacity = BUUnitToByte(caster.mfShadowOpacity[uiCamSlot]);
    // Stage 0 reads this alpha through GX_TEV_KASEL_K0_A, so opacity can differ by camera slot
    // without new textures.
    GXSetTevKColor(GX_KCOLOR0, {0, 0, 0, uiOpacity});
    gpRSMgrPtr->SetTexture(caster.mpRenderedShadowTexObj, GX_TEXMAP0, false);
    gpRSMgrPtr->SetTexture(&caster.mFallOffTexObj, GX_TEXMAP2, true);
    gpRSMgrPtr->mbCanUseFastCallDL = false;
}

void GRLightShadowsMgrImp::ProjectInEnv(GOLight&, const GRProjShadowCache& cache)
{
    // The light is not looked at here: BeginReceiver must already have loaded it.
    if (cache.muiL1NbTris > 0)
        DrawCache(cache.mpL1IData, cache.mpL1VData, cache.muiL1NbTris, cache.muiL1NbV);
}

void GRLightShadowsMgrImp::EndReceiverFrame()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetZBias(0.0f);
    state.SetZMode(true, GX_LEQUAL, true);
    state.SetNumIndStages(0);
    // Without this, later draws that use stage 2 would still have their coordinate replaced by the
    // indirect lookup.
    GXSetTevDirect(GX_TEVSTAGE2);
    for (u32 i = 0; i < 3; ++i) {
        state.SetTexCoordGen(GXTexCoordID(GX_TEXCOORD0 + i), GX_TG_MTX2x4,
                             GXTexGenSrc(GX_TG_TEX0 + i), GX_IDENTITY);
    }
    state.SetNumChans(1);
    state.mbCanUseFastCallDL = false;
}
