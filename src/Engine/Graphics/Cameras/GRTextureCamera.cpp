/*
 * Brings a camera's picture into a texture: the constructor finds the texture and fits the view to
 * it, PostRender copies the drawn rectangle out of the frame buffer, and the destructor gives the
 * texture its former size back. Each of them asks GetTarget afresh, because the resource may show
 * another texture by then. One usage of the resource is held from constructor to destructor; a
 * null mpRZTexture marks a camera that GRCameraMgr drops before Init.
 */
#include "Engine/Graphics/Cameras/GRTextureCamera.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GX.h"

namespace {

/// Pixels along each side, below which nothing is copied.
constexpr float kMinCopySize = 8.0f;

/// With a usage.
RZTexture* FindTexture(u32 uiHandleOrCRC)
{
    RZTexture* pTexture = RZFromHandle<RZTexture>(uiHandleOrCRC);
    if (!pTexture)
        return gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiHandleOrCRC);
    // The destructor releases one usage however the texture was found, so a hit by handle has to
    // take its own.
    pTexture->Get();
    return pTexture;
}

} // namespace

GRTextureCamera::GRTextureCamera(u32 uiTexture, const BURect* pRect)
    : mpRZTexture(FindTexture(uiTexture))
{
    mCameraType = kCameraType_Texture;

    // One pixel is the smallest request, so this only asks whether the texture can be drawn into
    // at all.
    const GRTexture* pTarget =
        mpRZTexture && mpRZTexture->IsResLoaded(false) ? GetTarget(1, 1) : nullptr;
    if (!pTarget) {
        RZSafeRelease(mpRZTexture);
        return;
    }
    // Taken before PostRender changes the texture's size; they also limit each copy.
    muiOriginalTextureWidth = pTarget->mTexHeader.uiWidth;
    muiOriginalTextureHeight = pTarget->mTexHeader.uiHeight;
    FitViewRect(pRect);
}

GRTextureCamera::~GRTextureCamera()
{
    if (!mpRZTexture)
        return;
    if (GRTexture* pTarget = GetTarget(muiOriginalTextureWidth, muiOriginalTextureHeight))
        pTarget->SetRenderTargetSize(muiOriginalTextureWidth, muiOriginalTextureHeight);
    mpRZTexture->Release();
}

// Expects mViewRect to span the whole screen, so it can run only once. On 640 by 480, the
// fractions 0.5, 0.5, 0.75, 0.25 give the corner 320, 240 and a size of 320 by 120, the width of
// 480 being cut at the screen's edge.
void GRTextureCamera::FitViewRect(const BURect* pRect)
{
    const BURect screen = mViewRect;
    if (pRect) {
        mViewRect.x = BUClamp(pRect->x * screen.w, 0.0f, screen.w);
        mViewRect.y = BUClamp(pRect->y * screen.h, 0.0f, screen.h);
        mViewRect.w = BUClamp(pRect->w * screen.w, 0.0f, screen.w - mViewRect.x);
        mViewRect.h = BUClamp(pRect->h * screen.h, 0.0f, screen.h - mViewRect.y);
    }

    const float fTextureWidth = static_cast<float>(muiOriginalTextureWidth);
    const float fTextureHeight = static_cast<float>(muiOriginalTextureHeight);
    if (fTextureWidth < mViewRect.w || fTextureHeight < mViewRect.h) {
        mViewRect.w = BUMin(fTextureWidth, screen.w - BUTruncateFtoF(mViewRect.x));
        mViewRect.h = BUMin(fTextureHeight, screen.h - BUTruncateFtoF(mViewRect.y));
    }
}

GRTexture* GRTextureCamera::GetTarget(u32 uiWidth, u32 uiHeight) const
{
    GRTexture* pTarget = mpRZTexture->GetTexture();
    if (!pTarget || !pTarget->mbIsResolvable || !pTarget->mpvTextureData)
        return nullptr;
    // Measured without mipmaps; the limit keeps a copy from running past the end of the texture's
    // data.
    const u32 uiSize =
        GXGetTexBufferSize(uiWidth, uiHeight, pTarget->GetGXTextureFormat(), false, 0);
    return uiSize <= pTarget->muiSrcDataSize ? pTarget : nullptr;
}

void GRTextureCamera::Init(u32 uiArgument)
{
    GRMainCamera::Init(uiArgument);
    muiFlags |= kGRCameraFlag_Ready;
}

void GRTextureCamera::PostRender()
{
    // Written as a negation so that a NaN size ends here too.
    if (!(mViewRect.w >= kMinCopySize && mViewRect.h >= kMinCopySize))
        return;
    const u32 uiWidth = BUMin(BUFloatToInt<u32>(mViewRect.w), muiOriginalTextureWidth);
    const u32 uiHeight = BUMin(BUFloatToInt<u32>(mViewRect.h), muiOriginalTextureHeight);
    GRTexture* pTarget = GetTarget(uiWidth, uiHeight);
    if (!pTarget)
        return;

    // Alpha is filled before the copy, so that a format with alpha receives an opaque picture.
    constexpr GXColor kOpaque = {0, 0, 0, 255};
    gpGraphicsMgrPtr->Clear(kGRClear_Alpha, kOpaque);
    CopyFramebuffer(BUFloatToInt<u16>(mViewRect.x), BUFloatToInt<u16>(mViewRect.y), uiWidth,
                    uiHeight, false, pTarget->mpvTextureData, pTarget->GetGXTextureFormat(), false,
                    true);
    pTarget->SetRenderTargetSize(uiWidth, uiHeight);
}
