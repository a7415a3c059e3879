/*
 * Compares the table's lookups in both directions with a linear search over random contents, then
 * checks who owns the entries after a copy. Sort comes between filling and searching.
 */
#include "BaseUtils/Containers/BUCRCTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

TEST(CRCTable, FindsWhatALinearSearchFinds)
{
    // The CRCs cover both halves of the range, so a signed comparison would show.
    constexpr u32 kValues = 15;
    // The largest CRC is 14 * 0x11111111 = 0xEEEEEEEE; a sixteenth value would be 0xFFFFFFFF,
    // which FindCRC gives for a missing ID.
    constexpr u32 kSpacing = 0x11111111;
    std::mt19937 random(1);
    for (u32 uiCount = 0; uiCount < 30; ++uiCount) {
        BUCRCTable<u8, 255> table;
        for (BUCRCTableEntry& entry : table.Allocate(uiCount)) {
            // An ID may be drawn twice, but it fixes its CRC, so FindID has one right answer and
            // the index must be that of the first duplicate.
            entry.uiID = random() % kValues;
            entry.uiCRC = entry.uiID * kSpacing;
        }
        table.Sort();

        for (u32 uiID = 0; uiID < kValues; ++uiID) {
            const u32 uiCRC = uiID * kSpacing;
            const auto* pFirst = std::ranges::find(table, uiCRC, &BUCRCTableEntry::uiCRC);
            const bool bThere = pFirst != table.end();
            EXPECT_EQ(table.FindFirstEntryIndexByCRC(uiCRC), bThere ? pFirst - table.begin() : -1);
            EXPECT_EQ(table.FindID(uiCRC), bThere ? uiID : 255);
            EXPECT_EQ(table.FindCRC(uiID), bThere ? uiCRC : 0xFFFFFFFF);
        }
        EXPECT_EQ(table.GetEntry(uiCount), nullptr);
    }
}

TEST(CRCTable, ACopyOwnsWhatTheSourceOwnedAndSharesWhatItBorrowed)
{
    BUCRCTable<> source;
    source.Allocate(1)[0] = {7, 70};
    BUCRCTable<> copy = source;
    source.Clear();
    EXPECT_EQ(copy.FindID(7), 70u);

    BUCRCTableEntry stored[] = {{8, 80}};
    source.Borrow(stored);
    // Borrowed entries are not copied, so both tables now point into the local array.
    copy = source;
    EXPECT_EQ(copy.GetEntry(0), stored);
}

} // namespace
