#pragma once

#include "BaseUtils/BUMemory.h"

#include <thread>

/// Counts, while it lives, every block that the calling thread asks of the engine's allocator,
/// whether a heap or the host serves it: `new`, the containers and BUAlloc all pass through the
/// hooks, which it wraps and hands on.
class AllocationCounter {
public:
    AllocationCounter() : mPrevious(BUGetMemoryHooks())
    {
        BUMemoryHooks hooks = mPrevious;
        hooks.pfnAlloc = Count;
        spThis = this;
        BUSetMemoryHooks(hooks);
    }
    ~AllocationCounter()
    {
        BUSetMemoryHooks(mPrevious);
        spThis = nullptr;
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    [[nodiscard]] u32 Blocks() const { return muiBlocks; }

private:
    static void* Count(size_t uiSize, size_t uiAlign, MemoryHeaps_e heap)
    {
        if (std::this_thread::get_id() == spThis->mThread)
            ++spThis->muiBlocks;
        const auto pfnAlloc = spThis->mPrevious.pfnAlloc;
        return pfnAlloc ? pfnAlloc(uiSize, uiAlign, heap) : nullptr;
    }

    static inline AllocationCounter* spThis = nullptr;
    BUMemoryHooks mPrevious;
    std::thread::id mThread = std::this_thread::get_id();
    u32 muiBlocks = 0;
};
