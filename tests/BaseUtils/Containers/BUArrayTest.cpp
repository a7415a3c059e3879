/*
 * Exercises the growable, inline, stack, bit and defragmenting arrays through small worked cases
 * and through random edits compared with a standard container. The random tests use a fixed seed,
 * so a failure repeats. Tests of a fatal stop use EXPECT_DEATH, which runs its statement in a
 * child process and leaves the objects here as they were.
 */
#include "BaseUtils/Containers/BUArray.h"

#include "BaseUtils/Containers/BUBitArray.h"
#include "BaseUtils/Containers/BUDefragArray.h"
#include "BaseUtils/Containers/BUInlineArray.h"
#include "BaseUtils/Containers/BUStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using Ints = std::vector<int>;

Ints Contents(const BUArray<int>& array)
{
    return {array.begin(), array.end()};
}

TEST(Array, GrowsByItsStepAndRemovesByMovingTheLast)
{
    // The array starts with room for 2 and grows by 3, so five elements bring it to 5 and the
    // sixth to 8.
    BUArray<int> array(2, 3);
    for (const int iValue : {10, 11, 12, 13, 14})
        array.Append(iValue);
    EXPECT_EQ(array.GetCapacity(), 5u);
    // The array is full, so the argument refers to storage that is about to be replaced; its value
    // must survive the growth.
    array.Append(array[0]);
    EXPECT_EQ(array.GetCapacity(), 8u);

    EXPECT_FALSE(array.Remove(99));
    // Six elements end at index 5, so this index is out of range and removes nothing.
    array.RemoveIndex(6);
    // A value that is not found gives the count, here 6.
    EXPECT_EQ(array.LinearFind(99), 6u);
    EXPECT_TRUE(array.Remove(11));
    EXPECT_EQ(Contents(array), (Ints{10, 10, 12, 13, 14}));
    // The removed element changed places with the last, so it lies just past the end.
    EXPECT_EQ(array.data()[5], 11);

    array.RemoveIndexOrdered(1);
    array.Insert(2, 7);
    EXPECT_EQ(Contents(array), (Ints{10, 12, 7, 13, 14}));
}

TEST(Array, SetCountFitsTheCapacityInWholeSteps)
{
    BUArray<int> keeping(4, 8);
    BUArray<int> shrinking(4, 8, true);
    // Each row holds a count, then the capacity without and with shrinking, and goes on from the
    // row before. Capacities are 4 plus whole steps of 8: a count of 13 does not fit 4 + 8 = 12,
    // so it takes 20, and a count of 6 shrinks that to 12.
    const u32 cases[][3] = {{4, 4, 4},    {5, 12, 12}, {12, 12, 12},
                            {13, 20, 20}, {6, 20, 12}, {0, 20, 4}};
    for (const auto& [uiCount, uiKept, uiShrunk] : cases) {
        keeping.SetCount(uiCount);
        shrinking.SetCount(uiCount);
        EXPECT_EQ(keeping.GetCapacity(), uiKept) << uiCount;
        EXPECT_EQ(shrinking.GetCapacity(), uiShrunk) << uiCount;
        EXPECT_EQ(shrinking.GetCount(), uiCount);
    }
}

TEST(Array, CopiesAndMovesWhatItsElementsOwn)
{
    const auto pShared = std::make_shared<int>();
    {
        BUArray<std::shared_ptr<int>> array(1, 1);
        for (int i = 0; i < 4; ++i)
            array.Append(pShared);
        BUArray copy(array);
        const BUArray moved(std::move(array));
        // One reference is pShared itself; the copy and the moved array hold four each, and the
        // emptied source none.
        EXPECT_EQ(pShared.use_count(), 1 + 8);
        copy.RemoveIndex(0);
        copy.SetCount(1);
        // The copy went from four elements to one, and the elements given up let go of their
        // references at once: 4 + 1 = 5.
        EXPECT_EQ(pShared.use_count(), 1 + 5);
        copy = moved;
        EXPECT_EQ(pShared.use_count(), 1 + 8);
    }
    EXPECT_EQ(pShared.use_count(), 1);
}

TEST(Array, FixedContainersNeverOverrun)
{
    int buffer[2] = {};
    BUArray<int> array{std::span<int>(buffer)};
    array.Append(1);
    array.Append(2);
    // An array on a borrowed buffer cannot grow, so its count stops at 2.
    array.SetCount(3);
    EXPECT_EQ(array.GetCount(), 2u);
    EXPECT_EQ(buffer[1], 2);
    EXPECT_DEATH(array.Append(3), "an array of 2 elements is full");

    BUInlineArray<int, 1> inlineArray;
    inlineArray.Append(1);
    EXPECT_DEATH(inlineArray.Append(2), "is full");

    BUStack<int, 1> stack;
    stack.Push(1);
    EXPECT_DEATH(stack.Push(2), "is full");
}

