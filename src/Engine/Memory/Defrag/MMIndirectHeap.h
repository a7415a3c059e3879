#pragma once

#include "Engine/Memory/Defrag/MMDefragNode.h"
#include "Engine/Memory/MMHeapBC.h"

/// An allocator whose buffer holds nothing but data: its nodes come from a pool and cover the
/// buffer without gaps. It chooses among free ranges as MMHeap does. The subclass takes the lock.
class MMIndirectHeap : public MMHeapBC {
public:
    ~MMIndirectHeap() override;

    [[nodiscard]] bool Check() const override;

protected:
    using MMHeapBC::MMHeapBC;

    [[nodiscard]] bool Init(u8* pBuffer, u32 uiSize);

    /// Null if no free range can hold the request.
    [[nodiscard]] MMDefragNode* AllocNode(const Request& request);

    /// Makes a used node of a part of a free one. What is left on either side stays free.
    MMDefragNode* CarveNode(MMDefragNode* pFree, u8* pData, u32 uiSize, u32 uiAlign);

    /// Returns the free node that the range has become part of.
    MMDefragNode* FreeNode(MMDefragNode* pNode);

    MMDefragNode* mpFreeList[kFreeListCount] = {};

private:
    MMDefragNode* FindInList(u32 uiList, const Request& request) const;
    MMDefragNode* Split(MMDefragNode* pNode, u8* pAt);
    void MergeWithNext(MMDefragNode* pNode);
    void LinkFree(MMDefragNode* pNode);
    void UnlinkFree(MMDefragNode* pNode);
    bool CheckFreeLists(u32 uiFreeCount) const;

    BUDoubleList<MMDefragNode> mNodes; ///< In address order.
};
