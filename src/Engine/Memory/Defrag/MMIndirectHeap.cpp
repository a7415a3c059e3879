/*
 * Divides a buffer into used and free ranges described by nodes that lie outside it. One list
 * holds all nodes in address order, and the free ones are also linked into a list chosen by their
 * size. AllocNode finds a free range and CarveNode cuts it to fit, putting what is left over back
 * on the lists. FreeNode merges a range with its free neighbours at once, so two free nodes never
 * lie side by side.
 */
#include "Engine/Memory/Defrag/MMIndirectHeap.h"

#include "Platform/Assert.h"
#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSPoison.h"

MMIndirectHeap::~MMIndirectHeap()
{
    while (MMDefragNode* pNode = mNodes.PopFront())
        delete pNode;
    OSUnpoison(mpBuffer, muiBufferSize);
}

bool MMIndirectHeap::Init(u8* pBuffer, u32 uiSize)
{
    if (!SetBuffer(pBuffer, uiSize, kDefaultAlignment))
        return false;
    mNodes.PushBack(new MMDefragNode(mpBuffer, muiBufferSize));
    LinkFree(mNodes.GetHead());
    // The whole buffer starts out closed; CarveNode opens just the bytes it hands out, and
    // FreeNode closes them again.
    OSPoison(mpBuffer, muiBufferSize);
    return true;
}

MMDefragNode* MMIndirectHeap::AllocNode(const Request& request)
{
    if (!request.IsValid() || request.uiAlign > MMDefragNode::kMaxAlignment)
        return nullptr;
    // A range on the first list can still be too small or lose too much to alignment, so the
    // search climbs to the later lists.
    for (u32 uiList = GetFreeListIndex(request.uiSize); uiList < kFreeListCount; ++uiList) {
        if (MMDefragNode* pFree = FindInList(uiList, request)) {
            u8* pData = pFree->mpData + request.Fit(pFree->mpData, pFree->muiDataSize);
            return CarveNode(pFree, pData, request.uiSize, request.uiAlign);
        }
    }
    return nullptr;
}

MMDefragNode* MMIndirectHeap::FindInList(u32 uiList, const Request& request) const
{
    MMDefragNode* pBest = nullptr;
    for (MMDefragNode* pNode = mpFreeList[uiList]; pNode; pNode = pNode->mpNextFree) {
        // From kFirstBestFitList on the smallest range that fits wins, and of equal ones the last
        // met; on the lists before it the first fit ends the search.
        if ((pBest && pNode->muiDataSize > pBest->muiDataSize) ||
            request.Fit(pNode->mpData, pNode->muiDataSize) == kNoFit)
            continue;
        pBest = pNode;
        if (uiList < kFirstBestFitList)
            break;
    }
    return pBest;
}

MMDefragNode* MMIndirectHeap::CarveNode(MMDefragNode* pFree, u8* pData, u32 uiSize, u32 uiAlign)
{
    BUAssert(!pFree->IsUsed() && pFree->mpData <= pData);
    BUAssert(pData + uiSize <= pFree->GetDataEnd());
    UnlinkFree(pFree);
    MMDefragNode* pNode = pFree;
    // For 96 bytes placed 64 into a free range of 256, the first 64 bytes go back on a list, and
    // so do the last 96. Neither needs merging, since the neighbours of a free range are used.
    if (pData != pFree->mpData) {
        pNode = Split(pFree, pData);
        LinkFree(pFree);
    }
    if (uiSize < pNode->muiDataSize)
        LinkFree(Split(pNode, pData + uiSize));

    pNode->SetUsed(uiAlign);
    AddUsed(uiSize);
    OSUnpoison(pData, uiSize);
    return pNode;
}

