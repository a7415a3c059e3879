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
/// Every query may be null.
#define APIDecal_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* A group of up to that many marks with this texture, fade and clip distances in metres; its  \
     * id. */                                                                                      \
    ENTRY(CreateGroup, u32(ResourceHandle hTexture, u16 uiMaxInstances, float fFadeDistance,       \
                           float fClipDistance, bool bAdditive))                                   \
    /* Projects a mark from one world point towards another, radius in metres; its handle or       \
     * 0xFFFFFFFF. */                                                                              \
    ENTRY(CreateInstance,                                                                          \
          u32(u32 uiGroup, const BUVector3& vFrom, const BUVector3& vTo, float fRadius))           \
    /* CreateInstance with the mark's up direction given. */                                       \
    ENTRY(CreateInstanceWithUp, u32(u32 uiGroup, const BUVector3& vFrom, const BUVector3& vTo,     \
                                    const BUVector3& vUp, float fRadius))                          \
    /* The opacity of all a group's marks, in [0, 1]. */                                           \
    ENTRY(SetGroupOpacity, void(u32 uiGroup, float fOpacity))                                      \
    /* The opacity of one mark, in [0, 1]. */                                                      \
    ENTRY(SetInstanceOpacity, void(u32 uiGroup, u32 uiInstance, float fOpacity))                   \
    /* Ends a group and its marks. */                                                              \
    ENTRY(DestroyGroup, void(u32 uiGroup))                                                         \
    /* Removes one mark. */                                                                        \
    ENTRY(DestroyInstance, void(u32 uiGroup, u32 uiInstance))                                      \
    /* Always the invalid handle on this console. */                                               \
    ENTRY(ProjCreate, ProjectedDecalHandle(u32))                                                   \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjDestroy, void(ProjectedDecalHandle))                                                 \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjSetTransformWithUp, void(ProjectedDecalHandle, const BUVector3&, const BUVector3&,   \
                                       const BUVector3&, float, const BXMatrix4&))                 \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjSetTransform, void(ProjectedDecalHandle, const BXMatrix4&, const BXMatrix4&))        \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjSetPriority, void(ProjectedDecalHandle, u32))                                        \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjSetRenderCamMask, void(ProjectedDecalHandle, u32))                                   \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjSetOpacity, void(ProjectedDecalHandle, float))                                       \
    /* Always the invalid handle on this console. */                                               \
    ENTRY(ProjInstanceGetHandle, ProjectedDecalHandle(u32, u32))                                   \
    /* Always kMaterialAnimHandleInvalid on this console. */                                       \
    ENTRY(ProjMaterialAnimFindHandleFromCRC, MaterialAnimHandle(ProjectedDecalHandle, u32))        \
    /* Always kMaterialAnimHandleInvalid on this console. */                                       \
    ENTRY(ProjMaterialAnimGetHandle, MaterialAnimHandle(ProjectedDecalHandle, u32))                \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjMaterialAnimGetCount, u32(ProjectedDecalHandle))                                     \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjMaterialAnimPlay,                                                                    \
          void(ProjectedDecalHandle, MaterialAnimHandle, u32, GameObjHandle, GetObjParams*))       \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjMaterialAnimPause, void(ProjectedDecalHandle, bool))                                 \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjMaterialAnimStop, void(ProjectedDecalHandle))                                        \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjMaterialAnimGetDuration, float(ProjectedDecalHandle))                                \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjMaterialAnimSetTime, void(ProjectedDecalHandle, float))                              \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjMaterialAnimGetTime, float(ProjectedDecalHandle))                                    \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjMaterialAnimSetSpeedScale, void(ProjectedDecalHandle, float))                        \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjMaterialAnimGetSpeedScale, float(ProjectedDecalHandle))                              \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjectedDecalSetColor, void(ProjectedDecalHandle, const BUVector3&))                    \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProjMaterialAnimPauseAll, void(bool))                                                    \
    /* Does nothing on this console and leaves the matrix. */                                      \
    ENTRY(ProjGetTransform, void(ProjectedDecalHandle, BXMatrix4&))                                \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjGetPriority, u32(ProjectedDecalHandle))                                              \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjGetRenderCamMask, u32(ProjectedDecalHandle))                                         \
    /* Always 0 on this console. */                                                                \
    ENTRY(ProjGetOpacity, float(ProjectedDecalHandle))
API_DECLARE_TABLE(APIDecal, 32);
