#pragma once

#include "Engine/Memory/MMHeap.h"

/// A heap that can be a link of a chain.
class MMHeapSmall : public MMHeap {
public:
    explicit MMHeapSmall(MemoryHeaps_e index) : MMHeap(kHeapType_Small, index) {}

    [[nodiscard]] bool IsExtra() const { return muiHeapFlags & kFlag_Extra; }

    MMHeapSmall* mpNext = nullptr;
};

using MMHeapMedium = MMHeapSmall;

/// Heaps for blocks of one size class, which keep those blocks from fragmenting the main heap: a
/// fixed heap, then extra ones that are carved from the main heap on demand and returned once they
/// are empty. Any thread may use it; its lock is taken before a heap's.
class MMHeapChain {
public:
    MMHeapChain(MMHeap& source, u32 uiExtraHeapSize)
        : mSource(source), muiExtraHeapSize(uiExtraHeapSize)
    {
    }

    void SetFixedHeap(MMHeapSmall& heap) { mpHeapList = mpCurHeap = &heap; }

    /// Null if no heap of the chain has room and no extra one can be made.
    [[nodiscard]] void* Alloc(u32 uiSize, u32 uiAlign, u32 uiExtraArrayBytes);

    /// Once a frame.
    void Update();

    [[nodiscard]] u32 GetExtraHeapCount() const { return muiHeapCount; }
    [[nodiscard]] bool Check() const;

private:
    void* AllocFromOtherHeaps(u32 uiSize, u32 uiAlign, u32 uiExtraArrayBytes);
    MMHeapSmall* CreateExtraHeap();
    void ReturnToFixedHeap();
    void TidyExtraHeaps();

    MMHeap& mSource;
    u32 muiExtraHeapSize;
    MMHeapSmall* mpHeapList = nullptr;
    MMHeapSmall* mpCurHeap = nullptr; ///< Tried first.
    mutable BUCriticalSection mListCS{"HeapChain"};
    u32 muiHeapCount = 0;
};
