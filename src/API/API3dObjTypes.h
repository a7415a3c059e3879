#pragma once

// What 3D objects exchange with the logic.

#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"

#include <cstddef>

enum Obj3DInstanceTypes_e : u32 {
    kObj3DInstanceType_Instance = 0, ///< It shows the data of another object.
    kObj3DInstanceType_Source = 1,   ///< Others show its data.
    kObj3DInstanceType_None = 2,
};

/// A look through the surroundings. Nothing in the engine draws it; the record keeps its place.
struct SeeThroughEnvParams {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(SeeThroughEnvParams);
    ResourceHandle hResTexture = kResourceHandleInvalid;
    float fBaseOpacity = 0.0f;
    BUVector2 vEffectScale = {};
    bool bIsActive = false;
};
static_assert(sizeof(SeeThroughEnvParams) == 28);

struct StaticMorph {
    u32 uiMorphCRC = 0xFFFFFFFF;
    float fMorphFactor = 0.0f;
};
static_assert(sizeof(StaticMorph) == 8);

enum Shadow3dObjOrientationTypes_e : s32 {
    kShadow3dObjOrientationType_Bone = 0,
    kShadow3dObjOrientationType_Light = 1,
    kShadow3dObjOrientationType_Hybrid = 2,
};

enum Shadow3dObjRenderingTypes_e : s32 {
    kShadow3dObjRenderingType_Rendered = 0,
    kShadow3dObjRenderingType_Textured = 1,
    kShadow3dObjRenderingType_Hybrid = 2,
};

enum ShadowBlendTypes_e : s32 {
    kShadowBlendType_Lerp = 0,
    kShadowBlendType_Add = 1,
};

/// The shadow that an object projects on what lies under it.
struct Shadow3dObjParams {
    static constexpr u32 kStructId = 5;

    u32 uiStructId = kStructId;
    u32 uiSizeof = sizeof(Shadow3dObjParams);
    bool bReceiveShadow = false;
    bool bCastShadow = false;
    Shadow3dObjOrientationTypes_e iOrientation = kShadow3dObjOrientationType_Bone;
    u32 uiLightMask = 0;
    BoneID uiShadowBone = kBoneIDNone;
    bool bBoneOffset = false;
    float fReorientIntensity = 0.0f;
    Shadow3dObjRenderingTypes_e iRendering = kShadow3dObjRenderingType_Rendered;
    u32 uiBlurrinessLevel = 0; ///< 0 to 7.
    u32 uiShadowCasterLOD = 0;
    ResourceHandle hResTexture = kResourceHandleInvalid;
    float fShadowSize = 0.0f;
    ShadowBlendTypes_e iBlendType = kShadowBlendType_Lerp;
    float fCamTransitionDist = 0.0f;
    bool bSelfShadowing = false;
    float fOpacity = 0.0f;
    float fShadowGroupDist = 0.0f;
    float fCamFadeDist = 0.0f;
    float fCamClipDist = 0.0f;
    float fEnvFadeDist = 0.0f;
    float fEnvClipDist = 0.0f;
};
static_assert(sizeof(Shadow3dObjParams) == 88);
static_assert(offsetof(Shadow3dObjParams, bSelfShadowing) == 60);
static_assert(offsetof(Shadow3dObjParams, fEnvClipDist) == 84);

/// The shadow that a light throws of an object.
struct LightShadowParams {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(LightShadowParams);
    bool bCastShadow = false;
    u32 uiLightMask = 0;
};
static_assert(sizeof(LightShadowParams) == 16);

struct ShadowMapShadowParams {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(ShadowMapShadowParams);
    bool bCastShadow = false;
    u8 uiShadowMapGeomLOD = 0;
    u8 uiShadowMapGeomLODMax = 0;
    u8 uiPad = 0;
};
static_assert(sizeof(ShadowMapShadowParams) == 12);

/// The glow drawn around an object.
struct HaloParams {
    static constexpr u32 kStructId = 3;

    u32 uiStructId = kStructId;
    u32 uiSizeof = sizeof(HaloParams);
    bool bCastHalo = false;
    bool bHideHalos = false;
    bool bZTestOn = false;
    BUVector3 vHaloColor = {}; ///< Each component from 0 to 1.
    float fAlphaMultiplier = 1.0f;
};
static_assert(sizeof(HaloParams) == 28);
static_assert(offsetof(HaloParams, vHaloColor) == 12);
