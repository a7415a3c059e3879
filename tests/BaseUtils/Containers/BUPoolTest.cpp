/*
 * Checks a pool that hands out aligned slots from arrays it adds on demand: when an array is given
 * back, which slot is reused, and what happens when a request cannot be met. The fixture sets up
 * the shared pool again before each test, so slot counts start afresh.
 */
#include "BaseUtils/Containers/BUPool.h"

#include "Platform/OS/OSPoison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Pooled {
    // The first array has 2 slots and each later one 3, aligned to 32 bytes.
    BU_POOLED(Pooled, 32, 2, 3, kMemoryHeap_Main);

    u8 bytes[21];
};

class Pool : public testing::Test {
protected:
    Pool() { Pooled::StaticInit(); }

    static u32 GetSlotCount() { return Pooled::sPool.GetNbElementsAllocated(); }
};

TEST_F(Pool, GivesAnEmptyArrayBackOnlyWithASlotToSpare)
{
    Pooled* first[] = {new Pooled, new Pooled};
    EXPECT_EQ(GetSlotCount(), 2u);
    // The third object needs a second array. That array is empty again at once but stays, as the
    // first has no free slot.
    delete new Pooled;
    EXPECT_EQ(GetSlotCount(), 5u);

    auto* pThird = new Pooled;
    delete first[0];
    // The first array now has a free slot, so the emptied second one goes back.
    delete pThird;
    EXPECT_EQ(GetSlotCount(), 2u);
    delete first[1];
    EXPECT_EQ(GetSlotCount(), 2u) << "the first array stays";
}

TEST_F(Pool, ReusesTheLatestFreedSlotOfTheOldestArray)
{
    BUPool<Pooled, 32>& pool = Pooled::sPool;
    // Slots 0 and 1 lie in the first array, 2 and 3 in the second. Slot 3 stays in use, which
    // keeps the second array in place.
    void* slots[] = {pool.Alloc(), pool.Alloc(), pool.Alloc(), pool.Alloc()};
    for (const int iSlot : {0, 1, 2})
        pool.Free(slots[iSlot]);
    for (const int iSlot : {1, 0, 2})
        EXPECT_EQ(pool.Alloc(), slots[iSlot]);
}

TEST_F(Pool, RandomUseKeepsObjectsAlignedAndApart)
{
    std::vector<Pooled*> objects(20);
    std::mt19937 random(1);
    for (int iStep = 0; iStep < 5000; ++iStep) {
        const u8 uiIndex = random() % objects.size();
        Pooled*& pObj = objects[uiIndex];
        if (pObj) {
            // Each object is filled with its own index, so an overlap with another would show
            // here.
            ASSERT_EQ(std::ranges::count(pObj->bytes, uiIndex), 21);
            delete std::exchange(pObj, nullptr);
        } else {
            pObj = new Pooled;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(pObj) % 32, 0u);
            std::ranges::fill(pObj->bytes, uiIndex);
        }
        ASSERT_EQ(Pooled::sPool.GetNbUsed(), std::ranges::count_if(objects, std::identity()));
    }
}

TEST_F(Pool, AlignsTheSlotsOfEveryArrayWiderThanItsHeader)
{
    // An array's header alone would start its slots on 32 bytes.
    static BUPool<Pooled, 64> sLines(3);
    static BUPool<Pooled, 128> sPairsOfLines(3);
    // Seven slots at three to an array take three arrays, hence the 9 below.
    for (int iSlot = 0; iSlot < 7; ++iSlot) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sLines.Alloc()) % 64, 0u) << iSlot;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sPairsOfLines.Alloc()) % 128, 0u) << iSlot;
    }
    EXPECT_EQ(sLines.GetNbElementsAllocated(), 9u);
}

TEST_F(Pool, RefusesWhatItCannotHold)
{
    // With a growth step of 0 the pool stays at its single slot, and then gives null.
    static BUPool<int> sFixed(0);
    sFixed.Init(1);
    EXPECT_NE(sFixed.Alloc(), nullptr);
    EXPECT_EQ(sFixed.Alloc(), nullptr);

    // Inherits the pooled operator new, but is one byte larger than the slots are meant for.
    struct Larger : Pooled {
        u8 uiMore;
    };
    EXPECT_DEATH(delete new Larger, "22 bytes does not fit a pool of 21");
}

#ifdef OS_HAS_POISON
TEST_F(Pool, TheSanitizerCatchesOverrunsAndUseAfterFree)
{
    void* pSlot = Pooled::sPool.Alloc();
    volatile u8* pBytes = static_cast<u8*>(pSlot);
    // Slots start 32 bytes apart at least, so byte 21 is padding that belongs to no object.
    EXPECT_DEATH(pBytes[sizeof(Pooled)] = 1, "use-after-poison");
    Pooled::sPool.Free(pSlot);
    EXPECT_DEATH(pBytes[0] = 1, "use-after-poison");
}
#endif

} // namespace
