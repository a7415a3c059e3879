/*
 * Checks the text entries of the HUD function table against a small disc that holds one font, one
 * style and a string table in English and in French. The fixture looks strings up by name, makes
 * windows in the main package and reads their text back through the table, so most checks compare
 * what a caller would get. Some tests look at the window itself, for the flag that asks for a new
 * layout.
 */
#include "API/APIHUD.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWStringTable.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Support/TestEngine.h"
#include "Support/TestResource.h"

#include <gtest/gtest.h>

namespace {

constexpr HUDWndHandle kRoot = 0xFFFFFFFE;

// Both tables carry the same name and the same string names, so a string stays the same entry
// across languages. The last argument tells them apart, 1 for the English and 2 for the French.
// The units from \xE007 to \xE00A are placeholders that the arguments replace.
DWDisc TableDisc()
{
    DWDisc disc;
    disc.Main().Languages({kLanguage_EnglishUS, kLanguage_FrenchFrance});
    disc.Main()
        .Add(DWPlainTexture("page", {255, 255, 255, 255}))
        .Add(DWFont("font", {.textures = {"page"},
                             .chars = {{.uiCode = u'A', .fWidth = 0.05f, .fHeight = 0.1f}},
                             .fLineHeight = 0.1f}))
        .Add(DWTextStyle("plain", {.font = "font", .vScale = {1.5f, 1.2f}}))
        .Add(DWStringTable("Texts",
                           {{"Title", {{u"Title"}}},
                            {"Score", {{u"Score \xE008"}}},
                            {"Mixed", {{u"\xE008|\xE00A\x0502|\xE007|\xE009"}}},
                            {"Voice", {{u"one", 1.0f, 2.0f}, {u"two", 2.0f, 3.0f}, {u"three"}}}},
                           1))
        .Add(DWStringTable("Texts",
                           {{"Title", {{u"Titre"}}},
                            {"Score", {{u"Points \xE008"}}},
                            {"Mixed", {{u"\xE008|\xE00A\x0502|\xE007|\xE009"}}},
                            {"Voice", {{u"un"}, {u"deux"}, {u"trois"}}}},
                           2));
    return disc;
}

class TextTable : public testing::Test {
protected:
    StringHandle String(const char* pName) const
    {
        return gpHUDMgrPtr->FindString(kPackageID_Main, DWNameCRC(pName));
    }
    HUDWndHandle Window() const
    {
        return gpHUDMgrPtr->CreateWin(kRoot, 0, kPackageID_Main)->muiHandle;
    }
    // The buffer starts as "(none)", so a getter that writes nothing cannot pass for an empty
    // text.
    std::u16string Text(HUDWndHandle hWindow) const
    {
        char16_t buffer[64] = u"(none)";
        hud.TextWndGetFormatedString(hWindow, buffer, 64);
        return buffer;
    }

