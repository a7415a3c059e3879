#include "TestTextFont.h"

#include "Support/TestRandom.h"

#include <gtest/gtest.h>

namespace {

constexpr char16_t kPush = kTextCode_PushColor;
constexpr char16_t kAlt = kTextCode_PushAltColor;

TEST(TextLayout, AGlyphMovesTowardsTheOneBeforeItByItsCloserCorner)
{
    TestTextFont font;
    RZFontChar& a = font.Add(u'A', 0.2f);
    a.fKerningTR = 0.2f;
    a.fKerningBR = 0.1f;
    RZFontChar& v = font.Add(u'V', 0.2f);
    v.fKerningTL = 0.1f;
    v.fKerningBL = 0.05f;

    const TestLayout text(u"AV", font.Info(100));
    ASSERT_EQ(text.records.size(), 2u);
    // A is 20 units wide; min(0.1 + 0.2, 0.05 + 0.1) of the 100-unit reference pulls V back 15.
    EXPECT_FLOAT_EQ(text.records[1].fX - text.records[0].fX, 20.0f - 15.0f);

    font.style.mfFontMonospaceCharWidth = 0.3f;
    const TestLayout mono(u"AV", font.Info(100));
    // Cells of 30 units, each glyph centred in its own: no kerning.
    EXPECT_FLOAT_EQ(mono.records[1].fX - mono.records[0].fX, 30.0f);
    EXPECT_FLOAT_EQ(mono.records[0].fX, 5.0f);
}

TEST(TextLayout, LinesBreakAtTheLastSpaceThatFitsAndNeverSplitAWord)
{
    TestTextFont font;
    font.Add(u'A');
    font.Add(u'B');
    TextInfo info = font.Info(12);
    info.fMergedCharSpacing = 0.01f; // One unit after each glyph.

    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    float fWidth = 0.0f, fSpace = 0.0f;
    const char16_t* pText = u"A B";
    EXPECT_EQ(HUDTxtMgr::GetLine(pText, fWidth, &rd, 1, 1, fSpace, false, &info, true), 2u);
    EXPECT_FLOAT_EQ(fWidth, 10.0f); // Without the spacing after A.

    const TestLayout text(pText, info);
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_FLOAT_EQ(text.records[1].fX, 0.0f);
    EXPECT_FLOAT_EQ(text.records[1].fY, 10.0f);

    // A word wider than the box keeps its line, with the space after it.
    const char16_t* pLong = u"AAAA B";
    EXPECT_EQ(HUDTxtMgr::GetLine(pLong, fWidth, &rd, 1, 1, fSpace, false, &info, true), 5u);
    EXPECT_FLOAT_EQ(fWidth, 4 * 11.0f + 5.0f - 1.0f);

    // Each newline ends its own line: the middle one of three is empty.
    const TestLayout lines(u"A\n\nB", font.Info(100));
    ASSERT_EQ(lines.records.size(), 2u);
    EXPECT_FLOAT_EQ(lines.records[1].fY, 20.0f);
}

TEST(TextLayout, JustifiedLinesFillTheirBoxButTheLastDoesNot)
{
    TestTextFont font;
    font.Add(u'a');
    TextInfo info = font.Info(50);
    info.mergedTextAlignment.horizontal = kHUDHAlign_Justify;

    // Glyphs of 10 and spaces of 5: "a a a" is 40 wide, so its two spaces grow to 10 each.
    const TestLayout text(u"a a a a a a", info);
    ASSERT_EQ(text.records.size(), 6u);
    const float expected[] = {0, 20, 40, 0, 15, 30};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(text.records[i].fX, expected[i]) << i;
    EXPECT_FLOAT_EQ(text.records[2].fX + 10.0f, info.Pos.w);
}

TEST(TextLayout, ARangeOfNLinesPrintsNMinusOne)
{
    TestTextFont font;
    font.Add(u'A');
    TextInfo info = font.Info(100);
    for (const auto& [uiFirst, uiCount, uiRecords] :
         {std::tuple{0u, 1u, 0u}, {0u, 3u, 2u}, {1u, 2u, 1u}, {0u, 1024u, 3u}}) {
        info.uiFirstLineToPrint = uiFirst;
        info.uiNbLinesToPrint = uiCount;
        EXPECT_EQ(TestLayout(u"A\nA\nA", info).records.size(), uiRecords) << uiFirst << uiCount;
    }
}

TEST(TextLayout, ColoursStackSevenDeepAndAnUnknownAlternateIsIgnored)
{
    TestTextFont font;
    font.Add(u'A');
    TextInfo info = font.Info(100);
    info.AlternateColors[1] = {0.0f, 1.0f, 0.0f, 1.0f};

    std::u16string text;
    for (char16_t k = 1; k <= 8; ++k)
        text += {kPush, 255, k, 1, 1};
    text += u'A';
    // The eighth push finds the stack full: the seventh colour shows.
    EXPECT_EQ(TestLayout(text.c_str(), info).records.at(0).uiCharColor, 0x070101FFu);

    const char16_t alternates[] = {kAlt, 1, u'A', kTextCode_PopColor, kAlt, 4, u'A', 0};
    const TestLayout shown(alternates, info);
    ASSERT_EQ(shown.records.size(), 2u);
    EXPECT_EQ(shown.records[0].uiCharColor, 0x00FF00FFu);
    EXPECT_EQ(shown.records[1].uiCharColor, 0xFFFFFFFFu);
}

TEST(TextLayout, AMissingCharacterTakesTheQuestionMarkOrNoGlyph)
{
    TestTextFont font;
    font.Add(u'A');
    const TestLayout bare(u"AZ", font.Info(100));
    ASSERT_EQ(bare.records.size(), 2u);
    EXPECT_EQ(bare.records[1].iPageNumber, HUDRenderChar::kNoGlyph);
    // It takes the width of the glyph before it.
    EXPECT_FLOAT_EQ(bare.records[1].fX, 10.0f);

    font.Add(u'?', 0.3f);
    const TestLayout shown(u"ZA", font.Info(100));
    EXPECT_EQ(shown.records[0].iPageNumber, 0);
    EXPECT_EQ(shown.records[0].uiCharIndexInPage, u'?');
    EXPECT_FLOAT_EQ(shown.records[1].fX, 30.0f);
}

TEST(TextLayout, CentredTextSitsInTheMiddleOfItsBox)
{
    TestTextFont font;
    font.Add(u'A');
    TextInfo info = font.Info(100, 50);
    info.mergedTextAlignment = {kHUDHAlign_Center, kHUDVAlign_Center};
    const TestLayout text(u"AA", info);
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_FLOAT_EQ(text.records[0].fX, 40.0f);
    EXPECT_FLOAT_EQ(text.records[0].fY, 20.0f);
    EXPECT_FLOAT_EQ(text.fHeight, 10.0f);
    EXPECT_FLOAT_EQ(text.fWidth, 20.0f);
}

TEST(TextLayout, AlignmentMovesLinesAndARaisedGlyphPushesTheLinesAfterIt)
{
    TestTextFont font;
    font.Add(u'A');
    font.Add(u'B').fHeightOffset = -0.03f; // Reaches 3 units above its line.
    font.font.mfBaseCharHeight = 0.06f;    // A baseline 6 units below a line's top.
    TextInfo info = font.Info(100, 50);
    info.mergedTextAlignment.horizontal = kHUDHAlign_Right;

    // Before the text moves as a whole, the lines lie at 0, 10 and 23: B's line is lowered by the
    // 3 units its glyph reaches up, and so is the start of the next. The last line ends at 33.
    struct Case {
        HUDVAligns_e vertical;
        float fDy;
    };
    const Case cases[] = {
        {kHUDVAlign_Center, (50.0f - 33.0f) * 0.5f},
        {kHUDVAlign_Bottom, 50.0f - 33.0f},
        {kHUDVAlign_BaseLineCenter, ((50.0f - 23.0f) - 6.0f) * 0.5f},
        {kHUDVAlign_BaseLineBottom, (50.0f - 23.0f) - 6.0f},
    };
    for (const auto& [vertical, fDy] : cases) {
        info.mergedTextAlignment.vertical = vertical;
        const TestLayout text(u"A\nB\nA", info);
        ASSERT_EQ(text.records.size(), 3u) << vertical;
        const float lines[] = {0.0f, 10.0f, 23.0f};
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(text.records[i].fX, 90.0f) << vertical << " " << i;
            EXPECT_FLOAT_EQ(text.records[i].fY, lines[i] + fDy) << vertical << " " << i;
        }
        EXPECT_FLOAT_EQ(text.fHeight, 33.0f) << vertical;
    }
}

