/*
 * Manages a buffer as a chain of headers in address order, with the heads of circular free lists
 * stored at its front. Alloc takes a free block from those lists, and AllocIntern cuts it up and
 * links the remainders. Free passes the block to the cache if one is set and accepts it, and
 * otherwise merges it with its free neighbours. When the lists cannot serve a request, the cache
 * is drained into them and the search repeated. The used total covers every header and the rounded
 * size of each live block.
 */
#include "Engine/Memory/MMHeap.h"

#include "Engine/Memory/MMBlockCache.h"
#include "Engine/Memory/MMNode.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSCache.h"

#include <algorithm>

namespace {

constexpr u32 kHeaderSize = MMNode::GetHeapOverhead();
constexpr u32 kMinFreeDataSize = 16;

/// What a block adds to its heap's use.
u32 CountedSize(u32 uiDataSize)
{
    // With a header of 16 bytes, a block of 20 counts as 32. Adding and subtracting must both go
    // through here, or the total would drift.
    return BUAlignUp(uiDataSize, kHeaderSize);
}

u32 BytesBetween(const void* pFrom, const void* pTo)
{
    return static_cast<u32>(static_cast<const u8*>(pTo) - static_cast<const u8*>(pFrom));
}

void LinkUsed(MMNode* pUsed, MMNode* pSuccessor)
{
    pUsed->SetNext(pSuccessor);
    pSuccessor->SetPrev(pUsed);
}

void UnlinkFree(MMNode* pNode)
{
    pNode->GetPrevFree()->LinkFree(pNode->GetNextFree());
}

void CloseData(MMNode* pNode)
{
    // Reaching into the headers on both sides covers the sanitizer's groups of 8 bytes whole.
    OSPoison(pNode, kHeaderSize + pNode->GetDataSize() + kHeaderSize);
}

MMNode* GetLiveNode(void* pData)
{
    // A cached block still reads as used, so both states have to be tested to notice a second
    // Free.
    MMNode* pNode = MMNode::GetNodeFromData(pData);
    if (!pNode->IsUsed() || pNode->IsCached()) [[unlikely]]
        HostFatal("the heap block at %p is already free", pData);
    return pNode;
}

} // namespace

MMHeap::~MMHeap()
{
    OSUnpoison(mpBuffer, muiBufferSize);
}

bool MMHeap::Init(u8* pBuffer, u32 uiSize)
{
    if (!OSIsArenaAddress(this) || !OSIsArenaAddress(pBuffer) ||
        !SetBuffer(pBuffer, uiSize, GetOverhead() + kMinFreeDataSize))
        return false;

    mpFirst = reinterpret_cast<MMNode*>(mpBuffer);
    mpFreeList = mpFirst + 1;
    mpFirst->SetUsed(0, this);
    LinkUsed(mpFirst, mpFreeList);
    // Each head is an empty free node linked to itself, so linking and unlinking need no case for
    // an empty list. The heads are also part of the address chain, where Check meets them.
    for (MMNode* pHead = mpFreeList; pHead != mpFreeList + kFreeListCount; ++pHead) {
        pHead->SetFree(0);
        pHead->LinkFree(pHead);
        pHead->GetSuccessor()->SetPrev(pHead);
    }

    // Used markers at both ends give every real block two neighbours, and stop the merging.
    MMNode* pStart = mpFreeList + kFreeListCount;
    mpLast = reinterpret_cast<MMNode*>(mpBuffer + muiBufferSize) - 1;
    pStart->SetUsed(0, this);
    mpLast->SetUsed(0, this);
    TryAddFreeNode(pStart, mpLast);

    // An assignment, because TryAddFreeNode has just counted the free node's header, which
    // GetOverhead includes.
    muiUsed = muiUsedPeak = GetOverhead();
    mpPoisonedEnd = mpBuffer;
    return true;
}

