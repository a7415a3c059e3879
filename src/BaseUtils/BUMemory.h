#pragma once

#include "Platform/Types.h"

enum MemoryHeaps_e : s32 {
    kMemoryHeap_User = -2,
    kMemoryHeap_All = -1, ///< The heap on top of the calling thread's heap stack.
    kMemoryHeap_Main = 0,
    kMemoryHeap_Small = 1,
    kMemoryHeap_Medium = 2,
    kMemoryHeap_Custom = 3,
    kMemoryHeap_PostFX = 4,
    kMemoryHeap_Debug = 5,
    kMemoryHeap_Network = 6,
    kMemoryHeap_Count = 7,
};

inline constexpr u32 kDefaultAlignment = 16;

/// The engine's heaps as the base utilities see them. The memory manager supplies these; until it
/// does, and in programs without an engine, all memory comes from the host.
struct BUMemoryHooks {
    /// Null if the host is to serve the calling thread.
    void* (*pfnAlloc)(size_t uiSize, size_t uiAlign, MemoryHeaps_e heap);
    /// False if the block is the host's.
    bool (*pfnFree)(void* pData);
    void (*pfnPushHeap)(MemoryHeaps_e heap);
    void (*pfnPopHeap)();
};

void BUSetMemoryHooks(const BUMemoryHooks& hooks);
/// Those in force, all null until the memory manager sets them.
[[nodiscard]] const BUMemoryHooks& BUGetMemoryHooks();

/// Never null: an exhausted heap stops the program, as it does for `new`.
[[nodiscard, gnu::returns_nonnull]] void* BUAlloc(size_t uiSize, size_t uiAlign = kDefaultAlignment,
                                                  MemoryHeaps_e heap = kMemoryHeap_All);

/// Frees a block of any heap, or of the host. Accepts null.
void BUFree(void* pData);

/// While it lives, `new` and the containers take this thread's memory from the given heap.
class [[nodiscard]] BUScopedHeap {
public:
    explicit BUScopedHeap(MemoryHeaps_e heap);
    ~BUScopedHeap();
    BUScopedHeap(const BUScopedHeap&) = delete;
    BUScopedHeap& operator=(const BUScopedHeap&) = delete;

private:
    bool mbPushed;
};

/// Rounds up to a multiple of a power of two.
template <class T>
[[nodiscard]] constexpr T BUAlignUp(T value, size_t uiAlign)
{
    return static_cast<T>((value + (uiAlign - 1)) & ~(uiAlign - 1));
}

template <class T>
[[nodiscard]] T* BUAlignUp(T* pAddress, size_t uiAlign)
{
    return reinterpret_cast<T*>(BUAlignUp(reinterpret_cast<std::uintptr_t>(pAddress), uiAlign));
}