TEST(TextLayout, CodesAndUnformattedPlaceholdersStayWithinTheirBuffer)
{
    TestTextFont font;
    font.Add(u'A');
    font.Add(u'?');
    const char16_t* cases[] = {
        u"\xE008\xE00F\x0003"
        u"A\xE012", // Placeholders left unformatted make no glyph.
        u"\xE00C\xE002"
        u"AAAA",
        u"A\xE00C",      // A waving amount cut off by the end.
        u"\xE002\x00FF", // A colour cut off by the end.
        u"A\xE004",
        u"\xE00C\x0020\xE00C\x000A"
        u"A",
        u"\x0001\xE00E\xE013\t\xE00D"
        u"A",
    };
    for (const char16_t* pText : cases) {
        const TestLayout text(pText, font.Info(30));
        EXPECT_TRUE(text.bGuardIntact && text.bEndWord);
        EXPECT_LE(text.records.size(), HUDTxtMgr::GetStringNbCharsOut(pText));
    }
    // The width of the number is a character of its own.
    EXPECT_EQ(TestLayout(cases[0], font.Info(30)).records.size(), 2u);

    // Random texts of glyphs, spaces and codes, in a narrow box.
    TestRandom random(7);
    const char16_t alphabet[] = {u'A',   u'Z',   u' ',   u'\n',  u'\t',  0xE002, 0xE003, 0xE004,
                                 0xE005, 0xE006, 0xE00A, 0xE00C, 0xE00D, 0xE00F, 0xE012, 0xE013};
    for (u32 uiRun = 0; uiRun < 500; ++uiRun) {
        std::u16string text(random.Index(60), u'A');
        for (char16_t& c : text)
            c = alphabet[random.Index(std::size(alphabet))];
        const TestLayout layout(text.c_str(), font.Info(25));
        ASSERT_TRUE(layout.bGuardIntact && layout.bEndWord) << uiRun;
    }
}

