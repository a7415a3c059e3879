/*
 * Checks, without any drawing, how a lease from GXMemoryWatch responds to changes noted after it
 * was taken. Changes count by lines of 32 bytes, and the cases mix single lines, whole pages of
 * 128 lines and ranges across pages.
 */
#include "Platform/GX/GXMemoryWatch.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t kLine = 32;
constexpr size_t kPage = 128 * kLine;

alignas(kPage) u8 sMemory[3 * kPage];

GXBytes Lines(size_t uiFirstLine, size_t uiLines)
{
    return {sMemory + uiFirstLine * kLine, uiLines * kLine};
}

} // namespace

// Each case: what is watched, the changes made after the watch began, in order, and whether the
// watched memory still counts as unchanged.
TEST(GXMemoryWatch, KnowsWhichLinesChangedAfterAWatchBegan)
{
    struct Case {
        const char* pszName;
        GXBytes watched;
        std::vector<GXBytes> changes;
        bool bUnchanged;
    };
    const Case cases[] = {
        {"another line of the page", Lines(5, 1), {Lines(6, 1)}, true},
        {"the line itself", Lines(5, 1), {Lines(5, 1)}, false},
        {"one byte of the line", Lines(5, 1), {{sMemory + 5 * kLine + 31, 1}}, false},
        {"the whole page", Lines(5, 1), {Lines(0, 128)}, false},
        {"the whole page, then another line", Lines(5, 1), {Lines(0, 128), Lines(100, 1)}, false},
        {"a line, then the whole page", Lines(5, 1), {Lines(100, 1), Lines(0, 128)}, false},
        {"the next page whole", Lines(5, 1), {Lines(128, 128)}, true},
        {"across three pages, ending before the line", Lines(300, 1), {Lines(120, 170)}, true},
        {"across three pages, into the line", Lines(300, 1), {Lines(120, 181)}, false},
        {"across three pages, whole middle", Lines(200, 1), {Lines(120, 170)}, false},
    };
    for (const Case& c : cases) {
        GXMemoryWatch watch;
        GXMemoryWatch::Lease lease = watch.Watch(c.watched);
        for (const GXBytes change : c.changes)
            watch.NoteChange(change);
        EXPECT_EQ(watch.IsUnchanged(lease), c.bUnchanged) << c.pszName;
    }
}

TEST(GXMemoryWatch, AWatchBegunAfterAWholePageChangedOutlivesLaterChangesOfOtherLines)
{
    GXMemoryWatch watch;
    GXMemoryWatch::Lease before = watch.Watch(Lines(0, 128));
    watch.NoteChange(Lines(0, 128));
    EXPECT_FALSE(watch.IsUnchanged(before));

    GXMemoryWatch::Lease after = watch.Watch(Lines(5, 2));
    watch.NoteChange(Lines(7, 3));
    EXPECT_TRUE(watch.IsUnchanged(after));
    watch.NoteChange(Lines(6, 1));
    EXPECT_FALSE(watch.IsUnchanged(after));
}
