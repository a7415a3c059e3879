#include "Engine/Graphics/wii/Render/PostEffects/GRRenderPostEffects.h"

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Platform/OS/OSCache.h"

namespace {

/// Pixels along each side, below which a picture gets no effects.
constexpr float kMinViewSize = 8.0f;

constexpr GXTexFmt kFrameCopyFormat = GX_TF_RGBA8;

/// The first texture replaces the picture. Positions are pixels of the viewport.
void SetUpPlainTexture()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetViewMatrix(BUMatrix::Identity());
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
    state.SetVtxDesc(kVtxFormat_Position | GRVtxFormatTexSets(1), GX_DIRECT);
    state.SetNumChans(0);
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetNumTevStages(1);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_TEXC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_ZERO});
    state.SetAlphaRef(0);
    state.SetBlendMode(kBlendMode_Opaque);
    state.SetCullMode(GX_CULL_BACK);
}

} // namespace

void GRRenderPostEffects::Init()
{
    const u32 uiSize = GXGetTexBufferSize(gpGraphicsMgrPtr->muiScreenWidth[kScreen_Main],
                                          gpGraphicsMgrPtr->muiScreenHeight[kScreen_Main],
                                          kFrameCopyFormat, false, 0);
    mFrameCopy.AllocateUninitialised(uiSize, kMemoryHeap_Custom, kOSCacheLineSize);
}

void GRRenderPostEffects::Update(GRCamera* pCam)
{
    // A view may reach beyond the screen, but only what is on it can be copied.
    const BURect& screen = gpGraphicsMgrPtr->mScreenViewport[kScreen_Main];
    mRenderRect = pCam->mViewRect;
    mRenderRect.w = BUMin(mRenderRect.w, screen.w - BUMax(mRenderRect.x, 0.0f));
    mRenderRect.h = BUMin(mRenderRect.h, screen.h - BUMax(mRenderRect.y, 0.0f));
}

void GRRenderPostEffects::RenderPostEffects(GRCamera* pCam)
{
    if (pCam->IsMirrored() && mRenderRect.w >= kMinViewSize && mRenderRect.h >= kMinViewSize)
        RenderMirror();
}

void GRRenderPostEffects::CopyFrame()
{
    const u16 uiWidth = BUFloatToInt<u16>(mRenderRect.w);
    const u16 uiHeight = BUFloatToInt<u16>(mRenderRect.h);
    CopyFramebuffer(BUFloatToInt<u16>(mRenderRect.x), BUFloatToInt<u16>(mRenderRect.y), uiWidth,
                    uiHeight, false, mFrameCopy.data(), kFrameCopyFormat, false, false);

    GXInitTexObj(&mFrameTexObj, mFrameCopy.data(), uiWidth, uiHeight, kFrameCopyFormat, GX_CLAMP,
                 GX_CLAMP, false);
    GXInitTexObjLOD(&mFrameTexObj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
    gpRSMgrPtr->SetTexture(&mFrameTexObj, GX_TEXMAP0, true);
}

void GRRenderPostEffects::RenderMirror()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    CopyFrame();
    SetUpPlainTexture();
    state.SetZMode(false, GX_ALWAYS, false);

    constexpr float kAnyDepth = 0.5f;
    state.Begin(GX_QUADS, kGRVtxFmt_World, 4);
    GXWrite(0.0f, 0.0f, kAnyDepth, 1.0f, 0.0f);
    GXWrite(mRenderRect.w, 0.0f, kAnyDepth, 0.0f, 0.0f);
    GXWrite(mRenderRect.w, mRenderRect.h, kAnyDepth, 0.0f, 1.0f);
    GXWrite(0.0f, mRenderRect.h, kAnyDepth, 1.0f, 1.0f);
    state.End();

    state.SetZMode(true, GX_LEQUAL, true);
}
