#pragma once

#include "Platform/Types.h"

#include <bitset>
#include <span>
#include <unordered_map>
#include <vector>

using GXBytes = std::span<const u8>;

/// How much of `uiSize` bytes at an address the GPU may read: all, unless the console's memory
/// ends first. Of host memory nothing is known, so there the caller's word counts.
[[nodiscard]] size_t GXReadableSize(const void* pStart, size_t uiSize);

/// Remembers, to the cache line, when memory that the GPU has decoded was last changed.
/// Owned by the device; used by whichever engine thread has the processor.
class GXMemoryWatch {
public:
    /// Some memory, and the last moment at which it was known to be as it was decoded.
    struct Lease {
        GXBytes bytes;
        u64 uiCheckedAt = 0;
    };

    [[nodiscard]] Lease Watch(GXBytes bytes);
    [[nodiscard]] bool IsUnchanged(Lease& lease) const;
    void NoteChange(GXBytes bytes);
    /// The latest time at which a change to watched memory in the range was noted; 0 for none.
    [[nodiscard]] u64 ChangedAt(GXBytes bytes) const;

private:
    /// A line last changed at the later of `uiWholeChangedAt` and its own time, so that a change
    /// of the whole page, as a copy into a large texture makes, writes one time and not 128.
    struct Page {
        u64 uiChangedAt = 0;
        u64 uiWholeChangedAt = 0;
        std::vector<u64> linesChangedAt; ///< Empty until part of the page first changes.
    };

    /// Enough for every page of the console's memory to have a bit of its own.
    static constexpr size_t kFilterBits = 1 << 18;

    std::unordered_map<std::uintptr_t, Page> mPages;
    std::bitset<kFilterBits> mMayBeWatched; ///< Spares nearly every free a search of the pages.
    u64 muiNow = 0;
};

/// When something decoded from memory was last used. The caches drop by it.
struct GXAge {
    static constexpr u32 kSweepInterval = 16;
    static constexpr u32 kRecentFrames = 2;
    static constexpr u32 kForgottenFrames = 1800; ///< A minute.

    u32 uiUsedInFrame = 0;

    [[nodiscard]] bool IsRecent(u32 uiFrame) const
    {
        return uiFrame - uiUsedInFrame <= kRecentFrames;
    }
    [[nodiscard]] bool IsForgotten(u32 uiFrame) const
    {
        return uiFrame - uiUsedInFrame > kForgottenFrames;
    }
};
