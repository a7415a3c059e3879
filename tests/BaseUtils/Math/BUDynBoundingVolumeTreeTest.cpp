/*
 * Exercises the bounding volume tree against a plain scan of the same things, then its walk over
 * 300 leaves in a row, then the growth of its node pool. A thing holds its box and its leaf, and
 * the leaf points back at the thing, so a query yields things and a removal needs just the stored
 * leaf. Nodes come from one static pool, where the tests count them, and each test empties its
 * tree before it ends.
 */
#include "BaseUtils/Math/BUDynBoundingVolumeTree.h"
#include "Engine/Memory/MemoryFixture.h"
#include "Support/TestRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Thing {
    BUAABB volume;
    BUDbvtNode<Thing>* pLeaf = nullptr;
};
using Tree = BUDynBoundingVolumeTree<Thing>;

// A multiset, so that a thing reported twice does not pass for one reported once.
std::multiset<const Thing*> Query(const Tree& tree, const BUAABB& volume)
{
    std::multiset<const Thing*> found;
    tree.ForEachInBox(volume, [&found](const Thing* pThing) {
        found.insert(pThing);
        return true;
    });
    return found;
}

TEST(BoundingVolumeTree, QueriesEqualBruteForceAfterRandomEdits)
{
    TestRandom random;
    const auto RandomVolume = [&random] {
        return BUBox{random.Point(20.0f), random.Vector(0.5f, 8.0f)}.ToAABB();
    };
    std::vector<Thing> things(150);
    Tree tree;
    for (int iEdit = 0; iEdit < 2000; ++iEdit) {
        Thing& edited = things[random.Index(150)];
        if (edited.pLeaf) {
            // A null leaf marks a thing as outside the tree, here and in the scan below.
            tree.Remove(std::exchange(edited.pLeaf, nullptr));
        } else {
            edited.volume = RandomVolume();
            edited.pLeaf = tree.Add(edited.volume, &edited);
        }

        const BUAABB probe = RandomVolume();
        BUAABB all = BUAABB::Empty();
        std::multiset<const Thing*> expected;
        for (const Thing& thing : things) {
            if (!thing.pLeaf)
                continue;
            all.Include(thing.volume);
            if (thing.volume.Overlaps(probe))
                expected.insert(&thing);
        }
        ASSERT_EQ(Query(tree, probe), expected);
        // The root's box has to shrink after removals too, down to the union of what is left.
        ASSERT_TRUE(!tree.mpRoot || tree.mpRoot->mBox == ToBox(all));
    }
    // In a full binary tree n leaves hang from n - 1 branches.
    EXPECT_EQ(BUDbvtNodePool::sPool.GetNbUsed(), 2 * tree.muiNbLeaves - 1);
    tree.Clear();
    EXPECT_EQ(BUDbvtNodePool::sPool.GetNbUsed(), 0u);
}

TEST(BoundingVolumeTree, WalksATreeDeeperThanItsStackAndStopsWhenTold)
{
    std::vector<Thing> row(300);
    Tree tree;
    for (size_t i = 0; i < row.size(); ++i)
        row[i].pLeaf = tree.Add(BUSphere{kvAxisX * static_cast<float>(i), 0.5f}.ToAABB(), &row[i]);
    EXPECT_EQ(Query(tree, tree.mpRoot->mVolume).size(), row.size());

    struct TakeFirst : BUDynCollideCallback<Thing> {
        // Returning false ends the walk, so a single leaf is seen, the last one added, and Collide
        // passes the false on.
        bool Process(const BUDbvtNode<Thing>* pLeaf) override
        {
            seen.push_back(pLeaf->GetObject());
            return false;
        }
        std::vector<Thing*> seen;
    } callback;
    EXPECT_FALSE(tree.Collide(tree.mpRoot->mVolume, callback));
    EXPECT_EQ(callback.seen, std::vector{&row.back()});

    for (Thing& thing : row)
        tree.Remove(thing.pLeaf);
    EXPECT_EQ(tree.mpRoot, nullptr);
}

using BoundingVolumeTreeNodes = MemoryFixture;

TEST_F(BoundingVolumeTreeNodes, GrowOnTheHeapOfTheirCaller)
{
    BUDbvtNodePool::StaticInit();
    // Each leaf after the first brings a branch, so this outgrows the first array of 64 nodes.
    std::vector<Thing> things(40);
    Tree tree;
    const BUScopedHeap custom(kMemoryHeap_Custom);
    const u32 uiCustomBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom);
    for (Thing& thing : things)
        thing.pLeaf = tree.Add(BUSphere{kvZero, 1.0f}.ToAABB(), &thing);
    // 40 leaves and 39 branches make 79 nodes.
    EXPECT_GT(BUDbvtNodePool::sPool.GetNbElementsAllocated(), 64u);
    EXPECT_GE(gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom) - uiCustomBefore,
              16 * sizeof(BUDbvtNodePool));
    tree.Clear();
}

} // namespace
