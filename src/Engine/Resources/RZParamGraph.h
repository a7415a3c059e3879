#pragma once

#include "API/APIResourceRecords.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZParamBlockList.h"
#include "Engine/Resources/RZResource.h"

class BUByteReader;

/// Named nodes and directed links between them, all with parameter blocks, for the logic.
class RZParamGraph final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_ParamGraph;
    BU_POOLED(RZParamGraph, 32, 32, 8, kMemoryHeap_Main);

    RZParamGraph(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    /// The first node of that name, or kParamNodeIndexInvalid.
    [[nodiscard]] u32 FindNodeIndexFromCRC(u32 uiCRC) const;

    BUHeapArray<ParamGraphNode> mpNodes;
    BUHeapArray<ParamGraphLink> mpLinks;

private:
    [[nodiscard]] bool DecodeNode(BUByteReader& in, ParamGraphNode& node);
    void DecodeLink(BUByteReader& in, ParamGraphLink& link);

    RZParamBlockList mppParamBlocks;
};
