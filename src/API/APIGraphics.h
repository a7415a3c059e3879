#pragma once

#include "API/APIDisplayTypes.h"
#include "API/APIGameObjTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUShapes.h"
#include "BaseUtils/Math/BUVector4.h"

/// Triangles of the environment, three vertices each.
struct GRRayIntersectionCache {
    GRVertex* pVertices = nullptr;
    u16 uiVertexCount = 0;
    u16 uiBufferSize = 0; ///< In vertices.
};

struct GRRayIntersectionIn {
    BUVector3 vOrigin;
    BUVector3 vRay; ///< The whole segment.
};

struct GRRayIntersectionOut {
    BUVector3 vIntersectionPoint;
    BUVector3 vNormal;
};

// The display, textures, sky domes, spheres that tell whether they are in view, and rays against
// what is drawn of the environment. A ray cache is ended on the thread that began it, the latest
// first. Every query may be null.
#define APIGraphics_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    /* A texture's width and height in texels; zeros for a bad handle. */                          \
    ENTRY(TextureGetInfo, void(ResourceHandle, TextureInfo&))                                      \
    /* A screen's width in pixels; 0 for a bad screen. */                                          \
    ENTRY(GetScreenWidth, u32(Screens_e))                                                          \
    /* A screen's height in pixels; 0 for a bad screen. */                                         \
    ENTRY(GetScreenHeight, u32(Screens_e))                                                         \
    /* Draws each drawn object selected as a sky dome, lower priorities first. */                  \
    ENTRY(AddDome, void(GameObjHandle, GetObjParams*, u32 uiPriority))                             \
    /* Draws each drawn object selected as an ordinary object again. */                            \
    ENTRY(RemoveDome, void(GameObjHandle, GetObjParams*))                                          \
    /* The colour, RGB in [0, 1], that a screen is cleared to each frame; alpha is ignored. */     \
    ENTRY(ClearScreen, void(const BUVector4& vColor, Screens_e))                                   \
    /* Whether a screen's aspect ratio is 1.6 or more. */                                          \
    ENTRY(IsWidescreen, bool(Screens_e))                                                           \
    /* How many screens there are: kScreen_Count. */                                               \
    ENTRY(GetScreenCount, u32())                                                                   \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(GetDisplayCaps, DisplayCaps&())                                                    \
    /* Does nothing on this console: use DynamicTextureGrabScreenshot. */                          \
    ENTRY(TakeScreenShot, void(const char* zFileName))                                             \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetLogicDisplayMgr, void(GameObjHandle, GetObjParams*))                            \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetTimeOfLODTransition, void(float))                                               \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetDefaultRenderingFlags, void(DisplayRenderingFlags_e))                           \
    /* A screen's width over its height; 1 for a bad screen. */                                    \
    ENTRY(GetAspectRatio, float(Screens_e))                                                        \
    /* Brightness and gamma, each clamped to [-1, 1]; a record of another size changes nothing. */ \
    ENTRY(SetDisplayParameters, void(const DisplayParams&))                                        \
    /* The main screen's size, brightness and gamma; a record of another size is left. */          \
    ENTRY(GetDisplayParameters, void(DisplayParams&))                                              \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(IsDisplaySupported, bool(const DisplayParams&))                                    \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(IsBuildingShaders, bool())                                                         \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(EnableLightPrePassLighting, void(bool))                                            \
    /* Makes one texture show another's texels; the same handle twice gives it its own back. */    \
    ENTRY(TextureReplace, void(ResourceHandle hTarget, ResourceHandle hSource))                    \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetShadowMapSceneBox, void(const BUBox*))                                          \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetLightShaftColor, void(const BUVector4&))                                        \
    /* The environment's light grid of that name; 0xFFFFFFFF if none. */                           \
    ENTRY(FindLightGridIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                            \
    /* Switches an environment's light grid on or off; nothing for a bad one. */                   \
    ENTRY(SetLightGridActive, void(EnvironmentHandle, u32 uiGrid, bool))                           \
    /* Whether that light grid is on; false for a bad one. */                                      \
    ENTRY(IsLightGridActive, bool(EnvironmentHandle, u32 uiGrid))                                  \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(IsGameRunningInHD, bool())                                                         \
    /* A world sphere, radius in metres, that the clipping pass tests each frame; 0 if there are   \
     * too many. */                                                                                \
    ENTRY(ClippableSphereRegister, ClippableSphereHandle(const BUVector3& vCentre, float fRadius)) \
    /* Ends such a sphere. */                                                                      \
    ENTRY(ClippableSphereUnregister, void(ClippableSphereHandle))                                  \
    /* Moves such a sphere, in metres; nothing for a bad handle. */                                \
    ENTRY(ClippableSphereSetSphere,                                                                \
          void(ClippableSphereHandle, const BUVector3& vCentre, float fRadius))                    \
    /* Its centre and radius in metres; false, leaving them, for a bad handle. */                  \
    ENTRY(ClippableSphereGetSphere,                                                                \
          bool(ClippableSphereHandle, BUVector3 & vCentre, float& fRadius))                        \
    /* Which cameras test it: those whose mask shares a bit with this. */                          \
    ENTRY(ClippableSphereSetRenderCamMask, void(ClippableSphereHandle, u32 uiMask))                \
    /* Its camera mask; 0 for a bad handle. */                                                     \
    ENTRY(ClippableSphereGetRenderCamMask, u32(ClippableSphereHandle))                             \
    /* Whether the handle names a sphere that the pass has taken in. */                            \
    ENTRY(ClippableSphereIsValid, bool(ClippableSphereHandle))                                     \
    /* Whether a main camera saw it in the last pass. */                                           \
    ENTRY(ClippableSphereIsVisible, bool(ClippableSphereHandle))                                   \
    /* A trail of the logic's own with this look and width in metres; 0xFFFFFFFF if it cannot. */  \
    ENTRY(MotionTrailGLCreate, u32(ResourceHandle, float fWidth))                                  \
    /* Ends such a trail. */                                                                       \
    ENTRY(MotionTrailGLDestroy, void(u32 uiTrail))                                                 \
    /* Adds a world point to such a trail. */                                                      \
    ENTRY(MotionTrailGLAddNewPoint, void(u32 uiTrail, const BUVector3&))                           \
    /* Gathers the drawn environment's triangles about a segment, radius in metres; empty for a    \
     * bad segment. */                                                                             \
    ENTRY(RayIntersectBeginCache, void(const BUVector3& vOrigin, const BUVector3& vRay,            \
                                       float fRadius, GRRayIntersectionCache&))                    \
    /* Gives back what RayIntersectBeginCache took. */                                             \
    ENTRY(RayIntersectEndCache, void(const GRRayIntersectionCache&))                               \
    /* The nearest hit of a segment on the cached triangles; false, leaving the result, if none.   \
     */                                                                                            \
    ENTRY(RayIntersect,                                                                            \
          bool(const GRRayIntersectionCache&, const GRRayIntersectionIn&, GRRayIntersectionOut&))  \
    /* The texture of one kind of environment map; takes effect at once. */                        \
    ENTRY(SetEnvMapTexture, void(u32 uiType, ResourceHandle))                                      \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(IsStereo3DModeSupported, bool(Stereo3DRenderMode_e))                               \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ImageCodecEncodeIsSupported, bool(GRImageFormat_e))                                \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ImageCodecDecodeIsSupported, bool(GRImageFormat_e))                                \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ImageCodecEncodeGetRequiredSize, u32(GRImageFormat_e, u16 uiWidth, u16 uiHeight))  \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ImageCodecDecodeGetRequiredSize, u32(GRImageFormat_e, void* pData, u32 uiSize))    \
    /* A transparent black texture of that size in texels; the invalid handle if it cannot. */     \
    ENTRY(DynamicTextureCreate, DynamicTextureHandle(u16 uiWidth, u16 uiHeight))                   \
    /* Ends a dynamic texture; false while a resource shows it. */                                 \
    ENTRY(DynamicTextureDestroy, bool(DynamicTextureHandle))                                       \
    /* Does nothing: this console cannot rescale a dynamic texture. */                             \
    ENTRY(DynamicTextureRescale, void(DynamicTextureHandle hSource, DynamicTextureHandle hTarget,  \
                                      GameObjHandle, GetObjParams*))                               \
    /* Makes a texture resource show the dynamic texture. */                                       \
    ENTRY(DynamicTextureReplaceTexture, void(DynamicTextureHandle, ResourceHandle))                \
    /* Gives that texture resource its own picture back. */                                        \
    ENTRY(DynamicTextureRestoreTexture, void(DynamicTextureHandle, ResourceHandle))                \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetCubeMapIDOffset_deprecated, void(u32))                                          \
    /* The opacity of a trail of the logic's own, in [0, 1]. */                                    \
    ENTRY(MotionTrailGLSetOpacity, void(u32 uiTrail, float fOpacity))                              \
    /* Seconds that an object takes to fade in or out at its fade distance; nothing for 0. */      \
    ENTRY(SetTimeOfDistanceFadeTransition, void(float fSeconds))                                   \
    /* Those seconds. */                                                                           \
    ENTRY(GetTimeOfDistanceFadeTransition, float())                                                \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(ImageCodecEncode, ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageData&,        \
                                                GRImageFormat_e, void*, u32))                      \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(ImageCodecDecode, ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageFormat_e,     \
                                                void*, u32, GRImageData&))                         \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(DynamicTextureSaveImage, ImageCodecResults_e(GameObjHandle, GetObjParams*,               \
                                                       DynamicTextureHandle, const GRImageData&))  \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(DynamicTextureLoadImage,                                                                 \
          ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageData&, DynamicTextureHandle))   \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(DynamicTextureSaveToFile,                                                                \
          ImageCodecResults_e(GameObjHandle, GetObjParams*, DynamicTextureHandle, GRImageFormat_e, \
                              char*))                                                              \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(DynamicTextureLoadFromFile,                                                              \
          ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageFormat_e, char*,                \
                              DynamicTextureHandle))                                               \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(DynamicTextureFileExists, ImageCodecResults_e(GameObjHandle, GetObjParams*, char*))      \
    /* Always kImageCodecResult_Failure: this console has no image codec. */                       \
    ENTRY(DynamicTextureDeleteFile, ImageCodecResults_e(GameObjHandle, GetObjParams*, char*))      \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(DynamicTextureCheckFileDestination, bool(DynamicTextureDevices_e))                 \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(DynamicTextureSetFileDestination,                                                  \
                bool(GameObjHandle, GetObjParams*, DynamicTextureDevices_e))                       \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ImageCodecSetQuality, void(GRImageFormat_e, EncoderQuality_e))                     \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(GetTargetFramerate, TargetFramerate_e())                                           \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SetTargetFramerate, void(TargetFramerate_e))                                       \
    /* The field of view, in radians, at which GetFOVDistanceMultiplier is 1; within (0.001, pi).  \
     */                                                                                            \
    ENTRY(SetFovMultiplierReference, void(float fRadians))                                         \
    /* That field of view, in radians. */                                                          \
    ENTRY(GetFovMultiplierReference, float())                                                      \
    /* Copies the next frame of a screen into a dynamic texture; the owner hears                   \
     * kMessage_ScreenshotTaken; false for a bad texture. */                                       \
    ENTRY(DynamicTextureGrabScreenshot, bool(DynamicTextureHandle, GameObjHandle hOwner,           \
                                             GetObjParams*, bool bSkipHUDs, Screens_e))
API_DECLARE_TABLE(APIGraphics, 71);
