/*
 * Checks the CRC against known values, and where text and raw buffers end.
 */
#include "BaseUtils/BUCRC.h"

#include <gtest/gtest.h>

namespace {

TEST(CRC, GivesThePublishedCheckValues)
{
    EXPECT_EQ(BUCRCGenerate("123456789"), 0xCBF43926u);
    EXPECT_EQ("The quick brown fox jumps over the lazy dog"_crc, 0x414FA339u);
    EXPECT_EQ(BUCRCGenerate(""), 0u);
    EXPECT_EQ(BUCRCGenerate("\xFF\xFF\xFF\xFF"), 0xFFFFFFFFu) << "characters are unsigned";
}

TEST(CRC, ANameEndsAtItsLimitOrTerminatorButABufferCountsZeros)
{
    EXPECT_EQ(BUCRCGenerate("123456789abc", 9), 0xCBF43926u);
    // The limit of 13 takes in the zero and "abc", yet the text ends after its nine digits.
    EXPECT_EQ(BUCRCGenerate("123456789\0abc", 13), 0xCBF43926u);
    const u8 zeros[4] = {};
    EXPECT_EQ(BUCRCGenerate(zeros, 4), 0x2144DF1Cu);
}

} // namespace
