// Where a window lies on the screen, what it shows of itself, its colours, and what lies under a
// point. All absolute values are pixels of the screen, x to the right and y down.

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"

#include <cfloat>
#include <cmath>

namespace {

/// Added to a clip's size before it is truncated to whole pixels, so that a fraction counts as a
/// whole pixel unless it is too small to see.
constexpr float kClipRoundUp = 0.999f;
/// A window whose clip is no wider or taller than this draws nothing.
constexpr float kMinDrawnSize = 0.5f;

BURect ScaleInto(const BURect& rect, const BURect& reference)
{
    return {rect.x * reference.w + reference.x, rect.y * reference.h + reference.y,
            rect.w * reference.w, rect.h * reference.h};
}

void ApplyAnchor(BURect& rect, const HUDAlignment& anchor)
{
    if (anchor.horizontal == kHUDHAlign_Center)
        rect.x -= rect.w * 0.5f;
    else if (anchor.horizontal == kHUDHAlign_Right)
        rect.x -= rect.w;
    if (anchor.vertical == kHUDVAlign_Center)
        rect.y -= rect.h * 0.5f;
    else if (anchor.vertical == kHUDVAlign_Bottom)
        rect.y -= rect.h;
}

/// The overlap of two rectangles. A side that comes out negative is kept when `bKeepNegative`,
/// else it becomes 0.
BURect Intersect(const BURect& a, const BURect& b, bool bKeepNegative)
{
    BURect out;
    out.x = BUMax(a.x, b.x);
    out.y = BUMax(a.y, b.y);
    out.w = BUMin(a.Right(), b.Right()) - out.x;
    out.h = BUMin(a.Bottom(), b.Bottom()) - out.y;
    if (!bKeepNegative) {
        out.w = BUMax(out.w, 0.0f);
        out.h = BUMax(out.h, 0.0f);
    }
    return out;
}

BUVector2 Rotate(BUVector2 v, float fAngle)
{
    const float fCos = std::cos(fAngle);
    const float fSin = std::sin(fAngle);
    return {v.x * fCos - v.y * fSin, v.x * fSin + v.y * fCos};
}

/// Truncates toward zero, and turns a negative size into a positive one to the left or above.
void ToWholePixels(BURect& clip)
{
    clip.x = std::trunc(clip.x);
    clip.y = std::trunc(clip.y);
    clip.w = std::trunc(clip.w + kClipRoundUp);
    clip.h = std::trunc(clip.h + kClipRoundUp);
    if (clip.w < 0.0f) {
        clip.x += clip.w;
        clip.w = -clip.w;
    }
    if (clip.h < 0.0f) {
        clip.y += clip.h;
        clip.h = -clip.h;
    }
}

/// The bilinear blend of four corner colours (top-left, top-right, bottom-right, bottom-left).
BUVector4 ColorAt(const BUVector4 (&corners)[4], float fU, float fV)
{
    BUVector4 color = corners[0] * ((1.0f - fU) * (1.0f - fV)) + corners[1] * (fU * (1.0f - fV)) +
                      corners[2] * (fU * fV) + corners[3] * ((1.0f - fU) * fV);
    for (u32 i = 0; i < 4; ++i)
        color[i] = BUMin(color[i], 1.0f);
    return color;
}

} // namespace

void HUDWindowBC::ComputePos(bool bRecursive)
{
    if (bRecursive && mpParent)
        mpParent->ComputePos(true);

    const BURect& screen = gpHUDMgrPtr->mScreenViewport[GetScreen()];
    const BURect& reference = mpParent ? mpParent->mAbsPos : screen;
    float fParallax = mfDeltaParallax;

    // A turned parent carries the window's pivot round its own.
    BUVector2 vPos{mPos.x, mPos.y};
    if (mpParent && mpParent->mfRotation != 0.0f) {
        const BUVector2 vCentre{mpParent->mRotationPivot.x - mPos.w * mRotationPivot.x,
                                mpParent->mRotationPivot.y - mPos.h * mRotationPivot.y};
        vPos = vCentre + Rotate(vPos - vCentre, mpParent->mfRotation);
    }
    const BURect pos{vPos.x, vPos.y, mPos.w, mPos.h};
    if (muiFlags & kHUDWndFlag_ScreenRelative) {
        mAbsPos = ScaleInto(pos, screen);
    } else {
        mAbsPos = ScaleInto(pos, reference);
        if (mpParent)
            fParallax += mpParent->mfTotalParallax;
    }
    mfTotalParallax = fParallax;
    ApplyAnchor(mAbsPos, mAnchorAlign);

    ComputeClip(reference);
    if (mbColorDirty)
        ComputeColors(reference);
}

