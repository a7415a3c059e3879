/*
 * Checks the singly linked list by hand-picked removals, and the doubly linked one by random edits
 * mirrored in a vector. The vector holds the expected order, and after each step the list is read
 * in both directions against it.
 */
#include "BaseUtils/Containers/BUDoubleList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The node for the double list also serves BUList, so one item type does for both.
struct Item : BUDoubleListNode<Item> {};
using Items = std::vector<Item*>;

template <class List>
Items Walk(const List& list)
{
    Items items;
    for (Item* pItem : list)
        items.push_back(pItem);
    return items;
}

TEST(List, RemovesFromAnyPlaceAndIgnoresStrangers)
{
    Item a, b, c, d, stranger;
    BUList<Item> list;
    for (Item* pItem : {&d, &c, &b, &a})
        list.PushFront(pItem);
    EXPECT_FALSE(list.Remove(&stranger));
    // Takes out one from the middle and the last; the head follows below.
    EXPECT_TRUE(list.Remove(&b) && list.Remove(&d));
    EXPECT_EQ(Walk(list), (Items{&a, &c}));
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.PopFront(), &c);
    EXPECT_EQ(list.PopFront(), nullptr);
}

TEST(DoubleList, ReadsLikeAVectorBothWaysAfterRandomEdits)
{
    Item items[5];
    BUDoubleList<Item> list;
    Items expected;
    std::mt19937 random(1);
    for (int iStep = 0; iStep < 1000; ++iStep) {
        Item* pItem = &items[random() % std::size(items)];
        // Erasing from the vector also tells whether the item was in the list; if it was, the list
        // must drop it too, and otherwise it is inserted.
        if (std::erase(expected, pItem) != 0) {
            list.Remove(pItem);
            ASSERT_TRUE(!pItem->GetNext() && !pItem->GetPrev());
        } else {
            const size_t uiPlace = random() % (expected.size() + 1);
            // The end can be reached in two ways, so half the time the choice falls through to
            // InsertAfter on the tail, or to PushFront if the list is empty.
            if (uiPlace == expected.size() && random() % 2 == 0)
                list.PushBack(pItem);
            else if (uiPlace == 0)
                list.PushFront(pItem);
            else
                list.InsertAfter(expected[uiPlace - 1], pItem);
            expected.insert(expected.begin() + uiPlace, pItem);
        }

        Items backwards;
        for (Item* pBack = list.GetTail(); pBack; pBack = pBack->GetPrev())
            backwards.insert(backwards.begin(), pBack);
        ASSERT_EQ(Walk(list), expected);
        ASSERT_EQ(backwards, expected);
        ASSERT_EQ(list.GetCount(), expected.size());
    }

    for (Item* pItem : list)
        list.Remove(pItem);
    EXPECT_TRUE(list.IsEmpty()) << "a walk may remove its current element";
}

} // namespace
