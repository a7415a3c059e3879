#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector3.h"
#include "Engine/Resources/RZResource.h"

struct RZHeightMapData {
    BUVector3 vPosition; ///< Where the box that it covers begins.
    BUVector3 vDimensions;
    u32 uiWidth; ///< In samples.
    u32 uiHeight;
    u32 uiPixelType;
    u32 uiBufferSize; ///< As the file states it; `pData` has its own count.
    u32 uiSplitWidth;
    u32 uiSplitHeight;
    BUHeapArray<u8> pData; ///< The samples as stored; empty while not loaded.
};

/// Heights over a box of the world. The samples are second-stage data.
class RZHeightMap final : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_HeightMap;
    BU_POOLED(RZHeightMap, 32, 32, 8, kMemoryHeap_Main);

    RZHeightMap(u32 uiCRC, bool bRegister) : RZResourceDiscardable(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override {}
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;

    [[nodiscard]] static bool LoadDataChunk(RZHeightMapData* pData, LDChunk& chunk,
                                            BUStream& stream);
    [[nodiscard]] static bool LoadDiscardableDataChunk(RZHeightMapData* pData, LDChunk& chunk,
                                                       BUStream& stream);

    RZHeightMapData mData = {};
};
