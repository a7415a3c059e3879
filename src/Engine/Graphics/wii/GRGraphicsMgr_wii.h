#pragma once

#include "BaseUtils/BUTimer.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "Engine/Graphics/GRGraphicsMgrBase.h"
#include "Engine/Graphics/GRReflectionMgr.h"
#include "Engine/Graphics/GRRenderTypes.h"
#include "Engine/Graphics/Shadows/GRLightShadowsMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRRenderPostEffects.h"
#include "Engine/Memory/MMBuffer.h"
#include "Platform/GX/GXTypes.h"

class GOEmitter;
class GRLightGridsMgr;
class GRLightsMgr;
class GRMainCamera;
class GRMotionTrail;
class GROctreeObjMesh;
class GROctreePrim;
class GRTransparencyList;
struct RenderObjListNode;

/// The console layer of the graphics manager: the video mode, the flip, and the passes of a frame.
/// Main thread only.
class GRGraphicsMgrImp : public GRGraphicsMgrBase {
public:
    /// Draws the passes that the flags name (GRRenderPasses_e), through a camera that is set up.
    void RenderCam(GRCamera* pCam, u32 uiRenderFlags);

    /// For the heat effects: what the passes of the camera that is being drawn have listed.
    void RenderHeatEmitters(GRCamera* pCam);
    void RenderHeatMotionTrails(GRCamera* pCam);
    void RenderHeatProof3DObjs(GRCamera* pCam);

    /// Overwrites what the flags name (GRClearFlags_e). It leaves the viewport on the whole screen,
    /// with the screen's own projection.
    void Clear(u32 uiClearFlags, const GXColor& color, const BURect* pViewport = nullptr);
    /// Clear(kGRClear_All, color, &rect) as a fill of the frame buffer's memory: the same colour,
    /// alpha and depth in the rectangle, and the same state left, without the rectangle that the
    /// renderer would shade.
    void ClearAllByFill(const GXColor& color, const BURect& rect);
    /// The state that a clear leaves behind it.
    void EndClear();

    /// Null is no fog.
    void SetFog(const GRCamera* pCam);

    /// This console holds nothing back.
    void Flush() {}

    /// Ring space for a list of that many bytes, which the caller writes from the address returned,
    /// calls and releases. The list begins one word of padding earlier. Null if it is too long.
    [[nodiscard]] static u8* CreateDisplayList(u8** ppuiDispList, u32* puiDispListSize,
                                               u32 uiBytes);

    /// For each vertex (position, then normal), the way in which it reflects the eye's ray: a
    /// normal of four bytes, in the ring. The caller releases `uiAllocatedSize`. Null if it is too
    /// much.
    [[nodiscard]] static u8* CreateReflectionVectors(u32 uiVertexCount, const u8* puiSrc,
                                                     u32 uiStride, const GRCamera* pCam,
                                                     const BUMatrix* pMatWorld,
                                                     const BUVector3* pPosInZone,
                                                     u32& uiAllocatedSize);

    // Dynamic textures

    /// Transparent black. The invalid handle if there are too many, or the GPU cannot sample it.
    [[nodiscard]] DynamicTextureHandle DynamicTextureCreate(u16 uiWidth, u16 uiHeight);

    /// False while a resource shows it.
    bool DynamicTextureDestroy(DynamicTextureHandle hTexture);

    /// These make a texture resource show the dynamic texture, and its own picture again.
    void DynamicTextureReplaceTexture(DynamicTextureHandle hTexture, ResourceHandle hToReplace);
    void DynamicTextureRestoreTexture(DynamicTextureHandle hTexture, ResourceHandle hToRestore);

    /// A resource has stopped showing these texels, which need not be a dynamic texture's.
    void DynamicTextureOnHidden(const GRTexture* pTexture);

    /// This console cannot.
    bool DynamicTextureRescaleTexture(DynamicTextureHandle, GRTexture*, GameObjHandle)
    {
        return false;
    }

    GRLightShadowsMgr mLightShadowsMgr;
    GRRenderPostEffects mRenderPostEffects;
    bool mbCurrentRenderingCamUsingBloom = false;

    // Memory that lasts until the next flip.
    MMBuffer mMEM1RenderBuf{kMemoryHeap_Main};
    MMBuffer mMEM2RenderBuf{kMemoryHeap_Custom};

    GRReflectionMgr mReflectionMgr;
    const GXRenderModeObj* mpRenderMode;