void* MMHeap::Alloc(u32 uiSize, u32 uiAlign, u32 uiExtraArrayBytes)
{
    const Request request{uiSize, uiAlign, uiExtraArrayBytes};
    if (!mpBuffer || uiSize > MMNode::kMaxDataSize || !request.IsValid())
        return nullptr;

    const BUScopedLock lock(mCriticalSection);
    void* pData = AllocFromLists(request);
    // Draining merges the cached blocks with their neighbours, which can produce a free block
    // large enough for the second try.
    return !pData && FlushCache() ? AllocFromLists(request) : pData;
}

OS_FLATTEN void* MMHeap::AllocCached(u32 uiSize, u32 uiAlign)
{
    const BUScopedLock lock(mCriticalSection);
    MMNode* pNode = mpCache ? mpCache->Take(uiSize, uiAlign) : nullptr;
    if (!pNode)
        return nullptr;
    // The size is written anew because a list holds several: a block freed with 17 bytes can serve
    // a request for 20. Its header never stopped counting as used, so just the size is added.
    pNode->SetUsed(uiSize, this);
    AddUsed(CountedSize(uiSize));
    OpenData(pNode);
    return pNode->GetData();
}

bool MMHeap::FlushCache()
{
    // Alloc calls this with the lock already held, so the critical section has to allow nested
    // entry by one thread.
    const BUScopedLock lock(mCriticalSection);
    return mpCache && mpCache->Drain([this](MMNode* pNode) { Merge(pNode); });
}

OS_FLATTEN void* MMHeap::AllocFromLists(const Request& request)
{
    for (u32 uiList = GetFreeListIndex(request.uiSize); uiList < kFreeListCount; ++uiList) {
        if (const Placement placement = FindInList(uiList, request); placement.pNode)
            return AllocIntern(placement, request.uiSize);
    }
    return nullptr;
}

MMHeap::Placement MMHeap::FindInList(u32 uiList, const Request& request) const
{
    Placement best{};
    u32 uiBestSize = MMNode::kMaxDataSize;
    MMNode* pHead = mpFreeList + uiList;
    for (MMNode* pNode = pHead->GetNextFree(); pNode != pHead; pNode = pNode->GetNextFree()) {
        __builtin_prefetch(pNode->GetNextFree());
        const u32 uiNodeSize = pNode->GetDataSize();
        // The tightest fit so far sets the upper bound, so larger blocks are dropped before the
        // costlier alignment test.
        if (uiNodeSize < request.uiSize || uiNodeSize > uiBestSize)
            continue;
        const u32 uiSkipped = request.Fit(pNode->GetData(), uiNodeSize);
        if (uiSkipped == kNoFit)
            continue;
        best = {pNode, uiSkipped};
        uiBestSize = uiNodeSize;
        if (uiList < kFirstBestFitList)
            break;
    }
    return best;
}

void* MMHeap::AllocIntern(Placement placement, u32 uiSize)
{
    // The new header may overlap the free one, so that is read first.
    MMNode* pPrev = placement.pNode->GetPrev();
    MMNode* pSuccessor = placement.pNode->GetSuccessor();
    BUAssert(!placement.pNode->IsUsed());
    // The used total stays as it is, since the free node's header, already counted, becomes that
    // of the new block.
    UnlinkFree(placement.pNode);

    // With a header of 16 bytes at 0x100 and 8 bytes skipped, the data moves from 0x110 to 0x118
    // and the new header to 0x108, inside the old one. The previous block must then be linked to
    // the new address; with nothing skipped its link still holds.
    MMNode* pNode = MMNode::GetNodeFromData(placement.pNode->GetData() + placement.uiSkipped);
    pNode->SetUsed(uiSize, this);
    if (placement.uiSkipped != 0)
        TryAddFreeNode(pPrev, pNode);
    TryAddFreeNode(pNode, pSuccessor);
    AddUsed(CountedSize(uiSize));
    OpenData(pNode);
    return pNode->GetData();
}

OS_FLATTEN void MMHeap::Free(void* pData)
{
    if (!pData)
        return;
    MMNode* pNode = GetLiveNode(pData);
    OSNotifyMemoryChanged(pData, pNode->GetDataSize());
    pNode->GetHeap()->FreeIntern(pNode);
}

