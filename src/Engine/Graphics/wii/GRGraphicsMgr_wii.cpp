// The frame, and the order of a camera's passes.

#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOProcMesh.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRTransparencyList.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Movie/MVMovie.h"
#include "Engine/Movie/MVMovieMgr.h"

namespace {

/// Pixels along each side, below which a camera is not drawn.
constexpr float kMinViewSize = 2.0f;

/// Frames for which the GPU may still be drawing after the one it was given.
constexpr u32 kFramesInFlight = 1;

constexpr u32 kEdgeMeshesPerInstance = 4;

/// What a clear's quad, at the last depth below the farthest, writes into the depth buffer.
constexpr u32 kQuadDepth = 0xFFFFFE;

// True also promises that mpGOCam is not null, and callers read the camera's effect parameters on
// the strength of that.
bool WantsEffect(const GRCamera* pCam, u32 uiPostFxFlag)
{
    return pCam->mpGOCam && (pCam->mpGOCam->mPostFXParams.uiPostFxFlags & uiPostFxFlag);
}

/// Null for what is gone, being killed, or not a 3D object.
GO3dObj* FindLiving3dObj(GameObjHandle hObj)
{
    GOGameObj* pObj = gpGameObjMgrPtr->FindObj(hObj);
    if (!pObj || pObj->mGameObjType != kGameObjectType_3dObj || (pObj->miGOFlags & kGOFlag_Killed))
        return nullptr;
    return static_cast<GO3dObj*>(pObj);
}

void RenderMovies(bool bAfterCameras)
{
    for (MVMovie* pMovie : gpMovieMgr->mpMoviesList) {
        if (pMovie)
            pMovie->Render(bAfterCameras);
    }
}

void SetUpPlainColor(const GXColor& color)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The colour travels in a TEV register, which the single stage reads, so the vertices carry a
    // position only.
    GXSetTevColor(GX_TEVREG0, color);
    state.SetVtxDesc(kVtxFormat_Position, GX_DIRECT);
    state.SetNumTexGens(0);
    state.SetNumChans(1);
    state.SetNumTevStages(1);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_C0});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_A0});
    state.SetAlphaRef(0);
    state.SetBlendMode(kBlendMode_None);
}

// The rectangle is in pixels of the whole screen: viewport, scissor and projection cover the
// screen, and only the corners place the quad. All three must be set up again before a camera
// draws.
void DrawFarthestQuad(const BURect& rect, const BURect& screen)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetViewport(0.0f, 0.0f, screen.w, screen.h, 0.0f, 1.0f);
    GXSetScissor(0, 0, static_cast<u32>(screen.w), static_cast<u32>(screen.h));
    state.SetViewMatrix(BUMatrix::Identity());
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);

    // Domes lie at the very last depth, and would be lost behind anything nearer.
    constexpr float kFarthest = 1.0f;
    // The quad lies right on the far limit, so clipping is off just while it is drawn.
    GXSetClipMode(GX_CLIP_DISABLE);
    state.Begin(GX_QUADS, kGRVtxFmt_World, 4);
    GXWrite(rect.x, rect.y, kFarthest);
    GXWrite(rect.Right(), rect.y, kFarthest);
    GXWrite(rect.Right(), rect.Bottom(), kFarthest);
    GXWrite(rect.x, rect.Bottom(), kFarthest);
    state.End();
    GXSetClipMode(GX_CLIP_ENABLE);
}

} // namespace

/// A camera's three lists, in the order in which they are drawn.
struct GRGraphicsMgrImp::TransparencyLists {
    static constexpr u32 kCapacity = 4096;

    TransparencyLists()
    {
        first.Begin(kCapacity);
        main.Begin(kCapacity);
        noZ.Begin(kCapacity);
    }

    ~TransparencyLists()
    {
        // Ended in the reverse of the order in which they began, so the three nest like a stack.
        noZ.End();
        main.End();
        first.End();
    }

    GRTransparencyList first, main, noZ;
};

void GRGraphicsMgrImp::Render()
{
    // Comes first because it shows what the previous call drew and ends the life of the render
    // buffers, from which PreRender takes memory again.
    Flip(true, false);
    ++muiDrawFrame;
    ++muiRenderedFrame;

    PreRender();
    RenderCameras();
    // The frame buffer now has the cameras' picture, but not yet the late movies, the HUD or the
    // home menu.
    ProcessInGameScreenShot();
    RenderMovies(true);
    gpHUDMgrPtr->Render(HUDMgr::kAllWindows);
    gpEngineMgrPtr->mHomeMenu.Draw();

    // Sets the GPU to work, so that it draws this frame while the next is simulated.
    GXSetDrawDone();
    // The draw done above is only queued and nothing waits for it here, so what the GPU may still
    // read has to outlive this call.
    UpdateDelayedDeletion(kFramesInFlight);
}

