#pragma once

#include "Platform/Assert.h"
#include "Platform/OS/OSCache.h"

#include <cstring>

// The locked cache: a scratch memory that DMA commands fill and write back. On this host a command
// is complete when it has been issued, so the queue is always empty. A transfer moves exactly the
// bytes asked for, not whole blocks.

constexpr u32 kLCSize = 16384;
constexpr u32 kLCBlockSize = 32;
constexpr u32 kLCMaxCommandSize = 128 * kLCBlockSize;
constexpr u32 kLCQueueCapacity = 15;

[[nodiscard]] inline u8* LCGetBase()
{
    alignas(kLCBlockSize) static u8 sCache[kLCSize];
    return sCache;
}

[[nodiscard]] constexpr u32 LCGetCommandCount(u32 uiSize)
{
    return (uiSize + kLCMaxCommandSize - 1) / kLCMaxCommandSize;
}

/// True if the bytes lie inside the locked cache: a transfer that passes its end would write over
/// whatever memory follows it.
[[nodiscard]] inline bool LCHolds(const void* pCache, u32 uiSize)
{
    const u8* pBytes = static_cast<const u8*>(pCache);
    return pBytes >= LCGetBase() && uiSize <= kLCSize &&
           pBytes - LCGetBase() <= static_cast<std::ptrdiff_t>(kLCSize - uiSize);
}

/// Returns the number of commands queued.
inline u32 LCLoadData(void* pCache, const void* pMemory, u32 uiSize)
{
    BUAssert(LCHolds(pCache, uiSize));
    std::memcpy(pCache, pMemory, uiSize);
    return LCGetCommandCount(uiSize);
}

/// Returns the number of commands queued.
inline u32 LCStoreData(void* pMemory, const void* pCache, u32 uiSize)
{
    BUAssert(LCHolds(pCache, uiSize));
    std::memcpy(pMemory, pCache, uiSize);
    OSNotifyMemoryChanged(pMemory, uiSize);
    return LCGetCommandCount(uiSize);
}

inline void LCLoadBlocks(void* pCache, const void* pMemory, u32 uiBlocks)
{
    LCLoadData(pCache, pMemory, uiBlocks * kLCBlockSize);
}

inline void LCStoreBlocks(void* pMemory, const void* pCache, u32 uiBlocks)
{
    LCStoreData(pMemory, pCache, uiBlocks * kLCBlockSize);
}

[[nodiscard]] inline u32 LCQueueLength()
{
    return 0;
}

/// Waits until the queue holds at most so many commands.
inline void LCQueueWait(u32 /*uiLength*/) {}
