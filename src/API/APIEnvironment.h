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

// The scenery of the loaded packages. An index that is not found is 0xFFFFFFFF.
//
// Activate takes EnvironmentTypes_e. MaterialSwap draws the source with the destination's material,
// if the two are alike; a swap with itself undoes that. MaterialAnimPlay goes by the handle's
// material. EnvInstanceFadeAlongRaycast fades out up to 64 instances, and all others back in.
#define APIEnvironment_ENTRIES(ENTRY, UNAVAILABLE)                                                 \
    ENTRY(FindEnvironmentFromCRC, EnvironmentHandle(u32 uiCRC))                                    \
    ENTRY(Activate, void(EnvironmentHandle, u32 uiTypes))                                          \
    ENTRY(SetRenderCamMask, void(EnvironmentHandle, u32 uiMask))                                   \
    ENTRY(GetRenderCamMask, u32(EnvironmentHandle))                                                \
    ENTRY(FindMaterialIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                             \
    ENTRY(MaterialSetEnable, void(EnvironmentHandle, u32 uiMaterial, bool bEnable))                \
    ENTRY(MaterialSwap, void(EnvironmentHandle, u32 uiSource, u32 uiDestination))                  \
    ENTRY(MaterialSetAlphaWrite, void(EnvironmentHandle, u32 uiMaterial, bool bWrite))             \
    ENTRY(FindMaterialAnimHandleFromCRC,                                                           \
          MaterialAnimHandle(EnvironmentHandle, u32 uiMaterial, u32 uiCRC))                        \
    ENTRY(MaterialAnimPlay, void(EnvironmentHandle, u32 uiMaterial, MaterialAnimHandle,            \
                                 u32 uiFlags, GameObjHandle hNotify, GetObjParams*))               \
    ENTRY(MaterialAnimPause, void(EnvironmentHandle, u32 uiMaterial, bool bPause))                 \
    ENTRY(MaterialAnimStop, void(EnvironmentHandle, u32 uiMaterial))                               \
    ENTRY(MaterialAnimGetDuration, float(EnvironmentHandle, u32 uiMaterial))                       \
    ENTRY(MaterialAnimSetTime, void(EnvironmentHandle, u32 uiMaterial, float fTime))               \
    ENTRY(MaterialAnimSetSpeedScale, void(EnvironmentHandle, u32 uiMaterial, float fScale))        \
    ENTRY(MaterialAnimGetSpeedScale, float(EnvironmentHandle, u32 uiMaterial))                     \
    ENTRY(MaterialSetText, void(EnvironmentHandle, u32 uiMaterial, StringHandle, ...))             \
    ENTRY(MaterialGetText,                                                                         \
          void(EnvironmentHandle, u32 uiMaterial, char16_t* pText, u32 uiCapacity))                \
    ENTRY(MaterialSetTextStyle, void(EnvironmentHandle, u32 uiMaterial, ResourceHandle hStyle))    \
    ENTRY(MaterialGetTextStyle, ResourceHandle(EnvironmentHandle, u32 uiMaterial))                 \
    ENTRY(MaterialSetTextAlternateColor,                                                           \
          void(EnvironmentHandle, u32 uiMaterial, u32 uiColorID, const BUVector4& vColor))         \
    ENTRY(MaterialGetTextAlternateColor,                                                           \
          void(EnvironmentHandle, u32 uiMaterial, u32 uiColorID, BUVector4 & vColor))              \
    ENTRY(FindOccluderIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                             \
    ENTRY(OccluderRegister, void(EnvironmentHandle, u32 uiOccluder))                               \
    ENTRY(OccluderUnregister, void(EnvironmentHandle, u32 uiOccluder))                             \
    ENTRY(MaterialGetCount, u32(EnvironmentHandle))                                                \
    ENTRY(MaterialGetName, const char*(EnvironmentHandle, u32 uiMaterial))                         \
    ENTRY(MaterialSetFormatedText, void(EnvironmentHandle, u32 uiMaterial, const char16_t* pText)) \
    ENTRY(MaterialAnimGetCount, u32(EnvironmentHandle, u32 uiMaterial))                            \
    ENTRY(MaterialAnimGetHandle,                                                                   \
          MaterialAnimHandle(EnvironmentHandle, u32 uiMaterial, u32 uiAnim))                       \
    ENTRY(EnvInstanceFadeAlongRaycast,                                                             \
          void(u32 uiRayCount, const FadinvEnvInstanceRaycastInput* pRays))                        \
    ENTRY(EnvInstanceSetFadeTime, void(float fSeconds))                                            \
    ENTRY(EnvInstanceSetFadeOpacity, void(float fOpacity))                                         \
    ENTRY(GetResources,                                                                            \
          u32(EnvironmentHandle, ResourceHandle* pOut, u32 uiCapacity, u32* puiRemaining))         \
    ENTRY(OccluderSetMinThreshold, void(u32 uiCount))                                              \
    ENTRY(OccluderGetMinThreshold, u32())
API_DECLARE_TABLE(APIEnvironment, 36);
