// The display and the textures.

#include "Engine/GameLogic/common/GLAPIGraphics.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/Graphics/GRDynamicTexture.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GX.h"

#include <cmath>

GL_DEFINE_API(APIGraphics);

u32 GLAPIGraphics::GetScreenCount()
{
    return kScreen_Count;
}

u32 GLAPIGraphics::GetScreenWidth(Screens_e eScreen)
{
    // An unknown screen has a width of 0, so callers must not divide by the result unchecked.
    return eScreen < kScreen_Count ? gpGraphicsMgrPtr->muiScreenWidth[eScreen] : 0;
}

u32 GLAPIGraphics::GetScreenHeight(Screens_e eScreen)
{
    return eScreen < kScreen_Count ? gpGraphicsMgrPtr->muiScreenHeight[eScreen] : 0;
}

float GLAPIGraphics::GetAspectRatio(Screens_e eScreen)
{
    // The ratio for an unknown screen is 1 and not 0, so it can be divided by. It also lies below
    // the widescreen limit.
    return eScreen < kScreen_Count ? gpGraphicsMgrPtr->mfAspectRatio[eScreen] : 1.0f;
}

bool GLAPIGraphics::IsWidescreen(Screens_e eScreen)
{
    // The limit itself counts as wide: 16:10 is 1.6 and passes, 16:9 is about 1.78 and passes, 4:3
    // is about 1.33 and does not.
    constexpr float kWideFrom = 1.6f;
    return GetAspectRatio(eScreen) >= kWideFrom;
}

void GLAPIGraphics::ClearScreen(const BUVector4& vColor, Screens_e eScreen)
{
    // The largest value that fits in 24 bits, which is the depth range of GX.
    constexpr u32 kFarthestDepth = 0xFFFFFF;
    if (eScreen >= kScreen_Count)
        return;
    // The alpha of the clear colour is fixed at 0; vColor.w is not read.
    const CMRGBA color{BUColorFtoI(vColor.x), BUColorFtoI(vColor.y), BUColorFtoI(vColor.z), 0};
    gpGraphicsMgrPtr->SetClearColor(eScreen, &color);
    // GX clears while it copies the embedded framebuffer out, so this sets the values for such a
    // copy and wipes nothing at the moment of the call. The graphics manager has been given the
    // same colour for the screen just before.
    GXSetCopyClear({color.r, color.g, color.b, color.a}, kFarthestDepth);
}

void GLAPIGraphics::SetDisplayParameters(const DisplayParams& params)
{
    // The caller must fill in uiSizeof. A structure of another size has another layout, so it is
    // ignored as a whole and no setting changes.
    if (params.uiSizeof != sizeof(DisplayParams))
        return;
    // Clamped before it is compared with the stored gamma: requests for 1.5 and then 2 both become
    // 1, and the second does not count as a change.
    const float fGamma = BUClamp(params.fGamma, -1.0f, 1.0f);
    gpGraphicsMgrPtr->mfBrightness = BUClamp(params.fBrightness, -1.0f, 1.0f);

    // A second call in one frame must not take back a change that has not been sent yet.
    gpGraphicsMgrPtr->mbSetGamma |= std::exchange(gpGraphicsMgrPtr->mfGamma, fGamma) != fGamma;
}

void GLAPIGraphics::GetDisplayParameters(DisplayParams& params)
{
    if (params.uiSizeof != sizeof(DisplayParams))
        return;
    // Only the main screen's size is reported, narrowed to 16 bits. Brightness and gamma come back
    // as they were clamped, so a gamma set as 3 reads as 1.
    params = {.uiScreenWidth = static_cast<u16>(GetScreenWidth(kScreen_Main)),
              .uiScreenHeight = static_cast<u16>(GetScreenHeight(kScreen_Main)),
              .fBrightness = gpGraphicsMgrPtr->mfBrightness,
              .fGamma = gpGraphicsMgrPtr->mfGamma};
}

void GLAPIGraphics::SetFovMultiplierReference(float fRadians)
{
    // Stores the cotangent of half the angle: a quarter turn, about 1.571, gives 1 / tan(0.785) =
    // 1. Near zero the tangent would make the quotient explode, and from pi on half the angle is
    // past the tangent's range. Angles outside the limits, and NaN, leave the old reference in
    // place.
    if (fRadians > 0.001f && fRadians < kfPi)
        gpGraphicsMgrPtr->mfFOVMultiplierReference = 1.0f / std::tan(0.5f * fRadians);
}

float GLAPIGraphics::GetFovMultiplierReference()
{
    // Undoes the formula of SetFovMultiplierReference: a stored 1 gives 2 * atan(1), which is the
    // quarter turn again.
    return 2.0f * std::atan(1.0f / gpGraphicsMgrPtr->mfFOVMultiplierReference);
}

void GLAPIGraphics::TakeScreenShot(const char* zFileName)
{
    GEEngineMgr::SaveFrontBuf(zFileName);
}

