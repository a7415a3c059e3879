#pragma once

#include "BaseUtils/BUMemory.h"
#include "Engine/Memory/MMNode.h"

/// Freed small blocks of one heap, kept whole and by size for the next request of that size. With
/// thousands of small blocks alive, a first-fit search passes hundreds of slivers; this spares most
/// requests the search, and most frees the merge. Guarded by its heap's lock.
class MMBlockCache {
public:
    static constexpr u32 kMaxBlockSize = 256;

    /// False if the block is not of a kind that is kept.
    bool Keep(MMNode* pNode)
    {
        const u32 uiSize = pNode->GetDataSize();
        if (!IsKeptSize(uiSize) || BUAlignUp(pNode->GetData(), kAlignment) != pNode->GetData())
            return false;
        MMNode*& pHead = mpLists[GetListIndex(uiSize)];
        pNode->SetCached(pHead);
        pHead = pNode;
        return true;
    }

    /// A node with room for that size at that alignment, or null.
    [[nodiscard]] MMNode* Take(u32 uiSize, u32 uiAlign)
    {
        return IsKeptSize(uiSize) && uiAlign <= kAlignment ? Pop(mpLists[GetListIndex(uiSize)])
                                                           : nullptr;
    }

    /// Hands every node to `release`. False if there was none.
    template <class Release>
    bool Drain(Release release)
    {
        bool bAny = false;
        for (MMNode*& pHead : mpLists) {
            for (; pHead; bAny = true)
                release(Pop(pHead));
        }
        return bAny;
    }

private:
    static constexpr u32 kAlignment = kDefaultAlignment;
    /// Headers lie on multiples of 4, so a block has room for its size rounded up to that.
    static constexpr u32 kSizeStep = 4;

    static bool IsKeptSize(u32 uiSize) { return uiSize != 0 && uiSize <= kMaxBlockSize; }
    static u32 GetListIndex(u32 uiSize) { return (uiSize - 1) / kSizeStep; }

    static MMNode* Pop(MMNode*& pHead)
    {
        MMNode* pNode = pHead;
        if (pNode)
            pHead = pNode->GetNextCached();
        return pNode;
    }

    MMNode* mpLists[kMaxBlockSize / kSizeStep] = {};
};
