#pragma once

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Containers/BUDoubleList.h"

class MMDefragHeap;
class MMDefragNode;

/// A request that a heap could not serve. The user may change what happens next.
struct MMDefragAllocFailed {
    u32 uiSize;
    bool bTryAnotherAlloc;
    MemoryHeaps_e uiNewHeapToTry;
};

struct MMDefragDataMoved {
    u8* pNewData;
    u8* pOldData;
    u32 uiDataSize;
    u32 uiWaitFrameCount; ///< How long the old data stays readable. The user may change it.
};

/// Hears what happens to the block of an MMDefrag.
class MMDefragUser {
public:
    virtual void AllocFailed(MMDefragAllocFailed& failure) = 0;

    /// Called on the main thread, which holds the block meanwhile: do not lock or free it here.
    virtual void DataMoved(MMDefragDataMoved& move) = 0;

protected:
    ~MMDefragUser() = default;
};

/// Owns a block that a defragmenting heap may move. Any thread may use a handle. Its data is
/// touched between Lock and Unlock; a reader that keeps the address, like the GPU, follows
/// DataMoved instead.
class MMDefrag : public BUDoubleListNode<MMDefrag> {
public:
    static constexpr MemoryHeaps_e kNoFallback = kMemoryHeap_Count;

    explicit MMDefrag(MMDefragUser* pUser = nullptr);
    ~MMDefrag() { Free(); }
    MMDefrag(const MMDefrag&) = delete;
    MMDefrag& operator=(const MMDefrag&) = delete;

    /// Replaces the block with one whose address plus `uiExtraArrayBytes` is aligned. Any kind of
    /// heap will do. False if neither it nor a fallback has room.
    [[nodiscard]] bool Alloc(u32 uiSize, MemoryHeaps_e heap, u32 uiAlign = kDefaultAlignment,
                             u16 uiExtraArrayBytes = 0);
    void Free();

    /// Where Alloc turns when the defragmenting heap is full. With `bMoveBack`, a block that ends
    /// up in an ordinary heap comes home once there is room.
    void SetFallbackHeaps(MemoryHeaps_e first, MemoryHeaps_e second = kNoFallback,
                          bool bMoveBack = false);
    /// How many frames the old data outlives a move.
    void SetWaitFrameCount(u8 uiFrames) { ChangeFlags(kWaitFramesMask, uiFrames); }
    /// A new handle is movable.
    void SetMovable(bool bMovable) { ChangeFlags(kFlag_Movable, bMovable ? kFlag_Movable : 0); }

    /// Keeps the block in place until Unlock. Waits for any other holder, so it does not nest.
    [[nodiscard]] u8* Lock();
    void Unlock();

    /// Where the block is now; null without one.
    [[nodiscard]] const u8* GetData() const { return mpData; }
    [[nodiscard]] u32 GetSize() const { return muiSize; }
    [[nodiscard]] bool IsInOrdinaryHeap() const { return HasFlags(kFlag_OrdinaryHeap); }

private:
    friend class MMDefragHeap;

    static constexpr s32 kWaitFramesMask = 0xFF;
    static constexpr s32 kFallbackMask = 0xF;
    static constexpr int kFirstFallbackShift = 8;
    static constexpr int kSecondFallbackShift = 12;
    static constexpr s32 kFlag_OrdinaryHeap = 0x1000000;
    static constexpr s32 kFlag_MoveBack = 0x2000000;
    static constexpr s32 kFlag_WaitingToMoveBack = 0x4000000;
    static constexpr s32 kFlag_MovingBack = 0x8000000;
    static constexpr s32 kFlag_TriedFirstFallback = 0x10000000;
    static constexpr s32 kFlag_TriedSecondFallback = 0x20000000;
    static constexpr s32 kFlag_Movable = 0x40000000;
    static constexpr s32 kFlag_Unlocked = static_cast<s32>(0x80000000);

    [[nodiscard]] bool HasFlags(s32 iFlags) const { return (miDefragFlag & iFlags) == iFlags; }
    [[nodiscard]] bool CanMoveNow() const { return HasFlags(kFlag_Movable | kFlag_Unlocked); }
    [[nodiscard]] u32 GetWaitFrameCount() const { return miDefragFlag & kWaitFramesMask; }
    [[nodiscard]] MemoryHeaps_e GetFallback(int iShift) const;

    /// Returns the flags as they were.
    s32 ChangeFlags(s32 iClear, s32 iSet);
    [[nodiscard]] bool TryLock() { return ChangeFlags(kFlag_Unlocked, 0) & kFlag_Unlocked; }

    bool AllocIn(MemoryHeaps_e heap);
    MMDefragAllocFailed AllocFailed();
    MemoryHeaps_e TakeFallback(int iShift, s32 iTriedFlag);

    /// `pNode` is null for a block of an ordinary heap.
    void SetBlock(MMDefragNode* pNode, u8* pData);
    void SwapBlocks(MMDefrag& other);

    MMDefragNode* mpNode = nullptr;
    u8* mpData = nullptr;
    MMDefragUser* mpUser;
    MMDefragHeap* mpDefragHeap = nullptr; ///< The block's home, even while it lies in a fallback.
    s32 miDefragFlag = kFlag_Movable | kFlag_Unlocked;
    u32 miOperationSeed = 0; ///< Counts finished accesses, which make a copy stale.
    u32 muiSize = 0;
    u32 muiAligment = 0;
    u16 muiExtraArrayBytes = 0;
};
