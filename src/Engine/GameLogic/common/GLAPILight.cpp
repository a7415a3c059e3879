/*
 * Reads and changes the lights that a handle and its search parameters lead to. Setters run
 * through GLAPIForEachObj, so one call changes every light the search hands over. The getters for
 * intensity, camera mask, colour and light info resolve a single light, while the shadow and
 * radiosity getters use the same loop as the setters. A search without a result is not reported: a
 * returned value is then 0, and an output record keeps what the caller put in it.
 */
#include "Engine/GameLogic/common/GLAPILight.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/GRLightsMgr.h"

GL_DEFINE_API(APILight);

namespace {

// The type is not stored but derived from the flags, and the order of the tests decides when
// several are set. A light flagged both directional and point counts as directional. One with none
// of the three flags counts as a spot.
LightTypes_e GetType(const GOLight& light)
{
    if (light.muiLightFlags & kLightFlag_Directional)
        return kLightType_Directionnal;
    if (light.muiLightFlags & kLightFlag_Point)
        return kLightType_Point;
    return light.muiLightFlags & kLightFlag_Ambient ? kLightType_Ambient : kLightType_Spot;
}

} // namespace

void GLAPILight::SetRange(GameObjHandle hLight, GetObjParams* pParams, float fRange)
{
    // Moves only the end of the attenuation; mfAttStart stays as it was.
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) { light.mfAttEnd = fRange; });
}

void GLAPILight::SetIntensity(GameObjHandle hLight, GetObjParams* pParams, float fIntensity)
{
    GLAPIForEachObj<GOLight>(hLight, pParams,
                             [&](GOLight& light) { light.SetIntensity(fIntensity); });
}

float GLAPILight::GetIntensity(GameObjHandle hLight, GetObjParams* pParams)
{
    const GOLight* pLight = GLAPIResolveObj<GOLight>(hLight, pParams);
    // A missing light reads as 0, which a caller cannot tell from a light whose intensity is 0.
    return pLight ? pLight->mfIntensity : 0.0f;
}

u32 GLAPILight::GetCoffee()
{
    return 0x00C0FFEE;
}

void GLAPILight::SetRenderCamMask(GameObjHandle hLight, GetObjParams* pParams, u32 uiMask)
{
    GLAPIForEachObj<GOLight>(hLight, pParams,
                             [&](GOLight& light) { light.SetRenderCamMask(uiMask); });
}

u32 GLAPILight::GetRenderCamMask(GameObjHandle hLight, GetObjParams* pParams)
{
    const GOLight* pLight = GLAPIResolveObj<GOLight>(hLight, pParams);
    return pLight ? pLight->GetRenderCamMask() : 0;
}

void GLAPILight::SetColor(GameObjHandle hLight, GetObjParams* pParams, const BUVector3& vColor)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) { light.mColor = vColor; });
}

void GLAPILight::GetColor(GameObjHandle hLight, GetObjParams* pParams, BUVector3& vColor)
{
    // vColor is left alone when there is no light, so the caller should give it a value first.
    if (const GOLight* pLight = GLAPIResolveObj<GOLight>(hLight, pParams))
        vColor = pLight->mColor;
}

void GLAPILight::GetLightInfo(GameObjHandle hLight, GetObjParams* pParams, LightInfo& info)
{
    const GOLight* pLight = GLAPIResolveObj<GOLight>(hLight, pParams);
    if (!pLight)
        return;
    info.muiLightMask = pLight->muiObjEffectMask;
    info.mvColor = pLight->mColor;
    info.mfIntensity = pLight->mfIntensity;
    // Both fields get the same distance, so a record that is read here and handed back to
    // SetLightInfo unchanged gives the same end whichever of the two is used there.
    info.mfRange = info.mfAttEnd = pLight->mfAttEnd;
    info.mfAttStart = pLight->mfAttStart;
    info.mfHotSpot = pLight->mfHotSpot;
    info.mfFallOff = pLight->mfFallOff;
    // Derived from the flags for reading. SetLightInfo does not look at mType, so changing it in
    // the record does not change the light.
    info.mType = GetType(*pLight);
    info.mhResTexture = pLight->muiLightShaftTextureID;
    info.muiShaftPlaneCount = pLight->muiShaftPlaneCount;
    info.mfShaftAmbient = pLight->mfShaftAmbient;
    info.mfShaftFalloff = pLight->mfShaftFalloff;
    info.mfBeamIntensity = pLight->mfBeamIntensity;
    info.mfBeamDepthAttenuation = pLight->mfBeamDepthAttenuation;
    info.mhIrrEnvMap = pLight->muiIrrEnvMapID;
    // SetLightInfo does not take the beam's hot spot, falloff and offset back from the record.
    info.mfBeamHotSpot = pLight->mfBeamHotSpot;
    info.mfBeamFallOff = pLight->mfBeamFallOff;
    info.mvBeamOffset = pLight->mvBeamOffset;
    info.mfCullDistance = pLight->mfCullDistance;
    info.mfFadeDistance = pLight->mfFadeDistance;
}

