#pragma once

#include "Platform/Types.h"

// The host's caches are coherent, but the graphics layer keeps converted copies of what the GPU
// reads. The cache calls are how it learns that such memory has changed.

constexpr size_t kOSCacheLineSize = 32;

/// Called on the processor, from any engine thread, with a range that has changed or been freed.
/// Every free comes through here, so it must be quick.
using OSMemoryObserver = void (*)(const void* pStart, size_t uiSize);

inline constinit OSMemoryObserver gpfnOSMemoryObserver = nullptr;

inline void OSSetMemoryObserver(OSMemoryObserver pfnObserver)
{
    gpfnOSMemoryObserver = pfnObserver;
}

/// For the heaps, when they free or move a block, and for devices that write to memory.
inline void OSNotifyMemoryChanged(const void* pStart, size_t uiSize)
{
    if (gpfnOSMemoryObserver)
        gpfnOSMemoryObserver(pStart, uiSize);
}

inline void DCFlushRange(const void* pStart, size_t uiSize)
{
    OSNotifyMemoryChanged(pStart, uiSize);
}

inline void DCFlushRangeNoSync(const void* pStart, size_t uiSize)
{
    OSNotifyMemoryChanged(pStart, uiSize);
}

inline void DCStoreRange(const void* pStart, size_t uiSize)
{
    OSNotifyMemoryChanged(pStart, uiSize);
}

/// Surrounds writes that go past the cache, so it too reports a change.
inline void DCInvalidateRange(const void* pStart, size_t uiSize)
{
    OSNotifyMemoryChanged(pStart, uiSize);
}

/// A hint that the range is about to be read.
inline void DCTouchRange(const void* pStart, size_t uiSize)
{
    constexpr size_t kHostLineSize = 64;
    for (size_t uiOffset = 0; uiOffset < uiSize; uiOffset += kHostLineSize)
        __builtin_prefetch(static_cast<const u8*>(pStart) + uiOffset);
}

/// A memory barrier. Every thread switch is one on the host, so only the compiler needs telling.
inline void PPCSync()
{
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
}
