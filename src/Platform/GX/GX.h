#pragma once

// The console's graphics pipeline, drawn with OpenGL. docs/formats/graphics-pipeline.md has its
// formulas.
//
// The calls that fill or read a texture or light object suit any thread; all others belong to the
// thread that called GXInit. A call with an argument out of range does nothing.
//
// The GPU keeps what it has decoded. As on the console, whoever writes to a list, a vertex array
// or texels must flush them from the data cache before they are drawn with.

#include "Platform/GX/GXCombiner.h"
#include "Platform/GX/GXPipe.h"
#include "Platform/GX/GXTypes.h"

#include <optional>

/// The size of the embedded frame buffer, which all drawing goes to.
inline constexpr u32 kGXFrameWidth = 640;
inline constexpr u32 kGXFrameHeight = 528;

// Start-up and synchronisation

/// Opens the window, or the surface off screen. Commands queue in host memory, not in the FIFO.
void GXInit(void* pFifo, u32 uiFifoSize);

/// Carries out what has been written to the pipe.
void GXFlush();

/// The token comes back, and the callback runs, before this returns: by then the GPU has read all
/// the memory that earlier commands refer to.
void GXSetDrawSync(u16 uiToken);
[[nodiscard]] u16 GXReadDrawSync();
using GXDrawSyncCallback = void (*)(u16 uiToken);
void GXSetDrawSyncCallback(GXDrawSyncCallback pCallback);

void GXSetDrawDone();
/// Blocks until the pixels are drawn. Other threads run meanwhile.
void GXWaitDrawDone();
void GXDrawDone();

// Weighing commands in place of carrying them out
//
// Between GXBeginCapture and GXEndCapture no draw, clear or copy reaches the frame buffer or a
// texture. Each is noted instead, with all the state that it would be carried out with and every
// byte that it would read: the pipe's commands and display lists, the vertices that they index,
// and each texture's object and the version of its texels. The state that the calls set is set as
// if they had been carried out. Two captures with the same digest, begun on a frame buffer whose
// pixels they do not read before drawing over them, would draw the same pixels and make the same
// copies. Whatever cannot be weighed (a display copy, reading the frame buffer) is carried out,
// and the capture then has no digest. Captures do not nest.

void GXBeginCapture();
/// None if the capture carried something out.
[[nodiscard]] std::optional<GXDigest> GXEndCapture();
/// Sets the state back to what it was at the last GXBeginCapture, so that the same calls may be
/// made again to be carried out. The refusals counted since are taken back, as those calls count
/// them again.
void GXRestoreCapturedState();

// Where draws land
//
// Between GXBeginBounds and GXEndBounds the device notes, for each draw that it carries out, a
// rectangle of the frame buffer that holds every pixel the draw can write: its vertices taken
// through the same matrices, projection and viewport as on the GPU, widened for rounding and cut
// to the scissor. A draw that it cannot bound so (lines, a vertex at or behind the eye) counts as
// all that the viewport and scissor leave. Draws that are refused, and those of a capture, write
// nothing and add nothing. They do not nest. Begun without drawing, the draws in between are only
// measured: they reach no pixel, and a draw that would be refused counts as drawn.

/// Pixels of the frame buffer; empty when the width or the height is 0.
struct GXBounds {
    u32 uiLeft = 0;
    u32 uiTop = 0;
    u32 uiWidth = 0;
    u32 uiHeight = 0;

    [[nodiscard]] bool IsEmpty() const { return uiWidth == 0 || uiHeight == 0; }
};

void GXBeginBounds(bool bDraw = true);
/// Empty if no draw since GXBeginBounds can have written a pixel.
[[nodiscard]] GXBounds GXEndBounds();

/// Whether a copy of the frame buffer still stands at that address, its memory untouched since.
[[nodiscard]] bool GXHoldsCopy(const void* pDestination);

// Vertices

void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attribute, GXAttrType type);
/// Normals ignore `uiFractionBits`: they have 6 as s8 and 14 as s16.
void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attribute, GXCompCnt count, GXCompType type,
                     u8 uiFractionBits);

inline constexpr u32 kGXUnknownSize = ~0u;
/// A list with an index beyond `uiSize` bytes, or beyond the console's memory, is not drawn.
void GXSetArray(GXAttr attribute, const void* pBase, u8 uiStride, u32 uiSize = kGXUnknownSize);