TEST(Array, WhereAssertionsAreOnAnIndexOutsideTheCountStopsTheProgram)
{
#if TARROW_ASSERTS
    BUArray<int> array(4, 4);
    array.Append(1);
    EXPECT_EQ(array[0], 1);
    // There is room for four elements, but the check goes by the count of one.
    EXPECT_DEATH(static_cast<void>(array[1]), "broke its own rule: uiIndex < size");
    array.Clear();
    EXPECT_DEATH(static_cast<void>(array.GetLast()), "broke its own rule: !IsEmpty");
    BUStack<int, 2> stack;
    EXPECT_DEATH(static_cast<void>(stack.Pop()), "broke its own rule");
#else
    GTEST_SKIP() << "assertions are compiled out of the optimised build";
#endif
}

TEST(Array, QuickSortAgreesWithTheStandardSort)
{
    std::mt19937 random(1);
    for (u32 uiCount = 0; uiCount < 60; ++uiCount) {
        // The capacity equals the count, so the loop below fills the array exactly, and not at all
        // for 0.
        BUArray<int> array(uiCount, 0);
        while (!array.IsFull())
            array.Append(static_cast<int>(random() % 20));
        // Only 20 values are drawn from, so the longer arrays must hold equal elements.
        Ints expected = Contents(array);
        std::ranges::sort(expected, std::greater());
        array.QuickSort(std::greater());
        EXPECT_EQ(Contents(array), expected);
    }
}

TEST(BitArray, CountsFromTheLowestBitOfTheFirstWord)
{
    u32 words[BUBitArray::BufferSize(33)] = {};
    BUBitArray bits(33, words);
    for (const u32 uiBit : {0, 5, 31, 32})
        bits.Set(uiBit);
    bits.Clear(5);
    // Bits 0 and 31 make 0x80000001, and bit 32 is the lowest of the second word.
    EXPECT_EQ(std::vector(words, std::end(words)), (std::vector{0x80000001, 1u}));
    EXPECT_TRUE(bits.Test(32) && !bits.Test(5));
}

/// Its object is nothing but the back-reference.
struct Entry {
    bool IsUsed() const { return ppObj != nullptr; }
    Entry* GetNextFree() const { return pNextFree; }
    void SetNextFree(Entry* pNext) { pNextFree = pNext; }
    // A move changes the entry's address, so it corrects the pointer through which its owner finds
    // it.
    void OnMoved() { *ppObj = this; }

    Entry** ppObj = nullptr;
    Entry* pNextFree = nullptr;
};

// Acquires an entry for an empty pointer, or releases the one it holds. The entry stores the
// address of pObj itself, so that variable must stay where it is while the entry lives.
void Toggle(BUDefragArray<Entry>& array, Entry*& pObj)
{
    if (pObj) {
        array.ReleaseEntry(std::exchange(pObj, nullptr));
    } else {
        pObj = array.AcquireEntry();
        *pObj = {&pObj};
    }
}

TEST(DefragArray, PacksAfterRandomEditsAndKeepsTheBackReferences)
{
    BUDefragArray<Entry> array(4, 3);
    // The size is fixed from the start; a reallocation would leave the entries' back-references
    // dangling.
    std::vector<Entry*> objects(24);
    std::mt19937 random(1);
    for (int iFrame = 0; iFrame < 500; ++iFrame) {
        for (u32 uiEdits = random() % 20; uiEdits > 0; --uiEdits)
            Toggle(array, objects[random() % objects.size()]);
        array.Defrag();

        ASSERT_EQ(array.end() - array.begin(), std::ranges::count_if(objects, std::identity()));
        for (const Entry& entry : array)
            ASSERT_TRUE(entry.IsUsed() && *entry.ppObj == &entry);
    }
}

TEST(DefragArray, ShrinksOnlyBelowHalfAndNeverBelowItsMinimum)
{
    BUDefragArray<Entry> array(4, 16);
    std::vector<Entry*> objects(20);
    for (Entry*& pObj : objects)
        Toggle(array, pObj);

    // Counts and the capacities expected after Defrag. 10 is exactly half of 20, so nothing
    // shrinks; 9 is the first count below half.
    const u32 cases[][2] = {{10, 20}, {9, 13}, {0, 4}};
    for (const auto& [uiCount, uiCapacity] : cases) {
        // Objects are released from the back, so the one at count - 1 is always still in use.
        while (array.GetCount() > uiCount)
            Toggle(array, objects[array.GetCount() - 1]);
        array.Defrag();
        EXPECT_EQ(array.GetCapacity(), uiCapacity) << uiCount;
    }
}

} // namespace
