/*
 * Checks how game infos, matchmaking infos and the matchmaking query are written to buffers and
 * read back. A layout made from field descriptions fixes the size and offsets of a game's block,
 * and a NWGameInfo built on it packs and unpacks that block. The reading object is built on the
 * same layout as the writing one, since the fields are interpreted through it. Besides round
 * trips, the tests feed in truncated and random bytes, which must be refused or leave values
 * within their ranges.
 */
#include "Engine/Network/NWGameInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

/// A block of a u8-sized blob (1 byte, alignment 1) then a u32 (alignment 4): 8 bytes.
std::shared_ptr<const NWGameInfoLayout> SmallLayout()
{
    CompressibleFieldDesc fields[2] = {};
    fields[0].uiType = kCompressibleField_Binary;
    fields[0].binaryDesc.uiSize = 1;
    fields[1].uiType = kCompressibleField_RangedUInt32;
    fields[1].rangedUInt32Desc = {0, 1000};
    // The second argument is the game logic's version; it comes out again as
    // muiGameLogicNetworkVersion.
    return NWGameInfoLayout::Make(fields, 12);
}

} // namespace

TEST(GameInfo, TravelsWithItsVersionsModeAndBlockAndKeepsTheSizeItWasBuiltWith)
{
    const auto layout = SmallLayout();
    EXPECT_EQ(layout->uiSize, 8u);
    // The blob takes byte 0 and bytes 1 to 3 are padding, so the u32 starts at 4 and the block
    // ends at 8.
    EXPECT_EQ(layout->offsets[1], 4u);

    NWGameInfo sent(layout);
    sent.m_titleId = 77;
    sent.m_hostAddress = zrCommonAddr(0x7F000001, 3078);
    sent.muiGameMode = 3;
    // The u32 is laid out with its low byte first: 0xE7 + 0x03 * 256 = 231 + 768 = 999, just
    // inside the limit of 1000.
    const u8 block[8] = {9, 0, 0, 0, 0xE7, 0x03, 0, 0}; // 9, then 999
    sent.SetGameInfo(block);
    zrBitBuffer out;
    sent.serialize(&out);

    // A layout described anew does not change a game info built before.
    const auto empty = NWGameInfoLayout::Make({}, 12);
    NWGameInfo got(layout);
    NWGameInfo other(empty);
    EXPECT_EQ(other.GetGameInfoSize(), 0u);
    zrBitBuffer in(out.getData());
    ASSERT_TRUE(got.deserialize(nullptr, &in));
    EXPECT_EQ(got.m_titleId, 77u);
    EXPECT_EQ(got.m_hostAddress, sent.m_hostAddress);
    EXPECT_EQ(got.muiEngineNetworkVersion, 4);
    // The test sets neither version on the object: 12 was given to the layout, and 4 comes from
    // NWGameInfo itself.
    EXPECT_EQ(got.muiGameLogicNetworkVersion, 12);
    EXPECT_EQ(got.muiGameMode, 3);
    u8 back[8] = {};
    got.GetGameInfo(back);
    EXPECT_EQ(back[0], 9);
    u32 uiValue = 0;
    // Copied out with memcpy because a byte array is not guaranteed to be aligned for a u32.
    std::memcpy(&uiValue, back + 4, 4);
    EXPECT_EQ(uiValue, 999u);

    // Without fields only the kit's part, the versions, the flags and the mode travel.
    zrBitBuffer bare;
    other.serialize(&bare);
    // The kit's part adds up to 520 bits. With one leading bit, two 16-bit versions and 8 bits
    // each for flags and mode, the whole is 569 bits.
    const u32 uiKitBits = 32 + 64 + 128 + 296;
    EXPECT_EQ(bare.getSizeInBits(), 1 + uiKitBits + 16 + 16 + 8 + 8);
}

TEST(GameInfo, ShortOrJunkBuffersAreRefusedSafely)
{
    const auto layout = SmallLayout();
    NWGameInfo sent(layout);
    zrBitBuffer out;
    sent.serialize(&out);
    const auto bytes = out.getData();
    // Written as a sum, the bound also holds for an empty buffer, where size() - 1 would wrap
    // around. The longest piece tried is two bytes short of the whole.
    for (size_t uiCut = 0; uiCut + 1 < bytes.size(); ++uiCut) {
        zrBitBuffer in(bytes.first(uiCut));
        NWGameInfo got(layout);
        EXPECT_FALSE(got.deserialize(nullptr, &in)) << uiCut;
    }
    // The fixed seed gives the same junk in every run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int i = 0; i < 500; ++i) {
        // Lengths run from 0 to 119 bytes, so empty buffers occur as well as ones longer than a
        // real message.
        std::vector<u8> junk(random() % 120);
        for (u8& b : junk)
            b = u8(random());
        zrBitBuffer in(junk);
        NWGameInfo got(layout);
        (void)got.deserialize(nullptr, &in);
        // The result of the read is ignored, since junk may happen to parse. Either way the block
        // must hold a value within the field's range.
        u8 block[8];
        got.GetGameInfo(block);
        u32 uiValue = 0;
        std::memcpy(&uiValue, block + 4, 4);
        EXPECT_LE(uiValue, 1000u); // clamped to its range
    }
}

