#include "Platform/Online/zrGameInfo.h"
#include "Platform/Online/zrUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(JSONUtility, EscapesQuotesBackslashesAndControlCharactersAndMeasures)
{
    const char* szIn = "a\"b\\c\n\x01";
    const std::string expected = "a\\\"b\\\\c\\n\\u0001";
    EXPECT_EQ(zrJSONUtility::escapeString(szIn), expected.size());
    char szOut[32];
    EXPECT_EQ(zrJSONUtility::escapeString(szIn, szOut, sizeof szOut), expected.size());
    EXPECT_EQ(szOut, expected);
    char szSmall[5];
    EXPECT_GE(zrJSONUtility::escapeString(szIn, szSmall, sizeof szSmall), sizeof szSmall);
    EXPECT_STREQ(szSmall, "a\\\"b");
}

TEST(Compression, RoundTripsAndRefusesAnOutputThatDoesNotFit)
{
    const std::string text(4000, 'q');
    std::vector<u8> packed(256);
    u32 uiSize = u32(packed.size());
    ASSERT_EQ(zrCompression::compress(text.data(), u32(text.size()), packed.data(), uiSize), 1);
    EXPECT_LT(uiSize, 100u);
    std::string back(text.size(), '\0');
    u32 uiBack = u32(back.size());
    ASSERT_EQ(zrCompression::decompress(packed.data(), uiSize, back.data(), uiBack), 1);
    EXPECT_EQ(back, text);
    u32 uiTiny = 4;
    EXPECT_EQ(zrCompression::compress(text.data(), u32(text.size()), packed.data(), uiTiny), 0);
}

TEST(TrulyRandom, DrawsDifferentValues)
{
    std::vector<u32> values;
    for (int i = 0; i < 8; ++i)
        values.push_back(zrTrulyRandomImpl::getRandomUInt());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(std::unique(values.begin(), values.end()), values.end());
}

TEST(MatchMakingInfo, RoundTripsAndRefusesAnOverlongAddress)
{
    zrMatchMakingInfo info;
    info.m_sessionId = 0x0102'0304'0506'0708ull;
    info.m_hostAddressSize = 3;
    info.m_hostAddress[2] = 7;
    info.m_gameType = 2;
    info.m_maxPlayers = 4;
    info.m_numPlayers = 1;
    zrByteBuffer out;
    ASSERT_TRUE(info.serialize(out));
    // id (8), address count (4) and bytes (3), three u32 (12)
    ASSERT_EQ(out.getData().size(), 27u);
    EXPECT_EQ(out.getData()[0], 0x01);

    zrByteBuffer in(out.getData());
    zrMatchMakingInfo back;
    ASSERT_TRUE(back.deserialize(in));
    EXPECT_EQ(back.m_sessionId, info.m_sessionId);
    EXPECT_EQ(back.m_hostAddressSize, 3);
    EXPECT_EQ(back.m_hostAddress[2], 7);
    EXPECT_EQ(back.m_maxPlayers, 4u);

    zrByteBuffer lying;
    lying.writeUInt64(1);
    lying.writeUInt32(300); // an address longer than any
    zrByteBuffer lyingIn(lying.getData());
    EXPECT_FALSE(back.deserialize(lyingIn));
}
