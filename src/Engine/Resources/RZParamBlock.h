#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

/// A named set of parameter blocks, and nothing else. They are in `mpParamBlocks`.
class RZParamBlock final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_ParamBlock;
    BU_POOLED(RZParamBlock, 32, 1792, 64, kMemoryHeap_Main);

    RZParamBlock(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override { ReleaseParamBlocks(); }
};