    // Declared before hud, which is bound to gpAPIHUD when the fixture is built.
    TestEngine engine{TableDisc()};
    const APIHUD& hud = *gpAPIHUD;
};

TEST_F(TextTable, PlaceholdersTakeMixedArgumentsInOrder)
{
    const HUDWndHandle hWindow = Window();
    // The result is the length of the finished text: 2 for "42", 5 for " 3.14", 2 for "ok", 8 for
    // "0.500000" and 3 bars make 20. The unit after \xE00A gives that number its width of five and
    // its two decimals.
    EXPECT_EQ(hud.TextWndSetText(hWindow, String("Mixed"), 42, 3.14159, u"ok", 0.5), 20u);
    EXPECT_EQ(Text(hWindow), u"42| 3.14|ok|0.500000");
    // A narrow format is read as UTF-8: the two bytes of the accented letter become one character,
    // which makes 12 in all.
    EXPECT_EQ(hud.TextWndSetString(hWindow, "%d %.2f %s", -7, 2.5, "caf\xC3\xA9"), 12u);
    EXPECT_EQ(Text(hWindow), u"-7 2.50 caf\u00E9");
    // Sub-strings count from 0, so 1 picks "two".
    EXPECT_EQ(hud.SubTitleWndSetText(hWindow, String("Voice"), 1), 3u);
    EXPECT_EQ(Text(hWindow), u"two");

    // Nothing to set: the window keeps its text, and a plain window gets no text.
    EXPECT_EQ(hud.TextWndSetText(hWindow, kStringHandleInvalid), 0u);
    EXPECT_EQ(hud.TextWndSetString(hWindow, nullptr), 0u);
    EXPECT_EQ(Text(hWindow), u"two");
    const HUDWndHandle hPlain = Window();
    EXPECT_EQ(hud.TextWndSetText(hPlain, kStringHandleInvalid), 0u);
    bool bHasText = true;
    ASSERT_TRUE(hud.WndExists(hPlain, nullptr, nullptr, &bHasText));
    EXPECT_FALSE(bHasText);
}

// A string set without arguments is fetched again in the new language. One with an argument filled
// in keeps its finished text, so its caller must set it again.
TEST_F(TextTable, ALanguageChangeFetchesOnlyTheStaticStringsAgain)
{
    const HUDWndHandle hTitle = Window(), hScore = Window();
    hud.TextWndSetText(hTitle, String("Title"));
    hud.TextWndSetText(hScore, String("Score"), 7);
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_FrenchFrance, true);
    // The change takes effect over later frames, so the test runs until the title turns French.
    // Only then does an unchanged score prove anything.
    ASSERT_TRUE(engine.RunUntil([&] { return Text(hTitle) == u"Titre"; }));
    EXPECT_EQ(Text(hScore), u"Score 7");
}

TEST_F(TextTable, OnlyAChangeThatMovesTheTextAsksForANewLayout)
{
    const ResourceHandle hStyle = ResourceHandleOf(kCMResourceType_TextStyle, "plain");
    const HUDWndHandle hWindow = Window();
    hud.TextWndSetFormatedString(hWindow, u"A", 0);
    HUDWindow& window = *gpHUDMgrPtr->GetWindow(hWindow);
    // Clears the flag, makes one change and reports whether that change raised it again.
    const auto asks = [&](auto change) {
        window.SetStringChanged(false);
        change();
        return window.mbStringChanged;
    };
    // Of the two scale setters only TextWndSetScale asks for a layout; this one leaves the flag
    // clear.
    EXPECT_FALSE(asks([&] { hud.TextWndSetXYScale(hWindow, 2.0f, 2.0f); }));
    EXPECT_TRUE(asks([&] { hud.TextWndSetScale(hWindow, 2.0f); }));
    EXPECT_TRUE(asks([&] { hud.TextWndSetStyle(hWindow, hStyle); }));
    // Depends on the line before, which has already given the window this style.
    EXPECT_FALSE(asks([&] { hud.TextWndSetStyle(hWindow, hStyle); })) << "the same style again";
    EXPECT_FALSE(asks([&] { hud.TextWndSetLinesToPrint(hWindow, 0, 2); }));
    EXPECT_TRUE(asks([&] { hud.TextWndSetMargins(hWindow, {0.1f, 0.1f, 0.1f, 0.1f}); }));
}

TEST_F(TextTable, SubStringsCountAndTime)
{
    EXPECT_EQ(hud.SubTitleGetSubStringCount(String("Voice")), 3u);
    float fStart = -1.0f, fEnd = -1.0f;
    EXPECT_TRUE(hud.SubTitleGetSubStringTimes(String("Voice"), 1, &fStart, &fEnd));
    EXPECT_EQ(fStart, 2.0f);
    EXPECT_EQ(fEnd, 3.0f);
    EXPECT_FALSE(hud.SubTitleGetSubStringTimes(kStringHandleInvalid, 0, &fStart, &fEnd));
    // A failed call still writes its outputs: the start time goes from 2 to 0.
    EXPECT_EQ(fStart, 0.0f);
    EXPECT_EQ(hud.FindStringFromCRC(0xFFFFFFFF), kStringHandleInvalid);
    // Without a package argument the table finds the same string that the manager finds in the
    // main package.
    EXPECT_EQ(hud.FindStringFromCRC(DWNameCRC("Voice")), String("Voice"));
}

