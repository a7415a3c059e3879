/*
 * Keeps a fixed table of textures that are filled at run time, each known by its slot number, and
 * copies the screen into one of them on request. A resource that shows such a texture holds a
 * reference to it, and the texture can be destroyed only when none is left. A screenshot normally
 * passes through three calls: the request is noted, a later step copies the frame buffer, and the
 * step after that posts the result to the owner.
 */
#include "API/APIMessages.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRDynamicTexture.h"
#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/Assert.h"
#include "Platform/GX/GX.h"
#include "Platform/OS/OSCache.h"

DynamicTextureHandle GRGraphicsMgrBase::DynamicTextureGetNewHandle(GRTexture** ppTexture)
{
    DynamicTextureHandle hFree = 0;
    // Ends at the table's size at the latest, since DynamicTextureGetObject gives null for a
    // handle past the end; a full table then leaves pTexture null.
    while (DynamicTextureGetObject(hFree))
        ++hFree;

    GRTexture* pTexture = nullptr;
    if (hFree < kMaxDynamicTextures) {
        mppDynamicTextures[hFree] = new GRDynamicTexture;
        pTexture = &mppDynamicTextures[hFree]->mTexture;
    }
    if (ppTexture)
        *ppTexture = pTexture;
    return pTexture ? hFree : kDynamicTextureHandleInvalid;
}

GRDynamicTexture* GRGraphicsMgrBase::DynamicTextureGetObject(DynamicTextureHandle hTexture) const
{
    return hTexture < kMaxDynamicTextures ? mppDynamicTextures[hTexture] : nullptr;
}

