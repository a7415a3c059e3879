/*
 * Checks how HUD texts are put together: placeholder codes filled from arguments, narrow text
 * turned wide, tags replaced by name, and printf formats. Arguments travel as a va_list that
 * HUDWithArgs wraps in a HUDTextArgs for a callback, so the caller must pass the types the text
 * asks for, in its order. Tags live in a table shared between tests, which is why the tag fixture
 * clears it before and after. Much of the rest concerns limits: what is cut, left out or refused.
 */
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDTxtStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Fills the placeholders of `pSource` from the arguments, as a caller of the table would. The flag
/// is an int, since the last parameter before the arguments must not be one that is promoted.
std::u16string Format(const char16_t* pSource, int iEmptyReplace, ...)
{
    const bool bEmptyReplace = iEmptyReplace != 0;
    char16_t out[256];
    va_list args;
    va_start(args, iEmptyReplace);
    // The callback's result, the number of units written, comes back through HUDWithArgs. The
    // limit is one below the buffer's size.
    const u32 uiLength = HUDWithArgs(args, [&](HUDTextArgs& source) {
        return locStringPrintf(out, 255, pSource, false, bEmptyReplace, source, nullptr);
    });
    va_end(args);
    return {out, uiLength};
}

TEST(TextFormat, NumbersTakeTheirWidthAndPrecisionFromTheNextUnit)
{
    // For a whole number the unit after the code is its width, here 3. For a float the high byte
    // is the width and the low one the precision: 0x0502 is 5 and 2.
    EXPECT_EQ(Format(u"\xE00F\x0003", false, 7), u"007");
    EXPECT_EQ(Format(u"\xE00A\x0502", false, 3.14159), u" 3.14");
    EXPECT_EQ(Format(u"\xE011\x0602", false, 3.14159), u"003.14");
    EXPECT_EQ(Format(u"\xE010\x0004|\xE008", false, 42, -5), u"  42|-5");
    EXPECT_EQ(Format(u"\xE009", false, 0.1), u"0.100000"); // Rounded to float first.
}

TEST(TextFormat, IntegerDoubleAndStringArgumentsMixInOrder)
{
    EXPECT_EQ(Format(u"\xE008|\xE009|\xE007|\xE00B|\xE008|\xE00A\x0001", false, -3, 2.5, u"wide",
                     "na\xC3\xAFve", 9, 0.26),
              u"-3|2.500000|wide|na\u00EFve|9|0.3");
    // Characters that would read as codes, or end the text, become spaces.
    EXPECT_EQ(Format(u"[\xE006\xE006\xE006]", false, 0xE001, 0, u'x'), u"[  x]");
    EXPECT_EQ(Format(u"\xE007", false, nullptr), u"ERROR");
    EXPECT_EQ(Format(u"\xE00B", false, nullptr), u"ERROR");
    // Emptied strings take no argument, so the number takes the first.
    EXPECT_EQ(Format(u"\xE007\xE00B=\xE008", true, 5), u"=5");
}

TEST(TextFormat, WithoutArgumentsNumbersAreZeroAndStringsEmpty)
{
    char16_t out[64];
    HUDTextArgs none;
    const u32 uiLength = locStringPrintf(
        out, 63, u"\xE008 \xE00F\x0002 \xE009 [\xE007\xE00B\xE012]", false, false, none, nullptr);
    EXPECT_EQ(std::u16string(out, uiLength), u"0 00 0.000000 []");
}

TEST(TextFormat, NothingPassesTheLimitOrItsScratch)
{
    // A number of width 255 written into room for five units.
    std::vector<char16_t> out(16, 0x7777);
    EXPECT_EQ(Format(u"\xE00F\x00FF", false, 1).size(), 255u);
    HUDTextArgs none;
    EXPECT_EQ(locStringPrintf(out.data(), 5, u"\xE00F\x00FF", false, false, none, nullptr), 5u);
    // The sixth unit keeps its fill value, so no terminator is written once the limit is reached;
    // callers go by the returned length.
    EXPECT_EQ(out[5], 0x7777);
    // A wide string that would pass the limit is left out whole.
    EXPECT_EQ(Format(u"ab\xE007", false, std::u16string(300, u'x').c_str()), u"ab");
    // A narrow one is cut to what is left.
    EXPECT_EQ(Format(u"\xE00B", false, std::string(300, 'y').c_str()).size(), 255u);
    // A placeholder at the very end does not read past it.
    EXPECT_EQ(Format(u"\xE00F", false, 4), u"4");
}