    // What the camera that is being drawn has put off.
    RenderObjListNode* mpDeferredRenderObjList = nullptr;
    u32 muiDeferredRenderObjListCount = 0;
    size_t muiDeferredRenderObjListSize = 0; ///< In bytes.
    BUInlineArray<GOEmitter*, 256> mpHeatEmitters;
    BUInlineArray<GRMotionTrail*, 256> mpHeatMotionTrails;
    BUInlineArray<GO3dObj*, 512> mpHeatProof3DObjs;

    /// Where the environments list the pieces that get edge lines; it has room only while they are
    /// drawn for a camera that wants those.
    struct EdgeLines {
        u32 muiNumPrimLineStrip = 0;
        u32 muiMaxPrimLineStrip = 0;
        GROctreePrim** mppPrimLineStrip = nullptr;
        u32 muiNumMeshLineStrip = 0;
        u32 muiMaxMeshLineStrip = 0;
        GROctreeObjInstance** mppInstLineStrip = nullptr;
        const GROctreeObjMesh** mppMeshLineStrip = nullptr;
    } mEdgeLines;

    GXTexObj mGradientTexObj{};   ///< 256 x 1, from 0 to 255.
    GXTexObj mScreenDistTexObj{}; ///< 256 x 256: the distance from the centre, 255 at the edges.

    float mfBrightness = 0.0f; ///< From -1 to 1; anything else counts as 0.
    float mfGamma = 0.0f;      ///< 0 is neutral.
    bool mbSetGamma = false;   ///< Sends the gamma at the next flip.
    bool mbFogEnabled = false;

protected:
    GRGraphicsMgrImp();
    ~GRGraphicsMgrImp();

    bool Init();
    void Render();
    void StopRendering();

private:
    struct TransparencyLists;

    static void DrawSyncCallback(u16 uiToken);
    void PostInit();
    void InitDisplayBuffers();
    void InitRenderState();
    void ShowFirstPicture();
    void BuildLookUpTextures();

    void Flip(bool bProfile, bool bFirstFrame);
    void CopyEFBToXFB();
    void UpdateGamma(bool bHomeMenuActive);

    void PreRender();
    void RenderCameras();
    void RenderSolids(GRCamera* pCam, u32 uiRenderFlags, TransparencyLists& lists);
    void RenderEffects(GRCamera* pCam, u32 uiRenderFlags, TransparencyLists& lists);
    void RenderFirstObjects(GRCamera* pCam);
    void RenderDomes(GRCamera* pCam);
    void RenderProcMesh(GRCamera* pCam);

    void RenderObjectsBegin(GRCamera* pCam);
    void RenderObjects(GRCamera* pCam, GRTransparencyList* pTransList,
                       GRTransparencyList* pTransFirstList);
    void RenderObject(GRCamera* pCam, GO3dObj& obj, float fDistance, GRTransparencyList* pTransList,
                      GRTransparencyList* pTransFirstList);
    void RenderDeferredObjectsList(GRCamera* pCam, RenderObjListNode* pList, u32 uiCount);
    void RenderObjectsEnd(GRCamera* pCam);
    void RenderEmitters(GRCamera* pCam, GRTransparencyList* pTransList,
                        GRTransparencyList* pTransNoZList);

    void Setup3dObjShadows();
    void SetupLightShadows();
    void RenderShadows(GRCamera* pCam);
    void Render3dObjShadows(GRMainCamera& cam, u32 uiSlot);
    void RenderLightShadows(const GRMainCamera& cam, u32 uiSlot);

    void ProcessInGameScreenShot();
    void GrabScreenshot();
    void ReportScreenshot();

    BUHeapArray<u8> mpFifoBuf;
    BUHeapArray<u8> mDisplayMemory;
    u8* mpFrameBuffer[2] = {}; ///< One is shown while the other is filled.
    u32 muiCurFrameBufferID = 0;
    u32 muiXFBHeightOffset = 0;
    BUHeapArray<u8> mLookUpTexels;
    BUOwned<GRLightsMgr> mpLightsMgr;
    BUOwned<GRLightGridsMgr> mpLightGridsMgr;

    bool mbVideoRunning = false;
    bool mbHomeMenuWasActive = false;
    u32 muiRetraceOfLastFlip = 0;
    BUTimer mTimeSinceLastVSync;

    bool mbScreenshotReady = false;
    ScreenshotTakenResults_e meScreenshotResult = kScreenshotTakenResult_Failure;
};

/// Copies a rectangle of the frame buffer into a texture's memory, at half the size if asked; with
/// an area, only those texels of the texture are written (see GXSetTexCopyDstArea).
void CopyFramebuffer(u32 uiX, u32 uiY, u32 uiWidth, u32 uiHeight, bool bMinimize, void* pvBuffer,
                     GXTexFmt format, bool bFilter, bool bClear, const GXBounds* pArea = nullptr);