DynamicTextureHandle GRGraphicsMgrImp::DynamicTextureCreate(u16 uiWidth, u16 uiHeight)
{
    // The smaller side rules out zero and the larger one the excess, so both must lie in 1 to
    // kMaxSize.
    if (BUMin(uiWidth, uiHeight) == 0 || BUMax(uiWidth, uiHeight) > GRTexture::kMaxSize)
        return kDynamicTextureHandleInvalid;
    GRTexture* pTexture = nullptr;
    const DynamicTextureHandle hTexture = DynamicTextureGetNewHandle(&pTexture);
    if (!pTexture)
        return kDynamicTextureHandleInvalid;

    const u32 uiSize = GXGetTexBufferSize(uiWidth, uiHeight, GX_TF_RGBA8, false, 0);
    void* pTexels = BUAlloc(uiSize, GRTexture::kTexelAlignment, kMemoryHeap_Custom);
    std::memset(pTexels, 0, uiSize);
    // The GPU reads main memory and not the CPU's cache, so the zeros must be written back before
    // the texture is used.
    DCFlushRange(pTexels, uiSize);

    GXTexObj texObjs[kTextureAdressing_Count];
    for (GXTexObj& texObj : texObjs)
        GXInitTexObj(&texObj, pTexels, uiWidth, uiHeight, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    pTexture->SetNativeTexture(pTexels, uiSize, uiWidth, uiHeight, 0, 0, texObjs);
    return hTexture;
}

bool GRGraphicsMgrImp::DynamicTextureDestroy(DynamicTextureHandle hTexture)
{
    const GRDynamicTexture* pDynamic = DynamicTextureGetObject(hTexture);
    if (!pDynamic || pDynamic->miRefCount != 0)
        return false;
    // The slot is emptied at once, so the handle can be given out again while the old object still
    // waits for its deletion.
    std::exchange(mppDynamicTextures[hTexture], nullptr)->RequestDelayedDeletion();
    return true;
}

void GRGraphicsMgrImp::DynamicTextureReplaceTexture(DynamicTextureHandle hTexture,
                                                    ResourceHandle hToReplace)
{
    GRDynamicTexture* pDynamic = DynamicTextureGetObject(hTexture);
    RZTexture* pResource = RZFromHandle<RZTexture>(hToReplace);
    if (!pDynamic || !pResource)
        return;

    // Drops the reference of the dynamic texture shown until now, before the new one is counted.
    // If it is the same one, its count goes from 1 to 0 and back to 1.
    DynamicTextureOnHidden(pResource->mpReplaceTextureData);
    ++pDynamic->miRefCount;
    pResource->ReplaceTextureData(&pDynamic->mTexture);
}

void GRGraphicsMgrImp::DynamicTextureRestoreTexture(DynamicTextureHandle hTexture,
                                                    ResourceHandle hToRestore)
{
    GRDynamicTexture* pDynamic = DynamicTextureGetObject(hTexture);
    RZTexture* pResource = RZFromHandle<RZTexture>(hToRestore);
    // A resource that has since been given another texture dropped its reference then, so counting
    // down again here would take one that belongs to someone else.
    if (!pDynamic || !pResource || pResource->mpReplaceTextureData != &pDynamic->mTexture)
        return;
    BUAssert(pDynamic->miRefCount > 0);
    --pDynamic->miRefCount;
    pResource->ReplaceTextureData(nullptr);
}

void GRGraphicsMgrImp::DynamicTextureOnHidden(const GRTexture* pTexture)
{
    for (GRDynamicTexture* pDynamic : mppDynamicTextures) {
        if (pDynamic && &pDynamic->mTexture == pTexture) {
            // Each resource that shows it took a reference when it was replaced.
            BUAssert(pDynamic->miRefCount > 0);
            --pDynamic->miRefCount;
        }
    }
}

void GRGraphicsMgrBase::DynamicTextureGrabScreenshot(DynamicTextureHandle hTexture,
                                                     GameObjHandle hOwner, bool bSkipHUDs,
                                                     Screens_e eScreen)
{
    // No logic runs when the answer is sent, so "the current object" has to be settled now.
    const GOGameObj* pOwner = gpGameObjMgrPtr->FindObj(hOwner);
    mhScreenshotOwner = pOwner ? pOwner->GetHandle() : kGameObjHandleInvalid;
    mhScreenshotTarget = hTexture;
    mbTakeScreenshot = true;
    mbScreenshotSkipHuds = bSkipHUDs;
    miScreenshotType = kCMScreenshotType_InGameData;
    // A shift by 32 or more is undefined, so a screen out of that range gives an empty mask.
    muiScreensToGrabBitArray = eScreen < 32 ? 1u << eScreen : 0;
}

void GRGraphicsMgrImp::ProcessInGameScreenShot()
{
    if (miScreenshotType != kCMScreenshotType_InGameData)
        return;
    if (std::exchange(mbTakeScreenshot, false))
        GrabScreenshot();
    else if (mbScreenshotReady)
        ReportScreenshot();
}

void GRGraphicsMgrImp::GrabScreenshot()
{
    // Failure stands until the copy has been made: a lost target reports it at once, a size that
    // differs from the screen's on the next step.
    meScreenshotResult = kScreenshotTakenResult_Failure;
    const GRDynamicTexture* pTarget = DynamicTextureGetObject(mhScreenshotTarget);
    if (!pTarget)
        return ReportScreenshot();

    const GRTexture& texture = pTarget->mTexture;
    const u32 uiWidth = muiScreenWidth[kScreen_Main];
    const u32 uiHeight = muiScreenHeight[kScreen_Main];
    if (texture.mTexHeader.uiWidth == uiWidth && texture.mTexHeader.uiHeight == uiHeight) {
        // Drops the CPU's cached lines, which could otherwise hide the pixels the GPU writes to
        // memory or be written back over them.
        DCInvalidateRange(texture.mpvTextureData, texture.muiSrcDataSize);
        CopyFramebuffer(0, 0, uiWidth, uiHeight, false, texture.mpvTextureData, GX_TF_RGBA8, false,
                        false);
        meScreenshotResult = kScreenshotTakenResult_Success;
    }
    mbScreenshotReady = true;
}

void GRGraphicsMgrImp::ReportScreenshot()
{
    mbScreenshotReady = false;
    miScreenshotType = kCMScreenshotType_Engine;
    if (!gpGameObjMgrPtr->FindObj(mhScreenshotOwner))
        return;
    const GRScreenshotTaken_MsgData data = {mhScreenshotTarget, meScreenshotResult};
    gpLogicMgrPtr->PostMessage(nullptr, mhScreenshotOwner, nullptr, kMessage_ScreenshotTaken, &data,
                               sizeof(data), kEngineState_AfterThisState);
}
