#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Resources/RZResource.h"

enum RZResDiscardableType_e : u32 {
    kResDiscardableType_Load,
    kResDiscardableType_Unload,
    kResDiscardableType_Refresh,
    kResDiscardableType_LoadAndRefresh,
};

/// One piece of work on a resource's second-stage data.
struct RZResourceDiscardableWithOffset {
    RZResourceDiscardable* pRez; ///< In a queue it holds a usage, and is null once withdrawn.
    u64 uiDataOffset;
    u32 uiPakID;
    RZResDiscardableType_e uiType;
    RZResDiscardablePriority_e uiPriority;
};

/// The resources of one package; each array is indexed by resource type. Owned by the resource
/// manager and filled by the package's loading thread.
struct RZPackageRez {
    static constexpr u32 kNbTypes = kCMResourceType_BaseCount;

    /// A reference may be empty where a sound bank has reserved more than it used.
    [[nodiscard]] std::span<RZRef> GetRefs(u32 uiType)
    {
        return ppRezRefs[uiType].Span().first(puiNbResources[uiType]);
    }

    /// Calls `visit(RZRef&)` for each reference that has a resource, in type and index order.
    template <class Visit>
    void ForEachRef(Visit visit)
    {
        for (u32 uiType = 0; uiType < kNbTypes; ++uiType) {
            for (RZRef& ref : GetRefs(uiType)) {
                if (ref.pRez)
                    visit(ref);
            }
        }
    }

    BUHeapArray<RZRef> ppRezRefs[kNbTypes]; ///< Each reference holds a usage.
    u32 puiNbResources[kNbTypes] = {};      ///< How many of them are in use.

    /// What the package acquires for itself. Each holds a usage; null for an unknown name.
    BUHeapArray<RZResource*> pppAutoPreloadRez[kNbTypes];
    bool bAutoPreloadRezProcessed = false;

    /// Its resources with second-stage data, in the order of the file.
    BUHeapArray<RZResourceDiscardableWithOffset> pResDiscardable;
};
