#pragma once

#include "API/APIResourceRecords.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZParamBlockList.h"
#include "Engine/Resources/RZResource.h"

/// A hierarchy of named nodes, each with a parameter block, for the logic.
class RZParamTree final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_ParamTree;
    BU_POOLED(RZParamTree, 32, 128, 16, kMemoryHeap_Main);

    RZParamTree(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    /// The first node of that name, or kParamNodeIndexInvalid.
    [[nodiscard]] u32 FindNodeIndexFromCRC(u32 uiCRC) const;

    BUHeapArray<ParamTreeNode> mpNodes;

private:
    [[nodiscard]] bool HasChildrenInRange(const ParamTreeNode& node) const;

    BUHeapArray<u32> mpuiNodeCRCs;
    RZParamBlockList mppParamBlocks;
};