void GRGraphicsMgrImp::PreRender()
{
    RenderMovies(false);
    Setup3dObjShadows();
    SetupLightShadows();
    for (GROctree* pOctree : mpOctree)
        pOctree->PrepareEnvMatAnims(&mMEM1RenderBuf);
}

void GRGraphicsMgrImp::RenderCameras()
{
    const auto& cameras = gpCameraMgrPtr->mpSortedCams[kScreen_Main];
    for (GRCamera* pCam : cameras) {
        muiCurCamIdx = pCam->muiIdx;
        // A view one pixel high is skipped whole, with neither clear nor setup, though
        // muiCurCamIdx already names it.
        if (pCam->mViewRect.w < kMinViewSize || pCam->mViewRect.h < kMinViewSize)
            continue;

        // The flip has cleared the frame buffer for the first.
        if (pCam != cameras[0])
            Clear(kGRClear_All, {}, &pCam->mViewRect);
        // Has to follow the clear, which leaves viewport, scissor and projection on the whole
        // screen.
        pCam->SetupCam();
        pCam->Render();
        pCam->PostRender();
    }
}

// Works in layers: solids and effects, post effects on the opaque picture, deferred objects,
// transparency, and the last post effects. Transparent pieces met on the way are only listed,
// because they need the finished opaque picture behind them.
void GRGraphicsMgrImp::RenderCam(GRCamera* pCam, u32 uiRenderFlags)
{
    TransparencyLists lists;
    // RenderProcMesh adds to these lists during the solids, so earlier entries have to go first.
    pCam->ClearDistortionLists();
    if (uiRenderFlags & kGRPass_Objects)
        RenderObjectsBegin(pCam);

    SetFog(pCam);
    mbCurrentRenderingCamUsingBloom = WantsEffect(pCam, kPostFxFlag_Bloom);
    RenderSolids(pCam, uiRenderFlags, lists);
    RenderEffects(pCam, uiRenderFlags, lists);

    // Fog is global GX state and would also tint what the post effects draw. It returns for the
    // transparency lists.
    SetFog(nullptr);
    mRenderPostEffects.RenderPostOpaqueEffects(pCam);
    if (uiRenderFlags & kGRPass_Objects)
        RenderDeferredObjectsList(pCam, mpDeferredRenderObjList, muiDeferredRenderObjListCount);
    RenderObjectsEnd(pCam);

    SetFog(pCam);
    // The environment and the objects can feed first and main, motion trails main, and emitters
    // main and noZ, so all of those passes must have run by now.
    lists.first.Render(pCam);
    lists.main.Render(pCam);
    lists.noZ.Render(pCam);

    mbCurrentRenderingCamUsingBloom = false;
    SetFog(nullptr);
    mRenderPostEffects.RenderPostEffects(pCam);

    // Emptied only after the post effects, and in time for the next camera to start without this
    // one's entries.
    mpHeatEmitters.Clear();
    mpHeatMotionTrails.Clear();
    mpHeatProof3DObjs.Clear();
}

