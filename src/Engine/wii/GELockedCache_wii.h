#pragma once

#include "Platform/Types.h"

// Two ways to move data through the processor's locked cache. They share it, so only one is in use
// at a time. Main thread only.

/// Opens a window of two buffers on an array that is walked chunk by chunk: the next chunk loads
/// while this one is worked on. Returns the cache address that stands for `pData`.
///
/// Nothing outside the array's `uiTotalSize` bytes is read or written. A chunk has up to 8,128
/// bytes.
[[nodiscard]] void* SetupLockedCache(const void* pData, u32 uiChunkSize, size_t uiTotalSize);

/// Moves on to the next chunk, in which `pData` lies, and returns the cache address that stands for
/// it. With `bWriteBack` the chunk that is left goes back to memory first.
[[nodiscard]] void* SwapLockedCache(const void* pData, bool bWriteBack);

/// Called after the last chunk.
void FinalizeLockedCache();

/// Sets the size of the copies that follow.
void GELCMemcpyAsyncStart(u32 uiSize);

/// Neither side may change until GELCMemcpyAsyncWait. Unless both are 32-byte aligned, this is a
/// plain copy.
void GELCMemcpyAsync(void* pDestination, const void* pSource);
void GELCMemcpyAsyncWait();
