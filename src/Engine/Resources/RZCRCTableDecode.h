#pragma once

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Containers/BUCRCTable.h"

inline constexpr size_t kRZStoredCRCEntrySize = 8;

/// The limit for ids that index nothing.
inline constexpr u64 kRZAnyID = ~u64{0};

/// Reads a table of names as it is stored, already sorted. Fails the reader, and returns false, if
/// the table is cut short or one of its ids is not below the limit.
inline bool RZReadCRCEntries(BUByteReader& in, std::span<BUCRCTableEntry> entries, u64 uiIDLimit)
{
    for (BUCRCTableEntry& entry : entries) {
        entry = {in.U32(), in.U32()};
        in.Require(entry.uiID < uiIDLimit);
    }
    return in.Ok();
}

/// The same for a table that owns its entries.
inline bool RZReadCRCTable(BUByteReader& in, BUCRCTableBase& table, u64 uiCount, u64 uiIDLimit)
{
    return in.Expect(uiCount, kRZStoredCRCEntrySize) &&
           RZReadCRCEntries(in, table.Allocate(static_cast<u32>(uiCount)), uiIDLimit);
}
