#pragma once

#include "BaseUtils/BUMemory.h"

/// Hands out memory that is all taken back at once, such as a frame's. What outgrows the first
/// block goes into further ones, which are kept for as long as recent cycles have needed them.
/// It does not lock.
class MMBuffer {
public:
    explicit MMBuffer(MemoryHeaps_e heap) : mHeap(heap) {}
    MMBuffer(const MMBuffer&) = delete;
    MMBuffer& operator=(const MMBuffer&) = delete;
    ~MMBuffer();

    /// A further block has at least `uiNodeSize` bytes; one over `uiMaxNodeSize` is never kept.
    void Init(u32 uiRootSize, u32 uiNodeSize, u32 uiMaxNodeSize);

    /// Aligned to 16 bytes, and good until Reset.
    [[nodiscard]] void* Get(u32 uiSize);

    /// Ends a cycle.
    void Reset();

private:
    struct MMBufferNode {
        u8* pMem = nullptr;
        MMBufferNode* pNext = nullptr;
        u32 uiSize = 0;
    };

    static constexpr u32 kPeakWindow = 8; ///< In cycles.

    static void FreeNodes(MMBufferNode* pFirst);
    MMBufferNode** FindFreeNode(u32 uiMinSize);
    MMBufferNode* TakeNode(u32 uiMinSize);
    u32 UpdatePeak();

    MMBufferNode mHeadNode;
    MMBufferNode* mpCurrentNode = &mHeadNode;
    MMBufferNode* mpFreeNodes = nullptr; ///< Smallest first.
    u32 muiCurrentNodePos = 0;
    u32 muiNodeSize = 0;
    u32 muiMaxNodeSize = 0;
    MemoryHeaps_e mHeap;
    u32 muiUsedPeak[2] = {}; ///< Of the last window and of this one.
    u32 muiPeakFrameCount = 0;
};