void GLAPILight::SetLightInfo(GameObjHandle hLight, GetObjParams* pParams, const LightInfo& info)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) {
        light.muiObjEffectMask = info.muiLightMask;
        light.SetIntensity(info.mfIntensity);
        light.mColor = info.mvColor;
        light.mfCullDistance = info.mfCullDistance;
        light.mfFadeDistance = info.mfFadeDistance;
        // The range is the default for the end of the attenuation. An explicit start and end
        // override it, but only if they differ. With range 20, start 0 and end 0, the light ends
        // at 20 and keeps its old start. With range 20, start 5 and end 15, it starts at 5 and
        // ends at 15, and the range is lost.
        light.mfAttEnd = info.mfRange;
        if (info.mfAttStart != info.mfAttEnd) {
            light.mfAttStart = info.mfAttStart;
            light.mfAttEnd = info.mfAttEnd;
        }
        light.SetCone(info.mfHotSpot, info.mfFallOff);
        light.SetLightShaftTexture(info.mhResTexture);
        light.muiShaftPlaneCount = info.muiShaftPlaneCount;
        light.mfShaftAmbient = info.mfShaftAmbient;
        light.mfShaftFalloff = info.mfShaftFalloff;
        light.mfBeamIntensity = info.mfBeamIntensity;
        light.mfBeamDepthAttenuation = info.mfBeamDepthAttenuation;
        light.SetIrrEnvMap(info.mhIrrEnvMap);
        // Comes last so that it works on the new distances and cone; called earlier, it would
        // still see the old values.
        light.UpdateBoundingSphere();
    });
}

void GLAPILight::GetShadow3dObjCast(GameObjHandle hLight, GetObjParams* pParams,
                                    Shadow3dObjCast& cast)
{
    // The record is rewritten for each light found, so with several the last one's values remain.
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](const GOLight& light) {
        cast.bCastShadows = light.IsCasting3dObjShadow();
        cast.fOpacity = light.mf3dObjShadowOpacity;
    });
}

void GLAPILight::SetShadow3dObjCast(GameObjHandle hLight, GetObjParams* pParams,
                                    const Shadow3dObjCast& cast)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) {
        light.SetLightFlag(kLightFlag_Cast3dObjShadow, cast.bCastShadows);
        light.mf3dObjShadowOpacity = cast.fOpacity;
    });
}

void GLAPILight::GetLightShadowCast(GameObjHandle hLight, GetObjParams* pParams,
                                    LightShadowCast& cast)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](const GOLight& light) {
        cast.bCastShadows = light.IsCastingLightShadow();
        cast.fOpacity = light.mfLightShadowOpacity;
        // The blur level shares the flag word with the on/off flags: the mask isolates its bits
        // and the shift brings them down to a plain number.
        cast.uiBlurrinessLevel =
            (light.muiLightFlags & kLightFlags_BlurLevel) >> kLightBlurLevelShift;
    });
}

void GLAPILight::SetLightShadowCast(GameObjHandle hLight, GetObjParams* pParams,
                                    const LightShadowCast& cast)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) {
        light.SetLightFlag(kLightFlag_CastLightShadow, cast.bCastShadows);
        light.mfLightShadowOpacity = cast.fOpacity;
        // The old level has to be cleared first because the new one is ORed in: an old level 1
        // left in place under a new level 2 would read back as 3.
        light.muiLightFlags &= ~kLightFlags_BlurLevel;
        // Masking after the shift keeps a level that is too large from spilling into neighbouring
        // flags. Its excess bits are dropped, so it is stored as a smaller level and not clamped
        // to the highest.
        light.muiLightFlags |=
            (cast.uiBlurrinessLevel << kLightBlurLevelShift) & kLightFlags_BlurLevel;
    });
}

void GLAPILight::GetShadowMapCast(GameObjHandle hLight, GetObjParams* pParams, ShadowMapCast& cast)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](const GOLight& light) {
        cast.bCastShadows = light.IsCastingShadowMap();
        cast.bForceCastShadows = light.muiLightFlags & kLightFlag_ForceShadowMap;
        cast.fOpacity = light.mfShadowMapOpacity;
        cast.fFadeDistance = light.mfShadowMapFadeDistance;
        cast.fCullDistance = light.mfShadowMapCullDistance;
        cast.fNearPlane = light.mfShadowMapNearPlane;
    });
}

void GLAPILight::SetShadowMapCast(GameObjHandle hLight, GetObjParams* pParams,
                                  const ShadowMapCast& cast)
{
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) {
        // Casting and forced casting are separate flags, and setting one does not imply the other.
        light.SetLightFlag(kLightFlag_CastShadowMap, cast.bCastShadows);
        light.SetLightFlag(kLightFlag_ForceShadowMap, cast.bForceCastShadows);
        light.mfShadowMapOpacity = cast.fOpacity;
        light.mfShadowMapFadeDistance = cast.fFadeDistance;
        light.mfShadowMapCullDistance = cast.fCullDistance;
        light.mfShadowMapNearPlane = cast.fNearPlane;
    });
}

void GLAPILight::GetAffectingLights(AffectingLightsParams& params)
{
    // Works on no handle: the lights manager makes the choice and gets the caller's own record by
    // address, so whatever it writes there reaches the caller.
    gpLightsMgr->CalcAffectingLights(&params);
}

void GLAPILight::SetRadiosityCast(GameObjHandle hLight, GetObjParams* pParams, const RadiosityCast&)
{
    // This console has no radiosity, but the search still moves the caller's query on.
    GLAPIForEachObj<GOLight>(hLight, pParams, [](GOLight&) {});
}

void GLAPILight::GetRadiosityCast(GameObjHandle hLight, GetObjParams* pParams, RadiosityCast& cast)
{
    // Reports radiosity as off for a light that is found. With no light the record stays
    // untouched, as in the other cast getters.
    GLAPIForEachObj<GOLight>(hLight, pParams, [&](const GOLight&) {
        cast.bCastRadiosity = false;
        cast.fRadiosityMultiplier = 0.0f;
    });
}
