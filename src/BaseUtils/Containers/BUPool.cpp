#include "BaseUtils/Containers/BUPool.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSPoison.h"

#include <new>

/// The header of one array. Its slots follow it.
struct alignas(32) BUPoolBase::ArrayNode {
    ArrayNode* pNext;
    void* pFreeHead; ///< Freed slots are chained through their first word, the latest first.
    u32 uiNbUsed;
    u32 uiMaxSize;
};

namespace {

// Only a live object's own bytes are open to the sanitizer, so the pool's words need these two.

OS_IGNORE_POISON void* LoadWord(const void* pSlot, u32 uiOffset)
{
    return static_cast<void* const*>(pSlot)[uiOffset / sizeof(void*)];
}

OS_IGNORE_POISON void StoreWord(void* pSlot, u32 uiOffset, void* pValue)
{
    static_cast<void**>(pSlot)[uiOffset / sizeof(void*)] = pValue;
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
        HostFatal("an object of %zu bytes does not fit a pool of %u", uiSize, layout.uiObjectSize);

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

    const BUScopedLock lock(mCritical);
    auto* pArray = static_cast<ArrayNode*>(LoadWord(pSlot, layout.GetArrayRefOffset()));
    BUAssert(muiNbUsed > 0 && pArray->uiNbUsed > 0);
    BUAssert(pArray->pFreeHead != pSlot); // Freed twice in a row, it would be handed out twice.
    StoreWord(pSlot, 0, pArray->pFreeHead);
    OSPoison(pSlot, layout.GetSlotSize());
    pArray->pFreeHead = pSlot;
    --muiNbUsed;

    if (--pArray->uiNbUsed == 0 && pArray != mpArrayList)
        Resize(pArray);
    mpFirstAvailableArray = mpArrayList;
}

void BUPoolBase::AllocArray(SlotLayout layout, u32 uiCount)
{
    // The slots begin on the pool's alignment, and their size keeps every one on it.
    const u32 uiAlign =
        layout.uiAlign > alignof(ArrayNode) ? layout.uiAlign : u32{alignof(ArrayNode)};
    const size_t uiHeaderBytes = BUAlignUp(u32{sizeof(ArrayNode)}, uiAlign);
    const size_t uiSlotBytes = size_t{uiCount} * layout.GetSlotSize();
    void* pBlock = BUAlloc(uiHeaderBytes + uiSlotBytes, uiAlign, mHeap);
    auto* pArray = new (pBlock) ArrayNode{nullptr, nullptr, 0, uiCount};

    (mpCurArray ? mpCurArray->pNext : mpArrayList) = pArray;
    mpCurArray = mpFirstAvailableArray = pArray;
    mpNextInArray = static_cast<u8*>(pBlock) + uiHeaderBytes;
    muiFreeInArray = uiCount;
    muiNbElementsAllocated += uiCount;
    OSPoison(mpNextInArray, uiSlotBytes);
}

void* BUPoolBase::TakeFreedSlot()
{
    for (ArrayNode* pArray = mpFirstAvailableArray; pArray; pArray = pArray->pNext) {
        mpFirstAvailableArray = pArray;
        if (void* pSlot = pArray->pFreeHead) {
            pArray->pFreeHead = LoadWord(pSlot, 0);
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

    // Written only now, so that the pages of unused slots are never touched.
    u8* pSlot = mpNextInArray;
    StoreWord(pSlot, layout.GetArrayRefOffset(), mpCurArray);
    mpNextInArray += layout.GetSlotSize();
    --muiFreeInArray;
    ++mpCurArray->uiNbUsed;
    return pSlot;
}

void BUPoolBase::Resize(ArrayNode* pArray)
{
    // Without a slot to spare, the very next object would bring the array back.
    if (muiNbUsed >= muiNbElementsAllocated - pArray->uiMaxSize)
        return;
    muiNbElementsAllocated -= pArray->uiMaxSize;

    ArrayNode* pPrevious = mpArrayList;
    while (pPrevious->pNext != pArray) {
        BUAssert(pPrevious->pNext); // A slot's array is one of this pool's.
        pPrevious = pPrevious->pNext;
    }
    pPrevious->pNext = pArray->pNext;

    if (pArray == mpCurArray) {
        muiFreeInArray = 0;
        mpCurArray = pPrevious;
    }
    BUFree(pArray);
}
