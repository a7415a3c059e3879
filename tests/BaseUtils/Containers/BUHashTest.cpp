/*
 * Checks the intrusive hash tables, whose elements carry their own links and keys, and BUMTHash,
 * which keeps key and value in pooled entries. The former put a new element at the head of its
 * bucket and the latter at the tail, so equal keys and walks behave differently. Keys are chosen
 * to collide by their remainder.
 */
#include "BaseUtils/Containers/BUHash.h"

#include "BaseUtils/Containers/BUMTHash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

struct Item : BUListNode<Item> {
    explicit Item(u32 uiNewKey, u32 uiNewSubKey = 0) : uiKey(uiNewKey), uiSubKey(uiNewSubKey) {}

    u32 GetKey() const { return uiKey; }
    u32 GetSubKey() const { return uiSubKey; }

    u32 uiKey;
    u32 uiSubKey;
};

TEST(Hash, TheNewestOfEqualKeysHidesTheOthersUnlessASubKeyIsGiven)
{
    // With five buckets the keys 3 and 8 share bucket 3. The stranger has the same keys as the
    // first item but is never inserted, so removing it must go by identity and not by key.
    Item older(3, 1), newer(3, 2), sameBucket(8, 1), stranger(3, 1);
    BUHash2Keys<Item> table(5);
    for (Item* pItem : {&older, &newer, &sameBucket})
        table.Insert(pItem);
    table.Remove(&stranger);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.Get(3), &newer);
    EXPECT_EQ(table.Get(3, 1), &older);
    EXPECT_EQ(table.Get(8, 2), nullptr);
    // 13 also falls in bucket 3, so the search passes through other keys before it fails.
    EXPECT_EQ(table.Get(13), nullptr);

    EXPECT_EQ(table.Remove(3), &newer);
    EXPECT_EQ(table.Get(3), &older);
    EXPECT_EQ(BUHash<Item>().Get(3), nullptr) << "a table without buckets";
}

TEST(Hash, AWalkGoesByBucketAndMayRemoveItsCurrentElement)
{
    Item last(4), first(1), laterInLast(9);
    BUHash<Item>::Bucket buckets[5];
    BUHash<Item> table(buckets);
    for (Item* pItem : {&last, &first, &laterInLast})
        table.Insert(pItem);

    std::vector<Item*> met;
    for (Item* pItem : table) {
        met.push_back(pItem);
        // The walk must already know its next element here, because removal takes the current one
        // out of its chain.
        table.Remove(pItem);
    }
    // Key 1 lies in bucket 1, and 4 and 9 in bucket 4, where the later one comes first.
    EXPECT_EQ(met, (std::vector{&first, &laterInLast, &last}));
    EXPECT_TRUE(table.IsEmpty());
}

TEST(MTHash, AgreesWithAMapAfterRandomEdits)
{
    BUMTHash<u64, int, 4> table(7);
    std::map<u64, int> expected;
    std::mt19937 random(1);
    // Draws from 64 keys that differ in both halves, so edits often meet an existing key, and a
    // key cut to 32 bits would be mistaken for another.
    const auto DrawKey = [&random] { return u64{random() % 8} << 32 | random() % 8; };
    for (int iStep = 0; iStep < 3000; ++iStep) {
        const u64 uiKey = DrawKey();
        if (iStep % 100 == 99) {
            table.Cleanup([](u64, int iValue) { return iValue % 2 == 0; });
            std::erase_if(expected, [](const auto& entry) { return entry.second % 2 == 0; });
        } else if (random() % 3 == 0) {
            table.erase(uiKey);
            expected.erase(uiKey);
        } else {
            table.insert(uiKey, iStep);
            expected[uiKey] = iStep;
        }

        const u64 uiProbe = DrawKey();
        // A miss must leave this value alone, as the second check below expects.
        int iFound = -1;
        ASSERT_EQ(table.find(uiProbe, iFound), expected.contains(uiProbe));
        ASSERT_EQ(iFound, expected.contains(uiProbe) ? expected[uiProbe] : -1);
        ASSERT_EQ(table.size(), expected.size());
    }
    table.clear();
    // The pool is shared by all tables of this type, so clear has to hand back every entry. The
    // extra brackets keep the macro from splitting at the template's commas.
    EXPECT_EQ((BUMTHashEntry<u64, int, 4>::sPool.GetNbUsed()), 0u);
}

TEST(MTHash, PlacesWideKeysByTheirWholeValueAndAddsAtTheTailOfABucket)
{
    // 2^32 = 4 (mod 7), so the key 5 * 2^32 + 3 lies in bucket 5 * 4 + 3 = 23 = 2 (mod 7), and
    // 2^63 = 1 (mod 7) puts 2^63 + 1 in bucket 2.
    BUMTHash<u64, int, 4> table(7);
    // Cut to 32 bits, the key would be 3 and land in bucket 3.
    EXPECT_EQ(table.GetBucketIdx(u64{5} << 32 | 3), 2u);
    EXPECT_EQ(table.GetBucketIdx(u64{1} << 63 | 1), 2u);

    // Keys 3, 10 and 17 share bucket 3, and are met in the order they came.
    for (const u64 uiKey : {17, 3, 10})
        table.insert(uiKey, int(uiKey));
    // The key is there already, so it gets no second entry and keeps its place.
    table.insert(3, 33);
    std::vector<u64> met;
    table.Cleanup([&](u64 uiKey, int) {
        met.push_back(uiKey);
        // Nothing is removed, so Cleanup serves as a plain walk.
        return false;
    });
    EXPECT_EQ(met, (std::vector<u64>{17, 3, 10}));
    table.clear();
}

TEST(Hash, PlacesWideKeysByTheirWholeValue)
{
    struct Wide : BUListNode<Wide> {
        u64 GetKey() const { return uiKey; }
        u64 uiKey;
    };
    const BUHashBase<Wide, u64> table(7);
    EXPECT_EQ(table.KeyToIndex(u64{5} << 32 | 3), 2u);
}

} // namespace