TEST(TextFormat, NarrowTextIsUTF8AndInvalidTextIsEmpty)
{
    // Lengths count wide units, not bytes: the three-byte euro sign is 1. The -1 cases are a byte
    // that cannot occur in UTF-8, a sequence cut short, an overlong zero, a surrogate, and a
    // four-byte sequence, which is valid UTF-8 but needs more than one wide unit.
    for (const auto& [pText, iLength] : {std::pair{"", 0},
                                         {"abc", 3},
                                         {"\xC3\xA9t\xC3\xA9", 3},
                                         {"\xE2\x82\xAC", 1},
                                         {"\xFF", -1},
                                         {"\xC3", -1},
                                         {"\xC0\x80", -1},
                                         {"\xED\xA0\x80", -1},
                                         {"\xF0\x9F\x98\x80", -1}})
        EXPECT_EQ(MultiByteStrLen(pText), iLength) << pText;
    // One bad byte drops the whole string, not just the part behind it.
    EXPECT_EQ(Format(u"<\xE00B>", false, "ok\xFF"), u"<>");
    char16_t out[3];
    EXPECT_EQ(HUDNarrowToWide(out, 3, "\xC3\xA9t\xC3\xA9"), 2u);
    EXPECT_EQ(std::u16string(out), u"\u00E9t");
}

class TextTags : public testing::Test {
protected:
    void SetUp() override { HUDTxtMgr::ClearTags(); }
    void TearDown() override { HUDTxtMgr::ClearTags(); }

    static std::u16string Replace(const char16_t* pText, u8 uiContext = 0, bool* pbDyn = nullptr)
    {
        std::vector<char16_t> out(HUDTxtMgr::kMaxTextLength);
        HUDTxtMgr::ReplaceTagInString(out.data(), pText, uiContext, 0, pbDyn);
        return out.data();
    }
};

TEST_F(TextTags, NamesAreReplacedWhateverTheirCase)
{
    HUDTxtMgr::SetTagValue(u"PLAYER", u"Ace", 1);
    bool bDynamic = false;
    EXPECT_EQ(Replace(u"\\player\\ wins", 1, &bDynamic), u"Ace wins");
    EXPECT_TRUE(bDynamic);
    // A doubled backslash serves as a delimiter too, and both of the pair are removed.
    EXPECT_EQ(Replace(u"\\\\Player\\\\!", 1), u"Ace!");
    // Another context does not know it; a context beyond the two reads the first.
    EXPECT_EQ(Replace(u"\\PLAYER\\", 0), u"\\PLAYER\\");
    HUDTxtMgr::SetTagValue(u"PLAYER", u"Bo", 0);
    EXPECT_EQ(Replace(u"\\PLAYER\\", 9), u"Bo");
    HUDTxtMgr::SetTagValue(u"X", u"y", 2);
    // FindTag gives 0xFFFFFFFF for a name it does not find; setting a value in context 2 does not
    // make it findable there.
    EXPECT_EQ(HUDTxtMgr::FindTag(u"X", 2), 0xFFFFFFFFu);
}

TEST_F(TextTags, UnknownTagsStayAndUnclosedOnesEndTheText)
{
    bool bDynamic = false;
    EXPECT_EQ(Replace(u"hi \\NAME\\!", 0, &bDynamic), u"hi \\NAME\\!");
    EXPECT_FALSE(bDynamic);
    EXPECT_EQ(Replace(u"\\\\NAME\\\\"), u"\\\\NAME\\\\");
    EXPECT_EQ(Replace(u"ab\\"), u"ab");
    EXPECT_EQ(Replace(u"ab\\cd"), u"ab");
    // Names hold up to 127 units. One of 128 is treated like a tag that is not closed, so even the
    // y behind it is lost.
    const std::u16string longName = u"x\\" + std::u16string(128, u'N') + u"\\y";
    EXPECT_EQ(Replace(longName.c_str()), u"x");
}

