/*
 * Answers how strongly lights and light grids reach given points. CalcAffectingLights first resets
 * every element and adds its grid light if asked, then runs each wanted light over all elements. A
 * light's value is its intensity, times GetReach for distance and cone, times an optional facing
 * term. Keep holds the strongest values in the caller's buffers, which are not sorted.
 */
#include "Engine/Graphics/GRLightsMgrBC.h"

#include "API/APILightTypes.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/GRLightGridsMgr.h"

#include <algorithm>
#include <cmath>

namespace {

float GetLuminance(const BUVector3& vColor)
{
    // The weights add up to 1, so white has a luminance of 1.
    return Dot(vColor, BUVector3(0.299f, 0.587f, 0.114f));
}

void Reset(AffectingLightsElem& elem)
{
    elem.fLightGridIntensity = 0.0f;
    elem.uiRetrievedLightCount = 0;
    // Either buffer may be null. Slots that no light fills keep the invalid handle and an
    // intensity of 0.
    if (elem.pLightBuffer)
        std::fill_n(elem.pLightBuffer, elem.uiLightsToRetrieveCount, kGameObjHandleInvalid);
    if (elem.pfIntensityBuffer)
        std::fill_n(elem.pfIntensityBuffer, elem.uiLightsToRetrieveCount, 0.0f);
}

bool IsWanted(const GOLight& light, const AffectingLightsParams& params)
{
    static constexpr struct {
        u32 uiLightFlag, uiQueryFlag;
    } kKinds[] = {
        {kLightFlag_Directional, kAffectingLights_Directional},
        {kLightFlag_Spot, kAffectingLights_Spot},
        {kLightFlag_Point, kAffectingLights_Point},
        {kLightFlag_Area, kAffectingLights_Area},
        {kLightFlag_Ambient, kAffectingLights_Ambient},
        {kLightFlag_IrradianceEnv, kAffectingLights_IrradianceEnv},
    };
    for (const auto [uiLightFlag, uiQueryFlag] : kKinds) {
        // Every kind that a light has must be asked for: one flagged both point and ambient is
        // refused by a query for points alone.
        if ((light.muiLightFlags & uiLightFlag) && !(params.uiFlags & uiQueryFlag))
            return false;
    }
    return light.IsActiveInWorld() && (light.GetRenderCamMask() & params.uiRenderCamMask) &&
           (light.muiObjEffectMask & params.uiLightMask);
}

float GetIntensity(const GOLight& light, const AffectingLightsParams& params)
{
    // A forced intensity replaces only the light's own; the luminance of its colour can still
    // scale it.
    const float fIntensity = params.uiFlags & kAffectingLights_ForceIntensity
                                 ? params.fForcedIntensity
                                 : light.mfIntensity;
    return params.uiFlags & kAffectingLights_UseLuminance ? fIntensity * GetLuminance(light.mColor)
                                                          : fIntensity;
}

/// Once the buffers are full, a light takes the place of the last of the weakest.
void Keep(AffectingLightsElem& elem, GameObjHandle hLight, float fIntensity)
{
    u32 uiSlot = 0;
    if (elem.uiRetrievedLightCount < elem.uiLightsToRetrieveCount) {
        uiSlot = elem.uiRetrievedLightCount++;
    } else {
        // With 5, 2, 2 stored, a light of 3 replaces the second 2, while another 2 is dropped
        // because a tie changes nothing. The caller must make sure there is at least one slot.
        for (u32 i = 1; i < elem.uiRetrievedLightCount; ++i) {
            if (elem.pfIntensityBuffer[i] <= elem.pfIntensityBuffer[uiSlot])
                uiSlot = i;
        }
        if (fIntensity <= elem.pfIntensityBuffer[uiSlot])
            return;
    }
    elem.pLightBuffer[uiSlot] = hLight;
    elem.pfIntensityBuffer[uiSlot] = fIntensity;
}

float GetLightGridIntensity(const AffectingLightsElem& elem, u32 uiRenderCamMask)
{
    BUVector3 vFaces[kGRCubeFaceCount];
    // The count can be ignored, since the faces are zero where there is no grid.
    gpLightGridsMgr->GetInterpolatedCube(elem.vPoint, uiRenderCamMask, vFaces);

    float fSum = 0.0f;
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        // Faces come in pairs, positive side first, and only those the normal leans towards count.
        // Normal (0.6, 0.8, 0) with luminances of 1 on +x and 0.5 on +y gives 0.6 + 0.4 = 1.
        fSum += BUMax(0.0f, GetLuminance(vFaces[2 * uiAxis]) * elem.vNormal[uiAxis]);
        fSum += BUMax(0.0f, GetLuminance(vFaces[2 * uiAxis + 1]) * -elem.vNormal[uiAxis]);
    }
    return fSum;
}

} // namespace

