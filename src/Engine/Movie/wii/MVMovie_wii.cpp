/*
 * Shows decoded movie frames, either as a quad on the screen or through a texture that stands in
 * for a resource's own, and keeps them in step with the movie's clock. Render creates the texture
 * on first use, fetches a frame when one is due, makes it visible to the graphics chip and may
 * drop the next one if the picture is late. It then sets the must-decode flag, and MoviePreVSync
 * spends spare frame time asleep while that flag stays set.
 */
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Movie/MVMovie.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GX.h"
#include "Platform/OS/OSCache.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kWideRatio = 16.0f / 9.0f;
constexpr float kNarrowRatio = 4.0f / 3.0f;
// Any screen ratio from here up is treated as exactly 16:9, any lower one as 4:3.
constexpr float kWideScreenFrom = 1.6f;
constexpr float kLagFrom = 1.0f / 30.0f; ///< Late frames are dropped only below 30 frames a second.
constexpr double kLagBy = 0.05;          ///< Seconds behind the clock that make a frame late.
constexpr float kWaitBelow = 1.0f / 35.0f; ///< Frames faster than this give the decoder time.
constexpr float kWaitUntil = 1.0f / 33.0f;

void InitFrameTexObj(GXTexObj& texObj, const void* pTexels, u32 uiWidth, u32 uiHeight)
{
    // The sizes are cut to 16 bits here; Render turns away frames with a side above
    // kCriMvMaxFrameSide before a texture is made.
    GXInitTexObj(&texObj, pTexels, static_cast<u16>(uiWidth), static_cast<u16>(uiHeight),
                 GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
}

} // namespace

// ---- Renderer -----------------------------------------------------------------------------------

CriMvRenderer::CriMvRenderer()
{
    SetRatio(1.0f, 1.0f);
}

CriMvRenderer::~CriMvRenderer()
{
    DestroyTexture();
}

void CriMvRenderer::SetRatio(float fScreenRatio, float fMovieRatio)
{
    // Borders are in units of a 640x480 picture, and at most one of the two is non-zero. A 4:3
    // movie on a 16:9 screen gets 640 * 0.444 / 3.556 = 80 on the left and right; a 16:9 movie on
    // a 4:3 screen gets 60 at the top and bottom.
    mfHorBorder = fScreenRatio > fMovieRatio
                      ? 640.0f * (fScreenRatio - fMovieRatio) / (2.0f * fScreenRatio)
                      : 0.0f;
    mfVerBorder = fMovieRatio > fScreenRatio
                      ? 480.0f * (fMovieRatio - fScreenRatio) / (2.0f * fMovieRatio)
                      : 0.0f;
}

// Expects SetRatio to have been called for this movie, since the borders are worked into the
// quad's corners here, and expects no earlier texture, since the buffer pointers are simply
// replaced.
void CriMvRenderer::CreateTexture(u32 uiWidth, u32 uiHeight, RZTexture* pDestRZTexture,
                                  bool bOverwrite)
{
    mbBuffersFilled = false;
    muiVWidth = muiTexWidth = uiWidth;
    muiVHeight = muiTexHeight = uiHeight;
    muiTexBufSize = GXGetTexBufferSize(static_cast<u16>(uiWidth), static_cast<u16>(uiHeight),
                                       GX_TF_RGBA8, false, 0);
    // GX needs texture memory aligned to 32 bytes, which is also the cache line size that the
    // flush works on.
    mpuiTexbuf = static_cast<u8*>(BUAlloc(muiTexBufSize, 32, kMemoryHeap_Custom));
    std::memset(mpuiTexbuf, 0, muiTexBufSize);
    InitFrameTexObj(mTexObj, mpuiTexbuf, uiWidth, uiHeight);
    // The graphics chip reads main memory, not the processor's cache, so the cleared texels have
    // to be written back.
    DCFlushRange(mpuiTexbuf, muiTexBufSize);
    mbBuffersFilled = true; // A cleared picture can be drawn.

    float viewport[6];
    gpRSMgrPtr->GetViewport(viewport);
    mfViewportTop = viewport[1] + mfVerBorder;
    mfViewportBottom = viewport[1] + viewport[3] - mfVerBorder;
    mfViewportLeft = viewport[0] + mfHorBorder;
    mfViewportRight = viewport[0] + viewport[2] - mfHorBorder;

    if (pDestRZTexture != nullptr) {
        mpReplaceTexture = std::make_unique<GRTexture>();
        const GRTexture* pOwn = pDestRZTexture->mpTexture;
        // The resource's memory is reused only if it exists and can hold a whole frame; otherwise
        // the replacement gets a buffer of its own.
        mbTextureWasOverwrited = bOverwrite && pOwn != nullptr && pOwn->mpvTextureData != nullptr &&
                                 pOwn->muiSrcDataSize >= muiTexBufSize;
        void* pMemory = mbTextureWasOverwrited ? pOwn->mpvTextureData
                                               : BUAlloc(muiTexBufSize, 32, kMemoryHeap_Custom);
        const u32 uiSize = mbTextureWasOverwrited ? pOwn->muiSrcDataSize : muiTexBufSize;
        GXTexObj texObjs[kTextureAdressing_Count];
        for (GXTexObj& texObj : texObjs)
            InitFrameTexObj(texObj, pMemory, uiWidth, uiHeight);
        mpReplaceTexture->SetNativeTexture(pMemory, uiSize, uiWidth, uiHeight, 0, 0, texObjs);
        pDestRZTexture->ReplaceTextureData(mpReplaceTexture.get());
    }
    mbTexturesCreated = true;
}