TEST_F(TextTags, TheHundredAndTwentyEighthTagIsRefused)
{
    // Runs once more than the table has places. The letter comes from i % 26 and its repeat count
    // is i / 26 + 1: 126 gives five Ws, 127 five Xs.
    for (u32 i = 0; i <= HUDTxtMgr::kMaxTags; ++i)
        HUDTxtMgr::SetTagValue(
            std::u16string(u"T" + std::u16string(i / 26 + 1, char16_t(u'A' + i % 26))).c_str(),
            u"v", 0);
    EXPECT_EQ(HUDTxtMgr::FindTag(u"TA", 0), 0u);
    EXPECT_EQ(HUDTxtMgr::FindTag(u"TWWWWW", 0), 126u); // The 127th.
    EXPECT_EQ(HUDTxtMgr::FindTag(u"TXXXXX", 0), 0xFFFFFFFFu);
    // Values still change.
    HUDTxtMgr::SetTagValue(u"ta", u"w", 0);
    EXPECT_EQ(Replace(u"\\TA\\"), u"w");
}

TEST_F(TextTags, LongNamesValuesAndExpansionsAreCut)
{
    const std::u16string name(200, u'n'), value(200, u'v');
    HUDTxtMgr::SetTagValue(name.c_str(), value.c_str(), 0);
    const std::u16string cutName(127, u'n');
    ASSERT_EQ(HUDTxtMgr::FindTag(cutName.c_str(), 0), 0u);
    HUDTxtMgr::SetTagValue(u"V", value.c_str(), 0);
    EXPECT_EQ(Replace(u"\\V\\"), std::u16string(127, u'v'));

    // 200 expansions of 127 units are cut at the buffer's end, and terminated.
    std::u16string text;
    for (u32 i = 0; i < 200; ++i)
        text += u"\\V\\";
    // Eight marked units behind the permitted length show a write past it.
    std::vector<char16_t> out(HUDTxtMgr::kMaxTextLength + 8, 0x7777);
    HUDTxtMgr::ReplaceTagInString(out.data(), text.c_str(), 0, 0, nullptr);
    EXPECT_EQ(out[HUDTxtMgr::kMaxTextLength - 1], 0);
    EXPECT_EQ(out[HUDTxtMgr::kMaxTextLength], 0x7777);
    EXPECT_EQ(std::u16string(out.data()).size(), HUDTxtMgr::kMaxTextLength - 1);
}

TEST(TextFormat, PrintfFormatsListTheirPlaceholders)
{
    u32 kinds[8];
    u32 uiCount = 0;
    // Kinds come in the order of the text; the lone percent at the end adds none.
    HUDTxtMgr::ConvertToSpecialCaracters(u"%d %s %%c %q %z %f %", uiCount, kinds);
    EXPECT_EQ(std::vector(kinds, kinds + uiCount),
              (std::vector<u32>{kTextCode_Int, kTextCode_WideString, kTextCode_Char,
                                kTextCode_StringID, kTextCode_Float}));
}

TEST(TextFormat, WidePrintfFormatsNumbersAndBothKindsOfString)
{
    const auto print = [](const char16_t* pFormat, ...) {
        char16_t out[64];
        va_list args;
        va_start(args, pFormat);
        HUDWithArgs(args, [&](HUDTextArgs& source) {
            return HUDWidePrintf(out, std::size(out), pFormat, source);
        });
        va_end(args);
        // Built up to the terminator, so the formatter has to write one even when it cuts.
        return std::u16string(out);
    };
    // 2.25 is a tie and rounds to the even digit, 2.2. Here %s takes wide text and %hs narrow.
    EXPECT_EQ(print(u"%05.1f|%-3d|%x|%s|%hs|%c|%%|%lld", 2.25, 7, 255u, u"w", "n", u'c', 1ll << 40),
              u"002.2|7  |ff|w|n|c|%|1099511627776");
    // The star takes the width from the arguments, ahead of the number.
    EXPECT_EQ(print(u"%*d", 4, 1), u"   1");
    EXPECT_EQ(print(u"%0200d", 1).size(), 63u);
}

} // namespace
