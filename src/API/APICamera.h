#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIGraphicsTypes.h"
#include "API/APIHUDTypes.h"
#include "API/APIPostFXTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BURect.h"

#include <cstddef>

enum CamTypes_e : u32 {
    kCamType_Projection,
    kCamType_Parallel,
    kCamType_ZoomedProjection,
    kCamType_ZoomedParallel,
    kCamType_Count,
};

enum CameraRenderingMode_e : u32 {
    kCameraRenderingMode_ForwardLighting,
    kCameraRenderingMode_DeferredLighting,
};

enum WorldToScreenFlags_e : u32 { kWorldToScreen_Unclamped = 0x1 };

struct VisibilityQueryParams {
    GameObjHandle hCamera = kGameObjHandleInvalid;
    GetObjParams* pCamParams = nullptr;
    GameObjHandle hGameObj = kGameObjHandleInvalid;
    GetObjParams* pGOParams = nullptr;
    BUVector3 vSphereOrigin{};
    float fSphereRadius = 0.0f;
    u32 uiUserData = 0;
};

// Effects of other consoles, whose settings this one never reads.
struct PostFx_FishEye {
    float fFactor, fRadius;
};
struct PostFx_CameraMotionBlur {};
struct PostFx_GodRays {};
struct PostFx_FXAA {};

/// One slice of the view that a shadow map covers, from the camera.
struct Cascade {
    float fNearDist, fFarDist;
    float f3dObjThreshold, fCityPropThreshold, fEnvInstanceThreshold;
};
static_assert(sizeof(Cascade) == 20);

/// Shadow maps of other consoles: accepted, never read.
struct ShadowMapParams {
    u32 uiSizeOf = sizeof(ShadowMapParams);
    float fAttenDist = 0.0f, fDepthBias = 0.0f, fDepthBiasScale = 0.0f;
    u32 uiNbCascades = 0, uiCascadeFlags = 0;
    bool bActive = false;
    Cascade Cascades[4] = {};
    bool bAutoCascade = false;
    float fFarDist = 0.0f, fRepartition = 0.0f, fBlendPercent = 0.0f;
    u32 uiNbDirLightShadow = 0, uiNbSpotAndAreaShadow = 0, uiNbPointShadow = 0;
};
static_assert(sizeof(ShadowMapParams) == 136);
static_assert(offsetof(ShadowMapParams, Cascades) == 28);
static_assert(offsetof(ShadowMapParams, fFarDist) == 112);