void HUDWindowBC::ComputeClip(const BURect& reference)
{
    BURect clip = mAbsPos;
    if (muiFlags & kHUDWndFlag_OwnClip) {
        const bool bAbsolute = muiFlags & (kHUDWndFlag_ScreenRelative | kHUDWndFlag_ClipInPixels);
        clip = bAbsolute ? mClipRect : ScaleInto(mClipRect, reference);
        ApplyAnchor(clip, mAnchorAlign);
        clip = Intersect(clip, mAbsPos, false);
    } else if (mfRotation != 0.0f) {
        const BUVector2 vPivot{mAbsPos.x + mAbsPos.w * mRotationPivot.x,
                               mAbsPos.y + mAbsPos.h * mRotationPivot.y};
        BUVector2 vMin{FLT_MAX, FLT_MAX};
        BUVector2 vMax{-FLT_MAX, -FLT_MAX};
        for (BUVector2 vCorner :
             {BUVector2{mAbsPos.x, mAbsPos.y}, BUVector2{mAbsPos.Right(), mAbsPos.y},
              BUVector2{mAbsPos.Right(), mAbsPos.Bottom()},
              BUVector2{mAbsPos.x, mAbsPos.Bottom()}}) {
            RotatePoint(vCorner, mfRotation, vPivot);
            vMin = {BUMin(vMin.x, vCorner.x), BUMin(vMin.y, vCorner.y)};
            vMax = {BUMax(vMax.x, vCorner.x), BUMax(vMax.y, vCorner.y)};
        }
        clip = {vMin.x, vMin.y, vMax.x - vMin.x, vMax.y - vMin.y};
    }

    if (mpParent) {
        mbClippingToParent = (muiFlags & kHUDWndFlag_ClipToParent) || mpParent->mbClippingToParent;
        // A window wholly outside its parent's clip shows nothing of itself.
        if (mbClippingToParent)
            clip = Intersect(clip, mpParent->mAbsClipRect, false);
    } else {
        mbClippingToParent = false;
    }

    ToWholePixels(clip);
    const BURect& screen = gpHUDMgrPtr->mScreenViewport[GetScreen()];
    const BURect onScreen = Intersect(clip, screen, true);
    mAbsClipRect = onScreen.w <= 0.0f || onScreen.h <= 0.0f ? BURect{0, 0, 0, 0} : clip;
}

bool HUDWindowBC::InheritsColors() const
{
    if (!mpParent)
        return false;
    if (!HUDWndHandleIsRoot(mpParent->muiHandle) && (muiFlags & kHUDWndFlag_InheritColor))
        return true;
    for (const HUDWindowBC* pAncestor = mpParent; pAncestor; pAncestor = pAncestor->mpParent)
        if (pAncestor->muiFlags & kHUDWndFlag_ModulateDescendants)
            return true;
    return false;
}

void HUDWindowBC::ComputeColors(const BURect& reference)
{
    std::copy(std::begin(mBaseColor), std::end(mBaseColor), mVisibleColor);
    if (InheritsColors()) {
        const BUVector2 corners[4] = {{mAbsPos.x, mAbsPos.y},
                                      {mAbsPos.Right(), mAbsPos.y},
                                      {mAbsPos.Right(), mAbsPos.Bottom()},
                                      {mAbsPos.x, mAbsPos.Bottom()}};
        for (u32 k = 0; k < 4; ++k) {
            const float fU = BUSaturate((corners[k].x - reference.x) / reference.w);
            const float fV = BUSaturate((corners[k].y - reference.y) / reference.h);
            const BUVector4 parent = ColorAt(mpParent->mVisibleColor, fU, fV);
            for (u32 i = 0; i < 4; ++i)
                mVisibleColor[k][i] *= parent[i];
        }
    }
    for (u32 k = 0; k < 4; ++k)
        mVisibleColorCache[k] = mVisibleColor[k].ToRGBA();
    mbColorDirty = false;
}

void HUDWindowBC::RotatePoint(BUVector2& vPos, float fAngle, BUVector2 vCentre)
{
    // Distances down are measured in the units of those across, so that shapes keep their
    // proportions on pixels that are not square.
    const BURect& screen = gpHUDMgrPtr->mScreenViewport[kScreen_Main];
    const float fRatio = (screen.w / screen.h) / gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main];
    const float fDx = vPos.x - vCentre.x;
    const float fDy = (vPos.y - vCentre.y) * fRatio;
    const float fSquared = fDx * fDx + fDy * fDy;
    const float fRadius = IsZero(fSquared) ? 0.0f : std::sqrt(fSquared);
    const float fAngleOut = std::atan2(fDy, fDx) + fAngle;
    vPos = {vCentre.x + fRadius * std::cos(fAngleOut),
            vCentre.y + fRadius * std::sin(fAngleOut) / fRatio};
}

bool HUDWindowBC::WillRender()
{
    if (!IsVisible())
        return false;
    if (gpGraphicsMgrPtr->mbTakeScreenshot && gpGraphicsMgrPtr->mbScreenshotSkipHuds &&
        !(muiFlags & kHUDWndFlags_DrawnInScreenshots))
        return false;
    ComputePos(false);
    return mAbsClipRect.w > kMinDrawnSize && mAbsClipRect.h > kMinDrawnSize;
}

u32 HUDWindowBC::HitTest(BUVector2 vPosition, HUDWindow** ppWindowsFound, u32 uiMaxFound,
                         u32 uiCurrentFound)
{
    u32 uiCount = 0;
    for (HUDWindow* pChild = mpChild; pChild && uiCurrentFound + uiCount < uiMaxFound;
         pChild = pChild->mpNext) {
        if (!pChild->WillRender())
            continue;
        const BURect& clip = pChild->mAbsClipRect;
        if ((pChild->muiFlags & kHUDWndFlag_HitTest) && clip.x <= vPosition.x &&
            vPosition.x <= clip.Right() && clip.y <= vPosition.y && vPosition.y <= clip.Bottom())
            ppWindowsFound[uiCurrentFound + uiCount++] = pChild;
        uiCount += pChild->HitTest(vPosition, ppWindowsFound, uiMaxFound, uiCurrentFound + uiCount);
    }
    return uiCount;
}
