/*
 * Keeps needless state changes from the GPU. A setter typically compares the request with the
 * cached value, returns if they agree, and otherwise stores it and calls GX. The Send helpers read
 * the cache, so the new value has to be stored before they run. GX holds some state back until the
 * next draw, so many setters also clear mbCanUseFastCallDL, which CallDisplayList reads to choose
 * between the call that flushes such state and the one that does not.
 */
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

#include "Engine/Graphics/GRTexture.h"
#include "Platform/Assert.h"

namespace {

/// Stores the value, and tells whether it is a new one.
template <class T>
bool Change(T& cached, const T& value)
{
    // T is deduced from the cached value alone, which lets callers pass a braced list for a whole
    // struct.
    if (cached == value)
        return false;
    cached = value;
    return true;
}

template <class Apply>
void ForEachHalf(u32 uiChannel, Apply apply)
{
    // The cache has entries for single halves only, so a pair is split here: GX_COLOR1A1 gives
    // pair 1 and with it GX_COLOR1 and GX_ALPHA1. Values beyond the pairs, such as GX_COLOR_NULL,
    // do nothing.
    if (uiChannel < GX_COLOR0A0) {
        apply(GXChannelID(uiChannel));
    } else if (uiChannel <= GX_COLOR1A1) {
        const u32 uiPair = uiChannel - GX_COLOR0A0;
        apply(GXChannelID(GX_COLOR0 + uiPair));
        apply(GXChannelID(GX_ALPHA0 + uiPair));
    }
}

} // namespace

void GRRenderStateMgr::SetTexture(const GXTexObj* pTexObj, GXTexMapID map, bool bForce)
{
    // The combiners hand out maps, coordinates and stages only up to what the GPU has, and the
    // cache below has a place for each of them.
    BUAssert(map < GX_MAX_TEXMAP);
    // Only the pointer is compared, so a texture object that was rewritten in place looks
    // unchanged and needs bForce. Change stands first so that the cache is updated on a forced
    // load too.
    if (!Change(mppTextures[map], pTexObj) && !bForce)
        return;
    GXLoadTexObj(pTexObj, map);
    mbCanUseFastCallDL = false;
}

bool GRRenderStateMgr::SetTexture(GRTexture* pTexture, GXTexMapID map, u32 uiImage,
                                  TextureAdressings_e eAddressing)
{
    if (!pTexture)
        return false;
    pTexture->muiFlags &= ~kGRTextureFlag_Changed;
    // Forced, because the object may have new contents at the address that the cache already
    // knows.
    SetTexture(&pTexture->GetTexObj(uiImage, eAddressing), map, true);
    return true;
}

