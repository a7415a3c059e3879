#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Loading/LDChunk.h"

/// What the GPU, and the copies into the locked cache, ask of an address.
inline constexpr u32 kRZBulkAlignment = 32;

/// Reads the next bytes of a chunk into a block of their own. False, with a reason, if the chunk
/// has fewer, in which case nothing is allocated.
[[nodiscard]] inline bool RZReadBulk(const LDChunk& chunk, BUStream& stream, u64 uiSize,
                                     BUHeapArray<u8>& block,
                                     MemoryHeaps_e heap = kMemoryHeap_Custom,
                                     u32 uiAlign = kRZBulkAlignment)
{
    if (uiSize > chunk.Remaining(stream) || uiSize != static_cast<u32>(uiSize))
        return BUFail("a block of data is larger than its chunk");
    block.AllocateUninitialised(static_cast<u32>(uiSize), heap, uiAlign);
    return uiSize == 0 || chunk.ReadBytes(stream, block.data(), uiSize);
}

/// The same for the whole payload of a chunk that has just been opened.
[[nodiscard]] inline bool RZReadBulk(const LDChunk& chunk, BUStream& stream, BUHeapArray<u8>& block,
                                     MemoryHeaps_e heap = kMemoryHeap_Custom,
                                     u32 uiAlign = kRZBulkAlignment)
{
    return RZReadBulk(chunk, stream, chunk.mChunk.uiSize, block, heap, uiAlign);
}
