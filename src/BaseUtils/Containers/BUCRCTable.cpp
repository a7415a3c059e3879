/*
 * Keeps pairs of CRC and id behind one span, which views either the table's own array or borrowed
 * entries. Lookups by CRC bisect that span, so it must be in ascending order first. Lookups by id
 * scan it from the start.
 */
#include "BaseUtils/Containers/BUCRCTable.h"

#include <algorithm>

BUCRCTableBase& BUCRCTableBase::operator=(const BUCRCTableBase& other)
{
    if (other.mOwnedEntries.IsEmpty()) {
        Borrow(other.mEntries);
    } else {
        // The copy is made before the old array is freed, so a table that owns its entries can be
        // assigned to itself.
        mOwnedEntries.Assign(other.mEntries);
        mEntries = mOwnedEntries.Span();
    }
    return *this;
}

std::span<BUCRCTableEntry> BUCRCTableBase::Allocate(u32 uiCount, MemoryHeaps_e heap)
{
    mOwnedEntries.Allocate(uiCount, heap);
    return mEntries = mOwnedEntries.Span();
}

void BUCRCTableBase::Borrow(std::span<entry> entries)
{
    mOwnedEntries.Destroy();
    mEntries = entries;
}

void BUCRCTableBase::Sort()
{
    // Borrowed entries are reordered in place, for every table that shares them.
    std::ranges::stable_sort(mEntries, {}, &entry::uiCRC);
}

int BUCRCTableBase::FindEntryIndexByCRC(u32 uiCRC) const
{
    if (IsEmpty())
        return -1;
    int iLow = 0;
    int iHigh = static_cast<int>(GetCount()) - 1;
    int iMiddle = 0;
    while (iLow + 1 < iHigh) {
        iMiddle = (iLow + iHigh) / 2;
        if (mEntries[iMiddle].uiCRC == uiCRC)
            break;
        (mEntries[iMiddle].uiCRC < uiCRC ? iLow : iHigh) = iMiddle;
    }
    // The loop never probes the first or last entry. With two entries it does not run at all, and
    // positions 0 and 1 are compared here.
    for (const int iIndex : {iMiddle, iLow, iHigh}) {
        if (mEntries[iIndex].uiCRC == uiCRC)
            return iIndex;
    }
    return -1;
}

int BUCRCTableBase::FindFirstEntryIndexByCRC(u32 uiCRC) const
{
    int iIndex = FindEntryIndexByCRC(uiCRC);
    while (iIndex > 0 && mEntries[iIndex - 1].uiCRC == uiCRC)
        --iIndex;
    return iIndex;
}

u32 BUCRCTableBase::FindCRC(u32 uiID) const
{
    const auto found = std::ranges::find(mEntries, uiID, &entry::uiID);
    return found != mEntries.end() ? found->uiCRC : kNoCRC;
}
