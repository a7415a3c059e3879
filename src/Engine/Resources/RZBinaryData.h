#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

struct RZBinaryDataContent {
    u32 uiDataSize = 0;    ///< Known from the first stage on.
    char* pData = nullptr; ///< Aligned and padded to 32 bytes; null while not loaded.
};

/// Bytes of any kind, which are in memory while the resource is acquired.
class RZBinaryData final : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_BinaryData;
    BU_POOLED(RZBinaryData, 32, 128, 16, kMemoryHeap_Custom);

    RZBinaryData(u32 uiCRC, bool bRegister) : RZResourceDiscardable(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override {}
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;

    [[nodiscard]] u32 GetRezDataSize() const { return mData.uiDataSize; }

    MemoryHeaps_e mHeap = kMemoryHeap_All; ///< Where the next load puts the bytes.
    RZBinaryDataContent mData;
};
