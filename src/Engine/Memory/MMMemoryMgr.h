#pragma once

#include "Engine/Memory/MMBlockCache.h"
#include "Engine/Memory/MMHeapChain.h"
#include "Engine/Memory/MMWorkBuffer.h"

/// The portable layer of the memory manager: the table of heaps and the way a request takes.
class MMMemoryMgrBC {
public:
    /// Requests to the main heap up to this size go to the small-block heaps.
    static constexpr u32 kMaxSmallSize = 256;

    MMMemoryMgrBC();

    /// A block whose address plus `uiExtraArrayBytes` is aligned, to 8 at least. Null if the heap
    /// is exhausted or does not exist; callers that cannot go on without the block use BUAlloc.
    [[nodiscard]] void* Alloc(size_t uiSize, u32 uiAlign = kDefaultAlignment,
                              MemoryHeaps_e heap = kMemoryHeap_All, u32 uiExtraArrayBytes = 0);

    /// Takes any block that Alloc, BUAlloc or the global `new` gave. Accepts null.
    static void Free(void* pData) { BUFree(pData); }

    /// The calling thread's heap stack. BUScopedHeap pairs the calls.
    static void PushAllocHeap(MemoryHeaps_e heap);
    static void PopAllocHeap();
    [[nodiscard]] static MemoryHeaps_e GetAllocHeap();

    /// The first and the last thing that a thread does with its heap stack.
    static void InitMemThreadData() { PushAllocHeap(kMemoryHeap_Main); }
    static void DestroyMemThreadData() { PopAllocHeap(); }

    /// Once a frame, on the main thread.
    void Update();

    /// Null for a heap that does not exist.
    [[nodiscard]] MMHeapBC* GetHeap(MemoryHeaps_e heap) const
    {
        return heap >= 0 && heap < kMemoryHeap_Count ? mpHeaps[heap] : nullptr;
    }

    /// Puts an initialised heap in the table, at its own index.
    void AddHeap(MMHeapBC& heap) { mpHeaps[heap.GetIndex()] = &heap; }

    /// In bytes; 0 for a heap that does not exist. Extra small heaps count whole, as use of Main.
    [[nodiscard]] u32 GetUsedSize(MemoryHeaps_e heap);
    [[nodiscard]] u32 GetSmallHeapCount() const { return mSmallChain.GetExtraHeapCount(); }

    /// False if any heap is damaged.
    [[nodiscard]] bool Check() const;

protected:
    bool InitHeap(MMHeap& heap, const char* pszName, std::span<u8> memory);

    MMHeapBC* mpHeaps[kMemoryHeap_Count] = {};
    MMHeapDefault mHeapMain{kHeapType_Default, kMemoryHeap_Main};
    MMHeapSmall mHeapSmall{kMemoryHeap_Small};
    MMHeapSmall mHeapNetwork{kMemoryHeap_Network};
    MMBlockCache mSmallBlockCache; ///< Of the fixed small heap only, so that extra ones can drain.
    MMHeapChain mSmallChain;
    MMHeapChain mMediumChain; ///< Has no fixed heap on this console.
};

/// The layer that holds the work buffers of the main thread and of the three loaders. Each loader
/// lends its buffer a block when it starts, and takes that back before it ends.
class MMMemoryMgrST : public MMMemoryMgrBC {
public:
    /// The calling thread's. A thread without one here gets the empty one of its MTThreadData.
    [[nodiscard]] MMWorkBuffer* GetWorkBuffer();

    /// Called once, by the main thread. The block is the manager's own.
    void InitWorkBuffer();

    void InitLoadingWorkBuffer(u32 uiThreadId, u8* pData, u32 uiSize);
    void InitDiscardableThreadWorkBuffer(u32 uiThreadId, u8* pData, u32 uiSize);
    void InitRefRezProcessRequestThreadWorkBuffer(u32 uiThreadId, u8* pData, u32 uiSize);
    void DestroyLoadingWorkBuffer() { mLoading.Destroy(); }
    void DestroyDiscardableThreadWorkBuffer() { mDiscardable.Destroy(); }
    void DestroyRezProcessRequestThreadWorkBuffer() { mRezProcessRequest.Destroy(); }

private:
    struct ThreadWorkBuffer {
        static constexpr u32 kUnused = 0xFFFFFFFF;

        void Init(u32 uiOwnerId, u8* pData, u32 uiSize);
        void Destroy() { Init(kUnused, nullptr, 0); }

        u32 uiThreadId = kUnused;
        MMWorkBuffer buffer;
    };

    ThreadWorkBuffer mMain;
    ThreadWorkBuffer mLoading;
    ThreadWorkBuffer mDiscardable;
    ThreadWorkBuffer mRezProcessRequest;
};

/// The console layer: how the heaps lie in the two arenas.
class MMMemoryMgrImp : public MMMemoryMgrST {
public:
    [[nodiscard]] bool InitHeaps(std::span<u8> firstArena, std::span<u8> secondArena);

private:
    MMHeapDefault mHeapPostFX{kHeapType_Default, kMemoryHeap_PostFX};
    MMHeapDefault mHeapCustom{kHeapType_Default, kMemoryHeap_Custom};
};

/// Serves every allocation of the engine, on any engine thread. It lies at the start of the first
/// arena and is never destroyed.
class MMMemoryMgr : public MMMemoryMgrImp {
public:
    /// From here on `new` and BUAlloc use the heaps, and new threads get their MTThreadData.
    void Init();

    /// Called before the engine root is made. This console has nothing left to do by then.
    bool PostInitHeap() { return true; }
};

inline constinit MMMemoryMgr* gpMemoryMgr = nullptr;

/// Places the memory manager and its heaps, unless that has been done.
void InitMMGR();
