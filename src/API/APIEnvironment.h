#pragma once

#include "API/APIMaterialAnimTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUVector4.h"

struct GetObjParams;

struct FadinvEnvInstanceRaycastInput {
    BUVector3 mvStartPosition;
    BUVector3 mvEndPosition;
    float mfRadius;
};
static_assert(sizeof(FadinvEnvInstanceRaycastInput) == 28);

// The scenery of the loaded packages. An index that is not found is 0xFFFFFFFF. A bad environment
// handle or material index changes nothing and reads as the line says.
//
// Activate takes EnvironmentTypes_e. MaterialSwap draws the source with the destination's material,
// if the two are alike; a swap with itself undoes that. MaterialAnimPlay goes by the handle's
// material. EnvInstanceFadeAlongRaycast fades out up to 64 instances, and all others back in.
// Every query may be null.
#define APIEnvironment_ENTRIES(ENTRY, UNAVAILABLE)                                                 \
    /* The loaded environment of that name; kEnvironmentHandleInvalid if none. */                  \
    ENTRY(FindEnvironmentFromCRC, EnvironmentHandle(u32 uiCRC))                                    \
    /* Switches on these parts of an environment and off the others. */                            \
    ENTRY(Activate, void(EnvironmentHandle, EnvironmentTypes_e uiTypes))                           \
    /* Which cameras draw the environment: those whose mask shares a bit with this. */             \
    ENTRY(SetRenderCamMask, void(EnvironmentHandle, u32 uiMask))                                   \
    /* Its camera mask; 0 for a bad handle. */                                                     \
    ENTRY(GetRenderCamMask, u32(EnvironmentHandle))                                                \
    /* Its material of that name; 0xFFFFFFFF if none. */                                           \
    ENTRY(FindMaterialIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                             \
    /* Shows or hides one material. */                                                             \
    ENTRY(MaterialSetEnable, void(EnvironmentHandle, u32 uiMaterial, bool bEnable))                \
    /* Draws the source with the destination's material, if they are alike; nothing otherwise. */  \
    ENTRY(MaterialSwap, void(EnvironmentHandle, u32 uiSource, u32 uiDestination))                  \
    /* Whether a material writes the frame's alpha. */                                             \
    ENTRY(MaterialSetAlphaWrite, void(EnvironmentHandle, u32 uiMaterial, bool bWrite))             \
    /* A material's animation of that name; kMaterialAnimHandleInvalid if none. */                 \
    ENTRY(FindMaterialAnimHandleFromCRC,                                                           \
          MaterialAnimHandle(EnvironmentHandle, u32 uiMaterial, u32 uiCRC))                        \
    /* Plays a material animation; the notify object may be invalid. */                            \
    ENTRY(MaterialAnimPlay,                                                                        \
          void(EnvironmentHandle, u32 uiMaterial, MaterialAnimHandle,                              \
               MaterialAnimPlayFlags_e uiFlags, GameObjHandle hNotify, GetObjParams*))             \
    /* Pauses or resumes the animation on a material. */                                           \
    ENTRY(MaterialAnimPause, void(EnvironmentHandle, u32 uiMaterial, bool bPause))                 \
    /* Stops the animation on a material. */                                                       \
    ENTRY(MaterialAnimStop, void(EnvironmentHandle, u32 uiMaterial))                               \
    /* The length in seconds of the animation on a material; 0 if none. */                         \
    ENTRY(MaterialAnimGetDuration, float(EnvironmentHandle, u32 uiMaterial))                       \
    /* Moves the animation on a material to this time, in seconds. */                              \
    ENTRY(MaterialAnimSetTime, void(EnvironmentHandle, u32 uiMaterial, float fTime))               \
    /* Scales the speed of the animation on a material; 1 is normal. */                            \
    ENTRY(MaterialAnimSetSpeedScale, void(EnvironmentHandle, u32 uiMaterial, float fScale))        \
    /* That speed scale; 0 if none. */                                                             \
    ENTRY(MaterialAnimGetSpeedScale, float(EnvironmentHandle, u32 uiMaterial))                     \
    /* Shows a string of the string table, formatted with the arguments, on a text material. */    \
    ENTRY(MaterialSetText, void(EnvironmentHandle, u32 uiMaterial, StringHandle, ...))             \
    /* Copies a text material's text, cut to the capacity in characters with its terminator. */    \
    ENTRY(MaterialGetText,                                                                         \
          void(EnvironmentHandle, u32 uiMaterial, char16_t* pText, u32 uiCapacity))                \
    /* The style in which a text material draws its text. */                                       \
    ENTRY(MaterialSetTextStyle, void(EnvironmentHandle, u32 uiMaterial, ResourceHandle hStyle))    \
    /* A text material's style; kResourceHandleInvalid if none. */                                 \
    ENTRY(MaterialGetTextStyle, ResourceHandle(EnvironmentHandle, u32 uiMaterial))                 \
    /* One of a text material's alternate colours, RGBA in [0, 1]. */                              \
    ENTRY(MaterialSetTextAlternateColor,                                                           \
          void(EnvironmentHandle, u32 uiMaterial, u32 uiColorID, const BUVector4& vColor))         \
    /* One of those colours; leaves it for a bad material or colour. */                            \
    ENTRY(MaterialGetTextAlternateColor,                                                           \
          void(EnvironmentHandle, u32 uiMaterial, u32 uiColorID, BUVector4 & vColor))              \
    /* Its occluder of that name; 0xFFFFFFFF if none. */                                           \
    ENTRY(FindOccluderIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                             \
    /* Has one of its occluders hide what lies behind it. */                                       \
    ENTRY(OccluderRegister, void(EnvironmentHandle, u32 uiOccluder))                               \
    /* Stops one of its occluders hiding anything. */                                              \
    ENTRY(OccluderUnregister, void(EnvironmentHandle, u32 uiOccluder))                             \
    /* How many materials it has; 0 for a bad handle. */                                           \
    ENTRY(MaterialGetCount, u32(EnvironmentHandle))                                                \
    /* A material's name, owned by the environment; null for a bad one. */                         \
    ENTRY(MaterialGetName, const char*(EnvironmentHandle, u32 uiMaterial))                         \
    /* Shows this text, as it stands, on a text material. */                                       \
    ENTRY(MaterialSetFormatedText, void(EnvironmentHandle, u32 uiMaterial, const char16_t* pText)) \
    /* How many animations a material carries; 0 for a bad one. */                                 \
    ENTRY(MaterialAnimGetCount, u32(EnvironmentHandle, u32 uiMaterial))                            \
    /* The handle of a material's animation by index, checking nothing. */                         \
    ENTRY(MaterialAnimGetHandle,                                                                   \
          MaterialAnimHandle(EnvironmentHandle, u32 uiMaterial, u32 uiAnim))                       \
    /* Fades out the instances that these swept spheres cross; null or 0 fades all back in. */     \
    ENTRY(EnvInstanceFadeAlongRaycast,                                                             \
          void(u32 uiRayCount, const FadinvEnvInstanceRaycastInput* pRays))                        \
    /* Seconds that such an instance takes to fade. */                                             \
    ENTRY(EnvInstanceSetFadeTime, void(float fSeconds))                                            \
    /* The opacity, in [0, 1], that such an instance fades to. */                                  \
    ENTRY(EnvInstanceSetFadeOpacity, void(float fOpacity))                                         \
    /* Writes up to that many handles of the resources it uses (null: none) and how many remain;   \
     * the number written. */                                                                      \
    ENTRY(GetResources,                                                                            \
          u32(EnvironmentHandle, ResourceHandle* pOut, u32 uiCapacity, u32* puiRemaining))         \
    /* The fewest occluders worth testing against; 0 changes nothing. */                           \
    ENTRY(OccluderSetMinThreshold, void(u32 uiCount))                                              \
    /* That number. */                                                                             \
    ENTRY(OccluderGetMinThreshold, u32())
API_DECLARE_TABLE(APIEnvironment, 36);
