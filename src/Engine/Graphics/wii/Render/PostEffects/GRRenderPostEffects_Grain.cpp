// Film grain: a tiling noise over the picture, weighted by the picture's luminance.

#include "BaseUtils/Noise/BURand.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRPostFXPass.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRRenderPostEffects.h"
#include "Engine/Resources/RZTexture.h"

namespace {

using namespace GRPostFXPass;

/// Tables 1 to 3 spread one channel of the frame over all four.
void SetChannelSwaps()
{
    // A stage whose texture goes through one of these tables sees a single channel as grey, so one
    // konst scalar can weigh it in red, green and blue alike.
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_RED);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN);
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE);
}

// The tables are global GX state, not part of a stage, so they outlast the pass. Table 0 is the
// plain order; tables 1 to 3 exchange alpha with red, green and blue respectively.
void RestoreSwaps()
{
    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_ALPHA, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_RED, GX_CH_ALPHA, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_GREEN, GX_CH_ALPHA, GX_CH_BLUE);
}

void SetStage(u32 uiStage, GXTexCoordID coord, GXTexMapID map, GXTevKColorSel konst,
              const GXColorCombiner& color, GXTevSwapSel swap = GX_TEV_SWAP0)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetTevOrder(uiStage, coord, map, GX_COLOR_NULL);
    GXSetTevKColorSel(GXTevStageID(uiStage), konst);
    state.SetTevColorCalc(uiStage, color);
    // The swap is handed over with the alpha settings, but it reorders the texel that the colour
    // combiner reads too.
    state.SetTevAlphaCalc(uiStage, {.texSwap = swap});
}

constexpr GXTexCoordID kNoCoord = GX_TEXCOORD_NULL;
constexpr GXTexMapID kNoMap = GX_TEXMAP_NULL;

/// The luminance of the frame: stages 0 to 2 sum its channels, each times its weight, or each
/// weight times the channel's complement.
void SetLuminanceStages(bool bComplement)
{
    constexpr GXTevKColorSel kWeights[] = {GX_TEV_KCSEL_K0_R, GX_TEV_KCSEL_K0_G, GX_TEV_KCSEL_K0_B};
    for (u32 i = 0; i < 3; ++i) {
        const GXTevColorArg prev = i == 0 ? GX_CC_ZERO : GX_CC_CPREV;
        // A stage gives d + (1 - c) × a + c × b. For a weight of 0.3 and a channel of 0.8, the
        // complement form adds 0.06 and the plain form 0.24.
        const GXColorCombiner calc =
            bComplement ? GXColorCombiner{.a = GX_CC_KONST, .c = GX_CC_TEXC, .d = prev}
                        : GXColorCombiner{.b = GX_CC_TEXC, .c = GX_CC_KONST, .d = prev};
        SetStage(i, GX_TEXCOORD0, GX_TEXMAP0, kWeights[i], calc, GXTevSwapSel(GX_TEV_SWAP1 + i));
    }
}

} // namespace

// Needs a grain texture, which is dereferenced without a check. The quad is drawn on every path,
// so a requested mirror is always done here.
bool GRRenderPostEffects::RenderGrain(GRCamera* pCam, bool bMirror)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const GOPostFX_Params& fx = pCam->mpGOCam->mPostFXParams;
    const PostFx_Grain& grain = fx.Grain;
    const GRTexture* pTexture = fx.pGrainTex->GetTexture();

    CopyInto(kBuffer_Frame, false, false, false);
    SetChannelSwaps();
    // While paused, the last offset stays and the noise stands still.
    if (!grain.bPaused)
        mGrainOffset = {float(BUSharedRand()) / kiRandMax, float(BUSharedRand()) / kiRandMax};

    const GXTexObj noise = Filtered(pTexture->GetTexObj(0, kTextureAdressing_Repeat), GX_NEAR);
    state.SetTexture(&mBuffers[kBuffer_Frame].texObj, GX_TEXMAP0, true);
    state.SetTexture(&noise, GX_TEXMAP1, true);

    const float fW = mRenderRect.w, fH = mRenderRect.h;
    // The last column shifts the noise. With quad coordinates from 0 to 1, a width of 640, a noise
    // 64 texels wide and a scale of 1, it repeats ten times, one texel to a pixel; hence the
    // repeat addressing.
    const float rows[2][4] = {{grain.vScale.x * fW / noise.uiWidth, 0.0f, 0.0f, mGrainOffset.x},
                              {0.0f, grain.vScale.y * fH / noise.uiHeight, 0.0f, mGrainOffset.y}};
    state.LoadTexMtxImm(rows, GX_TEXMTX0, GX_MTX2x4);
    state.SetNumTexGens(2);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);

    // One konst register carries four scalars: the weights in its colour and the factor in its
    // alpha, which stage 3 selects.
    GXSetTevKColor(GX_KCOLOR0, {BUUnitToByte(grain.vLuminance.x), BUUnitToByte(grain.vLuminance.y),
                                BUUnitToByte(grain.vLuminance.z), BUUnitToByte(grain.fFactor)});
    state.SetNumChans(0);
    if (grain.eBlend == kGrainBlendMode_Add) {
        // factor × L × grain, added to the frame.
        SetLuminanceStages(true);
        // Inverting the sum of complements gives L only if the weights add up to 1. With L 0.8,
        // the sum is 0.2, and a factor of 0.5 gives 0.4; a grain of 0.5 then adds 0.2.
        SetStage(3, kNoCoord, kNoMap, GX_TEV_KCSEL_K0_A, {.a = GX_CC_KONST, .c = GX_CC_CPREV});
        SetStage(4, GX_TEXCOORD1, GX_TEXMAP1, GX_TEV_KCSEL_1, {.b = GX_CC_TEXC, .c = GX_CC_CPREV});
        SetStage(5, GX_TEXCOORD0, GX_TEXMAP0, GX_TEV_KCSEL_1, {.a = GX_CC_TEXC, .d = GX_CC_CPREV});
        state.SetNumTevStages(6);
    } else {
        // The frame times 1 - factor × (1 - L) × (1 - grain).
        SetLuminanceStages(false);
        // Kept in register 0, because stage 4 overwrites the previous result with 1 - grain. With
        // factor 0.5, L 0.2 and grain 0.25, stage 5 gives 1 - 0.4 × 0.75 = 0.7.
        SetStage(3, kNoCoord, kNoMap, GX_TEV_KCSEL_K0_A,
                 {.a = GX_CC_KONST, .c = GX_CC_CPREV, .out = GX_TEVREG0});
        SetStage(4, GX_TEXCOORD1, GX_TEXMAP1, GX_TEV_KCSEL_1,
                 {.a = GX_CC_TEXC, .d = GX_CC_ONE, .op = GX_TEV_SUB});
        SetStage(5, kNoCoord, kNoMap, GX_TEV_KCSEL_1,
                 {.b = GX_CC_CPREV, .c = GX_CC_C0, .d = GX_CC_ONE, .op = GX_TEV_SUB});
        // Reads the frame through table 0, in full colour; white grain leaves it unchanged.
        SetStage(6, GX_TEXCOORD0, GX_TEXMAP0, GX_TEV_KCSEL_1, {.b = GX_CC_TEXC, .c = GX_CC_CPREV});
        state.SetNumTevStages(7);
    }
    DrawQuad(fW, fH, bMirror);
    // Only after the quad, which still needs the single-channel tables.
    RestoreSwaps();
    return bMirror;
}