void GRGraphicsMgrImp::RenderSolids(GRCamera* pCam, u32 uiRenderFlags, TransparencyLists& lists)
{
    const bool bEnvironment = uiRenderFlags & kGRPass_Environment;
    const bool bEdgeLines = bEnvironment && WantsEffect(pCam, kPostFxFlag_EdgeFilter);
    const ClipCamHandle hEdgeCam = bEdgeLines ? pCam->muiClipCamHandle : kClipCamInvalid;
    MMAutoWorkBuffer<GROctreePrim*> edgePrims(mClipMgr.GetVisibleEnvMeshes(hEdgeCam).size());
    // Ten visible instances give forty slots here and forty in edgeMeshes. The two arrays run in
    // parallel and share one count, so one maximum serves both.
    MMAutoWorkBuffer<GROctreeObjInstance*> edgeInstances(
        kEdgeMeshesPerInstance * mClipMgr.GetVisibleEnvInstances(hEdgeCam).size());
    MMAutoWorkBuffer<const GROctreeObjMesh*> edgeMeshes(edgeInstances.GetCount());
    mEdgeLines = {.muiMaxPrimLineStrip = edgePrims.GetCount(),
                  .mppPrimLineStrip = edgePrims.data(),
                  .muiMaxMeshLineStrip = edgeMeshes.GetCount(),
                  .mppInstLineStrip = edgeInstances.data(),
                  .mppMeshLineStrip = edgeMeshes.data()};

    if (bEnvironment)
        GROctree::Render(pCam, &lists.main, &lists.first);
    if (uiRenderFlags & kGRPass_ProcMeshes)
        RenderProcMesh(pCam);
    RenderFirstObjects(pCam);
    if (uiRenderFlags & kGRPass_Objects)
        RenderObjects(pCam, &lists.main, &lists.first);
    if (uiRenderFlags & kGRPass_Decals)
        mDecalsMgr.RenderDecals(pCam);
    if (bEdgeLines) {
        GROctree::RenderEdgesLinesStrips(pCam, edgePrims.data(), mEdgeLines.muiNumPrimLineStrip,
                                         edgeInstances.data(), edgeMeshes.data(),
                                         mEdgeLines.muiNumMeshLineStrip);
    }
    // The pointers lead into the local buffers above, which are released on return.
    mEdgeLines = {};
}

// Only the trails and the emitters are handed transparency lists, so only they can put pieces off
// until RenderCam draws those.
void GRGraphicsMgrImp::RenderEffects(GRCamera* pCam, u32 uiRenderFlags, TransparencyLists& lists)
{
    if (uiRenderFlags & kGRPass_Foliage)
        mFoliageMgr.Render(pCam);
    if (uiRenderFlags & kGRPass_MotionTrails)
        mMotionTrailMgr.RenderTrails(pCam, &lists.main);
    if ((uiRenderFlags & kGRPass_Domes) && muiNbDomes > 0)
        RenderDomes(pCam);
    if (uiRenderFlags & kGRPass_Webs)
        mWebMgr.RenderWebs(pCam);
    if (uiRenderFlags & kGRPass_Shadows)
        RenderShadows(pCam);
    if (uiRenderFlags & kGRPass_Emitters)
        RenderEmitters(pCam, &lists.main, &lists.noZ);
}

void GRGraphicsMgrImp::RenderFirstObjects(GRCamera* pCam)
{
    for (const GameObjHandle hObj : mhRenderFirstObjs) {
        // A handle may outlive its object; such entries are passed over here, not removed.
        GO3dObj* pObj = FindLiving3dObj(hObj);
        if (pObj && !(pObj->miGOFlags & kGOFlag_ShownByHUD) &&
            !(pObj->mui3dObjFlags & k3dObjFlag_NotRendered))
            pObj->Render(0, pCam, 1.0f, kGRObjRender_First, 1.0f);
    }
}

void GRGraphicsMgrImp::RenderDomes(GRCamera* pCam)
{
    const bool bFog =
        WantsEffect(pCam, kPostFxFlag_Fog) && pCam->mpGOCam->mPostFXParams.Fog.bFogDome;

    // No far plane cuts a dome, and all of it counts as lying at the last depth.
    const BUMatrix proj = pCam->mProjMatrix;
    if (pCam->IsPerspective()) {
        // This puts the far plane at infinity: with w equal to z and a near plane of 0.1, a point
        // at z = 10 gets depth (10 - 0.1) / 10 = 0.99, and no distance reaches 1.
        pCam->mProjMatrix.m[2][2] = 1.0f;
        pCam->mProjMatrix.m[3][2] = -pCam->mfNear;
    }
    // The matrix is handed over through the camera, which is why the camera's own copy is changed
    // and must be put back below.
    gpRSMgrPtr->SetCameraMatrix(pCam, pCam->GetProjectionType());
    // A scale of 0 and an offset of 1 turn every depth into 1, whether it was 0.2 or 0.99.
    GXSetZScaleOffset(0.0f, 1.0f);

    for (const GameObjHandle hDome : std::span(mhDomes, muiNbDomes)) {
        GO3dObj* pDome = FindLiving3dObj(hDome);
        if (!pDome || !(pDome->GetRenderCamMask() & pCam->muiRenderMask))
            continue;
        if (!bFog)
            SetFog(nullptr);
        pDome->Render(0, pCam, 1.0f, kGRObjRender_Dome, 1.0f);
    }

    // Matrix, depth scale and fog all have to return to normal, since webs, shadows and emitters
    // are drawn next through this camera.
    pCam->mProjMatrix = proj;
    gpRSMgrPtr->SetCameraMatrix(pCam, pCam->GetProjectionType());
    GXSetZScaleOffset(1.0f, 0.0f);
    SetFog(pCam);
}