/// A malformed list is skipped whole, with a warning.
void GXCallDisplayList(const void* pList, u32 uiSize);
/// Sends the list as a GX_CALL_DL command.
void GXFastCallDisplayList(const void* pList, u32 uiSize);

// Transforms. Matrices are rows that multiply a column vector; the eye looks down -z.

void GXSetProjection(const float matrix[4][4], GXProjectionType type);
void C_MTXOrtho(float matrix[4][4], float fTop, float fBottom, float fLeft, float fRight,
                float fNear, float fFar);
void GXLoadPosMtxImm(const float matrix[3][4], u32 uiId);
void GXLoadNrmMtxImm(const float matrix[3][4], u32 uiId);
void GXLoadTexMtxImm(const float matrix[][4], u32 uiId, GXTexMtxType type);
void GXSetCurrentMtx(u32 uiId);

void GXSetViewport(float fLeft, float fTop, float fWidth, float fHeight, float fNear, float fFar);
/// Depth becomes offset + scale times the viewport's depth.
void GXSetZScaleOffset(float fScale, float fOffset);
void GXSetScissor(u32 uiLeft, u32 uiTop, u32 uiWidth, u32 uiHeight);
void GXSetClipMode(GXClipMode mode);
void GXSetCullMode(GXCullMode mode);
/// In sixths of a pixel.
void GXSetLineWidth(u8 uiWidth, GXTexOffset offset);

// Lighting

void GXSetNumChans(u8 uiCount);
void GXSetChanCtrl(GXChannelID channel, bool bLit, GXColorSrc ambientSource,
                   GXColorSrc materialSource, u32 uiLightMask, GXDiffuseFn diffuse,
                   GXAttnFn attenuation);
void GXSetChanAmbColor(GXChannelID channel, GXColor color);
void GXSetChanMatColor(GXChannelID channel, GXColor color);

void GXInitLightColor(GXLightObj* pLight, GXColor color);
void GXInitLightPos(GXLightObj* pLight, float fX, float fY, float fZ);
void GXInitLightDir(GXLightObj* pLight, float fX, float fY, float fZ);
/// The cut-off is the cone's half angle in degrees; outside (0, 90] there is no cone.
void GXInitLightSpot(GXLightObj* pLight, float fCutOff, GXSpotFn function);
/// The light has that brightness, between 0 and 1, at that distance.
void GXInitLightDistAttn(GXLightObj* pLight, float fDistance, float fBrightness,
                         GXDistAttnFn function);
void GXLoadLightObjImm(const GXLightObj* pLight, GXLightID id);

// Textures

/// The bytes of a texture; with mip maps, of its first `uiLevelCount` levels.
[[nodiscard]] u32 GXGetTexBufferSize(u16 uiWidth, u16 uiHeight, GXTexFmt format, bool bMipMap,
                                     u8 uiLevelCount);
/// Filters linearly; with mip maps, through all levels down to one texel.
void GXInitTexObj(GXTexObj* pTexture, const void* pTexels, u16 uiWidth, u16 uiHeight,
                  GXTexFmt format, GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool bMipMap);
void GXInitTexObjLOD(GXTexObj* pTexture, GXTexFilter minFilter, GXTexFilter magFilter,
                     float fMinLod, float fMaxLod, float fLodBias, bool bBiasClamp, bool bEdgeLod,
                     GXAnisotropy anisotropy);
[[nodiscard]] inline GXTexFmt GXGetTexObjFmt(const GXTexObj* pTexture)
{
    return pTexture->format;
}
void GXLoadTexObj(const GXTexObj* pTexture, GXTexMapID map);

void GXSetNumTexGens(u8 uiCount);
void GXSetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, u32 uiMatrix,
                       bool bNormalize, u32 uiPostMatrix);
/// A coordinate of 1 then spans that many texels, in place of its map's whole size.
void GXSetTexCoordScaleManually(GXTexCoordID coord, bool bEnable, u16 uiScaleS, u16 uiScaleT);

// The combiner. Whole stages are set by writing GX_LOAD_BP_REG and a GXCombiner's word.

void GXSetNumTevStages(u8 uiCount);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID channel);
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c,
                     GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c,
                     GXTevAlphaArg d);
void GXSetTevColor(GXTevRegID id, GXColor color);
void GXSetTevColorS10(GXTevRegID id, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel selection);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel selection);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green,
                           GXTevColorChan blue, GXTevColorChan alpha);

