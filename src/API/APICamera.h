#pragma once

#include "API/APIFlags.h"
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

/// How WorldToScreen reports a point.
enum WorldToScreenFlags_e : u32 {
    kWorldToScreen_None = 0,
    kWorldToScreen_Unclamped = 0x1, ///< A point off the view is not brought back to its edge.
};
API_FLAG_OPERATORS(WorldToScreenFlags_e)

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

/// The flags of a shadow map's cascades. This console draws no shadow maps, so the engine gives no
/// bit a meaning.
enum ShadowCascadeFlags_e : u32 {
    kShadowCascadeFlag_None = 0,
};
API_FLAG_OPERATORS(ShadowCascadeFlags_e)

/// Shadow maps of other consoles: accepted, never read.
struct ShadowMapParams {
    u32 uiSizeOf = sizeof(ShadowMapParams);
    float fAttenDist = 0.0f, fDepthBias = 0.0f, fDepthBiasScale = 0.0f;
    u32 uiNbCascades = 0;
    ShadowCascadeFlags_e uiCascadeFlags = kShadowCascadeFlag_None;
    bool bActive = false;
    Cascade Cascades[4] = {};
    bool bAutoCascade = false;
    float fFarDist = 0.0f, fRepartition = 0.0f, fBlendPercent = 0.0f;
    u32 uiNbDirLightShadow = 0, uiNbSpotAndAreaShadow = 0, uiNbPointShadow = 0;
};
static_assert(sizeof(ShadowMapParams) == 136);
static_assert(offsetof(ShadowMapParams, uiCascadeFlags) == 20);
static_assert(offsetof(ShadowMapParams, Cascades) == 28);
static_assert(offsetof(ShadowMapParams, fFarDist) == 112);

