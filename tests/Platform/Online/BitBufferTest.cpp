/*
 * Checks the bit buffer's layout, clamping and failures, mostly by writing to one buffer and
 * reading its bytes back through a second one. The first bit says whether values carry type tags,
 * and it counts in the sizes expected here. Untyped data holds no hint of what was written, so
 * reads must follow the order and ranges of the writes. The last test sends a console address
 * through the same path.
 */
#include "Platform/Online/zrBitBuffer.h"
#include "Platform/Online/zrCommonAddr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<u8> Bytes(const zrBitBuffer& buffer)
{
    const auto data = buffer.getData();
    return {data.begin(), data.end()};
}

} // namespace

TEST(BitBuffer, WritesLeastSignificantBitFirstAfterTheTypedBit)
{
    zrBitBuffer untyped;
    untyped.writeUInt16(0x8001);
    untyped.writeBool(true);
    // bit 0: untyped (0); bits 1-16: 0x8001 from its bit 0; bit 17: true.
    EXPECT_EQ(Bytes(untyped), (std::vector<u8>{0x02, 0x00, 0x03}));

    zrBitBuffer typed(true);
    typed.writeBool(true);
    // bit 0: typed; bits 1-5: tag 1; bit 6: true.
    EXPECT_EQ(Bytes(typed), (std::vector<u8>{0x43}));
}

TEST(BitBuffer, RangedValuesTakeTheBitsOfTheirSpanAndComeBackClamped)
{
    zrBitBuffer out;
    out.writeRangedFloat32(37.123f, -100.0f, 100.0f, 0.01f);
    EXPECT_EQ(out.getSizeInBits(), 1u + 15u); // 20000 steps need 15 bits
    out.writeRangedInt32(500, -8, 7);         // clamped to 7
    out.writeRangedUInt32(3, 3, 3);           // no bits at all
    EXPECT_EQ(out.getSizeInBits(), 1u + 15u + 4u);

    zrBitBuffer in(out.getData());
    float f = 0.0f;
    s32 i = 0;
    u32 u = 0;
    ASSERT_TRUE(in.readRangedFloat32(f, -100.0f, 100.0f, 0.01f));
    // The value comes back as the nearest step, so it may be off by half of 0.01.
    EXPECT_LE(std::fabs(f - 37.123f), 0.005f);
    ASSERT_TRUE(in.readRangedInt32(i, -8, 7));
    EXPECT_EQ(i, 7);
    ASSERT_TRUE(in.readRangedUInt32(u, 3, 3));
    EXPECT_EQ(u, 3u);

    // A sender that writes all ones over a span of 10 steps lies past the maximum.
    zrBitBuffer liar;
    const u8 uiOnes = 0x0F;
    liar.writeBits(&uiOnes, 4);
    zrBitBuffer liarIn(liar.getData());
    // Four bits can carry 15, five past the span; the read must give the maximum and still
    // succeed.
    ASSERT_TRUE(liarIn.readRangedUInt32(u, 0, 10));
    EXPECT_EQ(u, 10u);
}

TEST(BitBuffer, TruncatedReadsFailAndStringsAreAlwaysTerminated)
{
    zrBitBuffer out;
    out.writeString("courtyard");
    out.writeUInt32(7);
    zrBitBuffer in(out.getData());
    char szShort[5];
    ASSERT_TRUE(in.readString(szShort, sizeof szShort));
    EXPECT_STREQ(szShort, "cour");
    u32 v = 0;
    // Only "cour" fitted, yet the reader has to pass over the whole string, or this value would be
    // read from the wrong bit.
    EXPECT_TRUE(in.readUInt32(v));
    EXPECT_EQ(v, 7u);
    EXPECT_FALSE(in.readUInt32(v));
    EXPECT_FALSE(in.ok());

    // A string whose end never comes, and a blob whose count lies.
    const std::vector<u8> unterminated = {0x82, 0xC2, 0x80};
    zrBitBuffer cut(unterminated);
    char sz[8];
    // Filled first, so that a terminator found afterwards must have been written by the failed
    // read.
    std::memset(sz, 'x', sizeof sz);
    EXPECT_FALSE(cut.readString(sz, sizeof sz));
    EXPECT_NE(std::memchr(sz, '\0', sizeof sz), nullptr);

    zrBitBuffer blob;
    blob.writeUInt32(1'000'000);
    blob.writeUInt32(1);
    zrBitBuffer blobIn(blob.getData());
    u8 bytes[4];
    u32 uiSize = 0;
    EXPECT_FALSE(blobIn.readBlob(bytes, sizeof bytes, uiSize));
}

TEST(BitBuffer, TypedReadsRefuseAnotherTag)
{
    zrBitBuffer out(true);
    out.writeUInt32(5);
    zrBitBuffer in(out.getData());
    s32 i = 0;
    // 5 fits both types, so the refusal can come only from the tag.
    EXPECT_FALSE(in.readInt32(i));
}

TEST(CommonAddr, TravelsAsThirtySevenBytes)
{
    const zrCommonAddr address(0x7F000001, 50123);
    zrBitBuffer out;
    address.serialize(&out);
    EXPECT_EQ(out.getSizeInBits(), 1u + 296u);
    const auto record = address.toRecord();
    EXPECT_EQ(record[2], 0x7F); // public IPv4, big-endian
    EXPECT_EQ(record[6], 50123 >> 8);

    zrBitBuffer in(out.getData());
    zrCommonAddr back;
    ASSERT_TRUE(back.deserialize(nullptr, &in));
    EXPECT_EQ(back, address);
    EXPECT_EQ(back.getNATType(), ZR_NAT_OPEN);
    // The 297 bits fill 38 bytes, which leaves 7 bits, too few for a second address.
    EXPECT_FALSE(back.deserialize(nullptr, &in));
}
