#pragma once

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Containers/BUSequence.h"

#include <new>

/// Room for `uiCount` objects, not yet constructed; null for none. Goes back through BUDeleteItems.
template <class T>
[[nodiscard]] T* BUAllocItems(size_t uiCount, MemoryHeaps_e heap = kMemoryHeap_All,
                              size_t uiAlign = kDefaultAlignment)
{
    if (uiCount == 0)
        return nullptr;
    return static_cast<T*>(
        BUAlloc(uiCount * sizeof(T), uiAlign > alignof(T) ? uiAlign : alignof(T), heap));
}

template <class T>
void BUDeleteItems(T* pItems, size_t uiCount)
{
    if (!pItems)
        return;
    while (uiCount > 0)
        pItems[--uiCount].~T();
    BUFree(pItems);
}

/// Owns an array whose count is fixed when it is allocated, such as the records of a loaded file.
/// The elements never move, so they need not be movable.
template <class T>
class BUHeapArray : public BUSequence<BUHeapArray<T>, T> {
public:
    BUHeapArray() = default;

    explicit BUHeapArray(u32 uiCount, MemoryHeaps_e heap = kMemoryHeap_All,
                         u32 uiAlign = kDefaultAlignment)
    {
        Allocate(uiCount, heap, uiAlign);
    }

    BUHeapArray(BUHeapArray&& other) noexcept { *this = std::move(other); }

    BUHeapArray& operator=(BUHeapArray&& other) noexcept
    {
        T* pItems = std::exchange(other.mpItems, nullptr);
        Adopt(pItems, std::exchange(other.muiCount, 0));
        return *this;
    }

    ~BUHeapArray() { Destroy(); }

    /// Replaces the contents with value-initialised elements: numbers and pointers are zero.
    void Allocate(u32 uiCount, MemoryHeaps_e heap = kMemoryHeap_All,
                  u32 uiAlign = kDefaultAlignment)
    {
        Destroy();
        Adopt(BUAllocItems<T>(uiCount, heap, uiAlign), uiCount);
        for (T& item : *this)
            ::new (&item) T();
    }

    /// As Allocate, but plain data is left as found: for large buffers about to be overwritten.
    void AllocateUninitialised(u32 uiCount, MemoryHeaps_e heap = kMemoryHeap_All,
                               u32 uiAlign = kDefaultAlignment)
    {
        Destroy();
        Adopt(BUAllocItems<T>(uiCount, heap, uiAlign), uiCount);
        for (T& item : *this)
            ::new (&item) T;
    }

    /// Replaces the contents with a copy of the source.
    void Assign(std::span<const T> source, MemoryHeaps_e heap = kMemoryHeap_All,
                u32 uiAlign = kDefaultAlignment)
    {
        T* pItems = BUAllocItems<T>(source.size(), heap, uiAlign);
        for (size_t i = 0; i < source.size(); ++i)
            ::new (pItems + i) T(source[i]);
        Adopt(pItems, static_cast<u32>(source.size()));
    }

    void Destroy() { Adopt(nullptr, 0); }

    [[nodiscard]] u32 GetCount() const { return muiCount; }
    T* data() { return mpItems; }
    const T* data() const { return mpItems; }

private:
    void Adopt(T* pItems, u32 uiCount)
    {
        BUDeleteItems(std::exchange(mpItems, pItems), std::exchange(muiCount, uiCount));
    }

    T* mpItems = nullptr;
    u32 muiCount = 0;
};
