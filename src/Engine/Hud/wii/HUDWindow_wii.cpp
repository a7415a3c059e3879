// A window's background and the walk that draws a subtree, each window in its own scissor.

#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/wii/GRLightsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Hud/wii/HUDDraw_wii.h"

#include <cmath>

namespace {

constexpr float kMinDrawnSize = 0.5f;

} // namespace

// Clockwise from the top left, with y growing downwards. DrawBackground pairs corner k with colour
// k, so the order here also fixes where each colour lands.
void HUDDraw::Corners(const BURect& rect, BUVector2 (&out)[4])
{
    out[0] = {rect.x, rect.y};
    out[1] = {rect.Right(), rect.y};
    out[2] = {rect.Right(), rect.Bottom()};
    out[3] = {rect.x, rect.Bottom()};
}

// Turns the corners in place about the window's own pivot. An unturned window returns early and
// leaves them exactly as they were.
void HUDDraw::RotateByWindow(const HUDWindowBC& window, BUVector2 (&corners)[4])
{
    if (window.mfRotation == 0.0f)
        return;
    // The pivot is a fraction of the rectangle: with x = 100, w = 200 and a pivot of 0.5, the turn
    // is about x = 200.
    const BURect& a = window.mAbsPos;
    const BUVector2 vPivot{a.x + a.w * window.mRotationPivot.x,
                           a.y + a.h * window.mRotationPivot.y};
    for (BUVector2& vCorner : corners)
        HUDWindowBC::RotatePoint(vCorner, window.mfRotation, vPivot);
}

void HUDDraw::Begin2D(const BURect& screen)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetViewMatrix(BUMatrix::Identity());
    GRLightApplicationRunTimeParams lights{.uiFlags = kLightApply_Unlit};
    gpLightsMgr->ApplySelectedLights(lights);
    state.SetViewport(0.0f, 0.0f, screen.w, screen.h, 0.0f, 1.0f);
    // With no depth test or write, what is drawn later covers what came before, so the order of
    // the walk decides what is on top.
    state.SetZMode(false, GX_LEQUAL, false);
    state.SetCullMode(GX_CULL_NONE);
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
}

// The view matrix, projection and lights are not put back here, so whatever draws next has to set
// its own.
void HUDDraw::End2D(const BURect& screen)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The walk leaves the scissor of the last window drawn, which would cut off later drawing.
    GXSetScissor(0, 0, ToPixel(screen.w), ToPixel(screen.h));
    state.SetZMode(true, GX_LEQUAL, true);
    state.SetViewport(0.0f, 0.0f, screen.w, screen.h, 0.0f, 1.0f);
    state.SetCullMode(GX_CULL_BACK);
}

// Splits the depth range 0 to 1 into equal slices, with later layers nearer. Of four layers, layer
// 0 gets 0.75 to 1 and layer 3 gets 0 to 0.25. A count of zero is taken as one to avoid dividing
// by it.
void HUDDraw::LayerDepth(u32 uiCount, u32 uiLayer, float& fNear, float& fFar)
{
    const float fCount = static_cast<float>(BUMax(uiCount, 1u));
    fNear = 1.0f - static_cast<float>(uiLayer + 1) / fCount;
    fFar = 1.0f - static_cast<float>(uiLayer) / fCount;
}

u32 HUDDraw::ToPixel(float fValue)
{
    return BUFloatToInt<u32>(fValue);
}

void HUDWindowImp::RenderHierarchy(u32 uiNbLayers, u32& uiCurLayer)
{
    // Returning here drops the whole subtree, children included.
    if (!WillRender() || mAbsClipRect.w <= kMinDrawnSize || mAbsClipRect.h <= kMinDrawnSize)
        return;

    // The list is sorted, so the children under the window come first.
    HUDWindow* pChild = mpChild;
    for (; pChild && pChild->miPriority < 0; pChild = pChild->mpNext)
        pChild->RenderHierarchy(uiNbLayers, uiCurLayer);

    // The clip may reach beyond the screen, and the scissor takes no negative values.
    const BURect& screen = gpHUDMgrPtr->mScreenViewport[GetScreen()];
    // The edges are clamped first and the size is taken from them. A clip from -20 with width 100
    // on a screen starting at 0 gives left 0 and width 80, not 100.
    const float fLeft = BUMax(mAbsClipRect.x, screen.x);
    const float fTop = BUMax(mAbsClipRect.y, screen.y);
    const float fRight = BUMin(mAbsClipRect.Right(), screen.Right());
    const float fBottom = BUMin(mAbsClipRect.Bottom(), screen.Bottom());
    // Set only after the children underneath, since each of them has put its own scissor in place.
    GXSetScissor(HUDDraw::ToPixel(fLeft), HUDDraw::ToPixel(fTop), HUDDraw::ToPixel(fRight - fLeft),
                 HUDDraw::ToPixel(fBottom - fTop));

    if (muiFlags & kHUDWndFlag_Background)
        DrawBackground();
    SpecificRender(uiNbLayers, uiCurLayer);

    // pChild still stands where the first loop stopped. With priorities -2, -1, 0 and 3, the first
    // two are drawn before the window and the other two after it.
    for (; pChild; pChild = pChild->mpNext)
        pChild->RenderHierarchy(uiNbLayers, uiCurLayer);
}

// A window may carry several attributes, and text comes last so that it lies over the others. The
// layer counter goes by reference through the whole walk, so each one continues from where the
// last left it.
void HUDWindowImp::SpecificRender(u32 uiNbLayers, u32& uiCurLayer)
{
    if (mp2DAttribute)
        mp2DAttribute->SpecificRender(uiNbLayers, uiCurLayer);
    if (mp3DAttribute)
        mp3DAttribute->SpecificRender(uiNbLayers, uiCurLayer);
    if (mpTextAttribute)
        mpTextAttribute->SpecificRender(uiNbLayers, uiCurLayer);
}

void HUDWindowImp::DrawBackground() const
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    GRLightApplicationRunTimeParams lights{.uiFlags = kLightApply_Unlit | kLightApply_VertexColor};
    gpLightsMgr->ApplySelectedLights(lights);
    state.SetNumTevStages(1);
    state.SetNumTexGens(0);
    state.SetNumIndStages(0);
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    state.SetAlphaRef(0);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // The single stage samples no texture: colour and alpha come from the vertices, blended across
    // the quad.
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_RASC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_RASA});
    state.SetVtxDesc(kVtxFormat_Position | kVtxFormat_Color, GX_DIRECT);

    // The background turns with the window and with each turned ancestor.
    BUVector2 corners[4];
    HUDDraw::Corners(mAbsPos, corners);
    // From the window outwards: mAbsPos holds unturned rectangles, so an inner turn must be made
    // before the outer one carries it along. Turns about different pivots do not commute.
    for (const HUDWindowBC* pWindow = this; pWindow; pWindow = pWindow->mpParent)
        HUDDraw::RotateByWindow(*pWindow, corners);

    state.Begin(GX_QUADS, kGRVtxFmt_Screen, 4);
    // The count given to Begin must match the vertices written, and each vertex is position then
    // colour, as the descriptor above declares.
    for (u32 k = 0; k < 4; ++k)
        GXWrite(corners[k].x, corners[k].y, mVisibleColorCache[k]);
    state.End();
}