TEST(MatchMakingInfo, KeepsThirtyTwoCharactersOfANameAndRoundTrips)
{
    NWMatchMakingInfo info;
    // Forty characters go in and 32 stay. A terminator has to follow them, because the comparison
    // reads up to it.
    info.SetSessionName("0123456789012345678901234567890123456789");
    EXPECT_STREQ(info.mszMemberSessionName, "01234567890123456789012345678901");
    info.mSecurityKey.m_bytes[3] = 5;
    info.muiVersion = 7;
    info.SetGameStarted(true);
    info.m_maxPlayers = 4;
    zrByteBuffer out;
    ASSERT_TRUE(info.serialize(out));

    zrByteBuffer in(out.getData());
    NWMatchMakingInfo back;
    ASSERT_TRUE(back.deserialize(in));
    EXPECT_STREQ(back.mszMemberSessionName, info.mszMemberSessionName);
    EXPECT_EQ(back.mSecurityKey, info.mSecurityKey);
    EXPECT_EQ(back.muiVersion, 7u);
    EXPECT_EQ(back.muiGameStarted, 1u);
    // The two flags are separate: marking the game as started leaves the session's flag at 0.
    EXPECT_EQ(back.muiSessionStarted, 0u);
    EXPECT_EQ(back.m_maxPlayers, 4u);

    // Here every shorter length is tried, including the loss of just the last byte.
    for (size_t uiCut = 0; uiCut < out.getData().size(); ++uiCut) {
        zrByteBuffer cut(out.getData().first(uiCut));
        NWMatchMakingInfo partial;
        EXPECT_FALSE(partial.deserialize(cut)) << uiCut;
    }
}

TEST(MatchMakingQuery, IsItsVersion)
{
    NWMatchMakingQuery query;
    query.muiVersion = 0x01020304;
    zrByteBuffer out;
    query.serialize(out);
    // The version goes out with its highest byte first and nothing is added to it, so 0x01020304
    // becomes exactly 1, 2, 3, 4.
    EXPECT_EQ(std::vector<u8>(out.getData().begin(), out.getData().end()),
              (std::vector<u8>{1, 2, 3, 4}));
}

TEST(GameInfo, AFieldCutShortOnTheWireKeepsItsOldValue)
{
    struct Case {
        CompressibleFieldType eType;
        u32 uiParameter; ///< a string's capacity
        u32 uiBitsSent;  ///< of the field's value: past its first part, short of its end
    };
    const Case cases[] = {{kCompressibleField_Vector2, 0, 40},
                          {kCompressibleField_Vector3, 0, 72},
                          {kCompressibleField_String, 6, 16},
                          {kCompressibleField_Date, 0, 16},
                          {kCompressibleField_Duration, 0, 16}};
    for (const Case& c : cases) {
        CompressibleFieldDesc field{};
        field.uiType = c.eType;
        field.stringDesc.uiLength = c.uiParameter;
        const auto layout = NWGameInfoLayout::Make({&field, 1}, 1);
        const u32 uiSize = layout->uiSize;
        NWGameInfo sent(layout);
        std::vector<u8> value(uiSize, 0x21); // every part of the value is in range
        value[uiSize - 1] = 0;               // a string ends within its field
        sent.SetGameInfo(value.data());
        zrBitBuffer out;
        sent.serializeInfo(out);
        // The typed bit, the versions, the flags and the mode, then part of the value.
        const u32 uiBits = 1 + 16 + 16 + 8 + 8 + c.uiBitsSent;
        // Makes sure that the cut falls inside the value; otherwise the message would be complete
        // and the refusal below would prove nothing.
        ASSERT_LT(uiBits, out.getSizeInBits()) << c.eType;
        // Whole bytes are kept, so the division may drop a bit. For the Vector2 case 49 + 40 = 89
        // bits gives 11 bytes, or 88 bits, which leaves 39 bits of the value.
        zrBitBuffer in(out.getData().first(uiBits / 8));

        NWGameInfo got(layout);
        // The old bytes differ from the 0x21 being sent, so even a partly overwritten field would
        // show in the comparison.
        std::vector<u8> old(uiSize, 0x33);
        old[uiSize - 1] = 0;
        got.SetGameInfo(old.data());
        // A field must be stored only once all of it has been read, so the failed read leaves the
        // old value whole.
        EXPECT_FALSE(got.deserializeInfo(in)) << c.eType;
        std::vector<u8> after(uiSize);
        got.GetGameInfo(after.data());
        EXPECT_EQ(after, old) << c.eType;
    }
}