MMDefragNode* MMIndirectHeap::FreeNode(MMDefragNode* pNode)
{
    OSNotifyMemoryChanged(pNode->mpData, pNode->muiDataSize);
    BUAssert(pNode->IsUsed() && muiUsed >= pNode->muiDataSize);
    OSPoison(pNode->mpData, pNode->muiDataSize);
    muiUsed -= pNode->muiDataSize;
    pNode->SetFree();

    if (MMDefragNode* pNext = pNode->GetNext(); pNext && !pNext->IsUsed()) {
        // A neighbour must leave its list before the merge changes its size or deletes it.
        UnlinkFree(pNext);
        MergeWithNext(pNode);
    }
    if (MMDefragNode* pPrev = pNode->GetPrev(); pPrev && !pPrev->IsUsed()) {
        UnlinkFree(pPrev);
        MergeWithNext(pPrev);
        // The node passed in has been deleted by now, so the caller may go on only with the
        // returned one.
        pNode = pPrev;
    }
    LinkFree(pNode);
    return pNode;
}

/// Returns a new node for the bytes from `pAt` on.
MMDefragNode* MMIndirectHeap::Split(MMDefragNode* pNode, u8* pAt)
{
    BUAssert(pNode->mpData <= pAt && pAt <= pNode->GetDataEnd());
    // The tail begins as free but on no list; the caller must link it or mark it used.
    auto* pTail = new MMDefragNode(pAt, static_cast<u32>(pNode->GetDataEnd() - pAt));
    pNode->muiDataSize -= pTail->muiDataSize;
    mNodes.InsertAfter(pNode, pTail);
    return pTail;
}

void MMIndirectHeap::MergeWithNext(MMDefragNode* pNode)
{
    MMDefragNode* pNext = pNode->GetNext();
    pNode->muiDataSize += pNext->muiDataSize;
    mNodes.Remove(pNext);
    delete pNext;
}

void MMIndirectHeap::LinkFree(MMDefragNode* pNode)
{
    MMDefragNode*& pHead = mpFreeList[GetFreeListIndex(pNode->muiDataSize)];
    pNode->mpPrevFree = nullptr;
    pNode->mpNextFree = pHead;
    if (pHead)
        pHead->mpPrevFree = pNode;
    pHead = pNode;
}

void MMIndirectHeap::UnlinkFree(MMDefragNode* pNode)
{
    // A node without a predecessor is its list's head, and that list is found by size. The size
    // must therefore be the same as when the node was linked.
    if (pNode->mpPrevFree)
        pNode->mpPrevFree->mpNextFree = pNode->mpNextFree;
    else
        mpFreeList[GetFreeListIndex(pNode->muiDataSize)] = pNode->mpNextFree;
    if (pNode->mpNextFree)
        pNode->mpNextFree->mpPrevFree = pNode->mpPrevFree;
}

bool MMIndirectHeap::Check() const
{
    const BUScopedLock lock(mCriticalSection);
    const u8* pExpected = mpBuffer;
    u32 uiUsed = 0;
    u32 uiFreeCount = 0;
    for (const MMDefragNode* pNode : mNodes) {
        // Each node has to start where the one before it ended, which rules out both gaps and
        // overlaps.
        if (pNode->mpData != pExpected)
            return false;
        pExpected = pNode->GetDataEnd();
        if (pNode->IsUsed())
            uiUsed += pNode->muiDataSize;
        else if (pNode->GetNext() && !pNode->GetNext()->IsUsed())
            return false;
        else
            ++uiFreeCount;
    }
    return pExpected == mpBuffer + muiBufferSize && uiUsed == muiUsed &&
           CheckFreeLists(uiFreeCount);
}

/// True if the lists hold just that many nodes, each free and on the list for its size.
bool MMIndirectHeap::CheckFreeLists(u32 uiFreeCount) const
{
    for (u32 uiList = 0; uiList < kFreeListCount; ++uiList) {
        for (const MMDefragNode* pNode = mpFreeList[uiList]; pNode; pNode = pNode->mpNextFree) {
            // The countdown also ends the walk if a damaged list runs in a circle.
            if (uiFreeCount == 0 || pNode->IsUsed() ||
                GetFreeListIndex(pNode->muiDataSize) != uiList)
                return false;
            --uiFreeCount;
        }
    }
    return uiFreeCount == 0;
}
