#pragma once

#include "API/APIResourceTypes.h"
#include "BaseUtils/BUMemory.h"

class RZResource;

/// How the resources of one type are stored in packages.
struct RZLibChunkSetup {
    u32 uiLibraryChunk;
    u32 uiLibraryVersion;                  ///< Not tested when loading.
    u32 uiDataChunk;                       ///< Not tested either.
    u32 uiCategory;                        ///< Not used by the engine.
    MemoryHeaps_e eHeap = kMemoryHeap_All; ///< Pushed while the resources load.
};

/// Indexed by resource type.
extern const RZLibChunkSetup siRezLibChunkSetup[kCMResourceType_BaseCount];

/// The type of the resources in a library; kCMResourceType_Invalid if it holds none.
[[nodiscard]] CMResourceTypes_e RZGetLibraryType(u32 uiLibraryChunk);

[[nodiscard]] bool RZCanCreateResource(u32 uiType);

/// A new, empty and unregistered resource; null for a type without a class.
[[nodiscard]] RZResource* RZCreateResource(u32 uiType, u32 uiCRC);

/// Prepares the pools of all resource classes.
void RZStaticInitClasses();
