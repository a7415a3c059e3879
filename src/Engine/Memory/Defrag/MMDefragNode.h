#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUPool.h"

class MMDefrag;

/// Describes one used or free range of an MMIndirectHeap, and lies outside it. The inherited links
/// give the neighbours in address order. Guarded by its heap's lock.
class MMDefragNode : public BUDoubleListNode<MMDefragNode> {
public:
    BU_POOLED(MMDefragNode, 16, 0, 16, kMemoryHeap_Main);

    static constexpr u32 kMaxAlignment = 0x10000;

    MMDefragNode(u8* pData, u32 uiDataSize) : mpData(pData), muiDataSize(uiDataSize) {}

    [[nodiscard]] bool IsUsed() const { return muiFlags & kFlag_Used; }
    [[nodiscard]] u32 GetAlignment() const { return muiFlags & kAlignmentMask; }
    [[nodiscard]] u8* GetDataEnd() const { return mpData + muiDataSize; }

    void SetUsed(u32 uiAlign) { muiFlags = kFlag_Used | uiAlign; }

    void SetFree()
    {
        muiFlags = 0;
        mpOwner = nullptr;
    }

    MMDefragNode* mpNextFree = nullptr;
    MMDefragNode* mpPrevFree = nullptr;
    MMDefrag* mpOwner = nullptr; ///< Null for a free range, and for one the heap has reserved.
    u8* mpData;
    u32 muiDataSize;

private:
    static constexpr u32 kFlag_Used = 1 << 28;
    static constexpr u32 kAlignmentMask = 2 * kMaxAlignment - 1;

    u32 muiFlags = 0;
};
