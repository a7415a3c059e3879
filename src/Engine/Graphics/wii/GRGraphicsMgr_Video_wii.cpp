// Start-up of the video output and the GPU, the flip, and their end.

#include "Engine/GEEngineMgr.h"
#include "Engine/GEStaticBuffer.h"
#include "Engine/Graphics/GRLightGridsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Movie/MVMovie.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/SCSettings.h"
#include "Platform/Video/VI.h"

namespace {

constexpr u32 kFifoSize = 0x50000;
constexpr u16 kFrameHeight = 480;
constexpr u32 kFarthestDepth = 0xFFFFFF;
// VISetGamma counts in tenths, so this is a gamma of 1.0.
constexpr u32 kNeutralGamma = 10;

/// What a television is given to follow a change to progressive scan.
constexpr u32 kModeChangeRetraces = 100;
constexpr s64 kPowerUpMilliseconds = 250;

// The draw-sync tokens of the first flip. All others are places in the ring.
constexpr u16 kToken_FirstFrameCopied = 0x2000;
constexpr u16 kToken_FirstFrameDone = 0x4000;

GEStaticBuffer<GRRenderStateMgr, gpRSMgrPtr> guiRSMgrBuf;

// Returns the library's own object and not a copy, since FitToScreen compares its address. A PAL
// console without the 60 Hz setting gets the interlaced 50 Hz mode even if progressive scan was
// asked for.
const GXRenderModeObj& ChooseMode(bool bProgressive)
{
    switch (VIGetTvFormat()) {
    case VI_PAL:
    case VI_EURGB60:
        if (SCGetEuRgb60Mode() != 1)
            return GXPal528IntDf;
        return bProgressive ? GXEurgb60Hz480Prog : GXEurgb60Hz480IntDf;
    case VI_MPAL: return bProgressive ? GXMpal480Prog : GXMpal480IntDf;
    default: return bProgressive ? GXNtsc480Prog : GXNtsc480IntDf;
    }
}

/// Stretches the picture towards the edges of the television's screen.
GXRenderModeObj FitToScreen(const GXRenderModeObj& standard, bool bWide)
{
    GXRenderModeObj mode = standard;
    if (&standard == &GXPal528IntDf) {
        mode.xfbHeight = mode.viHeight = 542;
        mode.viYOrigin = 16;
    }
    // The origin centres the picture in the 720 pixels of a line: (720 - 690) / 2 is 15 and (720 -
    // 670) / 2 is 25.
    mode.viWidth = bWide ? 690 : 670;
    mode.viXOrigin = bWide ? 15 : 25;
    mode.efbHeight = kFrameHeight;
    return mode;
}

void FlushFifo()
{
    GXFlush();
    gpRSMgrPtr->mbCanUseFastCallDL = true;
}

// The token would stay in the write-gather pipe until enough data follows; 32 words of NOPs are
// 128 bytes and push it out.
void SendToken(u16 uiToken)
{
    constexpr u32 kWordsThatPushItOut = 32;
    GXSetDrawSync(uiToken);
    for (u32 i = 0; i < kWordsThatPushItOut; ++i)
        GXWrite(u32{GX_NOP});
    FlushFifo();
}

/// A GPU that does not answer at start-up has hung, and only a restart helps.
void CheckThatGPUAnswers()
{
    constexpr float kTimeOut = 1.0f;
    SendToken(kToken_FirstFrameCopied);
    for (const BUTimer waited(true); GXReadDrawSync() != kToken_FirstFrameCopied;) {
        if (waited.GetTime() > kTimeOut)
            OSRestart(0);
    }
    SendToken(kToken_FirstFrameDone);
}

/// The vertical filter's weights add up to the picture's gain, so it serves as the brightness.
void CopyDisplayWithGain(void* pDisplayBuffer, float fGain)
{
    // A sum of 64 stands for a gain of 1: 21 + 22 + 21. A gain of 2 gives 42 + 44 + 42 = 128 and
    // so twice the brightness.
    const u8 uiSide = BUFloatToInt<u8>(21.0f * fGain);
    const u8 filter[] = {0, 0, uiSide, BUFloatToInt<u8>(22.0f * fGain), uiSide, 0, 0};
    GXSetCopyFilter(gRenderMode.aa, gRenderMode.sample_pattern, true, filter);
    GXCopyDisp(pDisplayBuffer, true);
    gpRSMgrPtr->SetCopyFilter(false);
}

/// Fills an I8 texture, which is stored in tiles of 8 x 4 texels.
template <class Paint>
void BuildLookUpTexture(GXTexObj& texObj, u8* pTexels, u16 uiWidth, u16 uiHeight, Paint paint)
{
    constexpr u32 kTileWidth = 8, kTileHeight = 4;
    for (u32 y = 0; y < uiHeight; ++y) {
        for (u32 x = 0; x < uiWidth; ++x) {
            // For a width of 256, texel (10, 5) lies in tile 1 * 32 + 1 = 33, row 33 * 4 + 1 =
            // 133, so at byte 133 * 8 + 2 = 1066.
            const u32 uiTile = y / kTileHeight * (uiWidth / kTileWidth) + x / kTileWidth;
            const u32 uiRow = uiTile * kTileHeight + y % kTileHeight;
            pTexels[uiRow * kTileWidth + x % kTileWidth] = paint(x, y);
        }
    }
    GXInitTexObj(&texObj, pTexels, uiWidth, uiHeight, GX_TF_I8, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&texObj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
}

} // namespace

GRGraphicsMgrImp::GRGraphicsMgrImp() : mpRenderMode(&GXNtsc480IntDf)
{
    mMEM1RenderBuf.Init(0x2000, 0x2000, 0x10000);
    mMEM2RenderBuf.Init(0x40000, 0x40000, 0x100000);
}

GRGraphicsMgrImp::~GRGraphicsMgrImp()
{
    // The GPU must have stopped before the buffers it reads and writes are freed with the members,
    // after this body.
    StopRendering();
    gpLightsMgr = nullptr;
    gpLightGridsMgr = nullptr;
}

bool GRGraphicsMgrImp::Init()
{
    const bool bWide = SCGetAspectRatio() == kSCAspectRatio_16x9;
    mfAspectRatio[kScreen_Main] = bWide ? 16.0f / 9.0f : 4.0f / 3.0f;

    const GXRenderModeObj& standard =
        ChooseMode(VIGetDTVStatus() == 1 && SCGetProgressiveMode() == 1);
    // The mode number holds the scan mode in its lowest two bits and the television format above
    // them.
    const bool bProgressive = standard.viTVmode % 4 == VI_PROGRESSIVE;
    if (bProgressive)
        VISetTrapFilter(true);
    gRenderMode = FitToScreen(standard, bWide);
    mpRenderMode = &gRenderMode;
    // Taken from the standard mode, as FitToScreen has set the height of the fitted one to 480.
    // Only 528-line PAL gets the extra line.
    muiXFBHeightOffset = standard.efbHeight != kFrameHeight ? 1 : 0;

    VIConfigure(mpRenderMode);
    VIFlush();
    VIWaitForRetrace();
    if (bProgressive && VIGetScanMode() != VI_PROGRESSIVE) {
        for (u32 i = 0; i < kModeChangeRetraces; ++i)
            VIWaitForRetrace();
    }

    GXSetDrawSyncCallback(DrawSyncCallback);
    PostInit();
    return true;
}

// Runs in the GPU's interrupt, so it must stay short and may not block. A token below the block
// count names the ring block that the GPU has reached; larger tokens are ignored.
void GRGraphicsMgrImp::DrawSyncCallback(u16 uiToken)
{
    if (!gbShuttingDownEngine && uiToken < GRDynBufferMgr::kBlockCount)
        gpDynBufMgr->UpdateReadPtr(uiToken);
}

void GRGraphicsMgrImp::PostInit()
{
    mpFifoBuf.Allocate(kFifoSize, kMemoryHeap_Main, kOSCacheLineSize);
    // Writes back dirty cache lines now, as they could later land on top of the commands in the
    // FIFO.
    DCFlushRange(mpFifoBuf.data(), kFifoSize);
    OSSleepMilliseconds(kPowerUpMilliseconds);
    GXInit(mpFifoBuf.data(), kFifoSize);
    mbVideoRunning = true;

    InitDisplayBuffers();
    InitRenderState();

    mpLightsMgr = BUMakeOwned<GRLightsMgr>();
    gpLightsMgr = mpLightsMgr.Get();
    gpLightsMgr->Init();
    mpLightGridsMgr = BUMakeOwned<GRLightGridsMgr>();
    gpLightGridsMgr = mpLightGridsMgr.Get();

    ShowFirstPicture();
    mRenderPostEffects.Init();
    BuildLookUpTextures();
    mReflectionMgr.Init();
}

void GRGraphicsMgrImp::InitDisplayBuffers()
{
    const GXRenderModeObj& mode = *mpRenderMode;
    GXSetDispCopySrc(0, 0, mode.fbWidth, mode.efbHeight);
    const u32 uiLines =
        GXSetDispCopyYScale(GXGetYScaleFactor(mode.efbHeight, mode.xfbHeight + muiXFBHeightOffset));
    GXSetDispCopyDst(mode.fbWidth, uiLines);

    constexpr u32 kBytesPerPixel = 2, kLineAlignment = 16;
    // Two bytes a pixel: 640 pixels by 480 lines take 614400 bytes. Both buffers share one
    // allocation, the second right after the first.
    const u32 uiSize = BUAlignUp<u32>(mode.fbWidth, kLineAlignment) * uiLines * kBytesPerPixel;
    mDisplayMemory.AllocateUninitialised(2 * uiSize, kMemoryHeap_Custom, kOSCacheLineSize);
    mpFrameBuffer[0] = &mDisplayMemory[0];
    mpFrameBuffer[1] = &mDisplayMemory[uiSize];
    GXSetFieldMode(mode.field_rendering, mode.xfbHeight < mode.viHeight);

    muiScreenWidth[kScreen_Main] = mode.fbWidth;
    muiScreenHeight[kScreen_Main] = mode.efbHeight;
    mScreenViewport[kScreen_Main] = BURect(0.0f, 0.0f, mode.fbWidth, mode.efbHeight);
    gpHUDMgrPtr->mScreenViewport[kScreen_Main] = mScreenViewport[kScreen_Main];
}

void GRGraphicsMgrImp::InitRenderState()
{
    GRRenderStateMgr& state = guiRSMgrBuf.Construct();
    state.Reset();
    state.FlushEntireCache();
    state.SetViewport(0.0f, 0.0f, mpRenderMode->fbWidth, mpRenderMode->efbHeight, 0.0f, 1.0f);
    state.SetCopyFilter(true);
    state.SetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetScissor(0, 0, mpRenderMode->fbWidth, mpRenderMode->efbHeight);
}

// The screen stays black until a cleared picture has been flipped to, as the display memory starts
// with undefined contents.
void GRGraphicsMgrImp::ShowFirstPicture()
{
    GXSetMisc(GX_MT_XF_FLUSH, 8);
    GXSetCopyClear({}, kFarthestDepth);
    GXSetDispCopyGamma(GX_GM_1_0);

    GXCopyDisp(mpFrameBuffer[0], true);
    Clear(kGRClear_Color | kGRClear_Alpha, {});
    Flip(false, true);
    VISetBlack(false);
    VIFlush();
    VIWaitForRetrace();
}

void GRGraphicsMgrImp::BuildLookUpTextures()
{
    constexpr u16 kSize = 256;
    constexpr float kCentre = kSize / 2;
    const u32 uiGradientSize = GXGetTexBufferSize(kSize, 1, GX_TF_I8, false, 0);
    const u32 uiDistanceSize = GXGetTexBufferSize(kSize, kSize, GX_TF_I8, false, 0);
    mLookUpTexels.Allocate(uiGradientSize + uiDistanceSize, kMemoryHeap_Custom, kOSCacheLineSize);

    BuildLookUpTexture(mGradientTexObj, &mLookUpTexels[0], kSize, 1,
                       [](u32 x, u32) { return static_cast<u8>(x); });
    BuildLookUpTexture(
        mScreenDistTexObj, &mLookUpTexels[uiGradientSize], kSize, kSize, [=](float fX, float fY) {
            // The distance is counted in halves of the texture and cut off at 1: 64 texels from
            // the centre give 127, 128 or more give 255.
            const float fDistance = BUFastSqrtf(BUSqr(fX - kCentre) + BUSqr(fY - kCentre));
            return static_cast<u8>(255.0f * BUSaturate(fDistance / kCentre));
        });
    DCFlushRange(mLookUpTexels.data(), mLookUpTexels.size());
}

// The order matters: the GPU has to be done with the frame before its memory is reset and its
// picture is shown.
void GRGraphicsMgrImp::Flip(bool bProfile, bool bFirstFrame)
{
    OSYieldThread();
    CopyEFBToXFB();
    if (bFirstFrame)
        CheckThatGPUAnswers();
    else
        GXDrawDone();

    // Ends the life of all that was put there for this frame, such as the shadow passes' lists of
    // casters.
    mMEM1RenderBuf.Reset();
    mMEM2RenderBuf.Reset();
    gpLightGridsMgr->ResetFetchState();

    while (VIGetRetraceCount() == muiRetraceOfLastFlip)
        VIWaitForRetrace();
    VISetNextFrameBuffer(mpFrameBuffer[muiCurFrameBufferID]);
    VIFlush();
    GEErrorHandlerWii::PostFlip();

    const float fSinceLastFlip = mTimeSinceLastVSync.GetTime();
    for (MVMovie* pMovie : gpMovieMgr->mpMoviesList) {
        if (pMovie && pMovie->MoviePreVSync(fSinceLastFlip, bProfile))
            break;
    }

    // An even 30 frames a second looks better than one that swings between 30 and 60.
    constexpr u32 kRetracesPerFrame = 2;
    // If the last flip came at retrace 100 and it is now 101, this waits for 102; from 102 on it
    // does not wait. Yielding may use up the time, so the count is read again.
    if (VIGetRetraceCount() - muiRetraceOfLastFlip < kRetracesPerFrame) {
        OSYieldThread();
        if (VIGetRetraceCount() - muiRetraceOfLastFlip < kRetracesPerFrame)
            VIWaitForRetrace();
    }

    muiRetraceOfLastFlip = VIGetRetraceCount();
    mTimeSinceLastVSync.Reset();
    mTimeSinceLastVSync.Start();
    muiCurFrameBufferID ^= 1;
    GXResetOverflowCount();
}

void GRGraphicsMgrImp::CopyEFBToXFB()
{
    // The HOME menu is shown as it was designed, whatever the game's settings.
    const bool bHomeMenuActive = gpEngineMgrPtr->mHomeMenu.miState == kHomeMenuState_Active;
    u8* pDisplayBuffer = mpFrameBuffer[muiCurFrameBufferID];
    // The limit keeps the gain between 0 and 2, so that no filter weight can be negative or
    // overflow; beyond it the brightness has no effect.
    if (mfBrightness != 0.0f && BUAbs(mfBrightness) <= 1.0f && !bHomeMenuActive)
        CopyDisplayWithGain(pDisplayBuffer, 1.0f + mfBrightness);
    else
        GXCopyDisp(pDisplayBuffer, true);
    gpRSMgrPtr->mbCanUseFastCallDL = false;
    UpdateGamma(bHomeMenuActive);
}

void GRGraphicsMgrImp::UpdateGamma(bool bHomeMenuActive)
{
    // Closing the menu sets the game's gamma again even if it did not change.
    if (!bHomeMenuActive && (mbSetGamma || mbHomeMenuWasActive)) {
        // Positive settings count double: 0.5 becomes 2.0 and is sent as 20, while -0.5 becomes
        // 0.5 and is sent as 5.
        const float fGamma = 1.0f + (mfGamma > 0.0f ? 2.0f * mfGamma : mfGamma);
        VISetGamma(static_cast<u32>(kNeutralGamma * BUClamp(fGamma, 0.1f, 3.0f)));
        mbSetGamma = false;
    } else if (bHomeMenuActive && !mbHomeMenuWasActive) {
        VISetGamma(kNeutralGamma);
    }
    mbHomeMenuWasActive = bHomeMenuActive;
}

void GRGraphicsMgrImp::StopRendering()
{
    // Makes a second call, such as the destructor's after an earlier stop, do nothing.
    if (!std::exchange(mbVideoRunning, false))
        return;
    // Taken away first, so that no token left in the FIFO still calls the ring's manager.
    GXSetDrawSyncCallback(nullptr);
    FlushFifo();
    GXDrawDone();
    FlushFifo();
    VISetBlack(true);
    VISetGamma(kNeutralGamma);
    VIFlush();
    VIWaitForRetrace();
}

void CopyFramebuffer(u32 uiX, u32 uiY, u32 uiWidth, u32 uiHeight, bool bMinimize, void* pvBuffer,
                     GXTexFmt format, bool bFilter, bool bClear, const GXBounds* pArea)
{
    // Minimising halves each side: 640 x 480 becomes 320 x 240, a quarter of the texels.
    const u32 uiDivisor = bMinimize ? 2 : 1;
    gpRSMgrPtr->SetCopyFilter(bFilter);
    GXSetTexCopySrc(uiX, uiY, uiWidth, uiHeight);
    GXSetTexCopyDst(uiWidth / uiDivisor, uiHeight / uiDivisor, format, bMinimize);
    if (pArea)
        GXSetTexCopyDstArea(u16(pArea->uiLeft), u16(pArea->uiTop), u16(pArea->uiWidth),
                            u16(pArea->uiHeight));
    GXCopyTex(pvBuffer, bClear);
    gpRSMgrPtr->mbCanUseFastCallDL = false;
    // Later draws must wait until the copy is complete, and texels cached from before it must go,
    // or the texture could show its old contents.
    GXPixModeSync();
    GXInvalidateTexAll();
    gpRSMgrPtr->SetCopyFilter(true);
}
