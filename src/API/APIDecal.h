#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APIMaterialAnimTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BXMatrix.h"

using ProjectedDecalHandle = u32;
inline constexpr ProjectedDecalHandle kProjectedDecalHandle_Invalid = 0xFFFFFFFF;

/// Decals: groups of marks that share a texture, projected onto the environment from one point
/// towards another. Ids and handles are 0xFFFFFFFF for none; unknown groups and stale handles are
/// ignored. The entries that begin with Proj have nothing behind them on this console.
#define APIDecal_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(CreateGroup, u32(ResourceHandle hTexture, u16 uiMaxInstances, float fFadeDistance,       \
                           float fClipDistance, bool bAdditive))                                   \
    ENTRY(CreateInstance,                                                                          \
          u32(u32 uiGroup, const BUVector3& vFrom, const BUVector3& vTo, float fRadius))           \
    ENTRY(CreateInstanceWithUp, u32(u32 uiGroup, const BUVector3& vFrom, const BUVector3& vTo,     \
                                    const BUVector3& vUp, float fRadius))                          \
    ENTRY(SetGroupOpacity, void(u32 uiGroup, float fOpacity))                                      \
    ENTRY(SetInstanceOpacity, void(u32 uiGroup, u32 uiInstance, float fOpacity))                   \
    ENTRY(DestroyGroup, void(u32 uiGroup))                                                         \
    ENTRY(DestroyInstance, void(u32 uiGroup, u32 uiInstance))                                      \
    ENTRY(ProjCreate, ProjectedDecalHandle(u32))                                                   \
    ENTRY(ProjDestroy, void(ProjectedDecalHandle))                                                 \
    ENTRY(ProjSetTransformWithUp, void(ProjectedDecalHandle, const BUVector3&, const BUVector3&,   \
                                       const BUVector3&, float, const BXMatrix4&))                 \
    ENTRY(ProjSetTransform, void(ProjectedDecalHandle, const BXMatrix4&, const BXMatrix4&))        \
    ENTRY(ProjSetPriority, void(ProjectedDecalHandle, u32))                                        \
    ENTRY(ProjSetRenderCamMask, void(ProjectedDecalHandle, u32))                                   \
    ENTRY(ProjSetOpacity, void(ProjectedDecalHandle, float))                                       \
    ENTRY(ProjInstanceGetHandle, ProjectedDecalHandle(u32, u32))                                   \
    ENTRY(ProjMaterialAnimFindHandleFromCRC, MaterialAnimHandle(ProjectedDecalHandle, u32))        \
    ENTRY(ProjMaterialAnimGetHandle, MaterialAnimHandle(ProjectedDecalHandle, u32))                \
    ENTRY(ProjMaterialAnimGetCount, u32(ProjectedDecalHandle))                                     \
    ENTRY(ProjMaterialAnimPlay,                                                                    \
          void(ProjectedDecalHandle, MaterialAnimHandle, u32, GameObjHandle, GetObjParams*))       \
    ENTRY(ProjMaterialAnimPause, void(ProjectedDecalHandle, bool))                                 \
    ENTRY(ProjMaterialAnimStop, void(ProjectedDecalHandle))                                        \
    ENTRY(ProjMaterialAnimGetDuration, float(ProjectedDecalHandle))                                \
    ENTRY(ProjMaterialAnimSetTime, void(ProjectedDecalHandle, float))                              \
    ENTRY(ProjMaterialAnimGetTime, float(ProjectedDecalHandle))                                    \
    ENTRY(ProjMaterialAnimSetSpeedScale, void(ProjectedDecalHandle, float))                        \
    ENTRY(ProjMaterialAnimGetSpeedScale, float(ProjectedDecalHandle))                              \
    ENTRY(ProjectedDecalSetColor, void(ProjectedDecalHandle, const BUVector3&))                    \
    ENTRY(ProjMaterialAnimPauseAll, void(bool))                                                    \
    ENTRY(ProjGetTransform, void(ProjectedDecalHandle, BXMatrix4&))                                \
    ENTRY(ProjGetPriority, u32(ProjectedDecalHandle))                                              \
    ENTRY(ProjGetRenderCamMask, u32(ProjectedDecalHandle))                                         \
    ENTRY(ProjGetOpacity, float(ProjectedDecalHandle))
API_DECLARE_TABLE(APIDecal, 32);