void CriMvRenderer::DestroyTexture()
{
    // Borrowed memory is detached before the reset, so that the replacement texture goes without a
    // hold on it.
    if (mpReplaceTexture != nullptr && mbTextureWasOverwrited)
        mpReplaceTexture->mpvTextureData = nullptr; // The resource's own memory.
    mpReplaceTexture.reset();
    BUFree(std::exchange(mpuiTexbuf, nullptr));
    mbTexturesCreated = mbBuffersFilled = mbTextureWasOverwrited = false;
}

void CriMvRenderer::DrawTexture() const
{
    if (!mbBuffersFilled)
        return;
    GRRenderStateMgr& state = *gpRSMgrPtr;
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = kLightApply_Unlit | kLightApply_Textured;
    lighting.uiDiffConst = 0;
    lighting.uiLightMask = 0;
    gpLightsMgr->ApplySelectedLights(lighting);

    // The picture ignores depth and leaves none behind; the usual depth mode is put back after the
    // quad.
    state.SetZMode(false, GX_ALWAYS, false);
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
    state.SetViewMatrix(BUMatrix::Identity());
    // Loaded every time: a movie after another in the same slot fills this object anew, over
    // other memory, so the object being the same says nothing of its contents.
    state.SetTexture(&mTexObj, GX_TEXMAP0, true);
    state.SetNumTexGens(1);
    state.SetNumTevStages(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_TEXC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_TEXA});
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    constexpr float kIdentity[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    state.LoadTexMtxImm(kIdentity, GX_TEXMTX0, GX_MTX2x4);
    state.SetVtxDesc(kVtxFormat_Position | GRVtxFormatTexSets(1), GX_DIRECT);

    // The four vertices must match the count given here and the format set above: two position
    // values, then two texture coordinates, clockwise from the top left.
    state.Begin(GX_QUADS, kGRVtxFmt_Screen, 4);
    GXWrite(mfViewportLeft, mfViewportTop, 0.0f, 0.0f);
    GXWrite(mfViewportRight, mfViewportTop, 1.0f, 0.0f);
    GXWrite(mfViewportRight, mfViewportBottom, 1.0f, 1.0f);
    GXWrite(mfViewportLeft, mfViewportBottom, 0.0f, 1.0f);
    state.End();
    state.SetZMode(true, GX_LEQUAL, true);
}

// ---- Movie --------------------------------------------------------------------------------------

MVMovieImp::~MVMovieImp()
{
    Shutdown();
}

void MVMovieBC::SkipLagFrame(const CriMvFrameInfo& frameinfo, float fEngineDelay)
{
    // A time unit of zero would divide by zero below.
    if (fEngineDelay < kLagFrom || frameinfo.tunit == 0)
        return;
    const double dFrame =
        static_cast<double>(frameinfo.time) / static_cast<double>(frameinfo.tunit);
    // With time 2000 and tunit 1000 the frame belongs at 2.0 s; at a movie time of 2.06 s it is
    // 0.06 s late. The next frame is dropped only if it is due as well, and at most one goes per
    // call.
    if (GetMovieTime() - dFrame > kLagBy && IsNextFrameOnTime()) {
        BUScopedLock lock(mCriUpdateCS);
        mpCriEasy->DiscardNextFrame();
    }
}

bool MVMovieBC::IsNextFrameOnTime()
{
    BUScopedLock lock(mCriUpdateCS);
    return mpCriEasy != nullptr && mpCriEasy->IsNextFrameOnTime();
}