void GXSetNumIndStages(u8 uiCount);
void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map);
void GXSetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT);
/// The matrix is multiplied by 2 to the power of the exponent, and gives offsets in texels.
void GXSetIndTexMtx(GXIndTexMtxID id, const float matrix[2][3], s8 iExponent);
void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indirectStage, GXIndTexFormat format,
                      GXIndTexBiasSel bias, GXIndTexMtxID matrix, GXIndTexWrap wrapS,
                      GXIndTexWrap wrapT, bool bAddPrevious, bool bUnmodifiedLod,
                      GXIndTexAlphaSel bumpAlpha);
void GXSetTevDirect(GXTevStageID stage);

// Output

void GXSetAlphaCompare(GXCompare compare0, u8 uiRef0, GXAlphaOp op, GXCompare compare1, u8 uiRef1);
void GXSetFog(GXFogType type, float fStart, float fEnd, float fNear, float fFar, GXColor color);
/// Takes each pixel's depth from the last stage that samples a texture.
void GXSetZTexture(GXZTexOp op, GXTexFmt format, u32 uiBias);
void GXSetZMode(bool bTest, GXCompare compare, bool bWrite);
void GXSetBlendMode(GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination,
                    GXLogicOp logicOp);
void GXSetColorUpdate(bool bWrite);
void GXSetAlphaUpdate(bool bWrite);
/// Stores this alpha in place of the pixel's own, which still drives the blend.
void GXSetDstAlpha(bool bEnable, u8 uiAlpha);
void GXSetPixelFmt(GXPixelFmt format, GXZFmt16 depthFormat);

// Copies of the frame buffer. They stay on the GPU under their destination's address: the memory
// there is not written, and flushing or freeing it discards the copy.

void GXSetCopyClear(GXColor color, u32 uiDepth);
/// Only the sum of the vertical filter counts, as the display copy's gain; 64 is neutral.
void GXSetCopyFilter(bool bAntiAlias, const u8 samplePattern[12][2], bool bVerticalFilter,
                     const u8 verticalFilter[7]);

void GXSetTexCopySrc(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight);
void GXSetTexCopyDst(u16 uiWidth, u16 uiHeight, GXTexFmt format, bool bHalve);
/// Limits the texels that the next copies write to a rectangle of their destination, in its own
/// texels, until GXSetTexCopyDst sets it back to the whole. The destination keeps its size, and
/// what its texels outside the rectangle hold is undefined, so only a copy whose outside nothing
/// reads may be limited so. The clear that a copy makes still covers all of its source.
void GXSetTexCopyDstArea(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight);
void GXCopyTex(void* pDestination, bool bClear);
/// Gives a rectangle of the frame buffer the copy-clear depth, as a copy's clear would, and leaves
/// its colour and alpha as they stand.
void GXClearDepth(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight);
/// Gives a rectangle of the frame buffer that colour, alpha and depth (0 near, 0xFFFFFF far), as
/// a copy's clear with them would, and changes no state. A capture weighs it.
void GXFillFrame(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight, GXColor color, u32 uiDepth);

void GXSetDispCopySrc(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight);
[[nodiscard]] float GXGetYScaleFactor(u16 uiFrameHeight, u16 uiDisplayHeight);
/// Returns the lines that a display buffer needs.
u32 GXSetDispCopyYScale(float fScale);
void GXCopyDisp(void* pDisplayBuffer, bool bClear);

// What the console needs and this host does not.

// Changes of memory are noticed when it is flushed, and commands are carried out in order.
inline void GXInvalidateVtxCache() {}
inline void GXInvalidateTexAll() {}
inline void GXPixModeSync() {}
inline void GXSetMisc(GXMiscToken, u32) {}

// The command queue grows instead of overflowing.
inline u32 GXGetOverflowCount()
{
    return 0;
}
inline void GXResetOverflowCount() {}

// A pixel that fails the alpha test never writes depth.
inline void GXSetZCompLoc(bool /*bBeforeTexturing*/) {}

// Only the wrapping of lines and points across a texture's edge would differ.
inline void GXSetTexCoordBias(GXTexCoordID, bool /*bBiasS*/, bool /*bBiasT*/) {}

// The window shows whole frames, scaled to fit; VISetGamma sets their gamma.
inline void GXSetDispCopyDst(u16 /*uiWidth*/, u16 /*uiHeight*/) {}
inline void GXSetDispCopyGamma(GXGamma) {}
inline void GXSetFieldMode(bool /*bFieldRendering*/, bool /*bHalfAspect*/) {}
