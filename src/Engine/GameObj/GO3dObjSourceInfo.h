#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Math/BUFrame.h"
#include "BaseUtils/Multithread/BUSpinLock.h"
#include "Engine/GEUpdateFrequencyData.h"

class RZGeometry;
class RZHierarchy;
class RZTexture;
struct GeomMaterialInfo;

enum GO3dObjShadowFlags_e : u32 {
    k3dObjShadowFlag_Casts = 0x1,
    k3dObjShadowFlag_Receives = 0x2,
    k3dObjShadowFlag_SelfShadowing = 0x4,
    k3dObjShadowFlag_OrientBone = 0x8,   ///< With the light flag: turn towards the ground hit.
    k3dObjShadowFlag_OrientLight = 0x10, ///< Turned by the nearest shadow light.
    k3dObjShadowFlag_Textured = 0x20,    ///< With the rendered flag: switch by distance.
    k3dObjShadowFlag_Rendered = 0x40,    ///< Drawn from its silhouette into a texture.
    k3dObjShadowFlag_BoneOffset = 0x80,  ///< Centred on its shadow bone.
    k3dObjShadowFlag_BlendLerp = 0x100,  ///< Its texture is blended by alpha, not added.
    k3dObjShadowFlag_BlendAdd = 0x200,
    k3dObjShadowFlag_CastsLightShadow = 0x1000,
    k3dObjShadowFlag_CastsShadowMap = 0x10000,

    k3dObjShadowFlags_Orientation = 0x18,
    k3dObjShadowFlags_Rendering = 0x60,
    k3dObjShadowFlags_Blend = 0x300,
    k3dObjShadowFlags_Blur = 0xE0000000, ///< Passes of blur on its rendered texture, 0 to 7.
};
API_FLAG_OPERATORS(GO3dObjShadowFlags_e)

inline constexpr u32 k3dObjShadowBlurShift = 29;

/// Holds a usage of a texture; a copy holds one of its own.
class GOTextureUsage {
public:
    GOTextureUsage() = default;
    GOTextureUsage(const GOTextureUsage& other) { Set(other.mpTexture); }
    GOTextureUsage& operator=(const GOTextureUsage& other)
    {
        Set(other.mpTexture);
        return *this;
    }
    ~GOTextureUsage() { Set(nullptr); }

    /// Takes a usage of the new one before it lets that of the old one go.
    void Set(RZTexture* pTexture);

    [[nodiscard]] RZTexture* Get() const { return mpTexture; }
    operator RZTexture*() const { return mpTexture; }
    RZTexture* operator->() const { return mpTexture; }

private:
    RZTexture* mpTexture = nullptr;
};

/// How an object takes part in shadows.
struct GOShadowSourceParams {
    static constexpr u32 kTexLODCount = 4;

    GO3dObjShadowFlags_e uiShadowFlags{};
    u32 ui3dObjShadowLightMask = 0xFFFFFFFF;
    u32 ui3dObjShadowBone = 0xFFFFFFFF; ///< BoneID
    float f3dObjShadowReorientIntensity = 0.0f;
    u8 ui3dObjShadowMapGeomLOD = 0;
    u8 ui3dObjShadowCasterLOD = 0;
    u8 ui3dObjShadowMapGeomLODMax = 0;
    u8 uiPad = 0;
    float f3dObjShadowTexLOD[kTexLODCount] = {};
    u32 ui3dObjShadowTextureID = 0xFFFFFFFF; ///< ResourceHandle
    GOTextureUsage p3dObjShadowTexture;
    float f3dObjShadowSize = 1.0f;
    float f3dObjShadowLODDistance = 0.0f;
    float f3dObjShadowOpacity = 1.0f;
    float f3dObjShadowGroupDist = 0.0f;
    float f3dObjShadowCamFadeDistance = 0.0f;
    float f3dObjShadowCamClipDistance = 0.0f;
    float f3dObjShadowEnvFadeDistance = 0.0f;
    float f3dObjShadowEnvClipDistance = 0.0f;
    u32 uiLightShadowLightMask = 0xFFFFFFFF;
};

/// One geometry slot of a 3D object.
struct GO3dObjGeomInfo {
    RZGeometry* pGeometry = nullptr;  ///< The object holds a usage of it.
    BUHeapArray<float> pfMorphs = {}; ///< A weight for each morph target.

    /// For each material; null until the object first treats it in a way of its own.
    BUHeapArray<GeomMaterialInfo*> ppMaterialInfo = {};
    bool bDataAcquired = false; ///< Its second-stage data is owed a release.
};

/// What a 3D object is drawn with. An instance uses that of its source, and its own stays empty.
struct GO3dObjSourceInfo {
    static constexpr u32 kMaxLODs = 4;
    static constexpr float kNoOverride = -1.0f;

    RZHierarchy* pHierarchy = nullptr; ///< The object holds a usage of it.
    BUHeapArray<BUFrame> pFrames;      ///< By bone.
    BUHeapArray<GO3dObjGeomInfo> mpGeomList;

    /// Holds all slots in the present pose, in the object's space.
    BUSphere poseSphere = {};
    float pfLODDistanceOverrides[kMaxLODs] = {kNoOverride, kNoOverride, kNoOverride, kNoOverride};
    float mfCustomDistance = 0.0f; ///< Above 0, it stands in for the cameras' in update rates.
    GOShadowSourceParams shadowParams;
    float fAnimClipDistance = 0.0f; ///< Set by the logic.
    GEUpdateFrequencyData AnimUpdateFrequencyData;

    /// Guards the LOD overrides, the slots and what is kept of their materials.
    BUSpinLockRE mSpinLockRE;
};