void MVMovieImp::CreateFrameTexture()
{
    CriMvStreamingParameters info;
    mpCriEasy->GetMovieInfo(info);
    const float fScreenRatio = gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main] >= kWideScreenFrom
                                   ? kWideRatio
                                   : kNarrowRatio;
    const u32 uiScreenWidth = info.video[0].screen_width;
    // A 640x360 movie shown 640 wide is 16:9 by its size alone, so the calculation below gives
    // 1.778 without the flag.
    if ((mPlayParams.uiMovieFlags & kMovieFlag_16x9) && muiMovieWidth == 640 &&
        muiMovieHeight == 360 && (uiScreenWidth == 640 || uiScreenWidth == 0))
        mPlayParams.uiMovieFlags =
            static_cast<MovieFlags_e>(mPlayParams.uiMovieFlags & ~kMovieFlag_16x9);
    // The flag wins, then the display width, then the stored size. A 512x360 movie with a display
    // width of 640 counts as 640 / 360 = 1.78, not 1.42.
    const float fMovieRatio =
        (mPlayParams.uiMovieFlags & kMovieFlag_16x9) ? kWideRatio
        : uiScreenWidth != 0
            ? static_cast<float>(uiScreenWidth) / static_cast<float>(muiMovieHeight)
            : static_cast<float>(muiMovieWidth) / static_cast<float>(muiMovieHeight);
    mCriMvRenderer.SetRatio(fScreenRatio, fMovieRatio);
    mCriMvRenderer.CreateTexture(muiMovieWidth, muiMovieHeight, mpMovieTextureRez,
                                 mPlayParams.uiMovieFlags & kMovieFlag_OverwriteTexture);
}

void MVMovieImp::Render(bool bScreenPass)
{
    // A height of zero would otherwise reach the divisions in CreateFrameTexture.
    const bool bSized = muiMovieWidth != 0 && muiMovieHeight != 0 &&
                        muiMovieWidth <= kCriMvMaxFrameSide && muiMovieHeight <= kCriMvMaxFrameSide;
    // A movie with a destination texture is handled in the pass that is not the screen pass, one
    // without in the screen pass, so each is handled in just one kind of pass.
    if (mpCriEasy == nullptr || !bSized || !IsCurrentlyPlaying() ||
        mpCriEasy->GetStatus() != kCriMvEasy_Playing ||
        bScreenPass != (mpMovieTextureRez == nullptr))
        return;
    if (!mCriMvRenderer.mbTexturesCreated)
        CreateFrameTexture();

    // When no new frame is due, the texture keeps the last picture and that is drawn again.
    if (IsNextFrameOnTime()) {
        u8* pDest = mCriMvRenderer.mpuiTexbuf;
        u32 uiSize = mCriMvRenderer.muiTexBufSize;
        if (mpMovieTextureRez != nullptr) {
            GRTexture& texture = *mCriMvRenderer.mpReplaceTexture;
            pDest = static_cast<u8*>(texture.mpvTextureData);
            uiSize = texture.muiSrcDataSize;
            texture.muiFlags |= kGRTextureFlag_Changed;
        }
        CriMvFrameInfo info;
        // The second argument is the length of a row in bytes, four for each pixel: 2560 for a
        // width of 640.
        if (mpCriEasy->GetFrameOnTimeAs32bitARGB(pDest, 4 * mCriMvRenderer.muiTexWidth, uiSize,
                                                 info)) {
            // The new texels go out to main memory first; then the chip's texture cache is
            // emptied, as it may still hold the previous frame from the same address.
            DCFlushRange(pDest, uiSize);
            GXInvalidateTexAll();
            SkipLagFrame(info, gpEngineMgrPtr->mEngineTimer.mfDelta);
            mCriMvRenderer.mbBuffersFilled = true;
        }
    }
    if (mpMovieTextureRez == nullptr)
        mCriMvRenderer.DrawTexture();
    SetMustDecode(true);
    OSYieldThread();
}

bool MVMovieImp::MoviePreVSync(float fFrameDeltaT, bool)
{
    if (mpCriEasy == nullptr || !IsCurrentlyPlaying())
        return false;
    if (!MustDecode())
        return true;
    // Shared by all movies, so that several playing at once cause one wait per engine frame, not
    // one each.
    static u32 suiLastFrame = 0xFFFFFFFF;
    const u32 uiFrame = gpEngineMgrPtr->GetFrameCount();
    if (uiFrame == suiLastFrame)
        return true;
    suiLastFrame = uiFrame;
    if (fFrameDeltaT >= kWaitBelow)
        return true;
    // One step is one millisecond. A frame of 16.7 ms gives floor(30.3 - 16.7) = 13 steps; the
    // loop ends sooner if the flag is cleared.
    const int iSteps = static_cast<int>(std::floor(1000.0f * (kWaitUntil - fFrameDeltaT)));
    for (int i = 0; i < iSteps && MustDecode(); ++i)
        OSSleepMilliseconds(1);
    return true;
}
