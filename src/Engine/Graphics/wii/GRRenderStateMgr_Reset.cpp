/*
 * Puts the GPU into a known state and sends cached state to it again. Reset gives the members
 * their defaults, then sends vertex formats, swap tables, colours, depth mode and empty combiner
 * inputs through GX. FlushEntireCache sends what the members hold without comparing, which matters
 * when the GPU no longer agrees with them. Both use the GX calls directly where a caching setter
 * would see no change.
 */
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

#include <initializer_list>

namespace {

void SetUpScreenFormat()
{
    GXSetVtxAttrFmt(kGRVtxFmt_Screen, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(kGRVtxFmt_Screen, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(kGRVtxFmt_Screen, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(kGRVtxFmt_Screen, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
}

// uiUVFractionBits counts only for integer coordinates: a GX_S16 value s is read as s / 2^bits, so
// with 8 bits, say, 512 means 2.0. Float coordinates pass 0.
void SetUpWorldFormat(GXVtxFmt format, GXCompType uvType, u8 uiUVFractionBits)
{
    GXSetVtxAttrFmt(format, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(format, GX_VA_NRM, GX_NRM_XYZ, GX_S8, kVtxNormalFractionBits);
    GXSetVtxAttrFmt(format, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(format, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    for (u32 uiAttribute = GX_VA_TEX0; uiAttribute <= GX_VA_TEX7; ++uiAttribute)
        GXSetVtxAttrFmt(format, GXAttr(uiAttribute), GX_TEX_ST, uvType, uiUVFractionBits);
}

} // namespace

// Table 0 is the identity; the others each trade alpha with one colour channel. Through
// GX_TEV_SWAP1 a texel (10, 20, 30, 40) is read as (40, 20, 30, 10).
void GRRenderStateMgr::SetUpSwapTables()
{
    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_ALPHA, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_RED, GX_CH_ALPHA, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_GREEN, GX_CH_ALPHA, GX_CH_BLUE);
}

void GRRenderStateMgr::Reset()
{
    *this = {};
    for (u32 uiStage = 0; uiStage < GX_MAX_TEVSTAGE; ++uiStage) {
        // A combiner word depends on its stage, so one default value cannot serve them all.
        mpTevStageInfo[uiStage].uiColorCalc = GXColorCombiner{}.Word(uiStage);
        mpTevStageInfo[uiStage].uiAlphaCalc = GXAlphaCombiner{}.Word(uiStage);
    }

    SetUpScreenFormat();
    SetUpWorldFormat(kGRVtxFmt_World, GX_F32, 0);
    SetUpWorldFormat(kGRVtxFmt_WorldShortUV, GX_S16, kVtxShortUVFractionBits);
    SetUpSwapTables();

    // Sent directly, because SetCurrentMtx returns early when the index equals the cached one.
    GXSetCurrentMtx(mCurrentMtx);
    constexpr GXColor kWhite = {255, 255, 255, 255};
    for (const GXChannelID pair : {GX_COLOR0A0, GX_COLOR1A1}) {
        GXSetChanMatColor(pair, kWhite);
        GXSetChanAmbColor(pair, kWhite);
    }
    GRLightsMgr::Init();

    GXSetZMode(mbZEnable, mZFunc, mbZWriteEnable);
    for (u32 uiStage = 0; uiStage < GX_MAX_TEVSTAGE; ++uiStage) {
        GXSetTevColorIn(GXTevStageID(uiStage), GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
        GXSetTevAlphaIn(GXTevStageID(uiStage), GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
    }
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::FlushEntireCache()
{
    FlushStages();
    // Selects a matrix but does not reload matrix memory; RestoreWorldViewMatrices does that.
    GXSetCurrentMtx(mCurrentMtx);
    GXSetAlphaUpdate(mbAlphaUpdate);
    GXSetColorUpdate(mbColorUpdate);
    // SetZBias keeps no record of its bias, so the viewport goes out without one.
    GXSetViewport(mfX, mfY, mfWidth, mfHeight, mfZNear, mfZFar);
    GXSetNumChans(static_cast<u8>(muiNumChans));
    GXSetNumIndStages(static_cast<u8>(muiIndStages));
    GXSetNumTevStages(static_cast<u8>(muiTevStages));
    GXSetNumTexGens(static_cast<u8>(muiTexGens));
    GXSetCullMode(mCullMode);
    GXSetBlendMode(mBlendType, mBlendSrcFactor, mBlendDstFactor, mBlendLogicOp);
    GXSetZMode(mbZEnable, mZFunc, mbZWriteEnable);
    SendAlphaCompare();
    SendVtxDesc();
    // Forgotten rather than sent again, so that no slot still claims a texture that the GPU may
    // have lost.
    for (const GXTexObj*& pTexObj : mppTextures)
        pTexObj = nullptr;
    SetUpSwapTables();
    GXFlush();
}

void GRRenderStateMgr::FlushStages()
{
    for (u32 i = 0; i < GX_MAX_INDTEXSTAGE; ++i) {
        const sINDStageInfo& info = mpIndStageInfo[i];
        GXSetIndTexCoordScale(GXIndTexStageID(i), info.Scale_s, info.Scale_t);
        GXSetIndTexOrder(GXIndTexStageID(i), info.TexCoord, info.TexMap);
    }
    for (u32 i = 0; i < GX_MAX_TEVSTAGE; ++i) {
        const sTEVStageInfo& info = mpTevStageInfo[i];
        GXSetTevOrder(GXTevStageID(i), info.Coord, info.Map, info.Color);
        // The word was built for its stage, so no stage is passed here.
        SendCombinerWord(info.uiColorCalc);
        SendCombinerWord(info.uiAlphaCalc);
    }
    for (u32 i = 0; i < kChannelCount; ++i) {
        GXSetChanAmbColor(GXChannelID(i), GXColor::FromRGBA(mpChanCtrlInfo[i].uiAmbColor));
        GXSetChanMatColor(GXChannelID(i), GXColor::FromRGBA(mpChanCtrlInfo[i].uiMatColor));
        SendChanCtrl(i);
    }
    for (u32 i = 0; i < GX_MAX_TEXCOORD; ++i)
        SendTexCoordGen(i);
}
