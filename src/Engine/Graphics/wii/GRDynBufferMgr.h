#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"

/// A ring of memory for display lists and vertices that are built during a frame. The GPU frees it
/// behind the writer by passing draw-sync tokens. Made before the engine root; main thread only.
///
/// Allocate, write and flush the data, draw with it, then Release. One allocation is open at a
/// time.
class GRDynBufferMgr {
public:
    static constexpr u32 kBlockSize = 128;
    static constexpr u32 kBlockCount = 8192;

    /// Less than half the ring, so that a request always fits an empty one.
    static constexpr u32 kMaxAllocSize = (kBlockCount / 2 - 1) * kBlockSize;

    void Init();

    /// Waits for the GPU while the ring is full. Null for more than kMaxAllocSize bytes.
    [[nodiscard]] u8* Allocate(u32 uiSizeNeeded);

    /// Keeps that much of the open allocation until the GPU has carried out all commands so far.
    void Release(u32 uiSizeUsed);

    /// Called from the draw-sync interrupt.
    void UpdateReadPtr(u16 uiToken) { muiReadPtr = uiToken; }

private:
    u8* InternalAlloc(u32 uiBlocks);
    void InternalRelease(u32 uiBlocks);
    [[nodiscard]] bool MustWait(u32 uiBlocks) const;
    void WaitForRoom(u32 uiBlocks);

    // Places are in blocks. The ring is empty when read and write are equal.
    BUHeapArray<u8> mpBuffer;
    volatile u32 muiReadPtr = 0;
    u32 muiWritePtr = 0;
    u32 muiAllocPtr = 0;
    u32 muiAllocSizeInBlocks = 0;
    bool mbAllocated = false;
};

inline GRDynBufferMgr* gpDynBufMgr = nullptr;
