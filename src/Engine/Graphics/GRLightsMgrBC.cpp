/*
 * Sorts the active lights into per-camera lists of GRLight entries. Update gathers the lights
 * without a range, and UpdateCameraAfterClipping then filters those by render mask and adds the
 * ranged lights that clipping found visible for the camera. It therefore needs both Update and the
 * camera's clipping to have run in that frame. UpdateHUDCamera skips both and works from the
 * lights it is handed.
 */
#include "Engine/Graphics/GRLightsMgrBC.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"

namespace {

// A light faded to this or below takes no slot in a camera's list.
constexpr float kfMinFade = 0.001f;

/// One of a camera's lists.
struct LightList {
    u32 uiLightFlag;
    BUArray<GRLight> GRCameraBC::*pLights;
    u32 uiMaxCount;

    // Lights beyond the limit are dropped without notice, so the order in which they are offered
    // decides which stay.
    void Add(GRCameraBC& camera, const GRLight& light) const
    {
        if ((camera.*pLights).GetCount() < uiMaxCount)
            (camera.*pLights).Append(light);
    }
};

constexpr LightList kAmbient{kLightFlag_Ambient, &GRCameraBC::mActiveAmbientLights, 16};
constexpr LightList kIrradiance{kLightFlag_IrradianceEnv, &GRCameraBC::mActiveIrradianceEnvLights,
                                1};
constexpr LightList kDirectional{kLightFlag_Directional, &GRCameraBC::mActiveDirLights, 16};
constexpr LightList kPoint{kLightFlag_Point, &GRCameraBC::mActivePointLigthts, 1024};
constexpr LightList kSpot{kLightFlag_Spot, &GRCameraBC::mActiveSpotLights, 256};
constexpr LightList kArea{kLightFlag_Area, &GRCameraBC::mActiveAreaLights, 64};

void ClearLists(GRCameraBC& camera)
{
    for (const LightList& list : {kAmbient, kIrradiance, kDirectional, kPoint, kSpot, kArea})
        (camera.*list.pLights).Clear();
}

// A light that casts only some kind of shadow and no light still qualifies.
bool IsEligible(const GOLight& light)
{
    return light.IsActiveInWorld() &&
           (light.IsCastingLight() || light.IsCastingShadowMap() || light.IsCasting3dObjShadow() ||
            light.IsCastingLightShadow());
}

float GetDistanceFade(const GOLight& light, float fDistance)
{
    // The order of the tests keeps the division from zero: it is reached only when the distance
    // lies strictly between the two limits. With a fade distance of 10 and a cull distance of 20,
    // 15 gives 0.5.
    if (fDistance >= light.mfCullDistance)
        return 0.0f;
    if (fDistance <= light.mfFadeDistance)
        return 1.0f;
    return 1.0f -
           (fDistance - light.mfFadeDistance) / (light.mfCullDistance - light.mfFadeDistance);
}

void AddGlobalLight(GRCameraBC& camera, const LightList& list, GOLight& light)
{
    // Position and range keep their zero defaults, as these lights have no distance to fade over.
    if (light.GetRenderCamMask() & camera.muiRenderMask)
        list.Add(camera,
                 {.pLight = &light, .uiMask = light.muiObjEffectMask, .fFadeIntensity = 1.0f});
}

void AddRangedLight(GRCameraBC& camera, const LightList& list, GOLight& light)
{
    const BUVector3& vPos = light.GetWorldPos();
    // The value on the light is shared, so each camera that handles the light overwrites it. The
    // copy in the GRLight entry is the one that stays true for this camera.
    light.mfFadeIntensity = GetDistanceFade(light, Distance(vPos, camera.GetRefPos()) *
                                                       camera.GetFoVDistanceMultiplier());
    if (light.mfFadeIntensity > kfMinFade)
        list.Add(camera,
                 {&light, light.muiObjEffectMask, vPos, light.mfAttEnd, light.mfFadeIntensity});
}

void AddVisibleLights(GRCameraBC& camera, const LightList& list, GRClipObjType_e eType)
{
    for (const GRObjClipResult& seen :
         gpClippingMgrPtr->GetVisibleClippableObjs(eType, camera.muiClipCamHandle)) {
        if (GOLight& light = *static_cast<GOLight*>(seen.pObj); IsEligible(light))
            AddRangedLight(camera, list, light);
    }
}

} // namespace

void GRLightsMgrBC::Update()
{
    mpActiveAmbientLights.Clear();
    mpActiveIrradianceEnvLights.Clear();
    mpActiveDirLights.Clear();

    for (GOGameObj* pObj : gpGameObjMgrPtr->GetList(GOLight::kType)) {
        auto* pLight = static_cast<GOLight*>(pObj);
        if (!IsEligible(*pLight))
            continue;
        // A light with several of these flags enters several lists. Once a list is full, later
        // lights are left out of it.
        const auto offer = [&](auto& lights, u32 uiFlag) {
            if ((pLight->muiLightFlags & uiFlag) && !lights.IsFull())
                lights.Append(pLight);
        };
        offer(mpActiveAmbientLights, kLightFlag_Ambient);
        offer(mpActiveIrradianceEnvLights, kLightFlag_IrradianceEnv);
        offer(mpActiveDirLights, kLightFlag_Directional);
    }
}

void GRLightsMgrBC::UpdateCameraAfterClipping(GRCamera* pCam)
{
    // A shadow camera's lists are not even cleared.
    if (pCam->mCameraType & kCameraType_Shadow)
        return;
    ClearLists(*pCam);

    for (GOLight* pLight : mpActiveAmbientLights)
        AddGlobalLight(*pCam, kAmbient, *pLight);
    for (GOLight* pLight : mpActiveIrradianceEnvLights) {
        // The camera keeps a single irradiance light, so one without a map must not take the slot.
        if (pLight->mpIrrEnvMap)
            AddGlobalLight(*pCam, kIrradiance, *pLight);
    }
    for (GOLight* pLight : mpActiveDirLights)
        AddGlobalLight(*pCam, kDirectional, *pLight);

    AddVisibleLights(*pCam, kPoint, GRClipObjType_PointLight);
    AddVisibleLights(*pCam, kSpot, GRClipObjType_SpotLight);
    AddVisibleLights(*pCam, kArea, GRClipObjType_AreaLight);
}

void GRLightsMgrBC::UpdateHUDCamera(GRHudCamera& camera, GOLight* const* ppLights, u32 uiCount)
{
    ClearLists(camera);
    for (GOLight* pLight : std::span(ppLights, uiCount)) {
        // AddRangedLight does not test the render mask, so it is tested here for both groups.
        if (!IsEligible(*pLight) || !(pLight->GetRenderCamMask() & camera.muiRenderMask))
            continue;
        for (const LightList& list : {kAmbient, kIrradiance, kDirectional}) {
            if (pLight->muiLightFlags & list.uiLightFlag)
                AddGlobalLight(camera, list, *pLight);
        }
        for (const LightList& list : {kPoint, kSpot, kArea}) {
            if (pLight->muiLightFlags & list.uiLightFlag)
                AddRangedLight(camera, list, *pLight);
        }
    }
}
