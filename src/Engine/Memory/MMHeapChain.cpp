#include "Engine/Memory/MMHeapChain.h"

#include "Platform/Assert.h"

#include <new>

namespace {

/// The mark of a heap that has served again since it was last found full.
constexpr u32 kNotFull = 0x7FFFFFFF;
/// How far a fixed heap's use must lie below its mark before the chain comes back to it.
constexpr u32 kReturnMargin = 4096;

} // namespace

void* MMHeapChain::Alloc(u32 uiSize, u32 uiAlign, u32 uiExtraArrayBytes)
{
    const BUScopedLock lock(mListCS);
    void* pData = mpCurHeap ? mpCurHeap->Alloc(uiSize, uiAlign, uiExtraArrayBytes) : nullptr;
    return pData ? pData : AllocFromOtherHeaps(uiSize, uiAlign, uiExtraArrayBytes);
}

void* MMHeapChain::AllocFromOtherHeaps(u32 uiSize, u32 uiAlign, u32 uiExtraArrayBytes)
{
    if (mpCurHeap)
        mpCurHeap->muiAllocFailedUsedSize = mpCurHeap->GetUsedSize();

    MMHeapSmall** ppLink = &mpHeapList;
    for (; *ppLink; ppLink = &(*ppLink)->mpNext) {
        MMHeapSmall* pHeap = *ppLink;
        if (pHeap == mpCurHeap)
            continue;
        if (void* pData = pHeap->Alloc(uiSize, uiAlign, uiExtraArrayBytes)) {
            pHeap->muiAllocFailedUsedSize = kNotFull;
            mpCurHeap = pHeap;
            return pData;
        }
    }

    const u64 uiNeeded = u64{uiSize} + uiAlign + uiExtraArrayBytes + MMHeap::GetOverhead();
    MMHeapSmall* pExtra = uiNeeded <= muiExtraHeapSize ? CreateExtraHeap() : nullptr;
    if (!pExtra)
        return nullptr;
    *ppLink = mpCurHeap = pExtra;
    ++muiHeapCount;
    return pExtra->Alloc(uiSize, uiAlign, uiExtraArrayBytes);
}

MMHeapSmall* MMHeapChain::CreateExtraHeap()
{
    constexpr u32 kObjectSize = BUAlignUp(u32{sizeof(MMHeapSmall)}, kDefaultAlignment);
    u8* pBlock = static_cast<u8*>(mSource.Alloc(kObjectSize + muiExtraHeapSize, kDefaultAlignment));
    if (!pBlock)
        return nullptr;
    auto* pHeap = ::new (pBlock) MMHeapSmall(kMemoryHeap_All);
    pHeap->muiHeapFlags |= MMHeapBC::kFlag_Extra;
    // Cannot fail: the block lies in the arenas and is far larger than the overhead.
    const bool bStarted = pHeap->Init(pBlock + kObjectSize, muiExtraHeapSize);
    BUAssert(bStarted);
    return pHeap;
}

void MMHeapChain::Update()
{
    const BUScopedLock lock(mListCS);
    if (mpCurHeap && mpCurHeap->IsExtra())
        ReturnToFixedHeap();
    TidyExtraHeaps();
}

void MMHeapChain::ReturnToFixedHeap()
{
    for (MMHeapSmall* pHeap = mpHeapList; !pHeap->IsExtra(); pHeap = pHeap->mpNext) {
        if (pHeap->GetUsedSize() + kReturnMargin < pHeap->muiAllocFailedUsedSize) {
            mpCurHeap = pHeap;
            return;
        }
    }
}

/// One pass of a bubble sort: the fuller heaps drift to the front, so that the others can drain.
void MMHeapChain::TidyExtraHeaps()
{
    MMHeapSmall** ppLink = &mpHeapList;
    while (*ppLink && !(*ppLink)->IsExtra())
        ppLink = &(*ppLink)->mpNext;

    while (MMHeapSmall* pHeap = *ppLink) {
        MMHeapSmall* pNext = pHeap->mpNext;
        if (pHeap->IsEmpty() && pHeap != mpCurHeap) {
            *ppLink = pNext;
            BUAssert(muiHeapCount > 0);
            --muiHeapCount;
            pHeap->~MMHeapSmall();
            MMHeap::Free(pHeap);
            continue;
        }
        if (pNext && pNext->GetUsedSize() > pHeap->GetUsedSize()) {
            pHeap->mpNext = pNext->mpNext;
            pNext->mpNext = pHeap;
            *ppLink = pNext;
        }
        ppLink = &(*ppLink)->mpNext;
    }
}

bool MMHeapChain::Check() const
{
    const BUScopedLock lock(mListCS);
    for (const MMHeapSmall* pHeap = mpHeapList; pHeap; pHeap = pHeap->mpNext) {
        if (!pHeap->Check())
            return false;
    }
    return true;
}
