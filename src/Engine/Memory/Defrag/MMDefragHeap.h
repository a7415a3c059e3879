#pragma once

#include "Engine/Memory/Defrag/MMDefrag.h"
#include "Engine/Memory/Defrag/MMDefragMemCpyThread.h"
#include "Engine/Memory/Defrag/MMIndirectHeap.h"

/// A move waits for its copy, then for its user's delay. A block that cannot go straight to its
/// new place makes two: into a temporary block ("In"), and out of that again ("Out").
enum MMHeapDefragStates_e : u32 {
    kMMHeapDefragState_Idle,
    kMMHeapDefragState_DefragInWaitMemCpy,
    kMMHeapDefragState_DefragInWaitDelay,
    kMMHeapDefragState_DefragOutWaitMemCpy,
    kMMHeapDefragState_DefragOutWaitDelay,
};

/// A heap that gathers its free space by moving blocks, one at a time and in the background. Its
/// blocks are had through MMDefrag handles, which it must outlive, once it has been given to the
/// memory manager's AddHeap. This console's own layout has no such heap.
class MMDefragHeap : public MMIndirectHeap {
public:
    explicit MMDefragHeap(MemoryHeaps_e index) : MMIndirectHeap(kHeapType_Defrag, index) {}
    ~MMDefragHeap() override;

    /// Null for null and for any other kind of heap.
    [[nodiscard]] static MMDefragHeap* From(MMHeapBC* pHeap)
    {
        const bool bDefrag = pHeap && pHeap->GetType() == kHeapType_Defrag;
        return bDefrag ? static_cast<MMDefragHeap*>(pHeap) : nullptr;
    }

    /// Also starts the copy thread.
    [[nodiscard]] bool Init(u8* pBuffer, u32 uiSize);

    /// Takes the move under way one step further, or begins one. Once a frame, on the main thread.
    void Update();

    [[nodiscard]] MMHeapDefragStates_e GetState() const { return muiState; }

private:
    friend class MMDefrag;

    static constexpr u32 kFlag_Invalidated = 0x2;

    /// A block worth moving.
    struct MMDefragCandidate {
        MMDefragNode* pUserNode = nullptr; ///< Has a free node in front of it.
        MMDefragNode* pDestNode = nullptr; ///< That node if it holds the block, else the largest.
        u8* pInPlaceAlignedData = nullptr; ///< The block's place in the node in front, if it fits.
        u32 uiNextNodeOffset = 0xFFFFFFFF; ///< Used blocks from this one to the next free node.
        u32 uiMergeSize = 0;               ///< Of the free nodes on both sides of those blocks.
    };

    // For the handles.
    bool Alloc(MMDefrag& handle);
    void Free(MMDefrag& handle);
    void QueueIfAway(MMDefrag& handle);

    // Choosing a move.
    static Request GetRequest(const MMDefrag& handle);
    static u8* GetLowestPlace(const MMDefragNode& free, const MMDefrag& handle);
    static u8* GetLowerPlace(const MMDefragNode& free);
    static void UpdateBestCandidate(MMDefragCandidate& best, const MMDefragNode& free,
                                    MMDefragNode& largest);
    MMDefragCandidate FindDefragNode() const;

    // Making it.
    bool StartMoveBack();
    void StartMove(const MMDefragCandidate& candidate);
    void StartCopyOut(MMDefrag& user);
    void StartCopyBack();
    void StartMoveTo(MMDefrag& user, MMDefragNode* pDestination);
    void StartCopy(MMDefrag& user, MMHeapDefragStates_e state);
    MMDefragNode* Reserve(MMDefragNode* pFree, u8* pData, const MMDefrag& user);
    void OnCopyCompleted();
    void HandOver(MMDefrag& user);
    void OnDelayOver();
    void Invalidate();
    void EndMove();
    [[nodiscard]] bool IsCopying() const;

    MMHeapDefragStates_e muiState = kMMHeapDefragState_Idle;
    u32 muiFlags = 0;
    MMDefragInfo mDefragInfo;
    /// Holds the destination during a copy, and the place that the user left during a delay.
    MMDefrag mDefragDestination;
    BUDoubleList<MMDefrag> mAllocsToMoveBack;
    MMDefragMemCpyThread mMemCpyThread;
};