// Projection, view and post effects of cameras. SetRenderCam shows one in a slot from 0 to 3.
// WorldToScreen gives fractions of the view from its top left, and a negative depth behind the
// camera. A post effect is switched off with null; its getter returns whether it is on, and copies
// its settings unless the camera resolves to nothing. Every query may be null.
#define APICamera_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    /* The near plane's distance in metres; one not above 0 changes nothing. */                    \
    ENTRY(SetNearClipping, void(GameObjHandle, GetObjParams*, float fNear))                        \
    /* The near plane's distance in metres; -1 for none. */                                        \
    ENTRY(GetNearClipping, float(GameObjHandle, GetObjParams*))                                    \
    /* The far plane's distance in metres; one not beyond the near plane changes nothing. */       \
    ENTRY(SetFarClipping, void(GameObjHandle, GetObjParams*, float fFar))                          \
    /* The far plane's distance in metres; -1 for none. */                                         \
    ENTRY(GetFarClipping, float(GameObjHandle, GetObjParams*))                                     \
    /* The vertical field of view, in radians. */                                                  \
    ENTRY(SetFOVAngle, void(GameObjHandle, GetObjParams*, float fRadians))                         \
    /* The vertical field of view, in radians; -1 for none. */                                     \
    ENTRY(GetFOVAngle, float(GameObjHandle, GetObjParams*))                                        \
    /* Width over height of the view; its screen's own ratio makes it follow the screen. */        \
    ENTRY(SetAspectRatio, void(GameObjHandle, GetObjParams*, float fRatio))                        \
    /* Width over height of the view; -1 for none. */                                              \
    ENTRY(GetAspectRatio, float(GameObjHandle, GetObjParams*))                                     \
    /* The part of its screen that it draws to, as fractions from the top left; any outside [0, 1] \
     * refuses it. */                                                                              \
    ENTRY(SetViewRect, void(GameObjHandle, GetObjParams*, const BURect&))                          \
    /* That part of the screen; the whole of it for none. */                                       \
    ENTRY(GetViewRect, void(GameObjHandle, GetObjParams*, BURect&))                                \
    /* Shows the first camera selected in a screen slot from 0 to 3, activating it if need be;     \
     * nothing for a bad slot. */                                                                  \
    ENTRY(SetRenderCam, void(GameObjHandle, GetObjParams*, u32 uiSlot))                            \
    /* The camera shown in that slot; kGameObjHandleInvalid if none or a bad slot. */              \
    ENTRY(GetRenderCam, GameObjHandle(u32 uiSlot))                                                 \
    /* Perspective or parallel projection, zoomed or not. */                                       \
    ENTRY(SetMode, void(GameObjHandle, GetObjParams*, CamTypes_e))                                 \
    /* Has another camera decide what it sees; invalid for its own view. */                        \
    ENTRY(SetClipCam, void(GameObjHandle, GetObjParams*, GameObjHandle hClipCam, GetObjParams*))   \
    /* It draws only objects whose camera mask shares a bit with this. */                          \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    /* Its render mask; 0 for none. */                                                             \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ResetLODTransition, void(GameObjHandle, GetObjParams*))                            \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetLODTransitionResetDistance, void(GameObjHandle, GetObjParams*, float))                \
    /* Copies its motion-blur settings; whether the effect is on. */                               \
    ENTRY(PostFxGetMotionBlur, bool(GameObjHandle, GetObjParams*, PostFx_MotionBlur&))             \
    /* Sets its motion blur; null switches it off. */                                              \
    ENTRY(PostFxSetMotionBlur, void(GameObjHandle, GetObjParams*, const PostFx_MotionBlur*))       \
    /* Copies its radial-blur settings; whether the effect is on. */                               \
    ENTRY(PostFxGetRadialBlur, bool(GameObjHandle, GetObjParams*, PostFx_RadialBlur&))             \
    /* Sets its radial blur; null switches it off. */                                              \
    ENTRY(PostFxSetRadialBlur, void(GameObjHandle, GetObjParams*, const PostFx_RadialBlur*))       \
    /* Always false: clears the record, there being no heat vision on this console. */             \
    ENTRY(PostFxGetHeatVision, bool(GameObjHandle, GetObjParams*, PostFx_HeatVision&))             \
    /* Does nothing on this console. */                                                            \
    ENTRY(PostFxSetHeatVision, void(GameObjHandle, GetObjParams*, const PostFx_HeatVision*))       \
    /* Copies its heat-haze settings; whether the effect is on. */                                 \
    ENTRY(PostFxGetHeatHaze, bool(GameObjHandle, GetObjParams*, PostFx_HeatHaze&))                 \
    /* Sets its heat haze, offsets clamped to [-1, 1); null switches it off. */                    \
    ENTRY(PostFxSetHeatHaze, void(GameObjHandle, GetObjParams*, const PostFx_HeatHaze*))           \
    /* Copies its depth-of-field settings; whether the effect is on. */                            \
    ENTRY(PostFxGetDOF, bool(GameObjHandle, GetObjParams*, PostFx_DOF&))                           \
    /* Sets its depth of field; null switches it off. */                                           \
    ENTRY(PostFxSetDOF, void(GameObjHandle, GetObjParams*, const PostFx_DOF*))                     \
    /* Copies its fog settings; whether the effect is on. */                                       \
    ENTRY(PostFxGetFog, bool(GameObjHandle, GetObjParams*, PostFx_Fog&))                           \
    /* Sets its fog, distances in metres; null switches it off. */                                 \
    ENTRY(PostFxSetFog, void(GameObjHandle, GetObjParams*, const PostFx_Fog*))                     \
    /* Does nothing on this console and leaves the record. */                                      \
    ENTRY(ShadowMapGetParams, void(GameObjHandle, GetObjParams*, ShadowMapParams&))                \
    /* Does nothing on this console. */                                                            \
    ENTRY(ShadowMapSetParams, void(GameObjHandle, GetObjParams*, const ShadowMapParams*))          \
    /* Copies its colour-table settings; whether the effect is on. */                              \
    ENTRY(PostFxGetColorization, bool(GameObjHandle, GetObjParams*, PostFx_Colorization&))         \
    /* Sets its colour tables; on only with a factor above 0 and its textures; null switches it    \
     * off. */                                                                                     \
    ENTRY(PostFxSetColorization, void(GameObjHandle, GetObjParams*, const PostFx_Colorization*))   \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxGetFishEye, bool(GameObjHandle, GetObjParams*, PostFx_FishEye&))             \
    /* Does nothing on this console. */                                                            \
    ENTRY(PostFxSetFishEye, void(GameObjHandle, GetObjParams*, const PostFx_FishEye*))             \
    /* Copies its edge-filter settings; whether the effect is on. */                               \
    ENTRY(PostFxGetEdgeFilter, bool(GameObjHandle, GetObjParams*, PostFx_EdgeFilter&))             \
    /* Sets its edge filter; on only with a width above 0; null switches it off. */                \
    ENTRY(PostFxSetEdgeFilter, void(GameObjHandle, GetObjParams*, const PostFx_EdgeFilter*))       \
    /* Copies its grain settings; whether the effect is on. */                                     \
    ENTRY(PostFxGetGrain, bool(GameObjHandle, GetObjParams*, PostFx_Grain&))                       \
    /* Sets its grain; on only with its texture and a factor above 0; null switches it off. */     \
    ENTRY(PostFxSetGrain, void(GameObjHandle, GetObjParams*, const PostFx_Grain*))                 \
    /* Copies its halo settings; whether the effect is on. */                                      \
    ENTRY(PostFxGetHalo, bool(GameObjHandle, GetObjParams*, PostFx_Halo&))                         \
    /* Sets its halo; on only with factor and radiance above 0; null switches it off. */           \
    ENTRY(PostFxSetHalo, void(GameObjHandle, GetObjParams*, const PostFx_Halo*))                   \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ShadowMapSetTransitionTime, void(float))                                           \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxGetCameraMotionBlur,                                                         \
                bool(GameObjHandle, GetObjParams*, PostFx_CameraMotionBlur&))                      \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxSetCameraMotionBlur,                                                         \
                void(GameObjHandle, GetObjParams*, const PostFx_CameraMotionBlur*))                \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ShadowMapResetTransitionTime, void())                                              \
    /* Whether a world sphere, radius in metres, lies at least partly in its last frustum; false   \
     * unless it is drawn. */                                                                      \
    ENTRY(IsSphereInFrustum,                                                                       \
          bool(GameObjHandle, GetObjParams*, const BUVector3& vCentre, float fRadius))             \
    /* Has it draw into a texture through that rectangle (null: all); the slot, or 0xFFFFFFFF. */  \
    ENTRY(SetRenderToTextureCamera,                                                                \
          u32(GameObjHandle, GetObjParams*, ResourceHandle hTexture, const BURect* pViewRect))     \
    /* Which screen it draws on; nothing for a bad one. */                                         \
    ENTRY(SetCamScreen, void(GameObjHandle, GetObjParams*, Screens_e))                             \
    /* Which screen it draws on; kScreen_Main for none. */                                         \
    ENTRY(GetCamScreen, Screens_e(GameObjHandle, GetObjParams*))                                   \
    /* A world point as fractions of its view from the top left, and depth; (0, 0, -1) for none.   \
     */                                                                                            \
    ENTRY(WorldToScreen, void(GameObjHandle, GetObjParams*, const BUVector3& vPoint,               \
                              WorldToScreenFlags_e uiFlags, BUVector3& vOnScreen))                 \
    /* Copies its bloom settings; whether the effect is on. */                                     \
    ENTRY(PostFxGetBloom, bool(GameObjHandle, GetObjParams*, PostFx_HDR&))                         \
    /* Sets its bloom; null switches it off. */                                                    \
    ENTRY(PostFxSetBloom, void(GameObjHandle, GetObjParams*, const PostFx_HDR*))                   \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetDrawMask, void(GameObjHandle, GetObjParams*, HUDWndHandle, bool, bool))         \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxGetBokeh, bool(GameObjHandle, GetObjParams*, PostFx_Bokeh&))                 \
    /* Does nothing on this console. */                                                            \
    ENTRY(PostFxSetBokeh, void(GameObjHandle, GetObjParams*, const PostFx_Bokeh*))                 \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxGetSSAO, bool(GameObjHandle, GetObjParams*, PostFx_SSAO&))                   \
    /* Does nothing on this console. */                                                            \
    ENTRY(PostFxSetSSAO, void(GameObjHandle, GetObjParams*, const PostFx_SSAO*))                   \
    /* Does nothing on this console. */                                                            \
    ENTRY(StereoRenderingSetParams, void(GameObjHandle, GetObjParams*, float, float, float))       \
    /* Does nothing on this console and leaves all three. */                                       \
    ENTRY(StereoRenderingGetParams, void(GameObjHandle, GetObjParams*, float&, float&, float&))    \
    /* Does nothing on this console. */                                                            \
    ENTRY(QueryVisibility, void(const VisibilityQueryParams&))                                     \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetShadowSelectorObj, void(GameObjHandle, GetObjParams*, GameObjHandle))           \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxGetGodRays, bool(GameObjHandle, GetObjParams*, PostFx_GodRays&))             \
    /* Does nothing on this console. */                                                            \
    ENTRY(PostFxSetGodRays, void(GameObjHandle, GetObjParams*, const PostFx_GodRays*))             \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxGetFXAA, bool(GameObjHandle, GetObjParams*, PostFx_FXAA&))                   \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(PostFxSetFXAA, void(GameObjHandle, GetObjParams*, const PostFx_FXAA*))             \
    /* Does nothing: this console lights every camera forward. */                                  \
    ENTRY(SetRenderingMode, void(GameObjHandle, GetObjParams*, CameraRenderingMode_e))             \
    /* Keeps a best-occluders flag that nothing on this console reads. */                          \
    ENTRY(RenderBestOccluders, void(GameObjHandle, GetObjParams*, bool))                           \
    /* The width and height in metres that a parallel projection shows. */                         \
    ENTRY(SetParallelViewArea, void(GameObjHandle, GetObjParams*, float fWidth, float fHeight))    \
    /* That width and height in metres; 1 and 1 for none. */                                       \
    ENTRY(GetParallelViewArea, void(GameObjHandle, GetObjParams*, float& fWidth, float& fHeight))  \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(GlobalSpecularColorSet, void(GameObjHandle, GetObjParams*, const BUVector3&))      \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(GlobalSpecularColorGet, void(GameObjHandle, GetObjParams*, BUVector3&))            \
    /* Turns a distance into one that looks the same at any field of view; 1 for none. */          \
    ENTRY(GetFOVDistanceMultiplier, float(GameObjHandle, GetObjParams*))                           \
    /* Whether its picture is mirrored left to right. */                                           \
    ENTRY(SetMirrorXMode, void(GameObjHandle, GetObjParams*, bool))                                \
    /* Whether its picture is mirrored left to right. */                                           \
    ENTRY(GetMirrorXMode, bool(GameObjHandle, GetObjParams*))
API_DECLARE_TABLE(APICamera, 75);
