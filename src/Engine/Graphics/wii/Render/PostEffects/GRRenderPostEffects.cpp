/*
 * Runs full-screen effects on a camera's picture. Init lays out scratch buffers in one block, and
 * Update fits their texture objects to the view. RenderPostOpaqueEffects copies the picture and
 * draws the distorting objects that read the copy; RenderPostEffects runs bloom, grain and halo in
 * turn and sees to the flip of a mirrored camera's picture. Copies take their position and size
 * from mRenderRect, so Update has to run for a camera before either pass. kBuffer_Frame is shared
 * and holds only the latest copy.
 */
#include "Engine/Graphics/wii/Render/PostEffects/GRRenderPostEffects.h"

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOProcMesh.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/Environment/GROctreePieces.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRHaloFlags.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRPostFXPass.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/OS/OSCache.h"

namespace {

/// Pixels along each side, below which a picture gets no effects.
constexpr float kMinViewSize = 8.0f;

// GX texture addresses and CPU cache lines both go by 32 bytes.
constexpr u32 kBlockAlignment = 32;
constexpr u16 kNominalWidth = 640;
constexpr u16 kNominalHeight = 480;

/// The effects that are switched off on this console, whose passes do nothing.
constexpr u32 kSwitchedOff = kPostFxDisabled_HeatHaze | kPostFxDisabled_Colorization |
                             kPostFxDisabled_MotionBlur | kPostFxDisabled_EdgeDetect |
                             kPostFxDisabled_RadialBlur;

// Scales a nominal buffer side by the view's share of the screen: 320 of 640 pixels turns a
// nominal 160 into 80. The minimum of 1 keeps a tiny view from giving a texture without a size.
u16 Scaled(float fSize, u16 uiNominal, u32 uiScreen)
{
    return BUMax<u16>(BUFloatToInt<u16>(fSize * uiNominal / float(uiScreen)), 1);
}

/// The pass flags of a distorting object's draw: its opaque and transparent geometry, as
/// distortion.
constexpr GR3dObjRenderFlags_e kDistortionRender = kGRObjRender_Distortion | kGRObjRender_First;

/// Takes the list's elements off it one by one, clearing each one's link, and hands them on.
template <class T>
void Drain(T*& pList, auto draw)
{
    // pList is the caller's own head pointer, so the list ends up empty. The link is read and
    // cleared before the draw, after which the element is free to join a list again.
    while (T* p = pList) {
        pList = p->mpNextDistortionList;
        p->mpNextDistortionList = nullptr;
        draw(*p);
    }
}

/// The level of detail that an environment instance is drawn at from this camera.
u32 SelectInstanceLOD(const GROctreeObjInstance& instance, const GRCamera& cam)
{
    // The multiplier makes the field of view count as distance; SelectLOD is given the square.
    const float fDistance =
        Distance(cam.GetRefPos(), instance.transform.Trans()) * cam.GetFoVDistanceMultiplier();
    return instance.pObj->SelectLOD(fDistance * fDistance);
}

/// Whether a haloed object is drawn at all for this camera.
bool TakesPartInHalo(GO3dObj& obj, const GRCamera& cam)
{
    RZGeometry* pGeometry = obj.GetGeometry(0);
    return obj.CanRender(0) && !obj.IsGeomDirty(0) && pGeometry && pGeometry->IsResLoadedQuick() &&
           (obj.GetRenderCamMask() & cam.muiRenderMask);
}

} // namespace

GRRenderPostEffects::~GRRenderPostEffects()
{
    BUFree(mpuiMem2Alloc);
    BUFree(mpuiRdBlurGrdt);
}

