// The halo: glowing objects are drawn into the destination alpha of an empty frame, blurred at half
// size, cut where hiding objects lie, and blended over the frame around, never on, the glowing
// objects' own pixels.

#include "API/APIGraphicsTypes.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRHaloFlags.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRPostFXPass.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRRenderPostEffects.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <array>
#include <cmath>
#include <optional>

namespace {

using namespace GRPostFXPass;

/// Tap offsets of the blur, in texture coordinates; the middle one is the centre.
constexpr std::array<float, 7> kBlurTaps = {-0.012f, -0.0078f, -0.0036f, 0.0f,
                                            0.0036f, 0.0078f,  0.012f};
constexpr u32 kCentreTap = 3;

/// Draws the object's halo geometry in one colour; the alpha written is the destination alpha.
void DrawHaloGeometry(GO3dObj& obj, GRCamera& cam, GXColor color)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    GXSetTevKColor(GX_KCOLOR0, color);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    state.SetNumTexGens(0);
    state.SetNumTevStages(1);
    state.SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    state.SetTevColorCalc(0, {.d = GX_CC_KONST});
    state.SetTevAlphaCalc(0, {.d = GX_CA_KONST});
    state.SetCullMode(GX_CULL_BACK);
    const bool bZTest = obj.mui3dObjFlags & k3dObjFlag_HaloHiddenByOccluders;
    state.SetZMode(bZTest, GX_LEQUAL, bZTest);
    // An object that was not drawn in this frame glows with its coarsest shape.
    constexpr u32 kLowestLOD = 0xFFFFFFFF;
    const bool bDrawn = obj.muiLastRenderedFrame == gpGraphicsMgrPtr->muiDrawFrame;
    obj.RenderHeatProof(bDrawn ? obj.muiLastRenderedLOD : kLowestLOD, &cam);
}

GXColor HaloColorOf(const GO3dObj& obj)
{
    const CMRGBA color = obj.m3dObjComponents.GetComponentValue(k3dObjComponent_HaloColor,
                                                                CMRGBA{255, 255, 255, 255});
    return {color.r, color.g, color.b, 255};
}

/// How strongly the object glows for this camera; 0 when it is too far away.
float GlowOpacity(GO3dObj& obj, const GRCamera& cam)
{
    BUVector3 vCentre;
    float fRadius = 0.0f;
    obj.GetBoundingSphere(&vCentre, &fRadius);
    const float fDistance =
        BUMax(Distance(cam.GetRefPos(), vCentre) - fRadius, 0.0f) * cam.GetFoVDistanceMultiplier();
    if (obj.mfClipDistance > 0.0f && fDistance > obj.mfClipDistance)
        return 0.0f;
    float fOpacity = 1.0f;
    if (obj.m3dObjComponents.HasComponent(k3dObjComponent_FadeDistance)) {
        const float fFade =
            obj.m3dObjComponents.GetComponentValue(k3dObjComponent_FadeDistance, 0.0f);
        fOpacity = obj.ComputeDistanceOpacity(cam.muiIdx, fDistance <= fFade);
    }
    return fOpacity *
           obj.m3dObjComponents.GetComponentValue(k3dObjComponent_HaloAlphaMultiplier, 1.0f);
}

/// A rectangle of texels or pixels, as ends; empty when an end is not past its start.
struct Span2 {
    s32 iLeft = 0, iTop = 0, iRight = 0, iBottom = 0;

    [[nodiscard]] bool IsEmpty() const { return iRight <= iLeft || iBottom <= iTop; }
    [[nodiscard]] Span2 Widened(s32 iAcross, s32 iDown) const
    {
        if (IsEmpty())
            return {};
        return {iLeft - iAcross, iTop - iDown, iRight + iAcross, iBottom + iDown};
    }
    [[nodiscard]] Span2 Within(s32 iWidth, s32 iHeight) const
    {
        return {BUMax(iLeft, 0), BUMax(iTop, 0), BUMin(iRight, iWidth), BUMin(iBottom, iHeight)};
    }
    [[nodiscard]] s64 Area() const
    {
        return IsEmpty() ? 0 : s64(iRight - iLeft) * (iBottom - iTop);
    }
};