TEST(TextLayout, TheWidestLineIsTheWidth)
{
    TestTextFont font;
    font.Add(u'A');
    TextInfo info = font.Info(30);
    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    EXPECT_FLOAT_EQ(HUDTxtMgr::GetStringWidth(u"AA AA", &rd, 1, false, &info), 45.0f);
    EXPECT_FLOAT_EQ(HUDTxtMgr::GetStringWidth(u"AA AA", &rd, 1, true, &info), 25.0f);
    EXPECT_FLOAT_EQ(HUDTxtMgr::GetStringWidth(u"A\nAAA", &rd, 1, false, &info), 30.0f);
    EXPECT_FLOAT_EQ(HUDTxtMgr::GetStringWidth(nullptr, &rd, 1, false, &info), 0.0f);
}

TEST(TextLayout, EachLineOfWrappedTextIsMeasuredOnItsOwn)
{
    // Glyphs of 10 and one unit of spacing in a box of 25: four As are a word wider than the box,
    // 43 units without the spacing after the last, whatever line comes before.
    TestTextFont font;
    font.Add(u'A');
    TextInfo info = font.Info(25);
    info.fMergedCharSpacing = 0.01f;
    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    for (const char16_t* pText : {u"AAAA", u"A\nAAAA", u"AA\nAAAA", u"AAAA\nAA", u"AA\nA\nAAAA"})
        EXPECT_FLOAT_EQ(HUDTxtMgr::GetStringWidth(pText, &rd, 1, true, &info), 43.0f)
            << std::u16string_view(pText).size();
}

TEST(TextLayout, ATextIsAsTallAsItsGlyphsWhereverItsBoxLies)
{
    TestTextFont font;
    font.Add(u'A');
    for (const float fTop : {-200.0f, -50.0f, 0.0f, 120.0f}) {
        TextInfo info = font.Info(100, 40);
        info.Pos.y = fTop;
        EXPECT_FLOAT_EQ(TestLayout(u"A\nA", info).fHeight, 20.0f) << fTop;
        EXPECT_FLOAT_EQ(TestLayout(u"", info).fHeight, 0.0f) << fTop;
    }
}

} // namespace
