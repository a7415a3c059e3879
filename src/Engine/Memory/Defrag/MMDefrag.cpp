/*
 * Gives a handle its block and guards access to it. Alloc tries the requested heap, then up to two
 * fallbacks, and the handle ends up with either a node of a defragmenting heap or a plain block
 * without one. Locking, the fallback choices and the state of a move share one flag word, which
 * ChangeFlags updates under an interrupt lock.
 */
#include "Engine/Memory/Defrag/MMDefrag.h"

#include "Engine/Memory/Defrag/MMDefragHeap.h"
#include "Engine/Memory/MMMemoryMgr.h"

#include <algorithm>

MMDefrag::MMDefrag(MMDefragUser* pUser) : mpUser(pUser)
{
    // Zeroed fallback bits would name the heap whose value is 0, so both fields are filled before
    // the first Alloc.
    SetFallbackHeaps(kNoFallback);
}

bool MMDefrag::Alloc(u32 uiSize, MemoryHeaps_e heap, u32 uiAlign, u16 uiExtraArrayBytes)
{
    Free();
    muiSize = uiSize;
    muiAligment = std::max<u32>(uiAlign, alignof(void*));
    muiExtraArrayBytes = uiExtraArrayBytes;
    ChangeFlags(kFlag_TriedFirstFallback | kFlag_TriedSecondFallback, 0);

    while (!AllocIn(heap)) {
        // Fallbacks are for requests to a defragmenting heap only.
        const MMDefragAllocFailed failure = mpDefragHeap ? AllocFailed() : MMDefragAllocFailed{};
        if (!failure.bTryAnotherAlloc) {
            Free();
            return false;
        }
        heap = failure.uiNewHeapToTry;
    }
    if (mpDefragHeap)
        mpDefragHeap->QueueIfAway(*this);
    return true;
}

bool MMDefrag::AllocIn(MemoryHeaps_e heap)
{
    if (heap == kMemoryHeap_All)
        heap = MMMemoryMgr::GetAllocHeap();
    if (MMDefragHeap* pHeap = MMDefragHeap::From(gpMemoryMgr->GetHeap(heap))) {
        // Stays set when an ordinary heap serves the request after this one fails, so that Free
        // and the move home still go through this heap.
        mpDefragHeap = pHeap;
        return pHeap->Alloc(*this);
    }
    void* pData = gpMemoryMgr->Alloc(muiSize, muiAligment, heap, muiExtraArrayBytes);
    SetBlock(nullptr, static_cast<u8*>(pData));
    return pData != nullptr;
}

MMDefragAllocFailed MMDefrag::AllocFailed()
{
    MemoryHeaps_e heap = TakeFallback(kFirstFallbackShift, kFlag_TriedFirstFallback);
    if (heap == kNoFallback)
        heap = TakeFallback(kSecondFallbackShift, kFlag_TriedSecondFallback);

    MMDefragAllocFailed failure{muiSize, heap != kNoFallback, heap};
    if (mpUser)
        mpUser->AllocFailed(failure);
    return failure;
}

/// Offers a fallback once for each Alloc.
MemoryHeaps_e MMDefrag::TakeFallback(int iShift, s32 iTriedFlag)
{
    // The old flags decide: the first call finds the bit clear and gets the fallback, the next
    // finds it set and gets kNoFallback.
    return ChangeFlags(0, iTriedFlag) & iTriedFlag ? kNoFallback : GetFallback(iShift);
}

void MMDefrag::Free()
{
    if (mpDefragHeap)
        mpDefragHeap->Free(*this);
    else
        MMMemoryMgr::Free(mpData);
    SetBlock(nullptr, nullptr);
    mpDefragHeap = nullptr;
    muiSize = 0;
}

void MMDefrag::SetFallbackHeaps(MemoryHeaps_e first, MemoryHeaps_e second, bool bMoveBack)
{
    const auto Pack = [](s32 iFirst, s32 iSecond) {
        // Each heap value has four bits, so kNoFallback must fit in them too. Heaps 2 and 5 give
        // 0x5200.
        return (iFirst & kFallbackMask) << kFirstFallbackShift | (iSecond & kFallbackMask)
                                                                     << kSecondFallbackShift;
    };
    ChangeFlags(Pack(kFallbackMask, kFallbackMask) | kFlag_MoveBack,
                Pack(first, second) | (bMoveBack ? kFlag_MoveBack : 0));
}

MemoryHeaps_e MMDefrag::GetFallback(int iShift) const
{
    return static_cast<MemoryHeaps_e>(miDefragFlag >> iShift & kFallbackMask);
}

u8* MMDefrag::Lock()
{
    // Only a sleep lets a less urgent holder run.
    constexpr OSTime kRetryTicks = 64;
    while (!TryLock())
        OSSleepTicks(kRetryTicks);
    // Read after the lock is won, since the block may have moved during the wait.
    return mpData;
}

void MMDefrag::Unlock()
{
    // Counted while the lock is still held, so whoever takes it next sees that a copy begun
    // earlier may be stale.
    ++miOperationSeed;
    ChangeFlags(0, kFlag_Unlocked);
}

s32 MMDefrag::ChangeFlags(s32 iClear, s32 iSet)
{
    const OSInterruptLock lock;
    return std::exchange(miDefragFlag, (miDefragFlag & ~iClear) | iSet);
}

void MMDefrag::SetBlock(MMDefragNode* pNode, u8* pData)
{
    mpNode = pNode;
    mpData = pData;
    if (pNode)
        pNode->mpOwner = this;
    ChangeFlags(kFlag_OrdinaryHeap, pData && !pNode ? kFlag_OrdinaryHeap : 0);
}

void MMDefrag::SwapBlocks(MMDefrag& other)
{
    // Size, home heap and fallbacks stay with each handle; SetBlock also points each node at its
    // new owner.
    MMDefragNode* pNode = mpNode;
    u8* pData = mpData;
    SetBlock(other.mpNode, other.mpData);
    other.SetBlock(pNode, pData);
}