void GLAPIGraphics::TextureGetInfo(ResourceHandle hTexture, TextureInfo& info)
{
    RZTexture* pResource = RZFromHandle<RZTexture>(hTexture);
    // A resource can be there without a texture behind it, so both steps are checked. In either
    // case info is reset to its defaults and does not keep old sizes.
    const GRTexture* pTexture = pResource ? pResource->GetTexture() : nullptr;
    info = pTexture ? TextureInfo{pTexture->mTexHeader.uiWidth, pTexture->mTexHeader.uiHeight}
                    : TextureInfo{};
}

void GLAPIGraphics::TextureReplace(ResourceHandle hTarget, ResourceHandle hSource)
{
    RZTexture* pTarget = RZFromHandle<RZTexture>(hTarget);
    RZTexture* pSource = RZFromHandle<RZTexture>(hSource);
    // Both handles must resolve, so a bad source leaves the target as it is. A texture that is to
    // be replaced by itself is passed on as null, which keeps it from becoming its own
    // replacement.
    if (pTarget && pSource)
        pTarget->TextureReplace(pSource == pTarget ? nullptr : pSource);
}

DynamicTextureHandle GLAPIGraphics::DynamicTextureCreate(u16 uiWidth, u16 uiHeight)
{
    return gpGraphicsMgrPtr->DynamicTextureCreate(uiWidth, uiHeight);
}

bool GLAPIGraphics::DynamicTextureDestroy(DynamicTextureHandle hTexture)
{
    return gpGraphicsMgrPtr->DynamicTextureDestroy(hTexture);
}

void GLAPIGraphics::DynamicTextureRescale(DynamicTextureHandle hSource,
                                          DynamicTextureHandle hTarget, GameObjHandle hOwner,
                                          GetObjParams* pParams)
{
    // The manager takes a plain handle and no GetObjParams, so the owner is resolved here, while
    // the parameters are at hand.
    hOwner = GLAPIGetHandle(GLAPIResolveObj(hOwner, pParams));
    // The source is looked up here because its mTexture is needed. The target goes on as a handle,
    // and if the source is missing nothing is asked of the manager.
    if (GRDynamicTexture* pSource = gpGraphicsMgrPtr->DynamicTextureGetObject(hSource))
        gpGraphicsMgrPtr->DynamicTextureRescaleTexture(hTarget, &pSource->mTexture, hOwner);
}

void GLAPIGraphics::DynamicTextureReplaceTexture(DynamicTextureHandle hTexture,
                                                 ResourceHandle hResource)
{
    gpGraphicsMgrPtr->DynamicTextureReplaceTexture(hTexture, hResource);
}

void GLAPIGraphics::DynamicTextureRestoreTexture(DynamicTextureHandle hTexture,
                                                 ResourceHandle hResource)
{
    gpGraphicsMgrPtr->DynamicTextureRestoreTexture(hTexture, hResource);
}

bool GLAPIGraphics::DynamicTextureGrabScreenshot(DynamicTextureHandle hTexture,
                                                 GameObjHandle hOwner, GetObjParams* pParams,
                                                 bool bSkipHUDs, Screens_e eScreen)
{
    // Checked up front, because the manager's call below gives no result to report. True therefore
    // means that the texture exists and the request was passed on, not that the picture has been
    // taken.
    if (!gpGraphicsMgrPtr->DynamicTextureGetObject(hTexture))
        return false;
    gpGraphicsMgrPtr->DynamicTextureGrabScreenshot(
        hTexture, GLAPIGetHandle(GLAPIResolveObj(hOwner, pParams)), bSkipHUDs, eScreen);
    return true;
}

ImageCodecResults_e GLAPIGraphics::ImageCodecEncode(GameObjHandle, GetObjParams*, GRImageData&,
                                                    GRImageFormat_e, void*, u32)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::ImageCodecDecode(GameObjHandle, GetObjParams*, GRImageFormat_e,
                                                    void*, u32, GRImageData&)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::DynamicTextureSaveImage(GameObjHandle, GetObjParams*,
                                                           DynamicTextureHandle, const GRImageData&)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::DynamicTextureLoadImage(GameObjHandle, GetObjParams*,
                                                           GRImageData&, DynamicTextureHandle)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::DynamicTextureSaveToFile(GameObjHandle, GetObjParams*,
                                                            DynamicTextureHandle, GRImageFormat_e,
                                                            char*)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::DynamicTextureLoadFromFile(GameObjHandle, GetObjParams*,
                                                              GRImageFormat_e, char*,
                                                              DynamicTextureHandle)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::DynamicTextureFileExists(GameObjHandle, GetObjParams*, char*)
{
    return kImageCodecResult_Failure;
}

ImageCodecResults_e GLAPIGraphics::DynamicTextureDeleteFile(GameObjHandle, GetObjParams*, char*)
{
    return kImageCodecResult_Failure;
}