/// What lies in both.
Span2 Common(const Span2& first, const Span2& second)
{
    return {BUMax(first.iLeft, second.iLeft), BUMax(first.iTop, second.iTop),
            BUMin(first.iRight, second.iRight), BUMin(first.iBottom, second.iBottom)};
}

/// The smallest rectangle that holds both.
Span2 Joined(const Span2& first, const Span2& second)
{
    if (first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    return {BUMin(first.iLeft, second.iLeft), BUMin(first.iTop, second.iTop),
            BUMax(first.iRight, second.iRight), BUMax(first.iBottom, second.iBottom)};
}

constexpr s32 FloorHalf(s32 i)
{
    return i >= 0 ? i / 2 : -((1 - i) / 2);
}

/// Scissors to a rectangle of the view, whose top left is at uiX, uiY.
void ScissorTo(const Span2& span, u16 uiX, u16 uiY)
{
    GXSetScissor(uiX + span.iLeft, uiY + span.iTop, span.iRight - span.iLeft,
                 span.iBottom - span.iTop);
}

} // namespace

bool GRRenderPostEffects::RenderHalo(GRCamera* pCam, std::span<GO3dObj*> glowing,
                                     std::span<GO3dObj*> hiding, bool bMirror)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const PostFx_Halo& halo = pCam->mpGOCam->mPostFXParams.Halo;
    const WiiPostFXBuffer& glow = mBuffers[kBuffer_HaloGlow];
    const BURect& rect = mRenderRect;
    const u16 uiX = BUFloatToInt<u16>(rect.x), uiY = BUFloatToInt<u16>(rect.y);
    const u16 uiW4 = glow.texObj.uiWidth, uiH4 = glow.texObj.uiHeight;

    // The glowing objects alone, in an empty frame whose alpha says how much each one glows. They
    // are measured first, without drawing, so that the clear need cover no more than what is read
    // of that frame, and the copy of the frame no more than what is laid back.
    state.SetAlphaUpdate(true);
    MMAutoWorkBuffer<u8> alphas(u32(glowing.size()));
    for (size_t i = 0; i < glowing.size(); ++i)
        alphas[u32(i)] = BUUnitToByte(GlowOpacity(*glowing[i], *pCam));
    const auto drawGlowing = [&](bool bDraw) {
        // The clear drew over the whole screen; a view that covers only part of it would otherwise
        // have its glow drawn where the whole screen would put it, outside the view, and left
        // there.
        state.SetViewport(rect.x, rect.y, rect.w, rect.h, 0.0f, 1.0f);
        GXSetScissor(uiX, uiY, BUFloatToInt<u16>(rect.w), BUFloatToInt<u16>(rect.h));
        RestoreCamera(*pCam);
        for (size_t i = 0; i < glowing.size(); ++i) {
            if (alphas[u32(i)] == 0)
                continue;
            if (bDraw)
                GXSetDstAlpha(true, alphas[u32(i)]);
            DrawHaloGeometry(*glowing[i], *pCam, HaloColorOf(*glowing[i]));
        }
        if (bDraw)
            GXSetDstAlpha(false, 0);
    };
    GXBeginBounds(false);
    drawGlowing(false);
    const GXBounds drawn = GXEndBounds();

    // Where the glow can be other than zero. Every pass below gives zero outside it (a blur of
    // zero texels is zero) and the last lays the frame back unchanged there (a weight of zero
    // gives exactly the frame's colour), so the passes need only shade what lies within reach of
    // it. In half-size texels of the view, as the halved copy filters each 2 by 2 block of pixels
    // into one texel.
    const s32 iViewW = BUFloatToInt<s32>(rect.w), iViewH = BUFloatToInt<s32>(rect.h);
    Span2 glowing4, drawnSpan;
    if (!drawn.IsEmpty()) {
        const s32 iLeft = s32(drawn.uiLeft) - uiX, iTop = s32(drawn.uiTop) - uiY;
        const s32 iRight = iLeft + s32(drawn.uiWidth), iBottom = iTop + s32(drawn.uiHeight);
        drawnSpan = {iLeft, iTop, iRight, iBottom};
        glowing4 =
            Span2{FloorHalf(iLeft), FloorHalf(iTop), FloorHalf(iRight + 1), FloorHalf(iBottom + 1)}
                .Widened(1, 1)
                .Within(uiW4, uiH4);
    }
    // A tap reaches its offset and, filtered, one texel more; two more for rounding.
    const s32 iReachX = s32(std::ceil(kBlurTaps.back() * float(uiW4))) + 3;
    const s32 iReachY = s32(std::ceil(kBlurTaps.back() * float(uiH4))) + 3;
    // Both blurs' glow lies in `blurred`. A copy's clear leaves the copy-clear colour in the frame
    // where a blur does not shade, so each blur shades a margin around what is read after it: the
    // second `down`, which holds every texel that the last pass reads, and the first `across`,
    // which holds every texel that the second reads there. Those texels are then what whole
    // passes give, zero outside `blurred`; the others are never read.
    const Span2 blurred = glowing4.Widened(iReachX, iReachY).Within(uiW4, uiH4);
    const Span2 down = blurred.Widened(4, 4).Within(uiW4, uiH4);
    const Span2 across = down.Widened(2, iReachY + 2).Within(uiW4, uiH4);
    // The pixels whose filtered read of the glow can reach into `blurred`, and some more.
    const Span2 shown =
        Span2{2 * blurred.iLeft, 2 * blurred.iTop, 2 * blurred.iRight, 2 * blurred.iBottom}
            .Widened(4, 4)
            .Within(iViewW, iViewH);
    const Span2 wholeView = {0, 0, iViewW, iViewH};
    // Only where the glow is exactly half the view's size do its texels stand for 2 by 2 pixels.
    const bool bBounded =
        mbBoundsHalo && !bMirror && 2 * s32(uiW4) == iViewW && 2 * s32(uiH4) == iViewH;
    // When the last pass runs only over `shown`, each copy need only write the texels that the
    // pass after it reads, with a texel of filtering and one more around them: nothing reads the
    // others before the next copy into that texture writes it again. The blurs' copies still clear
    // all that they copy from, so the frame buffer holds there what it holds after whole copies.
    const GXTexObj& mask = mBuffers[kBuffer_HaloMask].texObj;
    const bool bLaidBack = bBounded && shown.Area() * 4 < wholeView.Area() * 3 &&
                           s32(mask.uiWidth) == iViewW && s32(mask.uiHeight) == iViewH;
    const auto areaOf = [&](const Span2& span) -> std::optional<GXBounds> {
        if (!bLaidBack)
            return std::nullopt;
        if (span.IsEmpty())
            return GXBounds{};
        return GXBounds{u32(span.iLeft), u32(span.iTop), u32(span.iRight - span.iLeft),
                        u32(span.iBottom - span.iTop)};
    };
    const Span2 glowSpan = across.Widened(iReachX + 1, 1).Within(uiW4, uiH4);
    const Span2 maskSpan = shown.Widened(2, 2).Within(iViewW, iViewH);
    const std::optional<GXBounds> glowArea = areaOf(glowSpan);
    const std::optional<GXBounds> maskArea = areaOf(maskSpan);
    const std::optional<GXBounds> acrossArea =
        areaOf(down.Widened(1, iReachY + 1).Within(uiW4, uiH4));
    const std::optional<GXBounds> downArea =
        areaOf(Span2{FloorHalf(shown.iLeft), FloorHalf(shown.iTop), FloorHalf(shown.iRight + 1),
                     FloorHalf(shown.iBottom + 1)}
                   .Widened(2, 2)
                   .Within(uiW4, uiH4));
    const auto pointer = [](const std::optional<GXBounds>& area) {
        return area ? &*area : nullptr;
    };

    // The clear is drawn, so that it is transparent whatever the logic chose for the copy's clear.
    // The copies below read the frame only in their areas, the glow's texels each from the 2 by 2
    // pixels at twice its place, and every glowing pixel lies in those.
    const Span2 cleared = Joined(Joined(maskSpan, Span2{2 * glowSpan.iLeft, 2 * glowSpan.iTop,
                                                        2 * glowSpan.iRight, 2 * glowSpan.iBottom}),
                                 drawnSpan)
                              .Widened(2, 2)
                              .Within(iViewW, iViewH);
    // The blurs draw in the frame's top left corner, at half size, and their copies clear it.
    const Span2 corner = Span2{0, 0, uiW4, uiH4}.Within(iViewW, iViewH);
    // Where the frame is laid back, only what the passes draw over needs its copy: the corner,
    // the clear and the last pass's pixels, with a texel more for filtering.
    CopyArea(kBuffer_Frame, BUFloatToInt<u16>(rect.w), BUFloatToInt<u16>(rect.h), false,
             mBuffers[kBuffer_Frame].texFormat, false, false,
             pointer(areaOf(
                 Joined(Joined(corner, cleared), shown).Widened(1, 1).Within(iViewW, iViewH))));
    state.SetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    if (!bLaidBack) {
        gpGraphicsMgrPtr->Clear(kGRClear_All, {0, 0, 0, 0}, &rect);
    } else if (!cleared.IsEmpty()) {
        const BURect part(rect.x + float(cleared.iLeft), rect.y + float(cleared.iTop),
                          float(cleared.iRight - cleared.iLeft),
                          float(cleared.iBottom - cleared.iTop));
        gpGraphicsMgrPtr->Clear(kGRClear_All, {0, 0, 0, 0}, &part);
    }
    state.SetAlphaUpdate(true);
    state.SetBlendMode(kBlendMode_Opaque);
    drawGlowing(true);

    CopyArea(kBuffer_HaloGlow, BUFloatToInt<u16>(rect.w), BUFloatToInt<u16>(rect.h), true,
             glow.texFormat, true, false, pointer(glowArea));
    // Whole passes clear the whole frame with this copy and lay the frame back over every pixel
    // at the end. Where it is laid back only over what the passes below draw on, every other pixel
    // keeps its colour, and is given here the depth of the copy's clear. Its alpha is not the 0
    // that the last pass leaves but the frame's own, which no one reads: the frame has no alpha
    // after the halo, and the halo reads alpha only where it has drawn it first.
    CopyArea(kBuffer_HaloMask, BUFloatToInt<u16>(rect.w), BUFloatToInt<u16>(rect.h), false,
             GX_CTF_A8, true, !bLaidBack, pointer(maskArea));
    if (bLaidBack)
        GXClearDepth(uiX, uiY, u16(iViewW), u16(iViewH));

    // Blurred at half the size, across and then down.
    gpGraphicsMgrPtr->SetFog(nullptr);
    state.SetViewport(rect.x, rect.y, uiW4, uiH4, 0.0f, 1.0f);
    GXSetScissor(uiX, uiY, uiW4, uiH4);
    Begin(kLights_Textured);
    const u8 k = BUUnitToByte(halo.fRadiance / 7.0f);
    GXSetTevKColor(GX_KCOLOR0, {k, k, k, k});
    GXSetTevKColor(GX_KCOLOR1, {255, 255, 255, 255});
    state.SetTexture(&glow.texObj, GX_TEXMAP0, true);
    state.SetNumTevStages(u32(kBlurTaps.size()));
    for (u32 i = 0; i < kBlurTaps.size(); ++i) {
        const bool bCentre = i == kCentreTap;
        state.SetTevOrder(i, GXTexCoordID(GX_TEXCOORD0 + i), GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevKColorSel(GXTevStageID(i), bCentre ? GX_TEV_KCSEL_K1 : GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(GXTevStageID(i), bCentre ? GX_TEV_KASEL_K1_A : GX_TEV_KASEL_K0_A);
        state.SetTevColorCalc(
            i, {.b = GX_CC_TEXC, .c = GX_CC_KONST, .d = i == 0 ? GX_CC_ZERO : GX_CC_CPREV});
        state.SetTevAlphaCalc(
            i, {.b = GX_CA_TEXA, .c = GX_CA_KONST, .d = i == 0 ? GX_CA_ZERO : GX_CA_APREV});
    }
    std::array<BUVector2, kBlurTaps.size()> offsets{};
    for (const bool bAcross : {true, false}) {
        for (u32 i = 0; i < kBlurTaps.size(); ++i)
            offsets[i] = bAcross ? BUVector2(kBlurTaps[i], 0.0f) : BUVector2(0.0f, kBlurTaps[i]);
        SetShiftedCoords(offsets);
        if (bBounded)
            ScissorTo(bAcross ? across : down, uiX, uiY);
        if (!bBounded || !(bAcross ? across : down).IsEmpty())
            DrawQuad(uiW4, uiH4);
        if (bAcross)
            CopyArea(kBuffer_HaloGlow, uiW4, uiH4, false, glow.texFormat, true, true,
                     pointer(acrossArea));
    }

    // Hiding objects cut their shapes out of the glow. Without glow there is nothing to cut, and
    // the texture is not read again.
    GXSetScissor(uiX, uiY, uiW4, uiH4);
    SetPlainCoords(u32(kBlurTaps.size()));
    Begin(kLights_Plain);
    RestoreCamera(*pCam);
    for (GO3dObj* pObj : hiding) {
        if (!bBounded || !blurred.IsEmpty())
            DrawHaloGeometry(*pObj, *pCam, {0, 0, 0, 0});
    }
    CopyArea(kBuffer_HaloGlow, uiW4, uiH4, false, glow.texFormat, true, true, pointer(downArea));

    state.SetAlphaUpdate(false);
    state.SetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    state.SetViewport(rect.x, rect.y, rect.w, rect.h, 0.0f, 1.0f);
    GXSetScissor(uiX, uiY, BUFloatToInt<u16>(rect.w), BUFloatToInt<u16>(rect.h));
    Begin(kLights_Textured);

    // The glow over the frame, except where the mask says that a glowing object lies.
    state.SetTexture(&mBuffers[kBuffer_Frame].texObj, GX_TEXMAP0, true);
    state.SetTexture(&glow.texObj, GX_TEXMAP1, true);
    state.SetTexture(&mBuffers[kBuffer_HaloMask].texObj, GX_TEXMAP2, true);
    GXSetTevKColor(GX_KCOLOR0, {0, 0, 0, BUUnitToByte(halo.fFactor)});
    SetPlainCoords(2);
    state.SetNumTevStages(4);
    state.SetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    state.SetTevColorCalc(0, {.d = GX_CC_TEXC});
    state.SetTevAlphaCalc(0, {});
    state.SetTevOrder(1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K0_A);
    state.SetTevColorCalc(1, {.d = GX_CC_TEXC, .out = GX_TEVREG0});
    state.SetTevAlphaCalc(1, {.b = GX_CA_TEXA, .c = GX_CA_KONST, .out = GX_TEVREG0});
    state.SetTevOrder(2, GX_TEXCOORD0, GX_TEXMAP2, GX_COLOR_NULL);
    state.SetTevColorCalc(2, {.d = GX_CC_C0, .out = GX_TEVREG0});
    state.SetTevAlphaCalc(2, {.a = GX_CA_TEXA,
                              .b = GX_CA_ZERO,
                              .c = GX_CA_A0,
                              .op = GX_TEV_COMP_A8_EQ,
                              .out = GX_TEVREG0});
    state.SetTevOrder(3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    state.SetTevColorCalc(3, {.a = GX_CC_CPREV, .b = GX_CC_C0, .c = GX_CC_A0});
    state.SetTevAlphaCalc(3, {});
    // Where no glow can reach, the frame is laid back by a pass of its own that reads nothing else:
    // the same colour, and the same alpha, as the whole pass gives there. Only the pixels that the
    // passes drew over need it: the corner where the blurs were drawn and the clear.
    if (bLaidBack) {
        if (!shown.IsEmpty()) {
            ScissorTo(shown, uiX, uiY);
            DrawQuad(rect.w, rect.h, bMirror);
        }
        state.SetNumTevStages(1);
        state.SetTevAlphaCalc(0, {});
        const std::array<Span2, 4> around = {
            Span2{0, 0, iViewW, shown.IsEmpty() ? iViewH : shown.iTop},
            Span2{0, shown.iBottom, iViewW, iViewH},
            Span2{0, shown.iTop, shown.iLeft, shown.iBottom},
            Span2{shown.iRight, shown.iTop, iViewW, shown.iBottom}};
        for (const Span2& drawnOver : {corner, cleared}) {
            for (const Span2& part : around) {
                if (shown.IsEmpty() && &part != &around[0])
                    continue;
                const Span2 laid = Common(part, drawnOver);
                if (laid.IsEmpty())
                    continue;
                ScissorTo(laid, uiX, uiY);
                DrawQuad(rect.w, rect.h, bMirror);
            }
        }
        ScissorTo(wholeView, uiX, uiY);
        return bMirror;
    }
    DrawQuad(rect.w, rect.h, bMirror);
    return bMirror;
}