// The offsets follow from the sizes. The frame takes 640 * 480 * 4 = 1228800 bytes, and the depth
// copy starts there; its 320 * 240 * 4 = 307200 bytes put the half-size buffer at 1536000, and as
// many again put the quarter at 1843200. That one ends at 1920000, which kBlockSize must reach. A
// changed size or format moves the offsets behind it.
void GRRenderPostEffects::Init()
{
    mpuiRdBlurGrdt = BUAllocItems<u8>(kGradientSize, kMemoryHeap_Custom, kBlockAlignment);
    mpuiMem2Alloc = BUAllocItems<u8>(kBlockSize, kMemoryHeap_PostFX, kBlockAlignment);

    // The scratch buffers of bloom and of the halo overlap: effects run one after the other.
    InitBuffer(kBuffer_Frame, 0, GX_TF_RGBA8, 640, 480, GX_NEAR);
    muiDisabledFlags |= kSwitchedOff;
    // A second description of the frame copy: the same memory, but sampled with GX_LINEAR where
    // the buffer's own object uses GX_NEAR.
    GXInitTexObj(&mLinearFBTexObj, mBuffers[kBuffer_Frame].puiBufferAddr, 640, 480, GX_TF_RGBA8,
                 GX_CLAMP, GX_CLAMP, false);
    mLinearFBTexObj = GRPostFXPass::Filtered(mLinearFBTexObj, GX_LINEAR);
    InitBuffer(kBuffer_Depth, 1228800, GX_TF_Z24X8, 320, 240, GX_NEAR);
    InitBuffer(kBuffer_Half, 1536000, GX_TF_RGBA8, 320, 240, GX_LINEAR);
    InitBuffer(kBuffer_Quarter, 1843200, GX_TF_RGBA8, 160, 120, GX_LINEAR);
    // At two bytes a texel, 320 * 240 * 2 = 153600 bytes put the mask at 1382400.
    InitBuffer(kBuffer_HaloGlow, 1228800, GX_TF_RGB5A3, 320, 240, GX_LINEAR);
    InitBuffer(kBuffer_HaloMask, 1382400, GX_TF_I8, 640, 480, GX_LINEAR);

    for (WiiPostFXBuffer& buffer : mBuffers)
        BuildTexObj(buffer, buffer.uiWidth, buffer.uiHeight);
    // Writes back dirty cache lines now; written back later, they would overwrite what the GPU has
    // copied into the block.
    DCFlushRange(mpuiMem2Alloc, kBlockSize);
}

// Needs mpuiMem2Alloc to be set. The texture object is left to BuildTexObj, as its size changes
// with the view.
void GRRenderPostEffects::InitBuffer(Buffer_e eBuffer, u32 uiOffset, GXTexFmt format, u16 uiWidth,
                                     u16 uiHeight, GXTexFilter filter)
{
    WiiPostFXBuffer& buffer = mBuffers[eBuffer];
    buffer.puiBufferAddr = mpuiMem2Alloc + uiOffset;
    buffer.uiTexSize = GXGetTexBufferSize(uiWidth, uiHeight, format, false, 0);
    buffer.texFilter = filter;
    buffer.texFormat = format;
    buffer.uiWidth = uiWidth;
    buffer.uiHeight = uiHeight;
    buffer.bFixedSize = false;
}

// The size is an argument because the buffer's own width and height stay nominal; Update scales
// from them afresh each time, so rounding does not build up.
void GRRenderPostEffects::BuildTexObj(WiiPostFXBuffer& buffer, u16 uiWidth, u16 uiHeight) const
{
    GXInitTexObj(&buffer.texObj, buffer.puiBufferAddr, uiWidth, uiHeight, buffer.texFormat,
                 GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&buffer.texObj, buffer.texFilter, buffer.texFilter, 0.0f, 0.0f, 0.0f, false,
                    false, GX_ANISO_1);
}