void GRRenderStateMgr::SetNumTexGens(u32 uiCount)
{
    if (!Change(muiTexGens, uiCount))
        return;
    GXSetNumTexGens(static_cast<u8>(uiCount));
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source,
                                       u32 uiMtxIndex, u8 bNormalize, u32 uiPostMtxIndex)
{
    BUAssert(coord < GX_MAX_TEXCOORD);
    if (!Change(mpTexCoordGenInfos[coord], {type, source, uiMtxIndex, bNormalize, uiPostMtxIndex}))
        return;
    SendTexCoordGen(coord);
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SendTexCoordGen(u32 uiCoord) const
{
    const sTexCoordGenInfo& gen = mpTexCoordGenInfos[uiCoord];
    GXSetTexCoordGen2(GXTexCoordID(uiCoord), gen.texGenType, gen.texGenSrc, gen.uiMtxIndex,
                      gen.bNormalize, gen.uiPostMtxIndex);
}

void GRRenderStateMgr::SetNumChans(u32 uiCount)
{
    if (!Change(muiNumChans, uiCount))
        return;
    GXSetNumChans(static_cast<u8>(uiCount));
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetChanCtrl(u32 uiChannel, u8 bEnableLighting, GXColorSrc ambientSrc,
                                   GXColorSrc matSrc, u32 uiLightMask, GXDiffuseFn diffuseFn,
                                   GXAttnFn attnFn)
{
    ForEachHalf(uiChannel, [&](GXChannelID half) {
        sChannelCtrlInfo& info = mpChanCtrlInfo[half];
        // The colours are copied from the entry itself, so they survive the assignment and only
        // the control fields can make a difference. The return leaves just this half, and the
        // other one of a pair is still looked at.
        if (!Change(info, {bEnableLighting, ambientSrc, matSrc, uiLightMask, diffuseFn, attnFn,
                           info.uiMatColor, info.uiAmbColor}))
            return;
        SendChanCtrl(half);
        mbCanUseFastCallDL = false;
    });
}

void GRRenderStateMgr::SendChanCtrl(u32 uiChannel) const
{
    const sChannelCtrlInfo& info = mpChanCtrlInfo[uiChannel];
    GXSetChanCtrl(GXChannelID(uiChannel), info.EnableLighting, info.AmbientSrc, info.MatSrc,
                  info.LightMask, info.DiffuseFn, info.AttnFn);
}

void GRRenderStateMgr::SetChanMatColor(u32 uiChannel, u32 uiColor)
{
    ForEachHalf(uiChannel, [&](GXChannelID half) {
        if (!Change(mpChanCtrlInfo[half].uiMatColor, uiColor))
            return;
        GXSetChanMatColor(half, GXColor::FromRGBA(uiColor));
        mbCanUseFastCallDL = false;
    });
}

void GRRenderStateMgr::SetChanAmbColor(u32 uiChannel, u32 uiColor)
{
    ForEachHalf(uiChannel, [&](GXChannelID half) {
        if (!Change(mpChanCtrlInfo[half].uiAmbColor, uiColor))
            return;
        GXSetChanAmbColor(half, GXColor::FromRGBA(uiColor));
        mbCanUseFastCallDL = false;
    });
}

void GRRenderStateMgr::SetNumTevStages(u32 uiCount)
{
    if (!Change(muiTevStages, uiCount))
        return;
    GXSetNumTevStages(static_cast<u8>(uiCount));
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetTevOrder(u32 uiStage, GXTexCoordID coord, GXTexMapID map,
                                   GXChannelID channel)
{
    BUAssert(uiStage < GX_MAX_TEVSTAGE);
    sTEVStageInfo& info = mpTevStageInfo[uiStage];
    // Compared field by field, because the entry also holds the stage's combiner words, which are
    // cached separately and must be neither compared nor overwritten here.
    if (info.Coord == coord && info.Map == map && info.Color == channel)
        return;
    info.Coord = coord;
    info.Map = map;
    info.Color = channel;
    GXSetTevOrder(GXTevStageID(uiStage), coord, map, channel);
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetNumIndStages(u32 uiCount)
{
    if (!Change(muiIndStages, uiCount))
        return;
    GXSetNumIndStages(static_cast<u8>(uiCount));
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS,
                                           GXIndTexScale scaleT)
{
    BUAssert(stage < GX_MAX_INDTEXSTAGE);
    sINDStageInfo& info = mpIndStageInfo[stage];
    // Scale and order share an entry but are sent by different calls, so each setter looks only at
    // its own two fields.
    if (info.Scale_s == scaleS && info.Scale_t == scaleT)
        return;
    info.Scale_s = scaleS;
    info.Scale_t = scaleT;
    GXSetIndTexCoordScale(stage, scaleS, scaleT);
}

void GRRenderStateMgr::SetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map)
{
    BUAssert(stage < GX_MAX_INDTEXSTAGE);
    sINDStageInfo& info = mpIndStageInfo[stage];
    if (info.TexCoord == coord && info.TexMap == map)
        return;
    info.TexCoord = coord;
    info.TexMap = map;
    GXSetIndTexOrder(stage, coord, map);
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetCullMode(GXCullMode mode)
{
    if (!Change(mCullMode, mode))
        return;
    GXSetCullMode(mode);
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst,
                                    GXLogicOp op)
{
    if (mBlendType == type && mBlendSrcFactor == src && mBlendDstFactor == dst &&
        mBlendLogicOp == op)
        return;
    mBlendType = type;
    mBlendSrcFactor = src;
    mBlendDstFactor = dst;
    mBlendLogicOp = op;
    GXSetBlendMode(type, src, dst, op);
}

void GRRenderStateMgr::SetBlendMode(BlendMode_e eMode)
{
    switch (eMode) {
    // Blending is off here as it is for kBlendMode_None, but the factors differ, so a change from
    // one to the other is still sent.
    case kBlendMode_Opaque: return SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    case kBlendMode_Additive:
        // The source is weighted by its alpha and added to a picture that keeps its full strength,
        // so alpha 0 leaves the pixel as it was.
        return SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
    case kBlendMode_Subtractive:
        // The GPU takes the source from the picture and ignores both factors in this mode.
        return SetBlendMode(GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP);
    case kBlendMode_Alpha:
        // At alpha 0.25 the pixel becomes a quarter source and three quarters picture.
        return SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    case kBlendMode_None: return SetBlendMode(GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP);
    }
}

void GRRenderStateMgr::SetAlphaRef(u32 uiAlphaRef)
{
    if (Change(muiAlphaRef, uiAlphaRef))
        SendAlphaCompare();
}

void GRRenderStateMgr::SendAlphaCompare() const
{
    // A pixel that is dropped must write no depth, so with the test on, depth comes after it.
    const bool bTest = muiAlphaRef != 0;
    GXSetZCompLoc(!bTest);
    // With a reference of 128, alpha 128 passes and 127 is dropped. The second comparison passes
    // everything, so under GX_AOP_AND the first alone decides.
    GXSetAlphaCompare(bTest ? GX_GEQUAL : GX_ALWAYS, static_cast<u8>(muiAlphaRef), GX_AOP_AND,
                      GX_ALWAYS, 0);
}

void GRRenderStateMgr::SetZMode(u8 bZEnable, GXCompare zFunc, u8 bZWriteEnable)
{
    // The GPU writes no depth while its test is off, so the test stays on and passes everything.
    if (!bZEnable)
        zFunc = GX_ALWAYS;
    // Compared after the replacement above, so two requests with the test off count as equal
    // whatever function they name. A request for LEQUAL with the test off and writing on is sent
    // as ALWAYS with writing on.
    if (mZFunc == zFunc && mbZWriteEnable == bZWriteEnable)
        return;
    mZFunc = zFunc;
    mbZWriteEnable = bZWriteEnable;
    GXSetZMode(mbZEnable, zFunc, bZWriteEnable);
}

void GRRenderStateMgr::SetColorUpdate(u8 bUpdate)
{
    if (Change(mbColorUpdate, bUpdate))
        GXSetColorUpdate(bUpdate);
}

void GRRenderStateMgr::SetAlphaUpdate(u8 bUpdate)
{
    if (Change(mbAlphaUpdate, bUpdate))
        GXSetAlphaUpdate(bUpdate);
}

void GRRenderStateMgr::SetPixelFmt(GXPixelFmt pixelFormat, GXZFmt16 zFormat)
{
    if (mPixelFormat == pixelFormat && mZFormat == zFormat)
        return;
    mPixelFormat = pixelFormat;
    mZFormat = zFormat;
    GXSetPixelFmt(pixelFormat, zFormat);
}

void GRRenderStateMgr::SetCopyFilter(bool bOn)
{
    // This is not cached, so each call reaches GX. With both switches false the library needs
    // neither table, which is why null will do.
    if (bOn)
        GXSetCopyFilter(gRenderMode.aa, gRenderMode.sample_pattern, true, gRenderMode.vfilter);
    else
        GXSetCopyFilter(false, nullptr, false, nullptr);
}

void GRRenderStateMgr::SetVtxDesc(s32 iVertexFormat, GXAttrType type)
{
    if (miVertexFormat == iVertexFormat && muiVertexType == type)
        return;
    miVertexFormat = iVertexFormat;
    muiVertexType = type;
    SendVtxDesc();
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SendVtxDesc() const
{
    // The library keeps attributes until they are cleared, so without this those of the last
    // format would stay in the vertex layout.
    GXClearVtxDesc();
    // GX takes matrix indices only directly in the vertex, even where the other attributes are
    // indices into arrays.
    if (miVertexFormat & kVtxFormat_MatrixIndex)
        GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    if (miVertexFormat & kVtxFormat_Position)
        GXSetVtxDesc(GX_VA_POS, muiVertexType);
    if (miVertexFormat & kVtxFormat_Normal)
        GXSetVtxDesc(GX_VA_NRM, muiVertexType);
    if (miVertexFormat & kVtxFormat_Color)
        GXSetVtxDesc(GX_VA_CLR0, muiVertexType);
    if (miVertexFormat & kVtxFormat_Color1)
        GXSetVtxDesc(GX_VA_CLR1, muiVertexType);
    for (u32 i = 0; i < GRGetTexSetCount(miVertexFormat); ++i)
        GXSetVtxDesc(GXAttr(GX_VA_TEX0 + i), muiVertexType);
}

void GRRenderStateMgr::CallDisplayList(const void* pList, u32 uiSize)
{
    // Indexed vertices are cached by the GPU, which would not notice that the arrays in memory
    // have changed.
    GXInvalidateVtxCache();
    // GXCallDisplayList first sends what the library has held back, and the fast call skips that
    // step. After either one nothing is left waiting, so the flag is set until a setter clears it
    // again.
    if (mbCanUseFastCallDL)
        GXFastCallDisplayList(pList, uiSize);
    else
        GXCallDisplayList(pList, uiSize);
    mbCanUseFastCallDL = true;

    // A list may load an ambient colour of its own. The register holds the alpha half's ambient
    // too, which a cel-shaded draw lights by, so both halves get back what the cache says they
    // hold.
    constexpr u16 kOneRegister = 0;
    constexpr u32 kAlphaByte = 0xFF;
    // This goes straight into the command stream, past the library, so the flag can stay set. XF
    // loads give their register count less one, hence the 0. A colour half of 0x11223344 and an
    // alpha half of 0xAABBCC80 combine to 0x11223380.
    GXWrite(GX_LOAD_XF_REG, kOneRegister, GX_XF_AMBIENT0,
            (mpChanCtrlInfo[GX_COLOR0].uiAmbColor & ~kAlphaByte) |
                (mpChanCtrlInfo[GX_ALPHA0].uiAmbColor & kAlphaByte));
}
