#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

class GRLightShadowCasterInfos;
class GRProjShadowCache;
class RZTexture;

inline constexpr u32 kLightBlurLevelShift = 21;

/// All that is plain about a light, and so goes to a copy as it is.
struct GOLightSettings {
    u32 muiLightFlags = kLightFlag_Point | kLightFlag_CastLight;
    BUVector3 mColor{1.0f};
    float mfIntensity = 1.0f;
    float mfAttStart = 0.0f;
    float mfAttEnd = 10.0f; ///< Its range.
    float mfAttPower = 1.0f;
    float mfAngleAttPower = 1.0f;
    float mfHotSpot = 0.0f; ///< These two are in radians from the at axis.
    float mfFallOff = 0.0f;
    float mfCosHotSpot = 1.0f;
    float mfCosFallOff = 1.0f;
    u32 muiObjEffectMask = 0xFFFFFFFF;
    float mfFadeDistance = kfFloatMax;
    float mfCullDistance = kfFloatMax;
    BUVector4 mvAreaLightSizes{};

    float mf3dObjShadowOpacity = 1.0f;
    float mfLightShadowOpacity = 1.0f;
    float mpfLightShadowTexLOD[4] = {};
    float mfLightShadowCamFadeDist = kfFloatMax;
    float mfLightShadowCamClipDist = kfFloatMax;

    // Only kept for the logic: this console draws no shadow maps, shafts or beams.
    float mfShadowMapOpacity = 1.0f;
    float mfShadowMapFadeDistance = 0.0f;
    float mfShadowMapCullDistance = 0.0f;
    float mfShadowMapNearPlane = 0.0f;
    u32 muiShaftPlaneCount = 0;
    float mfShaftAmbient = 0.0f;
    float mfShaftFalloff = 0.0f;
    float mfBeamIntensity = 0.0f;
    float mfBeamDepthAttenuation = 0.0f;
    float mfBeamHotSpot = 0.0f;
    float mfBeamFallOff = 0.0f;
    BUVector3 mvBeamOffset{0.0f};
};

/// Which shadow managers list a light, one bit for each.
enum GOLightShadowFlags_e : u32 {
    kLightShadowFlag_LightShadows = 0x1,
    kLightShadowFlag_3dObjShadows = 0x2,
};
API_FLAG_OPERATORS(GOLightShadowFlags_e)

/// A light that shines along its at axis. One with a range is in the clip tree while it is
/// registered. A spot light may cast the shadows of the objects in its cone.
class GOLight final : public GOGameObj, public GRClippableObjSphere, public GOLightSettings {
public:
    BU_POOLED(GOLight, 16, 64, 32, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_Light;

    GOLight();
    ~GOLight() override;

    [[nodiscard]] GOGameObj* Clone() const override { return new GOLight(*this); }
    void ResolveCRC() override;

    [[nodiscard]] bool IsCastingLight() const { return muiLightFlags & kLightFlag_CastLight; }
    [[nodiscard]] bool IsCastingShadowMap() const
    {
        return muiLightFlags & kLightFlag_CastShadowMap;
    }
    [[nodiscard]] bool IsCasting3dObjShadow() const
    {
        return muiLightFlags & kLightFlag_Cast3dObjShadow;
    }
    [[nodiscard]] bool IsCastingLightShadow() const
    {
        return muiLightFlags & kLightFlag_CastLightShadow;
    }

    /// Also tells a shadow manager when the light starts or stops casting its shadows.
    void SetLightFlag(GOLightFlags_e eFlag, bool bOn);

    /// The handle is kept as given, but what is no texture counts as none.
    void SetLightShaftTexture(ResourceHandle hTexture);
    void SetIrrEnvMap(ResourceHandle hTexture);

    void SetIntensity(float fIntensity);
    void SetCone(float fHotSpot, float fFallOff);

    void UpdateBoundingSphere();
    void UpdateBoundingVolume() override { UpdateBoundingSphere(); }
    void SetRenderCamMask(u32 uiMask) override { GRClippableObjSphere::SetRenderCamMask(uiMask); }
    [[nodiscard]] ViewState GetViewState() const override;

    // It holds a usage of both textures, and their texels while it is registered.
    ResourceHandle muiLightShaftTextureID = kResourceHandleInvalid;
    RZTexture* mpLightShaftTexture = nullptr;
    ResourceHandle muiIrrEnvMapID = kResourceHandleInvalid;
    RZTexture* mpIrrEnvMap = nullptr;

    /// Made at the first call; it lasts as long as the light.
    [[nodiscard]] GRProjShadowCache* GetShadowCache();

    float mfFadeIntensity = 1.0f; ///< The lights manager's.
    GOLightShadowFlags_e muiShadowFlags{};

    /// Its light shadow, made by the light shadow manager when it first needs it.
    BUOwned<GRLightShadowCasterInfos> mpShadowCasterInfos;

private:
    GOLight(const GOLight& source);

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    void Register(u32 uiFlags) override;
    void Unregister(u32 uiFlags) override;

    void ReplaceTexture(RZTexture*& pHeld, ResourceHandle& hHeld, ResourceHandle hNew) const;

    /// Takes or gives up its textures' texels and its places with the shadow managers.
    void SetInService(bool bInService);

    bool mbInService = false;
    u32 muiIrrEnvMapCRC = kNoCRC;
    BUOwned<GRProjShadowCache> mpShadowCache;
};