void MMHeap::FreeIntern(MMNode* pNode)
{
    const BUScopedLock lock(mCriticalSection);
    CloseData(pNode);
    BUAssert(muiUsed >= CountedSize(pNode->GetDataSize()));
    muiUsed -= CountedSize(pNode->GetDataSize());
    // A block in the cache keeps its header and its place in the chain, and its neighbours do not
    // merge with it because it reads as used.
    if (!mpCache || !mpCache->Keep(pNode))
        Merge(pNode);
}

/// Makes one free node of a block and its free neighbours.
void MMHeap::Merge(MMNode* pNode)
{
    // One step each way is enough, as free nodes are never adjacent. If both neighbours are free,
    // three headers become one and the used total drops by two of them.
    MMNode* pSuccessor = pNode->GetNext();
    if (!pSuccessor->IsUsed())
        pSuccessor = AbsorbFreeNode(pSuccessor);
    if (MMNode* pPrev = pNode->GetPrev(); !pPrev->IsUsed()) {
        pNode->SetFree(0); // A second Free of this block is then noticed.
        AbsorbFreeNode(pPrev);
        pNode = pPrev;
    }
    AddFreeNode(pNode, pSuccessor);
}

bool MMHeap::Realloc(void* pData, u32 uiNewSize)
{
    // There is no null check here, unlike in Free, so the caller must pass a live block.
    MMNode* pNode = GetLiveNode(pData);
    return uiNewSize <= MMNode::kMaxDataSize &&
           pNode->GetHeap()->ReallocIntern(pNode, BUAlignUp(uiNewSize, kGranule));
}

bool MMHeap::ReallocIntern(MMNode* pNode, u32 uiNewSize)
{
    const BUScopedLock lock(mCriticalSection);
    MMNode* pSuccessor = pNode->GetNext();
    // The room ends at the next used block, so a free successor and any slack behind the data can
    // both be used. The test comes before the first change, which leaves the block intact on
    // failure.
    MMNode* pLimit = pSuccessor->IsUsed() ? pSuccessor : pSuccessor->GetSuccessor();
    if (uiNewSize > BytesBetween(pNode->GetData(), pLimit))
        return false;

    const u32 uiOldSize = pNode->GetDataSize();
    if (uiNewSize < uiOldSize)
        OSNotifyMemoryChanged(pNode->GetData() + uiNewSize, uiOldSize - uiNewSize);
    // Done when shrinking too, so that the bytes given up and the free successor form a single
    // free node.
    if (pLimit != pSuccessor)
        AbsorbFreeNode(pSuccessor);
    // The old extent is closed while the header still holds the old size; OpenData then opens the
    // new one.
    CloseData(pNode);
    BUAssert(muiUsed >= CountedSize(uiOldSize));
    muiUsed -= CountedSize(uiOldSize);

    pNode->SetUsed(uiNewSize, this);
    TryAddFreeNode(pNode, pLimit);
    AddUsed(CountedSize(uiNewSize));
    OpenData(pNode);
    return true;
}

/// Links a used node to the next one, with a free node between them if the gap can hold one.
void MMHeap::TryAddFreeNode(MMNode* pUsed, MMNode* pSuccessor)
{
    auto* pFree = reinterpret_cast<MMNode*>(BUAlignUp(pUsed->GetDataEnd(), kGranule));
    // With a header of 16 bytes, a gap of 28 stays behind the block as slack, and one of 32
    // becomes a free node with 16 bytes of data.
    if (BytesBetween(pFree, pSuccessor) < kHeaderSize + kMinFreeDataSize) {
        LinkUsed(pUsed, pSuccessor);
        return;
    }
    LinkUsed(pUsed, pFree);
    AddFreeNode(pFree, pSuccessor);
    muiUsed += kHeaderSize;
}

/// Makes a node free, reaching up to the given one, and puts it at the head of its list.
void MMHeap::AddFreeNode(MMNode* pNode, MMNode* pSuccessor)
{
    BUAssert(pNode->GetData() <= reinterpret_cast<u8*>(pSuccessor));
    // A free node reaches right up to its successor and leaves no slack. Its own link to the
    // previous node must already be set, and counting its header is left to the caller.
    const u32 uiSize = BytesBetween(pNode->GetData(), pSuccessor);
    pNode->SetFree(uiSize);
    pSuccessor->SetPrev(pNode);
    MMNode* pHead = mpFreeList + GetFreeListIndex(uiSize);
    pNode->LinkFree(pHead->GetNextFree());
    pHead->LinkFree(pNode);
}

