/*
 * Checks the union-find against relabelling a plain array, on 200, then 0, then 30 elements in one
 * reused object.
 */
#include "BaseUtils/Math/BUDisjointSet.h"
#include "Support/TestRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

TEST(DisjointSet, GroupsAsRelabellingDoes)
{
    TestRandom random;
    BUDisjointSet sets;
    for (const u16 uiCount : {200, 0, 30}) {
        sets.InitSet(uiCount);
        std::vector<int> labels(uiCount);
        std::iota(labels.begin(), labels.end(), 0);
        for (u32 i = 0; i < uiCount * 2u / 3; ++i) {
            const u16 a = random.Index(uiCount), b = random.Index(uiCount);
            sets.Unite(a, b);
            // The labels are copied because the replacement overwrites the very elements they come
            // from.
            std::ranges::replace(labels, int{labels[a]}, int{labels[b]});
        }
        for (u16 a = 0; a < uiCount; ++a) {
            // A root's rank counts the members of its group.
            EXPECT_EQ(sets.mpElements[sets.Find(a)].ui16Rank,
                      std::ranges::count(labels, labels[a]));
            for (u16 b = 0; b < a; ++b)
                ASSERT_EQ(sets.Find(a) == sets.Find(b), labels[a] == labels[b]);
        }
    }
}
