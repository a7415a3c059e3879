#pragma once

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

/// The part of BUPool that does not depend on the pooled class.
class BUPoolBase {
public:
    [[nodiscard]] u32 GetNbUsed() const { return muiNbUsed; }
    [[nodiscard]] u32 GetNbElementsAllocated() const { return muiNbElementsAllocated; }

protected:
    /// A slot holds the object and, behind it, the address of the slot's array.
    struct SlotLayout {
        u32 uiObjectSize;
        u32 uiAlign;

        [[nodiscard]] u32 GetArrayRefOffset() const
        {
            return BUAlignUp(uiObjectSize, alignof(void*));
        }
        [[nodiscard]] u32 GetSlotSize() const
        {
            return BUAlignUp(GetArrayRefOffset() + u32{sizeof(void*)}, uiAlign);
        }
    };

    constexpr BUPoolBase(u32 uiGrowthCount, MemoryHeaps_e heap)
        : muiAllocNb(uiGrowthCount), mHeap(heap)
    {
    }

    void Init(SlotLayout layout, u32 uiFirstCount);
    void* Alloc(SlotLayout layout, size_t uiSize);
    void Free(SlotLayout layout, void* pSlot);

private:
    struct ArrayNode;

    void AllocArray(SlotLayout layout, u32 uiCount);
    void* TakeFreedSlot();
    void* TakeNewSlot(SlotLayout layout);
    void Resize(ArrayNode* pArray);

    u32 muiFreeInArray = 0; ///< Slots of the newest array that were never handed out.
    u32 muiAllocNb;
    u8* mpNextInArray = nullptr;
    ArrayNode* mpArrayList = nullptr;
    ArrayNode* mpCurArray = nullptr;
    ArrayNode* mpFirstAvailableArray = nullptr; ///< No array before this one has a freed slot.
    BUCriticalSection mCritical{"Pool"};
    u32 muiNbUsed = 0;
    u32 muiNbElementsAllocated = 0;
    MemoryHeaps_e mHeap;
};

/// Hands out slots for objects of one class, aligned to at least A, on any thread. It grows by
/// whole arrays and gives an empty one back when it can spare it. A pool lives as long as the
/// program, and keeps its first array.
template <class T, u32 A = kDefaultAlignment>
class BUPool : public BUPoolBase {
public:
    constexpr explicit BUPool(u32 uiGrowthCount, MemoryHeaps_e heap = kMemoryHeap_All)
        : BUPoolBase(uiGrowthCount, heap)
    {
    }

    /// Allocates the first array ahead of use, unless there is one already.
    void Init(u32 uiFirstCount) { BUPoolBase::Init(GetLayout(), uiFirstCount); }

    /// Null only if all slots are taken and the growth count is 0.
    [[nodiscard]] void* Alloc(size_t uiSize = sizeof(T))
    {
        return BUPoolBase::Alloc(GetLayout(), uiSize);
    }

    /// Accepts null.
    void Free(void* pSlot) { BUPoolBase::Free(GetLayout(), pSlot); }

private:
    static constexpr SlotLayout GetLayout()
    {
        constexpr u32 uiNeeded = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
        return {sizeof(T), A > uiNeeded ? A : uiNeeded};
    }
};

/// Makes `new` and `delete` of a class use a pool of its own. It goes in the public section:
///
///     BU_POOLED(RZTexture, 16, 256, 128, kMemoryHeap_Custom);
///
/// The class's manager calls `StaticInit` to allocate the first array; a pool that is used without
/// that starts with an array of the growth count. A larger subclass needs its own line.
#define BU_POOLED(Class, uiAlign, uiFirstCount, uiGrowthCount, heap)                               \
    static void StaticInit()                                                                       \
    {                                                                                              \
        sPool.Init(uiFirstCount);                                                                  \
    }                                                                                              \
    static void* operator new(size_t uiSize)                                                       \
    {                                                                                              \
        return sPool.Alloc(uiSize);                                                                \
    }                                                                                              \
    static void operator delete(void* pSlot)                                                       \
    {                                                                                              \
        sPool.Free(pSlot);                                                                         \
    }                                                                                              \
    static_assert((uiGrowthCount) > 0, "`new` must not return null");                              \
    static inline BUPool<Class, uiAlign> sPool                                                     \
    {                                                                                              \
        uiGrowthCount, heap                                                                        \
    }
