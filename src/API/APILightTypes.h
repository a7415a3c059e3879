#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjRecords.h"
#include "API/APIResourceTypes.h"

enum LightStructIds_e : u32 {
    kLightStructId_LightInfo = 0x9B6D0000,
    kLightStructId_Shadow3dObjCast,
    kLightStructId_LightShadowCast,
    kLightStructId_ShadowMapCast,
    kLightStructId_AffectingLightsParams,
    kLightStructId_AffectingLightsElem,
    kLightStructId_RadiosityCast,
};

enum LightTypes_e : u32 {
    kLightType_Directionnal,
    kLightType_Point,
    kLightType_Spot,
    kLightType_Ambient,
    kLightType_Area, ///< Never reported: an area light passes for a spot light.
};

struct LightInfo {
    u32 muiStructId = kLightStructId_LightInfo;
    u32 muiSizeof = sizeof(LightInfo);
    u32 muiLightMask = 0;
    BUVector3 mvColor{};
    float mfIntensity = 0.0f;
    float mfRange = 0.0f; ///< It is set only if the next two are equal, and then in their place.
    float mfAttStart = 0.0f;
    float mfAttEnd = 0.0f;
    float mfHotSpot = 0.0f; ///< These two are in radians from the light's axis.
    float mfFallOff = 0.0f;
    LightTypes_e mType = kLightType_Point; ///< Read only.
    ResourceHandle mhResTexture = kResourceHandleInvalid;
    u32 muiShaftPlaneCount = 0;
    float mfShaftAmbient = 0.0f;
    float mfShaftFalloff = 0.0f;
    float mfBeamIntensity = 0.0f;
    float mfBeamDepthAttenuation = 0.0f;
    ResourceHandle mhIrrEnvMap = kResourceHandleInvalid;
    float mfBeamHotSpot = 0.0f; ///< These three are read only.
    float mfBeamFallOff = 0.0f;
    BUVector3 mvBeamOffset{};
    float mfCullDistance = 0.0f;
    float mfFadeDistance = 0.0f;
};
static_assert(sizeof(LightInfo) == 108);

struct Shadow3dObjCast {
    u32 uiStructId = kLightStructId_Shadow3dObjCast;
    u32 uiSizeof = sizeof(Shadow3dObjCast);
    bool bCastShadows = false;
    float fOpacity = 1.0f;
};
static_assert(sizeof(Shadow3dObjCast) == 16);

struct LightShadowCast {
    u32 uiStructId = kLightStructId_LightShadowCast;
    u32 uiSizeof = sizeof(LightShadowCast);
    bool bCastShadows = false;
    float fOpacity = 1.0f;
    u32 uiBlurrinessLevel = 0; ///< From 0 to 7.
};
static_assert(sizeof(LightShadowCast) == 20);

struct ShadowMapCast {
    u32 uiStructId = kLightStructId_ShadowMapCast;
    u32 uiSizeof = sizeof(ShadowMapCast);
    bool bCastShadows = false;
    bool bForceCastShadows = false;
    float fOpacity = 1.0f;
    float fFadeDistance = 0.0f;
    float fCullDistance = 0.0f;
    float fNearPlane = 0.0f;
};
static_assert(sizeof(ShadowMapCast) == 28);

struct RadiosityCast {
    u32 uiStructId = kLightStructId_RadiosityCast;
    u32 uiVersion = sizeof(RadiosityCast);
    bool bCastRadiosity = false;
    float fRadiosityMultiplier = 0.0f;
};
static_assert(sizeof(RadiosityCast) == 16);

/// What a search for the lights that reach a point takes in, and how it weighs them.
enum AffectingLightsFlags_e : u32 {
    kAffectingLights_None = 0,
    kAffectingLights_Directional = 0x1,
    kAffectingLights_Spot = 0x2,
    kAffectingLights_Point = 0x4,
    kAffectingLights_Ambient = 0x8,
    kAffectingLights_LightGrids = 0x10,
    kAffectingLights_UseNormals = 0x20, ///< Against the light's own axis, whatever its kind.
    kAffectingLights_ForceIntensity = 0x40,
    kAffectingLights_UseLuminance = 0x80, ///< Of the light's colour.
    kAffectingLights_Area = 0x100,
    kAffectingLights_IrradianceEnv = 0x200,
};
API_FLAG_OPERATORS(AffectingLightsFlags_e)

/// A point, and room for the strongest lights that reach it. They come in no order.
struct AffectingLightsElem {
    u32 uiStructId = kLightStructId_AffectingLightsElem;
    u32 uiSizeOf = sizeof(AffectingLightsElem);
    BUVector3 vPoint{};
    BUVector3 vNormal{};
    u32 uiLightsToRetrieveCount = 0; ///< The room in each buffer.
    u32 uiRetrievedLightCount = 0;
    GameObjHandle* pLightBuffer = nullptr;
    float* pfIntensityBuffer = nullptr;
    float fLightGridIntensity = 0.0f;
};

struct AffectingLightsParams {
    u32 uiStructId = kLightStructId_AffectingLightsParams;
    u32 uiSizeOf = sizeof(AffectingLightsParams);
    GameObjHandle hLightsToFind = kGameObjHandleGetAll; ///< These two are not consulted.
    GetObjParams objParams{};
    AffectingLightsFlags_e uiFlags = kAffectingLights_None;
    u32 uiLightMask = 0xFFFFFFFF;
    u32 uiRenderCamMask = 0xFFFFFFFF;
    float fForcedIntensity = 1.0f;
    u32 uiInputArraySize = 0;
    AffectingLightsElem* pElemBuffer = nullptr;
};
