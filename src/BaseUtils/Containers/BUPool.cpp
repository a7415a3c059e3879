#include "BaseUtils/Containers/BUPool.h"

#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSPoison.h"

#include <new>

/// The header of one array of slots.
struct BUPoolBase::ArrayNode {
    ArrayNode* pNext = nullptr; ///< In order of allocation.
    void* pFreeHead = nullptr;  ///< Freed slots are chained through their first word.
    u32 uiNbUsed = 0;
    u32 uiMaxSize;
    u32 uiBytes; ///< Of the whole block.
};

namespace {

constexpr u32 kArrayHeaderSize = 32;

// All of a slot is poisoned but a live object, so the pool's own words need these two.

OS_IGNORE_POISON void* ReadLink(const void* pAt)
{
    return *static_cast<void* const*>(pAt);
}

OS_IGNORE_POISON void WriteLink(void* pAt, void* pValue)
{
    *static_cast<void**>(pAt) = pValue;
}

} // namespace

void BUPoolBase::Init(SlotLayout layout, u32 uiFirstCount)
{
    const BUScopedLock lock(mCritical);
    if (!mpArrayList && uiFirstCount != 0)
        AllocArray(layout, uiFirstCount);
}

void* BUPoolBase::Alloc(SlotLayout layout, size_t uiSize)
{
    if (uiSize > layout.uiObjectSize)
        HostFatal("%zu bytes asked of a pool of %u-byte objects", uiSize, layout.uiObjectSize);

    const BUScopedLock lock(mCritical);
    void* pSlot = TakeFreedSlot();
    if (!pSlot)
        pSlot = TakeNewSlot(layout);
    if (pSlot) {
        ++muiNbUsed;
        OSUnpoison(pSlot, layout.uiObjectSize);
    }
    return pSlot;
}

void BUPoolBase::Free(SlotLayout layout, void* pSlot)
{
    if (!pSlot)
        return;
    OSNotifyMemoryChanged(pSlot, layout.uiObjectSize);
    OSPoison(pSlot, layout.GetSlotSize());

    const BUScopedLock lock(mCritical);
    auto* pArray =
        static_cast<ArrayNode*>(ReadLink(static_cast<u8*>(pSlot) + layout.GetArrayRefOffset()));
    WriteLink(pSlot, pArray->pFreeHead);
    pArray->pFreeHead = pSlot;
    --muiNbUsed;
    if (--pArray->uiNbUsed == 0 && pArray != mpArrayList)
        Resize(pArray);
    mpFirstAvailableArray = mpArrayList;
}

void BUPoolBase::AllocArray(SlotLayout layout, u32 uiCount)
{
    static_assert(sizeof(ArrayNode) <= kArrayHeaderSize);
    const u32 uiAlign = layout.uiAlign > kDefaultAlignment ? layout.uiAlign : kDefaultAlignment;
    const u32 uiHeaderSize = BUAlignUp(kArrayHeaderSize, uiAlign);
    const size_t uiSlotBytes = size_t{uiCount} * layout.GetSlotSize();
    u8* pBlock = static_cast<u8*>(BUAlloc(uiHeaderSize + uiSlotBytes, uiAlign, mHeap));
    auto* pArray = ::new (pBlock)
        ArrayNode{.uiMaxSize = uiCount, .uiBytes = static_cast<u32>(uiHeaderSize + uiSlotBytes)};

    (mpCurArray ? mpCurArray->pNext : mpArrayList) = pArray;
    mpCurArray = mpFirstAvailableArray = pArray;
    mpNextInArray = pBlock + uiHeaderSize;
    muiFreeInArray = uiCount;
    muiNbElementsAllocated += uiCount;
    OSPoison(mpNextInArray, uiSlotBytes);
}

void* BUPoolBase::TakeFreedSlot()
{
    for (ArrayNode* pArray = mpFirstAvailableArray; pArray; pArray = pArray->pNext) {
        __builtin_prefetch(pArray->pNext);
        mpFirstAvailableArray = pArray;
        if (void* pSlot = pArray->pFreeHead) {
            pArray->pFreeHead = ReadLink(pSlot);
            ++pArray->uiNbUsed;
            return pSlot;
        }
    }
    return nullptr;
}

void* BUPoolBase::TakeNewSlot(SlotLayout layout)
{
    if (muiFreeInArray == 0) {
        if (muiAllocNb == 0)
            return nullptr;
        AllocArray(layout, muiAllocNb);
    }
    u8* pSlot = mpNextInArray;
    mpNextInArray += layout.GetSlotSize();
    --muiFreeInArray;
    // Written only now, so that the pages of slots that are never used stay untouched.
    WriteLink(pSlot + layout.GetArrayRefOffset(), mpCurArray);
    ++mpCurArray->uiNbUsed;
    return pSlot;
}

void BUPoolBase::Resize(ArrayNode* pArray)
{
    // Without a slot to spare elsewhere, the next object would bring the array straight back.
    if (muiNbUsed >= muiNbElementsAllocated - pArray->uiMaxSize)
        return;
    muiNbElementsAllocated -= pArray->uiMaxSize;

    ArrayNode* pPrev = mpArrayList;
    while (pPrev->pNext != pArray)
        pPrev = pPrev->pNext;
    pPrev->pNext = pArray->pNext;
    if (pArray == mpCurArray) {
        muiFreeInArray = 0;
        mpCurArray = pPrev;
    }
    OSUnpoison(pArray, pArray->uiBytes);
    BUFree(pArray);
}