void GRGraphicsMgrImp::RenderProcMesh(GRCamera* pCam)
{
    for (const GRObjClipResult& visible :
         mClipMgr.GetVisibleClippableObjs(GRClipObjType_ProcMesh, pCam->muiClipCamHandle)) {
        auto* pMesh = static_cast<GOProcMesh*>(visible.pObj);
        // A distorting mesh is not drawn here, only put on the list that RenderCam emptied at its
        // start.
        if (pMesh->IsDistorting())
            pCam->AddToDistortionList(pMesh);
        else
            pMesh->Render(pCam);
    }
}

void GRGraphicsMgrImp::Clear(u32 uiClearFlags, const GXColor& color, const BURect* pViewport)
{
    if (uiClearFlags == 0)
        return;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The write masks choose what the quad changes: with the colour flag alone, the alpha in the
    // frame buffer stays as it is.
    state.SetColorUpdate((uiClearFlags & kGRClear_Color) != 0);
    state.SetAlphaUpdate((uiClearFlags & kGRClear_Alpha) != 0);
    state.SetZMode(false, GX_ALWAYS, (uiClearFlags & kGRClear_Depth) != 0);
    state.SetCullMode(GX_CULL_NONE);
    SetUpPlainColor(color);

    const BURect screen(0.0f, 0.0f, static_cast<float>(muiScreenWidth[kScreen_Main]),
                        static_cast<float>(muiScreenHeight[kScreen_Main]));
    // The rectangle counts only together with the viewport flag; if either is absent, the quad
    // covers the whole screen.
    DrawFarthestQuad((uiClearFlags & kGRClear_Viewport) && pViewport ? *pViewport : screen, screen);
    EndClear();
}

// Sets the same state as Clear although no quad is drawn, because callers may count on what a
// clear leaves. A change to the state in Clear or DrawFarthestQuad belongs here too.
void GRGraphicsMgrImp::ClearAllByFill(const GXColor& color, const BURect& rect)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetColorUpdate(true);
    state.SetAlphaUpdate(true);
    state.SetZMode(false, GX_ALWAYS, true);
    state.SetCullMode(GX_CULL_NONE);
    SetUpPlainColor(color);

    const u32 uiWidth = muiScreenWidth[kScreen_Main], uiHeight = muiScreenHeight[kScreen_Main];
    state.SetViewport(0.0f, 0.0f, float(uiWidth), float(uiHeight), 0.0f, 1.0f);
    GXSetScissor(0, 0, uiWidth, uiHeight);
    state.SetViewMatrix(BUMatrix::Identity());
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
    GXSetClipMode(GX_CLIP_ENABLE);

    const auto toPixels = [](float f) { return BUFloatToInt<u16>(f); };
    GXFillFrame(toPixels(rect.x), toPixels(rect.y), toPixels(rect.w), toPixels(rect.h), color,
                kQuadDepth);
    state.mbCanUseFastCallDL = true;
    EndClear();
}

void GRGraphicsMgrImp::EndClear()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetColorUpdate(true);
    // With alpha writes off, later drawing keeps the alpha that the clear left, until something
    // turns them on.
    state.SetAlphaUpdate(false);
    state.SetCullMode(GX_CULL_BACK);
    state.SetZMode(true, GX_LEQUAL, true);
}

void GRGraphicsMgrImp::SetFog(const GRCamera* pCam)
{
    // Tells whether a camera was given, not whether fog shows: for a camera without the fog effect
    // it is true while GX has GX_FOG_NONE.
    mbFogEnabled = pCam != nullptr;
    if (!pCam || !WantsEffect(pCam, kPostFxFlag_Fog))
        return GXSetFog(GX_FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, {});

    const auto& fog = pCam->mpGOCam->mPostFXParams.Fog;
    const auto toByte = [&](u32 i) { return BUFloatToInt<u8>(fog.FogColor[i] * 255.0f); };
    // GX works fog out from depth values, so it needs the near and far planes to turn them back
    // into distances.
    GXSetFog(GX_FOG_PERSP_LIN, fog.fStartDistance, fog.fEndDistance, pCam->mfNear, pCam->mfFar,
             {toByte(0), toByte(1), toByte(2), toByte(3)});
}
