#pragma once

#include "API/APILightTypes.h"
#include "API/APITable.h"

/// Light objects. A setter changes every match. The getters of shadows and radiosity report the
/// last match, and the others the first; without one, an output is left as it is. Every query may
/// be null.
#define APILight_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* The distance in metres at which its light ends. */                                          \
    ENTRY(SetRange, void(GameObjHandle, GetObjParams*, float fRange))                              \
    /* Scales its colour; 1 is as authored. */                                                     \
    ENTRY(SetIntensity, void(GameObjHandle, GetObjParams*, float fIntensity))                      \
    /* Its intensity; 0 for none. */                                                               \
    ENTRY(GetIntensity, float(GameObjHandle, GetObjParams*))                                       \
    /* Always 0x00C0FFEE: a value to check that the table is bound. */                             \
    ENTRY(GetCoffee, u32())                                                                        \
    /* Which cameras it lights for: those whose mask shares a bit with this. */                    \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    /* Its camera mask; 0 for none. */                                                             \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    /* Its colour, RGB, 1 being full. */                                                           \
    ENTRY(SetColor, void(GameObjHandle, GetObjParams*, const BUVector3& vColor))                   \
    /* Its colour; leaves it for none. */                                                          \
    ENTRY(GetColor, void(GameObjHandle, GetObjParams*, BUVector3 & vColor))                        \
    /* Fills the record with its settings, distances in metres and angles in radians. */           \
    ENTRY(GetLightInfo, void(GameObjHandle, GetObjParams*, LightInfo&))                            \
    /* Replaces its settings from the record; the attenuation start and end only if they differ.   \
     */                                                                                            \
    ENTRY(SetLightInfo, void(GameObjHandle, GetObjParams*, const LightInfo&))                      \
    /* Whether it casts objects' projected shadows, and their opacity. */                          \
    ENTRY(GetShadow3dObjCast, void(GameObjHandle, GetObjParams*, Shadow3dObjCast&))                \
    /* Whether it casts objects' projected shadows, and their opacity in [0, 1]. */                \
    ENTRY(SetShadow3dObjCast, void(GameObjHandle, GetObjParams*, const Shadow3dObjCast&))          \
    /* Whether it casts light shadows, their opacity and their blur level. */                      \
    ENTRY(GetLightShadowCast, void(GameObjHandle, GetObjParams*, LightShadowCast&))                \
    /* Whether it casts light shadows, their opacity in [0, 1] and their blur level. */            \
    ENTRY(SetLightShadowCast, void(GameObjHandle, GetObjParams*, const LightShadowCast&))          \
    /* Its shadow-map settings, distances in metres. */                                            \
    ENTRY(GetShadowMapCast, void(GameObjHandle, GetObjParams*, ShadowMapCast&))                    \
    /* Replaces its shadow-map settings, distances in metres. */                                   \
    ENTRY(SetShadowMapCast, void(GameObjHandle, GetObjParams*, const ShadowMapCast&))              \
    /* Fills the record's array with how strongly the lights and light grids shine on its points.  \
     */                                                                                            \
    ENTRY(GetAffectingLights, void(AffectingLightsParams&))                                        \
    /* Does nothing: this console has no radiosity. */                                             \
    ENTRY(SetRadiosityCast, void(GameObjHandle, GetObjParams*, const RadiosityCast&))              \
    /* Writes no radiosity and a multiplier of 0: this console has none. */                        \
    ENTRY(GetRadiosityCast, void(GameObjHandle, GetObjParams*, RadiosityCast&))
API_DECLARE_TABLE(APILight, 19);
