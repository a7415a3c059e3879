#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

struct CMChunkResourceListInfo {
    u32 uiResourceType;
    u32 uiResourceCRC;
};

/// A group of resources that are acquired together, through its reference array. The list in its
/// data chunk is not read, so `mpResourceListInfo` is always empty.
class RZResourcesList final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_ResourcesList;
    BU_POOLED(RZResourcesList, 16, 128, 32, kMemoryHeap_Custom);

    RZResourcesList(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& /*chunk*/, BUStream& /*stream*/) override { return true; }
    void Unload() override { mpResourceListInfo.Destroy(); }

    BUHeapArray<CMChunkResourceListInfo> mpResourceListInfo;
};