/// Dissolves a free node that is about to merge with a neighbour. Returns its successor.
MMNode* MMHeap::AbsorbFreeNode(MMNode* pNode)
{
    // The node's header turns into plain free space, so it no longer counts as used. The caller
    // must cover the range with another node.
    BUAssert(!pNode->IsUsed() && muiUsed >= kHeaderSize);
    UnlinkFree(pNode);
    muiUsed -= kHeaderSize;
    return pNode->GetSuccessor();
}

void MMHeap::OpenData(MMNode* pNode)
{
    if constexpr (kOSHasPoison) {
        // Poisoning a whole arena would commit its shadow, so the poison only keeps ahead of use.
        constexpr u32 kLead = 0x10000;
        // If the data ends at offset 0x12345, the poison is extended to 0x30000 or to the buffer's
        // end. That has to come before the block is opened, or it would close the block again.
        const u32 uiWanted = BUAlignUp(BytesBetween(mpBuffer, pNode->GetDataEnd()) + kLead, kLead);
        u8* pEnd = mpBuffer + std::min(uiWanted, muiBufferSize);
        if (pEnd > mpPoisonedEnd) {
            OSPoison(mpPoisonedEnd, BytesBetween(mpPoisonedEnd, pEnd));
            mpPoisonedEnd = pEnd;
        }
        OSUnpoison(pNode->GetData(), pNode->GetDataSize());
    }
}

bool MMHeap::Check() const
{
    if (!mpBuffer)
        return true;

    const BUScopedLock lock(mCriticalSection);
    u32 uiFreeCount = 0;
    u64 uiFreeBytes = 0;
    // Starts with the header of the last marker, which the loop stops short of.
    u64 uiCounted = kHeaderSize;
    for (MMNode* pNode = mpFirst; pNode != mpLast;) {
        MMNode* pSuccessor = pNode->GetSuccessor();
        if (pSuccessor > mpLast || reinterpret_cast<u8*>(pSuccessor) < pNode->GetDataEnd() ||
            pSuccessor->GetPrev() != pNode)
            return false;
        if (pNode->IsUsed()) {
            // TryAddFreeNode would have made a free node of a gap this large.
            if (BytesBetween(pNode->GetDataEnd(), pSuccessor) >= kHeaderSize + kMinFreeDataSize)
                return false;
            uiCounted += pNode->IsCached() ? 0 : CountedSize(pNode->GetDataSize());
        } else {
            ++uiFreeCount;
            uiFreeBytes += pNode->GetDataSize();
        }
        uiCounted += kHeaderSize;
        pNode = pSuccessor;
    }
    // The walk has counted the list heads as free nodes, but the lists do not contain them.
    return uiCounted == muiUsed && CheckFreeLists(uiFreeCount - kFreeListCount, uiFreeBytes);
}

/// True if the lists hold just as many nodes and bytes as the walk in address order met.
bool MMHeap::CheckFreeLists(u32 uiFreeCount, u64 uiFreeBytes) const
{
    for (MMNode* pHead = mpFreeList; pHead != mpFreeList + kFreeListCount; ++pHead) {
        MMNode* pPrev = pHead;
        for (MMNode* pNode = pHead->GetNextFree(); pNode != pHead; pNode = pNode->GetNextFree()) {
            // The count stops a list that runs in a circle, and the range test comes before the
            // node is read.
            if (uiFreeCount == 0 || pNode < mpFirst || pNode > mpLast || pNode->IsUsed() ||
                pNode->GetPrevFree() != pPrev)
                return false;
            --uiFreeCount;
            uiFreeBytes -= pNode->GetDataSize();
            pPrev = pNode;
        }
    }
    return uiFreeCount == 0 && uiFreeBytes == 0;
}