TEST_F(TextTable, StylesScalesColoursAndContexts)
{
    const ResourceHandle hStyle = ResourceHandleOf(kCMResourceType_TextStyle, "plain");
    const HUDWndHandle hWindow = Window();
    // Getters read a plain window's text from the default window.
    EXPECT_EQ(hud.TextWndGetStyle(hWindow), kResourceHandleInvalid);
    hud.TextWndSetDefaultStyle(hStyle);
    hud.TextWndSetDefaultStyle(0x12345678); // Names nothing: the default stays.
    EXPECT_EQ(HUDTxtMgr::GetDefaultStyle(), hStyle);
    // Style 0 stands for the default, so the getter answers with the default style's handle and
    // not with 0.
    hud.TextWndSetStyle(hWindow, 0);
    EXPECT_EQ(hud.TextWndGetStyle(hWindow), hStyle);

    float fX = 0.0f, fY = 0.0f;
    ASSERT_TRUE(hud.TextWndGetXYScale(hWindow, &fX, &fY));
    // The window has no scale of its own, so the style's is reported.
    EXPECT_EQ(fX, 1.5f);
    EXPECT_EQ(fY, 1.2f);

    hud.TextWndSetAlternateColor(hWindow, 1, {0.5f, 0.5f, 0.5f, 1.0f});
    hud.TextWndSetAlternateColor(hWindow, 4, {0.0f, 0.0f, 0.0f, 0.0f}); // No such colour.
    BUVector4 vColor{};
    hud.TextWndGetAlternateColor(hWindow, 1, vColor);
    // Alternate colours are kept in eight bits a channel: 0.5 times 255 is 127.5, which rounds to
    // 128 and comes back slightly above 0.5.
    EXPECT_EQ(vColor.x, 128.0f / 255.0f);
    vColor = {9, 9, 9, 9};
    hud.TextWndGetAlternateColor(hWindow, 4, vColor);
    // There is no colour 4, so the output keeps its seeded 9.
    EXPECT_EQ(vColor.x, 9.0f);

    BUVector2 vScale{};
    hud.TextStyleGetScale(hStyle, vScale);
    EXPECT_EQ(vScale.x, 1.5f);
    hud.TextStyleSetLineHeightScale(hStyle, 2.0f);
    EXPECT_EQ(hud.TextStyleGetLineHeightScale(hStyle), 2.0f);
    // Another kind of resource is no style.
    const ResourceHandle hTexture = ResourceHandleOf(kCMResourceType_Texture, "page");
    hud.TextStyleSetLineHeightScale(hTexture, 5.0f);
    // The setter ignored the texture's handle, and the getter answers 0 for it.
    EXPECT_EQ(hud.TextStyleGetLineHeightScale(hTexture), 0.0f);

    const HUDWndHandle hBare = Window();
    // Setting a context gives no text attribute to a window that lacks one; hWindow already has
    // its own, so there the context is kept.
    hud.TextWndSetTagContext(hBare, 1);
    bool bHasText = true;
    ASSERT_TRUE(hud.WndExists(hBare, nullptr, nullptr, &bHasText));
    EXPECT_FALSE(bHasText);
    hud.TextWndSetTagContext(hWindow, 1);
    EXPECT_EQ(hud.TextWndGetTagContext(hWindow), 1u);
    hud.TextWndSetTagValueForContext(u"WHO", u"Ace", 1);
    hud.TextWndSetFormatedStringWithTag(hWindow, u"\\who\\ wins", 0);
    EXPECT_EQ(Text(hWindow), u"Ace wins");
}

} // namespace
