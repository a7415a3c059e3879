/*
 * Checks big-endian reads, and that a failed reader stays failed and yields zeros.
 */
#include "BaseUtils/BUByteReader.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsBigEndianFields)
{
    const u8 bytes[] = {0x12, 0x34, 0xFF, 0xFE, 0x3F, 0xC0, 0x00, 0x00};
    BUByteReader in(bytes);
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.S16(), -2);
    EXPECT_EQ(in.F32(), 1.5f);
    // At(1) counts from the start of the data, not from the place reached.
    EXPECT_EQ(in.At(1).U32(), 0x34FFFE3Fu);
    EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, StaysFailedAfterPassingTheEnd)
{
    const u8 bytes[] = {1, 2, 3};
    BUByteReader in(bytes);
    EXPECT_FALSE(in.At(4).Ok());
    EXPECT_FALSE(in.At(0).Expect(u64{1} << 63, 2));
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_FALSE(in.Ok());
}
