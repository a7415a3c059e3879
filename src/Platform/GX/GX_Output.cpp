// The calls for what happens to a pixel after the combiner, and for the set-up of copies.

#include "Platform/GX/GXState.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void GXSetAlphaCompare(GXCompare compare0, u8 uiRef0, GXAlphaOp op, GXCompare compare1, u8 uiRef1)
{
    // Both comparisons are checked before anything is written, so a refused call changes neither.
    if (compare0 > GX_ALWAYS || compare1 > GX_ALWAYS)
        return;
    GXState& state = GXChangeState();
    GXShaderState& shader = state.ChangeShader();
    shader.alphaCompare[0] = compare0;
    shader.alphaCompare[1] = compare1;
    shader.bAlphaEither = op == GX_AOP_OR;
    // The output row is shared: the two references here, the constant alpha in its third place and
    // the depth bias in its fourth. Each call must write only its own component.
    state.rows[kRow_Output][0] = uiRef0;
    state.rows[kRow_Output][1] = uiRef1;
}

void GXSetFog(GXFogType type, float fStart, float fEnd, float fNear, float fFar, GXColor color)
{
    GXState& state = GXChangeState();
    // Equal start and end would make fSpan zero and the curve infinite, so such a range counts as
    // no fog.
    const bool bFog = type == GX_FOG_PERSP_LIN && fEnd != fStart && fFar != fNear;
    // The flag is written in either case; when it is off, the two rows below keep their old
    // values.
    state.ChangeShader().bFog = bFog;
    if (!bFog)
        return;

    // A pixel's distance is near far / (far - depth (far - near)).
    const float fSpan = fEnd - fStart;
    // Arranged so that the shader computes (distance - start) / span as x / (y - depth * z) + w.
    // With a start of 10 and an end of 60, a pixel at distance 35 gets 0.5.
    state.rows[kRow_FogCurve] = {fNear * fFar / fSpan, fFar, fFar - fNear, -fStart / fSpan};
    state.rows[kRow_FogColor] = GXToRow(color);
}

void GXSetZTexture(GXZTexOp op, GXTexFmt format, u32 uiBias)
{
    GXState& state = GXChangeState();
    // Only a replacing 24-bit depth texture turns this on; any other operation or format turns it
    // off.
    state.ChangeShader().bDepthTexture = op == GX_ZT_REPLACE && format == GX_TF_Z24X8;
    // Used as a mask, so bits above the depth range are cut off, not clamped.
    state.rows[kRow_Output][3] = uiBias & kGXMaxDepth;
}

void GXSetZMode(bool bTest, GXCompare compare, bool bWrite)
{
    if (compare > GX_ALWAYS)
        return;
    GXRasterState& raster = GXChangeState().ChangeRaster();
    raster.bDepthTest = bTest;
    raster.depthCompare = compare;
    raster.bDepthWrite = bWrite;
}

void GXSetBlendMode(GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination,
                    GXLogicOp /*logicOp*/)
{
    GXRasterState& raster = GXChangeState().ChangeRaster();
    raster.blendMode = mode;
    raster.sourceFactor = source;
    raster.destinationFactor = destination;
}

void GXSetColorUpdate(bool bWrite)
{
    GXChangeState().ChangeRaster().bColorWrite = bWrite;
}

void GXSetAlphaUpdate(bool bWrite)
{
    GXChangeState().ChangeRaster().bAlphaWrite = bWrite;
}

void GXSetDstAlpha(bool bEnable, u8 uiAlpha)
{
    GXState& state = GXChangeState();
    state.ChangeRaster().bConstantAlpha = bEnable;
    // Stored even when bEnable is false; the flag alone decides whether it counts.
    state.rows[kRow_Output][2] = uiAlpha;
}

void GXSetPixelFmt(GXPixelFmt format, GXZFmt16 /*depthFormat*/)
{
    GXChangeState().ChangeRaster().pixelFormat = format;
}

void GXSetCopyClear(GXColor color, u32 uiDepth)
{
    GXCopyState& copy = GXChangeState().copy;
    copy.clearColor = color;
    copy.uiClearDepth = uiDepth & kGXMaxDepth;
}

void GXSetCopyFilter(bool /*bAntiAlias*/, const u8 /*samplePattern*/[12][2], bool bVerticalFilter,
                     const u8 verticalFilter[7])
{
    // The coefficients are in 64ths: a sum of 64 leaves the brightness alone, a sum of 32 halves
    // it.
    constexpr float kNeutralSum = 64;
    // The seven weights are reduced to their sum; how they spread over the lines is not kept. The
    // array is read only when the filter is on.
    GXChangeState().copy.fGain =
        bVerticalFilter ? std::accumulate(verticalFilter, verticalFilter + 7, 0) / kNeutralSum : 1;
}

void GXSetTexCopySrc(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight)
{
    GXChangeState().copy.textureSource = {uiLeft, uiTop, uiWidth, uiHeight};
}

void GXSetTexCopyDst(u16 uiWidth, u16 uiHeight, GXTexFmt format, bool bHalve)
{
    GXCopyState& copy = GXChangeState().copy;
    copy.uiWidth = uiWidth;
    copy.uiHeight = uiHeight;
    copy.format = format;
    copy.bHalve = bHalve;
    // Forgets the area of an earlier copy, so GXSetTexCopyDstArea has to be called after this, not
    // before.
    copy.destinationArea.reset();
}

void GXSetTexCopyDstArea(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight)
{
    GXChangeState().copy.destinationArea = GXRect{uiLeft, uiTop, uiWidth, uiHeight};
}

void GXSetDispCopySrc(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight)
{
    GXChangeState().copy.displaySource = {uiLeft, uiTop, uiWidth, uiHeight};
}

float GXGetYScaleFactor(u16 uiFrameHeight, u16 uiDisplayHeight)
{
    // A frame height of 0 counts as 1 to avoid dividing by zero. A frame of 240 lines on a display
    // of 480 gives 2.
    return float(uiDisplayHeight) / std::max<u16>(uiFrameHeight, 1);
}

u32 GXSetDispCopyYScale(float fScale)
{
    // Returns the number of lines after scaling, 480 for 240 lines at 2.0. It works from the
    // current display source, so GXSetDispCopySrc must come first; the scale itself is not stored.
    return std::lround(GXChangeState().copy.displaySource.iHeight * fScale);
}