// Projection, view and post effects of cameras. SetRenderCam shows one in a slot from 0 to 3.
// WorldToScreen gives fractions of the view from its top left, and a negative depth behind the
// camera. A post effect is switched off with null; its getter returns whether it is on.
#define APICamera_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    ENTRY(SetNearClipping, void(GameObjHandle, GetObjParams*, float fNear))                        \
    ENTRY(GetNearClipping, float(GameObjHandle, GetObjParams*))                                    \
    ENTRY(SetFarClipping, void(GameObjHandle, GetObjParams*, float fFar))                          \
    ENTRY(GetFarClipping, float(GameObjHandle, GetObjParams*))                                     \
    ENTRY(SetFOVAngle, void(GameObjHandle, GetObjParams*, float fRadians))                         \
    ENTRY(GetFOVAngle, float(GameObjHandle, GetObjParams*))                                        \
    ENTRY(SetAspectRatio, void(GameObjHandle, GetObjParams*, float fRatio))                        \
    ENTRY(GetAspectRatio, float(GameObjHandle, GetObjParams*))                                     \
    ENTRY(SetViewRect, void(GameObjHandle, GetObjParams*, const BURect&))                          \
    ENTRY(GetViewRect, void(GameObjHandle, GetObjParams*, BURect&))                                \
    ENTRY(SetRenderCam, void(GameObjHandle, GetObjParams*, u32 uiSlot))                            \
    ENTRY(GetRenderCam, GameObjHandle(u32 uiSlot))                                                 \
    ENTRY(SetMode, void(GameObjHandle, GetObjParams*, CamTypes_e))                                 \
    ENTRY(SetClipCam, void(GameObjHandle, GetObjParams*, GameObjHandle hClipCam, GetObjParams*))   \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    UNAVAILABLE(ResetLODTransition, void(GameObjHandle, GetObjParams*))                            \
    ENTRY(SetLODTransitionResetDistance, void(GameObjHandle, GetObjParams*, float))                \
    ENTRY(PostFxGetMotionBlur, bool(GameObjHandle, GetObjParams*, PostFx_MotionBlur&))             \
    ENTRY(PostFxSetMotionBlur, void(GameObjHandle, GetObjParams*, const PostFx_MotionBlur*))       \
    ENTRY(PostFxGetRadialBlur, bool(GameObjHandle, GetObjParams*, PostFx_RadialBlur&))             \
    ENTRY(PostFxSetRadialBlur, void(GameObjHandle, GetObjParams*, const PostFx_RadialBlur*))       \
    ENTRY(PostFxGetHeatVision, bool(GameObjHandle, GetObjParams*, PostFx_HeatVision&))             \
    ENTRY(PostFxSetHeatVision, void(GameObjHandle, GetObjParams*, const PostFx_HeatVision*))       \
    ENTRY(PostFxGetHeatHaze, bool(GameObjHandle, GetObjParams*, PostFx_HeatHaze&))                 \
    ENTRY(PostFxSetHeatHaze, void(GameObjHandle, GetObjParams*, const PostFx_HeatHaze*))           \
    ENTRY(PostFxGetDOF, bool(GameObjHandle, GetObjParams*, PostFx_DOF&))                           \
    ENTRY(PostFxSetDOF, void(GameObjHandle, GetObjParams*, const PostFx_DOF*))                     \
    ENTRY(PostFxGetFog, bool(GameObjHandle, GetObjParams*, PostFx_Fog&))                           \
    ENTRY(PostFxSetFog, void(GameObjHandle, GetObjParams*, const PostFx_Fog*))                     \
    ENTRY(ShadowMapGetParams, void(GameObjHandle, GetObjParams*, ShadowMapParams&))                \
    ENTRY(ShadowMapSetParams, void(GameObjHandle, GetObjParams*, const ShadowMapParams*))          \
    ENTRY(PostFxGetColorization, bool(GameObjHandle, GetObjParams*, PostFx_Colorization&))         \
    ENTRY(PostFxSetColorization, void(GameObjHandle, GetObjParams*, const PostFx_Colorization*))   \
    UNAVAILABLE(PostFxGetFishEye, bool(GameObjHandle, GetObjParams*, PostFx_FishEye&))             \
    ENTRY(PostFxSetFishEye, void(GameObjHandle, GetObjParams*, const PostFx_FishEye*))             \
    ENTRY(PostFxGetEdgeFilter, bool(GameObjHandle, GetObjParams*, PostFx_EdgeFilter&))             \
    ENTRY(PostFxSetEdgeFilter, void(GameObjHandle, GetObjParams*, const PostFx_EdgeFilter*))       \
    ENTRY(PostFxGetGrain, bool(GameObjHandle, GetObjParams*, PostFx_Grain&))                       \
    ENTRY(PostFxSetGrain, void(GameObjHandle, GetObjParams*, const PostFx_Grain*))                 \
    ENTRY(PostFxGetHalo, bool(GameObjHandle, GetObjParams*, PostFx_Halo&))                         \
    ENTRY(PostFxSetHalo, void(GameObjHandle, GetObjParams*, const PostFx_Halo*))                   \
    UNAVAILABLE(ShadowMapSetTransitionTime, void(float))                                           \
    UNAVAILABLE(PostFxGetCameraMotionBlur,                                                         \
                bool(GameObjHandle, GetObjParams*, PostFx_CameraMotionBlur&))                      \
    UNAVAILABLE(PostFxSetCameraMotionBlur,                                                         \
                void(GameObjHandle, GetObjParams*, const PostFx_CameraMotionBlur*))                \
    UNAVAILABLE(ShadowMapResetTransitionTime, void())                                              \
    ENTRY(IsSphereInFrustum,                                                                       \
          bool(GameObjHandle, GetObjParams*, const BUVector3& vCentre, float fRadius))             \
    ENTRY(SetRenderToTextureCamera,                                                                \
          u32(GameObjHandle, GetObjParams*, ResourceHandle hTexture, const BURect* pViewRect))     \
    ENTRY(SetCamScreen, void(GameObjHandle, GetObjParams*, Screens_e))                             \
    ENTRY(GetCamScreen, Screens_e(GameObjHandle, GetObjParams*))                                   \
    ENTRY(WorldToScreen, void(GameObjHandle, GetObjParams*, const BUVector3& vPoint, u32 uiFlags,  \
                              BUVector3& vOnScreen))                                               \
    ENTRY(PostFxGetBloom, bool(GameObjHandle, GetObjParams*, PostFx_HDR&))                         \
    ENTRY(PostFxSetBloom, void(GameObjHandle, GetObjParams*, const PostFx_HDR*))                   \
    UNAVAILABLE(SetDrawMask, void(GameObjHandle, GetObjParams*, HUDWndHandle, bool, bool))         \
    UNAVAILABLE(PostFxGetBokeh, bool(GameObjHandle, GetObjParams*, PostFx_Bokeh&))                 \
    ENTRY(PostFxSetBokeh, void(GameObjHandle, GetObjParams*, const PostFx_Bokeh*))                 \
    UNAVAILABLE(PostFxGetSSAO, bool(GameObjHandle, GetObjParams*, PostFx_SSAO&))                   \
    ENTRY(PostFxSetSSAO, void(GameObjHandle, GetObjParams*, const PostFx_SSAO*))                   \
    ENTRY(StereoRenderingSetParams, void(GameObjHandle, GetObjParams*, float, float, float))       \
    ENTRY(StereoRenderingGetParams, void(GameObjHandle, GetObjParams*, float&, float&, float&))    \
    ENTRY(QueryVisibility, void(const VisibilityQueryParams&))                                     \
    UNAVAILABLE(SetShadowSelectorObj, void(GameObjHandle, GetObjParams*, GameObjHandle))           \
    UNAVAILABLE(PostFxGetGodRays, bool(GameObjHandle, GetObjParams*, PostFx_GodRays&))             \
    ENTRY(PostFxSetGodRays, void(GameObjHandle, GetObjParams*, const PostFx_GodRays*))             \
    UNAVAILABLE(PostFxGetFXAA, bool(GameObjHandle, GetObjParams*, PostFx_FXAA&))                   \
    UNAVAILABLE(PostFxSetFXAA, void(GameObjHandle, GetObjParams*, const PostFx_FXAA*))             \
    ENTRY(SetRenderingMode, void(GameObjHandle, GetObjParams*, CameraRenderingMode_e))             \
    ENTRY(RenderBestOccluders, void(GameObjHandle, GetObjParams*, bool))                           \
    ENTRY(SetParallelViewArea, void(GameObjHandle, GetObjParams*, float fWidth, float fHeight))    \
    ENTRY(GetParallelViewArea, void(GameObjHandle, GetObjParams*, float& fWidth, float& fHeight))  \
    UNAVAILABLE(GlobalSpecularColorSet, void(GameObjHandle, GetObjParams*, const BUVector3&))      \
    UNAVAILABLE(GlobalSpecularColorGet, void(GameObjHandle, GetObjParams*, BUVector3&))            \
    ENTRY(GetFOVDistanceMultiplier, float(GameObjHandle, GetObjParams*))                           \
    ENTRY(SetMirrorXMode, void(GameObjHandle, GetObjParams*, bool))                                \
    ENTRY(GetMirrorXMode, bool(GameObjHandle, GetObjParams*))
API_DECLARE_TABLE(APICamera, 75);
