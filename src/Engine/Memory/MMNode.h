#pragma once

#include "Platform/OS/OSArena.h"
#include "Platform/OS/OSPoison.h"

class MMHeap;

/// The header in front of every block of an MMHeap. Its links are offsets into the arenas, which
/// keeps it at 16 bytes. Headers stay poisoned, so that a block's overrun is caught at once.
class MMNode {
public:
    static constexpr u32 kMaxDataSize = 0x7FFFFFFF;

    static MMNode* GetNodeFromData(void* pData) { return static_cast<MMNode*>(pData) - 1; }
    static constexpr u32 GetHeapOverhead() { return sizeof(MMNode); }

    u8* GetData() { return reinterpret_cast<u8*>(this + 1); }
    u8* GetDataEnd() { return GetData() + GetDataSize(); }
    OS_IGNORE_POISON u32 GetDataSize() const { return muiUsedAndSize & kMaxDataSize; }
    OS_IGNORE_POISON bool IsUsed() const { return muiUsedAndSize & kUsedBit; }

    /// The neighbour before, in address order.
    OS_IGNORE_POISON MMNode* GetPrev() const { return At<MMNode>(muiPrev); }
    OS_IGNORE_POISON void SetPrev(MMNode* pNode) { muiPrev = OffsetOf(pNode); }

    /// The neighbour behind. A used block may have slack before it, a free one never has.
    MMNode* GetSuccessor()
    {
        return IsUsed() ? GetNext() : reinterpret_cast<MMNode*>(GetDataEnd());
    }

    // A used node.

    OS_IGNORE_POISON void SetUsed(u32 uiDataSize, MMHeap* pHeap)
    {
        muiHeapOrPrevFree = OffsetOf(pHeap);
        muiUsedAndSize = kUsedBit | uiDataSize;
    }

    OS_IGNORE_POISON MMHeap* GetHeap() const { return At<MMHeap>(muiHeapOrPrevFree); }
    OS_IGNORE_POISON MMNode* GetNext() const { return At<MMNode>(muiNext); }
    OS_IGNORE_POISON void SetNext(MMNode* pNode) { muiNext = OffsetOf(pNode); }

    // A free node. Its list is a ring through the list's head, a free node of size 0.

    OS_IGNORE_POISON void SetFree(u32 uiDataSize) { muiUsedAndSize = uiDataSize; }
    MMNode* GetNextFree() const { return GetNext(); }
    OS_IGNORE_POISON MMNode* GetPrevFree() const { return At<MMNode>(muiHeapOrPrevFree); }

    /// Makes `pNext` follow this node on its free list.
    OS_IGNORE_POISON void LinkFree(MMNode* pNext)
    {
        muiNext = OffsetOf(pNext);
        pNext->muiHeapOrPrevFree = OffsetOf(this);
    }

    // A node in an MMBlockCache. Its neighbours take it for used; its link lies in its data.

    OS_IGNORE_POISON bool IsCached() const { return muiHeapOrPrevFree == kNone; }

    OS_IGNORE_POISON void SetCached(MMNode* pNext)
    {
        muiHeapOrPrevFree = kNone;
        *reinterpret_cast<u32*>(this + 1) = pNext ? OffsetOf(pNext) : kNone;
    }

    OS_IGNORE_POISON MMNode* GetNextCached() const
    {
        const u32 uiOffset = *reinterpret_cast<const u32*>(this + 1);
        return uiOffset != kNone ? At<MMNode>(uiOffset) : nullptr;
    }

private:
    static constexpr u32 kUsedBit = 0x80000000;
    static constexpr u32 kNone = 0xFFFFFFFF;

    template <class T>
    static T* At(u32 uiOffset)
    {
        return reinterpret_cast<T*>(gpOSArenaBase + uiOffset);
    }

    static u32 OffsetOf(const void* pAddress)
    {
        return static_cast<u32>(static_cast<const u8*>(pAddress) - gpOSArenaBase);
    }

    u32 muiNext;
    u32 muiPrev;
    u32 muiHeapOrPrevFree;
    u32 muiUsedAndSize;
};

static_assert(sizeof(MMNode) == 16);
