#include "Platform/GX/GXRaster.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>

namespace {

void SetEnabled(GLenum eFeature, bool bEnabled)
{
    bEnabled ? glEnable(eFeature) : glDisable(eFeature);
}

GXRow Combine(const GXRow& row, double fFactor, const GXRow& w, double fFactorOfW)
{
    GXRow result;
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = row[i] * fFactor + w[i] * fFactorOfW;
    return result;
}

/// OpenGL's viewport is whole pixels, so it stays the whole frame buffer and the console's goes
/// into the projection. So does the turn that makes row 0 the top.
void ApplyViewport(const GXRasterState& state, GXRow projection[4])
{
    GXViewportProjection(state, projection);
    glViewport(0, 0, kGXFrameWidth, kGXFrameHeight);
    const GXRect area = GXDrawArea(state);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.iLeft, area.iTop, area.iWidth, area.iHeight);
}

/// A depth bias takes the range past 0 or 1, where OpenGL's cannot go. The projection makes up the
/// difference.
void ApplyDepthRange(const GXRasterState& state, GXRow& projectionZ)
{
    const double fNear = state.fDepthOffset + double(state.fDepthScale) * state.viewport.fNear;
    double fFar = state.fDepthOffset + double(state.fDepthScale) * state.viewport.fFar;
    // The console scales depth by 2^24 and clamps, so a clearing quad just short of the far plane
    // stores the farthest depth. With clipping on, the far plane itself would be cut off by this.
    if (!state.bClip)
        fFar += 1.0 / kGXMaxDepth;

    const double fLow = std::clamp(fNear, 0.0, 1.0), fHigh = std::clamp(fFar, 0.0, 1.0);
    const bool bFlat = fLow == fHigh;
    projectionZ = Combine(state.projection[2], bFlat ? 2 : 2 * (fFar - fNear) / (fHigh - fLow),
                          state.projection[3], bFlat ? 1 : 2 * (fFar - fLow) / (fHigh - fLow) - 1);
    glDepthRange(fLow, fHigh);
    SetEnabled(GL_DEPTH_CLAMP, !state.bClip);
}

GLenum BlendFactor(GXBlendFactor factor, const GXRasterState& state)
{
    // The shader then hands on the pixel's own alpha as a second output.
    const bool bSecond = state.StoresConstantAlpha();
    switch (factor) {
    case GX_BL_ONE: return GL_ONE;
    case GX_BL_SRCALPHA: return bSecond ? GL_SRC1_ALPHA : GL_SRC_ALPHA;
    case GX_BL_INVSRCALPHA: return bSecond ? GL_ONE_MINUS_SRC1_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case GX_BL_DSTALPHA: return state.HasAlpha() ? GL_DST_ALPHA : GL_ONE;
    case GX_BL_INVDSTALPHA: return state.HasAlpha() ? GL_ONE_MINUS_DST_ALPHA : GL_ZERO;
    default: return GL_ZERO;
    }
}

void ApplyBlend(const GXRasterState& state)
{
    const bool bSubtract = state.blendMode == GX_BM_SUBTRACT;
    const GLenum eEquation = bSubtract ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD;
    const GLenum eSource = bSubtract ? GL_ONE : BlendFactor(state.sourceFactor, state);
    const GLenum eDestination = bSubtract ? GL_ONE : BlendFactor(state.destinationFactor, state);
    const bool bReplaces = eSource == GL_ONE && eDestination == GL_ZERO;
    SetEnabled(GL_BLEND, bSubtract || (state.blendMode == GX_BM_BLEND && !bReplaces));

    if (state.StoresConstantAlpha()) {
        glBlendEquationSeparate(eEquation, GL_FUNC_ADD);
        glBlendFuncSeparate(eSource, eDestination, GL_ONE, GL_ZERO);
    } else {
        glBlendEquation(eEquation);
        glBlendFunc(eSource, eDestination);
    }

    // Without alpha nobody reads that byte, and writing whole pixels is quicker than keeping it.
    glColorMask(state.bColorWrite, state.bColorWrite, state.bColorWrite,
                state.HasAlpha() ? state.bAlphaWrite : state.bColorWrite);
}

} // namespace

GXRect GXIntersect(const GXRect& first, const GXRect& second)
{
    const s32 iLeft = std::max(first.iLeft, second.iLeft), iTop = std::max(first.iTop, second.iTop);
    const s32 iRight = std::min(first.iLeft + first.iWidth, second.iLeft + second.iWidth);
    const s32 iBottom = std::min(first.iTop + first.iHeight, second.iTop + second.iHeight);
    return {iLeft, iTop, std::max(iRight - iLeft, 0), std::max(iBottom - iTop, 0)};
}

void GXViewportProjection(const GXRasterState& state, GXRow projection[4])
{
    const auto& [fLeft, fTop, fWidth, fHeight, fNear, fFar] = state.viewport;
    const GXRow& w = state.projection[3];
    projection[0] = Combine(state.projection[0], double(fWidth) / kGXFrameWidth, w,
                            (2.0 * fLeft + fWidth) / kGXFrameWidth - 1);
    projection[1] = Combine(state.projection[1], -double(fHeight) / kGXFrameHeight, w,
                            (2.0 * fTop + fHeight) / kGXFrameHeight - 1);
    projection[2] = state.projection[2];
    projection[3] = w;
}

GXRect GXDrawArea(const GXRasterState& state)
{
    const auto& viewport = state.viewport;
    const auto edge = [](float fValue) {
        return s32(std::ceil(std::fmin(std::fmax(fValue - 0.5f, 0.0f), float(kGXFrameWidth))));
    };
    const GXRect area = {edge(viewport.fLeft), edge(viewport.fTop),
                         edge(viewport.fLeft + viewport.fWidth) - edge(viewport.fLeft),
                         edge(viewport.fTop + viewport.fHeight) - edge(viewport.fTop)};
    return GXIntersect(state.scissor, area);
}

void GXApplyRasterState(const GXRasterState& state, GXRow projection[4])
{
    ApplyViewport(state, projection);
    ApplyDepthRange(state, projection[2]);
    ApplyBlend(state);

    // With row 0 at the top, clockwise on the screen is OpenGL's counter-clockwise: its front.
    SetEnabled(GL_CULL_FACE, state.cullMode != GX_CULL_NONE);
    glCullFace(state.cullMode == GX_CULL_FRONT ? GL_FRONT : GL_BACK);
    glLineWidth(state.fLineWidth);

    // The console still updates depth where its comparison is off; OpenGL writes depth only while
    // its test is on, so such a draw passes every pixel through a test that always passes. A test
    // that always passes and writes nothing, as the full-screen passes have, is no test at all, and
    // with it off the renderer does not read the depth buffer for every pixel.
    const bool bCompares = state.bDepthTest && state.depthCompare != GX_ALWAYS;
    SetEnabled(GL_DEPTH_TEST, bCompares || state.bDepthWrite);
    // Both list the comparisons in the same order.
    glDepthFunc(state.bDepthTest ? GL_NEVER + state.depthCompare : GL_ALWAYS);
    glDepthMask(state.bDepthWrite);
}

void GXApplyPlainState()
{
    for (const GLenum eFeature : {GL_SCISSOR_TEST, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST})
        glDisable(eFeature);
    glColorMask(true, true, true, true);
    glDepthMask(true);
}
