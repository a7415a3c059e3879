#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"

struct BUCRCTableEntry {
    u32 uiCRC;
    u32 uiID;
};

/// The part of BUCRCTable that does not depend on the type of the ids.
class BUCRCTableBase : public BUSequence<BUCRCTableBase, BUCRCTableEntry> {
public:
    using entry = BUCRCTableEntry;

    static constexpr u32 kNoCRC = 0xFFFFFFFF;

    BUCRCTableBase() = default;
    BUCRCTableBase(const BUCRCTableBase& other) { *this = other; }
    /// Copies entries that the source owns, and shares those that it borrows.
    BUCRCTableBase& operator=(const BUCRCTableBase& other);

    /// Replaces the contents with zeroed entries for the caller to fill.
    std::span<entry> Allocate(u32 uiCount, MemoryHeaps_e heap = kMemoryHeap_All);
    /// Replaces the contents with entries that outlive the table.
    void Borrow(std::span<entry> entries);
    void Clear() { Borrow({}); }

    /// Lookups by CRC need ascending order: from this, or from the way the entries were stored.
    void Sort();

    /// The index of any entry with that CRC, or -1.
    [[nodiscard]] int FindEntryIndexByCRC(u32 uiCRC) const;
    /// The index of the first entry with that CRC, or -1.
    [[nodiscard]] int FindFirstEntryIndexByCRC(u32 uiCRC) const;
    /// The CRC of the first entry with that id, or kNoCRC.
    [[nodiscard]] u32 FindCRC(u32 uiID) const;

    /// Null past the count.
    [[nodiscard]] const entry* GetEntry(u32 uiIndex) const
    {
        return uiIndex < GetCount() ? &mEntries[uiIndex] : nullptr;
    }

    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(mEntries.size()); }
    entry* data() { return mEntries.data(); }
    const entry* data() const { return mEntries.data(); }

private:
    BUHeapArray<entry> mOwnedEntries;
    std::span<entry> mEntries;
};

/// A sorted map from name CRC to the id of a bone, a material or another named part. CRCs may
/// repeat. Its owner fills it while loading, and it is only read afterwards.
template <class ID = u32, u32 INVALID = 0xFFFFFFFF>
class BUCRCTable : public BUCRCTableBase {
public:
    /// The id of any entry with that CRC, or INVALID.
    [[nodiscard]] ID FindID(u32 uiCRC) const
    {
        const int iIndex = FindEntryIndexByCRC(uiCRC);
        return static_cast<ID>(iIndex < 0 ? INVALID : data()[iIndex].uiID);
    }
};
