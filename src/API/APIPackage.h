#pragma once

#include "API/APIPackageTypes.h"
#include "API/APITable.h"

/// Loading and unloading the world. The object that asks for a load is told when the package has
/// been loaded, activated and unloaded. Loads and activations are counted, so each needs its
/// opposite. Pause takes kPackageID_Invalid for every package.
#define APIPackage_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    ENTRY(Load, void(u32 uiPackageID, u32 uiLoadFlags, LoadingPriorities_e))                       \
    ENTRY(Reload, void(u32 uiPackageID, u32 uiLoadFlags, LoadingPriorities_e))                     \
    ENTRY(Unload, void(u32 uiPackageID))                                                           \
    ENTRY(Activate, bool(u32 uiPackageID, bool bActivate, bool bKeepLogicStates))                  \
    ENTRY(Cache, void(u32 uiPackageID))                                                            \
    ENTRY(SetLoadFlags, void(u32 uiPackageID, u32 uiLoadFlags))                                    \
    ENTRY(SetCachePriority, void(u32 uiPackageID, u32 uiPriority))                                 \
    ENTRY(GlobalPause, void(u32 uiMask))                                                           \
    ENTRY(Pause, void(u32 uiPackageID, u32 uiMask))                                                \
    ENTRY(SetRenderCamMask, void(u32 uiPackageID, u32 uiCamMask))                                  \
    ENTRY(IsLoaded, bool(u32 uiPackageID))                                                         \
    ENTRY(IsLoading, bool(u32 uiPackageID))                                                        \
    ENTRY(HasLoadFailed, bool(u32 uiPackageID))                                                    \
    ENTRY(IsActivated, bool(u32 uiPackageID))                                                      \
    ENTRY(IsUnloading, bool(u32 uiPackageID))                                                      \
    ENTRY(EnableHiResTextureLoading, void(u32 uiPackageID))                                        \
    ENTRY(SetTimeScale, void(u32 uiPackageID, float fTimeScale))                                   \
    ENTRY(GetTimeScale, float(u32 uiPackageID))

API_DECLARE_TABLE(APIPackage, 18);
