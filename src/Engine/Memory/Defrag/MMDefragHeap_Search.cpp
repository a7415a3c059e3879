// Which block a defragmenting heap moves next.

#include "Engine/Memory/Defrag/MMDefragHeap.h"

#include "BaseUtils/Containers/BUInlineArray.h"

namespace {

/// A free node of up to this many bytes is not worth a move.
constexpr u32 kNegligibleGap = 16;
constexpr u32 kMaxCollectedGaps = 64;
/// The lists up to this one are left out once enough gaps have been collected.
constexpr int kLastMinorList = 5;

MMDefrag* GetOwnerBehind(const MMDefragNode& free)
{
    return free.GetNext() ? free.GetNext()->mpOwner : nullptr;
}

} // namespace

MMHeapBC::Request MMDefragHeap::GetRequest(const MMDefrag& handle)
{
    return {BUAlignUp(handle.muiSize, kDefaultAlignment), handle.muiAligment,
            handle.muiExtraArrayBytes};
}

/// The first address from the node's start on at which the handle's block would be aligned.
u8* MMDefragHeap::GetLowestPlace(const MMDefragNode& free, const MMDefrag& handle)
{
    return BUAlignUp(free.mpData + handle.muiExtraArrayBytes, handle.muiAligment) -
           handle.muiExtraArrayBytes;
}

/// Where the block behind a free node could begin instead. Null if it cannot move, or not down.
u8* MMDefragHeap::GetLowerPlace(const MMDefragNode& free)
{
    const MMDefrag* pOwner = GetOwnerBehind(free);
    if (!pOwner || !pOwner->CanMoveNow() || pOwner->muiSize == 0)
        return nullptr;
    u8* pPlace = GetLowestPlace(free, *pOwner);
    return pPlace < pOwner->mpData ? pPlace : nullptr;
}

/// A block that fits in the gap in front of it is taken at once. Failing that, the best is the one
/// whose removal comes nearest to joining two gaps.
MMDefragHeap::MMDefragCandidate MMDefragHeap::FindDefragNode() const
{
    BUInlineArray<const MMDefragNode*, kMaxCollectedGaps> gaps;
    MMDefragNode* pLargest = nullptr;
    for (int iList = kFreeListCount - 1; iList >= 0; --iList) {
        for (MMDefragNode* pFree = mpFreeList[iList]; pFree; pFree = pFree->mpNextFree) {
            if (gaps.IsFull() && iList <= kLastMinorList)
                break;
            const MMDefrag* pOwner = GetOwnerBehind(*pFree);
            if (pFree->muiDataSize <= kNegligibleGap || (pOwner && !pOwner->CanMoveNow()))
                continue;

            u8* pPlace = GetLowerPlace(*pFree);
            if (pPlace && pPlace + pFree->GetNext()->muiDataSize <= pFree->GetDataEnd())
                return {pFree->GetNext(), pFree, pPlace};
            if (!pLargest || pFree->muiDataSize > pLargest->muiDataSize)
                pLargest = pFree;
            if (!gaps.IsFull())
                gaps.Append(pFree);
        }
    }

    MMDefragCandidate best;
    if (gaps.GetCount() < 2)
        return best;
    for (const MMDefragNode* pGap : gaps) {
        UpdateBestCandidate(best, *pGap, *pLargest);
        if (best.uiNextNodeOffset == 1)
            break;
    }
    return best;
}

void MMDefragHeap::UpdateBestCandidate(MMDefragCandidate& best, const MMDefragNode& free,
                                       MMDefragNode& largest)
{
    MMDefragNode* pBlock = free.GetNext();
    if (!GetLowerPlace(free) ||
        u64{pBlock->muiDataSize} + pBlock->GetAlignment() > largest.muiDataSize)
        return;

    u32 uiRun = 0;
    const MMDefragNode* pBehind = pBlock;
    for (; pBehind && pBehind->IsUsed(); pBehind = pBehind->GetNext()) {
        if (++uiRun > best.uiNextNodeOffset)
            return;
    }
    if (!pBehind)
        return;

    const u32 uiMergeSize = free.muiDataSize + pBehind->muiDataSize;
    if (uiRun < best.uiNextNodeOffset ||
        (uiMergeSize >= best.uiMergeSize && pBlock->mpData <= best.pUserNode->mpData))
        best = {pBlock, &largest, nullptr, uiRun, uiMergeSize};
}