void GRRenderPostEffects::Update(GRCamera* pCam)
{
    // A view may reach beyond the screen, but only what is on it can be copied.
    const BURect& screen = gpGraphicsMgrPtr->mScreenViewport[kScreen_Main];
    BURect rect = pCam->mViewRect;
    // On a screen 640 wide, a view at x = 400 with width 320 keeps 240.
    rect.w = BUMin(rect.w, screen.w - BUMax(rect.x, 0.0f));
    rect.h = BUMin(rect.h, screen.h - BUMax(rect.y, 0.0f));
    if (rect == mRenderRect)
        return;
    // A view that only moved needs no new texture objects: they hold sizes, and the copies read
    // the position from mRenderRect.
    const bool bSameSize = rect.w == mRenderRect.w && rect.h == mRenderRect.h;
    mRenderRect = rect;
    if (bSameSize)
        return;

    const u32 uiScreenW = gpGraphicsMgrPtr->muiScreenWidth[kScreen_Main];
    const u32 uiScreenH = gpGraphicsMgrPtr->muiScreenHeight[kScreen_Main];
    GXInitTexObj(&mLinearFBTexObj, mBuffers[kBuffer_Frame].puiBufferAddr,
                 Scaled(rect.w, kNominalWidth, uiScreenW),
                 Scaled(rect.h, kNominalHeight, uiScreenH), GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    mLinearFBTexObj = GRPostFXPass::Filtered(mLinearFBTexObj, GX_LINEAR);
    for (WiiPostFXBuffer& buffer : mBuffers) {
        if (!buffer.bFixedSize)
            BuildTexObj(buffer, Scaled(rect.w, buffer.uiWidth, uiScreenW),
                        Scaled(rect.h, buffer.uiHeight, uiScreenH));
    }
}

void GRRenderPostEffects::RenderPostOpaqueEffects(GRCamera* pCam)
{
    const bool bEdges =
        pCam->mpGOCam && (pCam->mpGOCam->mPostFXParams.uiPostFxFlags & kPostFxFlag_EdgeFilter);
    const bool bDistortion = pCam->mpDistortion3dObjList || pCam->mpDistortionOctreePrimList ||
                             pCam->mpDistortionOctreeInstanceList || pCam->mpDistortionProcMeshList;
    if (!bEdges && !bDistortion)
        return;

    GRPostFXPass::Begin(GRPostFXPass::kLights_Textured);
    // Taken before the distorting objects are drawn, so they all read the same picture and none
    // sees another's distortion.
    CopyInto(kBuffer_Frame, false, false, false);
    if (bEdges && !(muiDisabledFlags & kPostFxDisabled_EdgeDetect))
        RenderEdgeDetect(pCam);
    // The objects need the 3D matrices and the depth test that Begin replaced.
    GRPostFXPass::RestoreCamera(*pCam);
    if (bDistortion)
        RenderDistortion(pCam);
}

void GRRenderPostEffects::RenderDistortion(GRCamera* pCam)
{
    // Their materials read the frame copy through mLinearFBTexObj.
    Drain(pCam->mpDistortion3dObjList, [&](GO3dObj& obj) {
        // Reuses the LOD stored in the object instead of selecting one, unlike the octree
        // instances below.
        obj.Render(obj.muiLastRenderedLOD, pCam, 1.0f, kDistortionRender, 1.0f);
    });
    Drain(pCam->mpDistortionProcMeshList, [&](GOProcMesh& mesh) { mesh.Render(pCam); });
    Drain(pCam->mpDistortionOctreePrimList, [&](GROctreePrim& prim) {
        GROctreePrim* pPrim = &prim;
        GROctreeImp::RenderPrimMeshes(pCam, &pPrim, 1, false);
    });
    Drain(pCam->mpDistortionOctreeInstanceList, [&](GROctreeObjInstance& instance) {
        GROctreeObjInstance* pInstance = &instance;
        GROctreeImp::RenderObjLOD(kOctreeRender_Distortion, pCam, &pInstance, 1,
                                  SelectInstanceLOD(instance, *pCam));
    });
}

void GRRenderPostEffects::RenderPostEffects(GRCamera* pCam)
{
    if (mRenderRect.w < kMinViewSize || mRenderRect.h < kMinViewSize || !pCam->mpGOCam)
        return;
    const GOPostFX_Params& fx = pCam->mpGOCam->mPostFXParams;
    const u32 uiWanted = fx.uiPostFxFlags;

    // The haloed objects are sorted out first: without a glowing one the halo draws nothing.
    const bool bHaloWanted =
        (uiWanted & kPostFxFlag_Halo) && !(muiDisabledFlags & kPostFxDisabled_Halo);
    MMAutoWorkBuffer<GO3dObj*> haloed(bHaloWanted ? gpGraphicsMgrPtr->mHaloedObjArray.GetCount()
                                                  : 0);
    // Both lists have room for every haloed object, since all of them may fall into one.
    MMAutoWorkBuffer<GO3dObj*> glowing(haloed.GetCount());
    MMAutoWorkBuffer<GO3dObj*> hiding(haloed.GetCount());
    u32 uiGlowing = 0, uiHiding = 0;
    if (bHaloWanted) {
        const u32 uiVisible = gpGraphicsMgrPtr->GetVisibleHaloedObjs(haloed.data(), pCam);
        for (GO3dObj* pObj : std::span(haloed.data(), uiVisible)) {
            if (!TakesPartInHalo(*pObj, *pCam))
                continue;
            if (pObj->mui3dObjFlags & k3dObjFlag_CastHalo)
                glowing[uiGlowing++] = pObj;
            else
                hiding[uiHiding++] = pObj;
        }
    }

    const bool bBloomDOF =
        (uiWanted & kLastEffect_BloomDOF) && !(muiDisabledFlags & kPostFxDisabled_BloomDOF);
    // A mirrored camera goes on even without an effect, since its picture still has to be flipped.
    if (!bBloomDOF && !CanRenderGrain(fx) && uiGlowing == 0 && !pCam->IsMirrored())
        return; // The other effects draw nothing here.

    muiLastEffectActive = SelectLastEffect(*pCam, fx, uiGlowing > 0);
    bool bMirrored = false;
    // Tells an effect whether the flip is its job. When SelectLastEffect gives 0, no effect is
    // told so and RenderMirror does it.
    const auto mirrorIf = [&](u32 uiEffect) { return muiLastEffectActive == uiEffect; };

    GRPostFXPass::Begin(GRPostFXPass::kLights_Textured);
    if (uiWanted & kPostFxFlag_HeatHaze && !(muiDisabledFlags & kPostFxDisabled_HeatHaze))
        RenderHeatHaze(pCam);
    if (bBloomDOF)
        bMirrored |= RenderBloomAndDOF(pCam, mirrorIf(kLastEffect_BloomDOF));
    if (uiWanted & kPostFxFlag_Colorization && !(muiDisabledFlags & kPostFxDisabled_Colorization))
        RenderColorization(pCam);
    if (uiWanted & kPostFxFlag_RadialBlur && !(muiDisabledFlags & kPostFxDisabled_RadialBlur))
        RenderRadialBlur(pCam);
    if (CanRenderGrain(fx))
        bMirrored |= RenderGrain(pCam, mirrorIf(kPostFxFlag_Grain));
    if (uiGlowing > 0)
        bMirrored |= RenderHalo(pCam, std::span(glowing.data(), uiGlowing),
                                std::span(hiding.data(), uiHiding), mirrorIf(kPostFxFlag_Halo));
    // The last effect may still have drawn nothing, for want of room or of texels.
    if (pCam->IsMirrored() && !bMirrored)
        RenderMirror();
    mbMotionBlurCalledOnce = false;
    GRPostFXPass::RestoreCamera(*pCam);
}

// The tests follow the draw order in RenderPostEffects and the last match wins: bloom and grain
// without a halo give kPostFxFlag_Grain. A new effect needs the same place in both methods.
u32 GRRenderPostEffects::SelectLastEffect(const GRCamera& cam, const GOPostFX_Params& fx,
                                          bool bHalo) const
{
    if (!cam.IsMirrored())
        return 0;
    // Only effects that will draw count, so that the picture is mirrored exactly once.
    u32 uiLast = 0;
    const u32 uiWanted = fx.uiPostFxFlags;
    if ((uiWanted & kLastEffect_BloomDOF) && !(muiDisabledFlags & kPostFxDisabled_BloomDOF))
        uiLast = kLastEffect_BloomDOF;
    // Takes the flip away from bloom; if neither grain nor halo follows, it is left to
    // RenderMirror.
    if (uiWanted & kPostFxFlag_MotionBlur)
        uiLast = 0;
    if (CanRenderGrain(fx))
        uiLast = kPostFxFlag_Grain;
    if (bHalo)
        uiLast = kPostFxFlag_Halo;
    return uiLast;
}

// Decides the early return, the choice of the last effect and the draw itself, so that the three
// agree.
bool GRRenderPostEffects::CanRenderGrain(const GOPostFX_Params& fx) const
{
    // The texture may have no texels yet, or none any more.
    return (fx.uiPostFxFlags & kPostFxFlag_Grain) && fx.pGrainTex && fx.pGrainTex->GetTexture();
}

// The format is separate from the buffer's own, so a pass may fill the memory with another layout;
// the texture object that reads it must then match. Only the position comes from mRenderRect.
void GRRenderPostEffects::CopyArea(Buffer_e eBuffer, u16 uiWidth, u16 uiHeight, bool bHalve,
                                   GXTexFmt format, bool bFilter, bool bClear,
                                   const GXBounds* pArea) const
{
    CopyFramebuffer(BUFloatToInt<u16>(mRenderRect.x), BUFloatToInt<u16>(mRenderRect.y), uiWidth,
                    uiHeight, bHalve, mBuffers[eBuffer].puiBufferAddr, format, bFilter, bClear,
                    pArea);
}

void GRRenderPostEffects::CopyInto(Buffer_e eBuffer, bool bHalve, bool bFilter, bool bClear) const
{
    CopyArea(eBuffer, BUFloatToInt<u16>(mRenderRect.w), BUFloatToInt<u16>(mRenderRect.h), bHalve,
             mBuffers[eBuffer].texFormat, bFilter, bClear);
}

void GRRenderPostEffects::RenderMirror()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The copy must come first, because the quad draws over the picture that it samples.
    CopyInto(kBuffer_Frame, false, false, false);
    GRPostFXPass::Begin(GRPostFXPass::kLights_Textured);
    state.SetNumChans(0);
    state.SetTexture(&mBuffers[kBuffer_Frame].texObj, GX_TEXMAP0, true);
    GRPostFXPass::SetPlainCoords(1);
    state.SetNumTevStages(1);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // With only d given, the stage puts out the texel's colour unchanged.
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_TEXC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_ZERO});
    GRPostFXPass::DrawQuad(mRenderRect.w, mRenderRect.h, true);
}

// Uses the source and destination set last, so WiiSetTexCopySrc and WiiSetTexCopyDst come first.
void GRRenderPostEffects::WiiCopyTex(void* pDestination, bool bClear)
{
    GXCopyTex(pDestination, bClear);
}

void GRRenderPostEffects::WiiSetTexCopyDst(u16 uiWidth, u16 uiHeight, GXTexFmt format, bool bHalve)
{
    GXSetTexCopyDst(uiWidth, uiHeight, format, bHalve);
}

void GRRenderPostEffects::WiiSetTexCopySrc(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight)
{
    GXSetTexCopySrc(uiLeft, uiTop, uiWidth, uiHeight);
}

// Bypasses gpRSMgrPtr, whose cached count stays as it was and goes out again with
// FlushEntireCache.
void GRRenderPostEffects::WiiSetNumChans(u32 uiCount)
{
    GXSetNumChans(u8(uiCount & 0xFF));
}

// The caller must then write exactly uiVertexCount vertices.
void GRRenderPostEffects::WiiBegin(GXPrimitive primitive, GXVtxFmt format, u16 uiVertexCount)
{
    GXBegin(primitive, format, uiVertexCount);
}
