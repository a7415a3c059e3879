/*
 * Checks handles that pair a slot, in the upper 16 bits, with a generation in the lower 16, so
 * that a handle kept after its slot was freed no longer finds anything.
 */
#include "BaseUtils/Containers/BUHandle.h"

#include <gtest/gtest.h>

namespace {

class Handles : public testing::Test {
protected:
    BUHandle<int, 3> table;
    int a = 0;
    int b = 0;
};

TEST_F(Handles, AFreedSlotIsReusedFirstAndItsOldHandleGoesStale)
{
    // The table has three slots, so the fourth request gets 0, which is no handle.
    for (const u32 uiExpected : {0x00000001, 0x00010001, 0x00020001, 0})
        EXPECT_EQ(table.GetHandle(&a), uiExpected);

    table.FreeHandle(0x00000001);
    table.FreeHandle(0x00010001);
    // Slot 1 was freed last and comes back first, now in generation 2.
    EXPECT_EQ(table.GetHandle(&b), 0x00010002u);
    EXPECT_EQ(table.GetHandle(&b), 0x00000002u) << "the search wraps round";
    EXPECT_EQ(table.GetObj(0x00010001), nullptr);
    EXPECT_EQ(table.GetObj(0x00010002), &b);

    table.SetObj(0x00020001, &b);
    EXPECT_EQ(table.GetObj(0x00020001), &b);
}

TEST_F(Handles, OnesThatAreNotLiveChangeNothing)
{
    const u32 uiStale = table.GetHandle(&a);
    table.FreeHandle(uiStale);
    const u32 uiLive = table.GetHandle(&a);

    constexpr u32 kNeverIssued = 0x00010001;
    // In turn: an old generation, a slot not yet given out, a slot past the last, and two
    // extremes.
    for (const u32 uiHandle : {uiStale, kNeverIssued, 0x00030001u, 0u, 0xFFFFFFFFu}) {
        table.SetObj(uiHandle, &b);
        EXPECT_EQ(table.GetObj(uiHandle), nullptr) << uiHandle;
        table.FreeHandle(uiHandle);
        EXPECT_EQ(table.GetNbFree(), 2u) << uiHandle;
    }
    EXPECT_EQ(table.GetObj(uiLive), &a);
}

TEST_F(Handles, TheGenerationWrapsPastZero)
{
    for (u32 uiGeneration = 1; uiGeneration <= 0xFFFF; ++uiGeneration) {
        ASSERT_EQ(table.GetHandle(&a), uiGeneration);
        table.FreeHandle(uiGeneration);
    }
    // Generation 0 is skipped, since in slot 0 it would make the handle 0.
    EXPECT_EQ(table.GetHandle(&a), 1u);
}

} // namespace
