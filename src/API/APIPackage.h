#pragma once

#include "API/APIPackageTypes.h"
#include "API/APITable.h"

/// Loading and unloading the world. The object that asks for a load is told when the package has
/// been loaded, activated and unloaded. Loads and activations are counted, so each needs its
/// opposite. Pause takes kPackageID_Invalid for every package.
#define APIPackage_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    /* Takes a load reference on a package, loading it with its dependencies; nothing for a        \
     * priority past Background. */                                                                \
    ENTRY(Load, void(u32 uiPackageID, PKLoadFlags_e uiLoadFlags, LoadingPriorities_e))             \
    /* Loads a package afresh with these flags once it has unloaded; nothing for one not loaded.   \
     */                                                                                            \
    ENTRY(Reload, void(u32 uiPackageID, PKLoadFlags_e uiLoadFlags, LoadingPriorities_e))           \
    /* Gives a load reference back; the last one kills the package. */                             \
    ENTRY(Unload, void(u32 uiPackageID))                                                           \
    /* Takes or gives back an activation reference, dependencies first; false for a failed,        \
     * unknown or unloaded package. */                                                             \
    ENTRY(Activate, bool(u32 uiPackageID, bool bActivate, bool bKeepLogicStates))                  \
    /* Asks for a package's file to be kept in the cache; this console caches none. */             \
    ENTRY(Cache, void(u32 uiPackageID))                                                            \
    /* Replaces a package's load flags. */                                                         \
    ENTRY(SetLoadFlags, void(u32 uiPackageID, PKLoadFlags_e uiLoadFlags))                          \
    /* How much a package's file is worth keeping in the cache. */                                 \
    ENTRY(SetCachePriority, void(u32 uiPackageID, u32 uiPriority))                                 \
    /* Pause bits of every package at once; an object pauses while these or its package's meet its \
     * pausable mask. */                                                                           \
    ENTRY(GlobalPause, void(u32 uiMask))                                                           \
    /* A package's own pause bits; kPackageID_Invalid for all. */                                  \
    ENTRY(Pause, void(u32 uiPackageID, u32 uiMask))                                                \
    /* Which cameras draw all of a package. */                                                     \
    ENTRY(SetRenderCamMask, void(u32 uiPackageID, u32 uiCamMask))                                  \
    /* Whether a package has finished loading and is not being killed. */                          \
    ENTRY(IsLoaded, bool(u32 uiPackageID))                                                         \
    /* Whether a package is loading. */                                                            \
    ENTRY(IsLoading, bool(u32 uiPackageID))                                                        \
    /* Whether a package failed to load, or is not on the disc at all. */                          \
    ENTRY(HasLoadFailed, bool(u32 uiPackageID))                                                    \
    /* Whether a package is active. */                                                             \
    ENTRY(IsActivated, bool(u32 uiPackageID))                                                      \
    /* Whether a package is on its way out. */                                                     \
    ENTRY(IsUnloading, bool(u32 uiPackageID))                                                      \
    /* Lets a package that wants its high-resolution textures have them. */                        \
    ENTRY(EnableHiResTextureLoading, void(u32 uiPackageID))                                        \
    /* Scales a package's time; one below 0 or not finite changes nothing. */                      \
    ENTRY(SetTimeScale, void(u32 uiPackageID, float fTimeScale))                                   \
    /* A package's time scale; 1 for an unknown package. */                                        \
    ENTRY(GetTimeScale, float(u32 uiPackageID))

API_DECLARE_TABLE(APIPackage, 18);
