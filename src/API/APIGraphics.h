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
// first.
#define APIGraphics_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    ENTRY(TextureGetInfo, void(ResourceHandle, TextureInfo&))                                      \
    ENTRY(GetScreenWidth, u32(Screens_e))                                                          \
    ENTRY(GetScreenHeight, u32(Screens_e))                                                         \
    ENTRY(AddDome, void(GameObjHandle, GetObjParams*, u32 uiPriority))                             \
    ENTRY(RemoveDome, void(GameObjHandle, GetObjParams*))                                          \
    ENTRY(ClearScreen, void(const BUVector4& vColor, Screens_e))                                   \
    ENTRY(IsWidescreen, bool(Screens_e))                                                           \
    ENTRY(GetScreenCount, u32())                                                                   \
    UNAVAILABLE(GetDisplayCaps, DisplayCaps&())                                                    \
    ENTRY(TakeScreenShot, void(const char* zFileName))                                             \
    UNAVAILABLE(SetLogicDisplayMgr, void(GameObjHandle, GetObjParams*))                            \
    UNAVAILABLE(SetTimeOfLODTransition, void(float))                                               \
    UNAVAILABLE(SetDefaultRenderingFlags, void(u32))                                               \
    ENTRY(GetAspectRatio, float(Screens_e))                                                        \
    ENTRY(SetDisplayParameters, void(const DisplayParams&))                                        \
    ENTRY(GetDisplayParameters, void(DisplayParams&))                                              \
    UNAVAILABLE(IsDisplaySupported, bool(const DisplayParams&))                                    \
    UNAVAILABLE(IsBuildingShaders, bool())                                                         \
    UNAVAILABLE(EnableLightPrePassLighting, void(bool))                                            \
    ENTRY(TextureReplace, void(ResourceHandle hTarget, ResourceHandle hSource))                    \
    UNAVAILABLE(SetShadowMapSceneBox, void(const BUBox*))                                          \
    UNAVAILABLE(SetLightShaftColor, void(const BUVector4&))                                        \
    ENTRY(FindLightGridIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                            \
    ENTRY(SetLightGridActive, void(EnvironmentHandle, u32 uiGrid, bool))                           \
    ENTRY(IsLightGridActive, bool(EnvironmentHandle, u32 uiGrid))                                  \
    UNAVAILABLE(IsGameRunningInHD, bool())                                                         \
    ENTRY(ClippableSphereRegister, ClippableSphereHandle(const BUVector3& vCentre, float fRadius)) \
    ENTRY(ClippableSphereUnregister, void(ClippableSphereHandle))                                  \
    ENTRY(ClippableSphereSetSphere,                                                                \
          void(ClippableSphereHandle, const BUVector3& vCentre, float fRadius))                    \
    ENTRY(ClippableSphereGetSphere,                                                                \
          bool(ClippableSphereHandle, BUVector3 & vCentre, float& fRadius))                        \
    ENTRY(ClippableSphereSetRenderCamMask, void(ClippableSphereHandle, u32 uiMask))                \
    ENTRY(ClippableSphereGetRenderCamMask, u32(ClippableSphereHandle))                             \
    ENTRY(ClippableSphereIsValid, bool(ClippableSphereHandle))                                     \
    ENTRY(ClippableSphereIsVisible, bool(ClippableSphereHandle))                                   \
    ENTRY(MotionTrailGLCreate, u32(ResourceHandle, float fWidth))                                  \
    ENTRY(MotionTrailGLDestroy, void(u32 uiTrail))                                                 \
    ENTRY(MotionTrailGLAddNewPoint, void(u32 uiTrail, const BUVector3&))                           \
    ENTRY(RayIntersectBeginCache, void(const BUVector3& vOrigin, const BUVector3& vRay,            \
                                       float fRadius, GRRayIntersectionCache&))                    \
    ENTRY(RayIntersectEndCache, void(const GRRayIntersectionCache&))                               \
    ENTRY(RayIntersect,                                                                            \
          bool(const GRRayIntersectionCache&, const GRRayIntersectionIn&, GRRayIntersectionOut&))  \
    ENTRY(SetEnvMapTexture, void(u32 uiType, ResourceHandle))                                      \
    UNAVAILABLE(IsStereo3DModeSupported, bool(Stereo3DRenderMode_e))                               \
    UNAVAILABLE(ImageCodecEncodeIsSupported, bool(GRImageFormat_e))                                \
    UNAVAILABLE(ImageCodecDecodeIsSupported, bool(GRImageFormat_e))                                \
    UNAVAILABLE(ImageCodecEncodeGetRequiredSize, u32(GRImageFormat_e, u16 uiWidth, u16 uiHeight))  \
    UNAVAILABLE(ImageCodecDecodeGetRequiredSize, u32(GRImageFormat_e, void* pData, u32 uiSize))    \
    ENTRY(DynamicTextureCreate, DynamicTextureHandle(u16 uiWidth, u16 uiHeight))                   \
    ENTRY(DynamicTextureDestroy, bool(DynamicTextureHandle))                                       \
    ENTRY(DynamicTextureRescale, void(DynamicTextureHandle hSource, DynamicTextureHandle hTarget,  \
                                      GameObjHandle, GetObjParams*))                               \
    ENTRY(DynamicTextureReplaceTexture, void(DynamicTextureHandle, ResourceHandle))                \
    ENTRY(DynamicTextureRestoreTexture, void(DynamicTextureHandle, ResourceHandle))                \
    UNAVAILABLE(SetCubeMapIDOffset_deprecated, void(u32))                                          \
    ENTRY(MotionTrailGLSetOpacity, void(u32 uiTrail, float fOpacity))                              \
    ENTRY(SetTimeOfDistanceFadeTransition, void(float fSeconds))                                   \
    ENTRY(GetTimeOfDistanceFadeTransition, float())                                                \
    ENTRY(ImageCodecEncode, ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageData&,        \
                                                GRImageFormat_e, void*, u32))                      \
    ENTRY(ImageCodecDecode, ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageFormat_e,     \
                                                void*, u32, GRImageData&))                         \
    ENTRY(DynamicTextureSaveImage, ImageCodecResults_e(GameObjHandle, GetObjParams*,               \
                                                       DynamicTextureHandle, const GRImageData&))  \
    ENTRY(DynamicTextureLoadImage,                                                                 \
          ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageData&, DynamicTextureHandle))   \
    ENTRY(DynamicTextureSaveToFile,                                                                \
          ImageCodecResults_e(GameObjHandle, GetObjParams*, DynamicTextureHandle, GRImageFormat_e, \
                              char*))                                                              \
    ENTRY(DynamicTextureLoadFromFile,                                                              \
          ImageCodecResults_e(GameObjHandle, GetObjParams*, GRImageFormat_e, char*,                \
                              DynamicTextureHandle))                                               \
    ENTRY(DynamicTextureFileExists, ImageCodecResults_e(GameObjHandle, GetObjParams*, char*))      \
    ENTRY(DynamicTextureDeleteFile, ImageCodecResults_e(GameObjHandle, GetObjParams*, char*))      \
    UNAVAILABLE(DynamicTextureCheckFileDestination, bool(DynamicTextureDevices_e))                 \
    UNAVAILABLE(DynamicTextureSetFileDestination,                                                  \
                bool(GameObjHandle, GetObjParams*, DynamicTextureDevices_e))                       \
    UNAVAILABLE(ImageCodecSetQuality, void(GRImageFormat_e, EncoderQuality_e))                     \
    UNAVAILABLE(GetTargetFramerate, TargetFramerate_e())                                           \
    UNAVAILABLE(SetTargetFramerate, void(TargetFramerate_e))                                       \
    ENTRY(SetFovMultiplierReference, void(float fRadians))                                         \
    ENTRY(GetFovMultiplierReference, float())                                                      \
    ENTRY(DynamicTextureGrabScreenshot, bool(DynamicTextureHandle, GameObjHandle hOwner,           \
                                             GetObjParams*, bool bSkipHUDs, Screens_e))
API_DECLARE_TABLE(APIGraphics, 71);
