#pragma once

#include "API/APILightTypes.h"
#include "API/APITable.h"

/// Light objects. A setter changes every match. The getters of shadows and radiosity report the
/// last match, and the others the first; without one, an output is left as it is.
#define APILight_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(SetRange, void(GameObjHandle, GetObjParams*, float fRange))                              \
    ENTRY(SetIntensity, void(GameObjHandle, GetObjParams*, float fIntensity))                      \
    ENTRY(GetIntensity, float(GameObjHandle, GetObjParams*))                                       \
    ENTRY(GetCoffee, u32())                                                                        \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    ENTRY(SetColor, void(GameObjHandle, GetObjParams*, const BUVector3& vColor))                   \
    ENTRY(GetColor, void(GameObjHandle, GetObjParams*, BUVector3 & vColor))                        \
    ENTRY(GetLightInfo, void(GameObjHandle, GetObjParams*, LightInfo&))                            \
    ENTRY(SetLightInfo, void(GameObjHandle, GetObjParams*, const LightInfo&))                      \
    ENTRY(GetShadow3dObjCast, void(GameObjHandle, GetObjParams*, Shadow3dObjCast&))                \
    ENTRY(SetShadow3dObjCast, void(GameObjHandle, GetObjParams*, const Shadow3dObjCast&))          \
    ENTRY(GetLightShadowCast, void(GameObjHandle, GetObjParams*, LightShadowCast&))                \
    ENTRY(SetLightShadowCast, void(GameObjHandle, GetObjParams*, const LightShadowCast&))          \
    ENTRY(GetShadowMapCast, void(GameObjHandle, GetObjParams*, ShadowMapCast&))                    \
    ENTRY(SetShadowMapCast, void(GameObjHandle, GetObjParams*, const ShadowMapCast&))              \
    ENTRY(GetAffectingLights, void(AffectingLightsParams&))                                        \
    ENTRY(SetRadiosityCast, void(GameObjHandle, GetObjParams*, const RadiosityCast&))              \
    ENTRY(GetRadiosityCast, void(GameObjHandle, GetObjParams*, RadiosityCast&))
API_DECLARE_TABLE(APILight, 19);
