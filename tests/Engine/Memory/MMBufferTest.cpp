/*
 * Fills blocks from an MMBuffer, checks that none overlaps another and that each is aligned to 16
 * bytes, then resets the buffer and expects the same addresses again.
 */
#include "Engine/Memory/MMBuffer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <span>

namespace {

TEST(MMBuffer, HandsOutSeparateMemoryAndReusesItInTheNextCycle)
{
    MMBuffer buffer(kMemoryHeap_Main);
    buffer.Init(256, 256, 1024);

    const auto runCycle = [&] {
        std::vector<std::span<u8>> blocks;
        for (const u32 uiSize : {100, 100, 100, 700, 1, 250}) {
            blocks.emplace_back(static_cast<u8*>(buffer.Get(uiSize)), uiSize);
            std::ranges::fill(blocks.back(), u8(blocks.size()));
        }
        std::vector<u8*> starts;
        for (const std::span<u8> block : blocks) {
            starts.push_back(block.data());
            // Block n was filled with n, and checking starts after the last fill, so an overlap
            // shows as a wrong count.
            EXPECT_EQ(std::ranges::count(block, starts.size()), std::ssize(block));
            EXPECT_EQ(BUAlignUp(block.data(), 16), block.data());
        }
        buffer.Reset();
        std::ranges::sort(starts);
        return starts;
    };
    const std::vector<u8*> first = runCycle();
    EXPECT_EQ(runCycle(), first);
}

} // namespace
