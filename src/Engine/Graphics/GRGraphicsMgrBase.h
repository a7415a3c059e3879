#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIGraphicsTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Math/BURect.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/FX/GRDecalsMgr.h"
#include "Engine/Graphics/FX/GRFoliageMgr.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/FX/GRWebMgr.h"
#include "Engine/Graphics/GRCubeMapInfos.h"
#include "Engine/Graphics/ProbeSet/GRProbeSetMgr.h"
#include "Engine/Graphics/Shadows/GR3dObjShadowsMgr.h"

class GO3dObj;
class GRDelayedDeletion;
class GRDynamicTexture;
class GROctree;
class GROctreeObjInstance;
class GRTexture;
struct Text3DInfo;

/// An instance of an environment that is in the camera's way, or was a moment ago.
struct FadingEnvInstance : BUListNode<FadingEnvInstance> {
    explicit FadingEnvInstance(GROctreeObjInstance* pInstance) : mpInstance(pInstance) {}

    GROctreeObjInstance* mpInstance;
    float mfCurrentOpacity = 1.0f;
    float mfOpacityTarget = 0.0f;
};

/// The portable layer of the graphics manager: what is registered to be drawn, and the upkeep
/// between frames. Main thread only, except DelayedDelete.
class GRGraphicsMgrBase {
public:
    static constexpr u32 kMaxDomes = 16;
    static constexpr u32 kMaxRenderFirstObjs = 12;
    static constexpr u32 kMaxDynamicTextures = 32;

    /// Each does nothing if there is nothing to do.
    void AddHaloedObj(GO3dObj* pObj);
    void RemoveHaloedObj(GO3dObj* pObj);

    /// Returns how many it wrote. The buffer needs room for all of mHaloedObjArray.
    u32 GetVisibleHaloedObjs(GO3dObj** ppOutBuf, const GRCamera* pCam) const;

    // Cube maps

    void SetActiveEnvMap(u32 uiNbEnvMap, const GRCubeMapInfos* pInfos);

    /// The logic's own choice for a type; the invalid handle is no texture.
    void SetEnvMapTexture(u32 uiTypeID, ResourceHandle hTexture);

    /// Has the environments offer theirs again, the newest last. The logic's choices stay.
    void RefreshActiveEnvMap();
    void ClearActiveEnvMap(bool bClearGLOverride);

    void AddEnvText3DInfo(Text3DInfo* pInfo);
    void RemoveEnvText3DInfo(Text3DInfo* pInfo);
    /// After a language change: the environments' texts that are the plain text of a string
    /// fetch it again; a text made with arguments, or given whole by the logic, stays.
    void UpdateActiveLanguage();

    /// These instances fade out from now on, and all others back in.
    void InsertNewFadingInstances(u32 uiInstanceCount, GROctreeObjInstance* const* ppInstances);

    /// As 0x00RRGGBB. It is only kept for the logic: frames begin black.
    [[nodiscard]] u32 GetClearColor(Screens_e eScreen) const { return muiClearColor[eScreen]; }
    void SetClearColor(Screens_e eScreen, const CMRGBA* pColor);

    /// Turns a part of the picture, in fractions from its bottom left, into view space at a depth.
    static void GetScreenZoomRectFromProj(const BURect& zoom, const BUMatrix& proj, float fDepth,
                                          BURect& out);

    // Projection into the environments

    static constexpr u32 kProjectionPlaneCount = 6;

    /// Room for all the pieces that a query of the clipping manager can give.
    static constexpr u32 kRaycastBufferCount = 2048;

    /// For a box of that half width between two points: its outward planes, its half axes and
    /// centre, and the matrix that maps it to the unit cube. False if there is no such box.
    static bool ComputeClippingPlanesFromDecalInfo(const BUVector3& vFrom, const BUVector3& vTo,
                                                   const BUVector3& vUp, float fRadius,
                                                   BUPlane* pPlanes, BUMatrix& clippingMat,
                                                   BUMatrix& invViewToProj);

    /// `fNear` is measured backwards.
    static void ComputeClippingPlanes(float fHalfWidth, float fNear, float fFar,
                                      const BUMatrix& viewMat, BUPlane* pPlanes);

    // Nothing draws zones on this console, so their triangles need no lock.
    void EnterZoneTriangulationCS() {}
    void LeaveZoneTriangulationCS() {}