/// The share of a light that is left at a point, after distance and cone.
float GRLightsMgrBC::GetReach(const GOLight& light, const BUVector3& vPoint)
{
    const auto atDistance = [&](float fDistance) {
        return std::pow(Falloff(fDistance, light.mfAttStart, light.mfAttEnd), light.mfAttPower);
    };
    // Cosines fall as the angle grows, hence the signs.
    const auto atCosine = [&](float fCos) {
        // With a hot spot cosine of 0.9 and a falloff cosine of 0.7, 0.8 gives (-0.7 + 0.8) /
        // (-0.7 + 0.9) = 0.5 before the power.
        return std::pow(Falloff(-fCos, -light.mfCosHotSpot, -light.mfCosFallOff),
                        light.mfAngleAttPower);
    };

    const BUMatrix& world = light.GetWorldMat();
    const BUVector3 vOffset = vPoint - world.Trans();
    const float fAhead = Dot(vOffset, world.At());

    if (light.muiLightFlags & (kLightFlag_Point | kLightFlag_Spot)) {
        const float fDistance = Length(vOffset);
        // Returning here matters when mfAttPower is 0, since pow(0, 0) is 1 and the light would
        // never end.
        if (fDistance >= light.mfAttEnd)
            return 0.0f;
        // At the light's own position there is no direction to measure, and the division below
        // would be by zero, so the cone is skipped.
        const bool bInCone = (light.muiLightFlags & kLightFlag_Spot) && fDistance > 0.0f;
        return atDistance(fDistance) * (bInCone ? atCosine(fAhead / fDistance) : 1.0f);
    }
    if (!(light.muiLightFlags & kLightFlag_Area))
        return 1.0f;

    if (fAhead < 0.0f || fAhead > light.mfAttEnd)
        return 0.0f;
    const auto across = [&](const BUVector3& vAxis, float fHalfSize, float fGrowth) {
        // The lit width grows with the distance ahead. A half size of 2 with growth 0.5 reaches 4
        // at 4 ahead; a point 7 to the side is 3 outside, so its cosine is 4 / hypot(3, 4) = 0.8.
        const float fOutside = BUAbs(Dot(vOffset, vAxis)) - fHalfSize - fAhead * fGrowth;
        return fOutside > 0.0f ? atCosine(fAhead / std::hypot(fOutside, fAhead)) : 1.0f;
    };
    const BUVector4& vSizes = light.mvAreaLightSizes;
    return atDistance(fAhead) * across(world.Right(), vSizes.x, vSizes.z) *
           across(world.Up(), vSizes.y, vSizes.w);
}

void GRLightsMgrBC::CalcAffectingLights(AffectingLightsParams* pParams) const
{
    const AffectingLightsParams& params = *pParams;
    if (!params.pElemBuffer)
        return;
    const std::span elems(params.pElemBuffer, params.uiInputArraySize);
    for (AffectingLightsElem& elem : elems) {
        Reset(elem);
        if (params.uiFlags & kAffectingLights_LightGrids)
            elem.fLightGridIntensity = GetLightGridIntensity(elem, params.uiRenderCamMask);
    }

    for (const GOGameObj* pObj : gpGameObjMgrPtr->GetList(GOLight::kType)) {
        const auto& light = *static_cast<const GOLight*>(pObj);
        if (!IsWanted(light, params))
            continue;
        const float fIntensity = GetIntensity(light, params);
        // Ambient and irradiance lights count in full whichever way the surface faces.
        const bool bFacing =
            (params.uiFlags & kAffectingLights_UseNormals) &&
            !(light.muiLightFlags & (kLightFlag_Ambient | kLightFlag_IrradianceEnv));

        for (AffectingLightsElem& elem : elems) {
            // Keep needs both buffers, even for a caller that wants only the handles. The grid
            // intensity has been written by now either way.
            if (elem.uiLightsToRetrieveCount == 0 || !elem.pLightBuffer || !elem.pfIntensityBuffer)
                continue;
            float fValue = fIntensity * GetReach(light, elem.vPoint);
            if (bFacing)
                fValue *= BUMax(0.0f, -Dot(light.GetWorldMat().At(), elem.vNormal));
            if (fValue > 0.0f)
                Keep(elem, light.GetHandle(), fValue);
        }
    }
}