    void DelayedDelete(GRDelayedDeletion* pObj);

    /// Deletes what was let go of more than that many frames ago, as far as time allows.
    void UpdateDelayedDeletion(u32 uiDelayedFrameCount);

    /// Makes an empty texture. The invalid handle, and null, if there are too many.
    DynamicTextureHandle DynamicTextureGetNewHandle(GRTexture** ppTexture);
    [[nodiscard]] GRDynamicTexture* DynamicTextureGetObject(DynamicTextureHandle hTexture) const;

    /// Has the next frame copied into a texture of the screen's size, without movies and HUD. The
    /// owner hears of it a frame later. It replaces a request that has not been answered.
    void DynamicTextureGrabScreenshot(DynamicTextureHandle hTexture, GameObjHandle hOwner,
                                      bool bSkipHUDs, Screens_e eScreen);

    static inline BUHandle<GROctree, 1536> sOctreeHandles;

    u32 muiOctreeCount = 0;
    BUList<GROctree> mpOctree; ///< The registered environments, newest first.
    u32 muiCurCamIdx = 0;      ///< The slot of the camera that is being drawn.
    GRClippingMgr mClipMgr;
    GRFoliageMgr mFoliageMgr;
    GRMotionTrailMgr mMotionTrailMgr;
    GRWebMgr mWebMgr;
    GRDecalsMgr mDecalsMgr;
    GR3dObjShadowsMgr m3dObjShadowsMgr;
    u32 muiOctreeUnregisterCount = 0; ///< Tells caches of triangles that theirs may be gone.
    float mfFOVMultiplierReference = 1.0f;
    float mfInvFadeDistTransitionTime = 2.0f; ///< 1 / the seconds that a distance fade takes.

    GameObjHandle mhDomes[kMaxDomes] = {}; ///< In drawing order.
    u32 muiDomePriority[kMaxDomes] = {};
    u32 muiNbDomes = 0;
    BUArray<GO3dObj*> mHaloedObjArray{16, 16};
    GRProbeSetMgr mProbeSetMgr;
    BUInlineArray<GameObjHandle, kMaxRenderFirstObjs> mhRenderFirstObjs;

    Screens_e muiCurRenderingScreen = kScreen_Main;
    u32 muiScreenWidth[kScreen_Count] = {};
    u32 muiScreenHeight[kScreen_Count] = {};
    float mfAspectRatio[kScreen_Count] = {4.0f / 3.0f};
    BURect mScreenViewport[kScreen_Count] = {};
    u32 muiClearColor[kScreen_Count] = {};
    bool mbShouldTerminate = false;

    BUDoubleList<Text3DInfo> mMatText3DInfoList;
    BUCriticalSection mMatText3DInfoCritical;

    bool mbTakeScreenshot = false;
    bool mbScreenshotSkipHuds = false;
    DynamicTextureHandle mhScreenshotTarget = kDynamicTextureHandleInvalid;
    CMScreenshotType_e miScreenshotType = kCMScreenshotType_Engine;
    GameObjHandle mhScreenshotOwner = kGameObjHandleInvalid;
    u32 muiScreensToGrabBitArray = 0;

    // Both count the frames whose drawing has begun.
    u32 muiDrawFrame = 0;
    u32 muiRenderedFrame = 0;

    BUBox mShadowMapSceneBBox{};
    bool mbShadowMapSceneBBoxDirty = true;
    BUHash<GRCubeMapInfos> mEnvMapInfosHash{13};

    BUList<FadingEnvInstance> mpFadingEnvInstances;
    float mfFadingTimeForEnvInstance = 0.5f; ///< Seconds from opaque to invisible.
    float mfFadingOpacityTarget = 0.2f;      ///< Where a fade stops.

protected:
    GRGraphicsMgrBase() = default;
    ~GRGraphicsMgrBase();

    void UpdateFadingEnvInstances(float fDeltaT);
    void ForgetFadingInstancesOf(const GROctree* pOctree);

    GRDynamicTexture* mppDynamicTextures[kMaxDynamicTextures] = {};

private:
    void DeleteAgedObjects(GRDelayedDeletion*& pList, u32 uiDelayedFrameCount) const;
    void EndFade(FadingEnvInstance* pFading);

    GRDelayedDeletion* mpDelayedDeleteObj = nullptr; ///< Newest first.
    BUCriticalSection mDelayedDeletionCS;
};
