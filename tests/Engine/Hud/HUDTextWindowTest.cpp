#include "Engine/Hud/HUDTextWindow.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Platform/GX/GXInspect.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <gtest/gtest.h>

namespace {

constexpr HUDWndHandle kRoot = 0xFFFFFFFE;

// A glyph is the whole of a white page: 0.05 of the width (32 pixels) by 0.1 of the height (48).
constexpr float kGlyphWidth = 0.05f;
constexpr float kGlyphHeight = 0.1f;
constexpr float kSpaceSize = 0.05f;

DWDisc TextDisc(DWTextureFormat ePageFormat = DWTextureFormat::RGBA8)
{
    DWDisc disc;
    GXImage page{.uiWidth = 8, .uiHeight = 8};
    page.pixels.assign(64, {255, 255, 255, 255});
    DWFontChar glyph{.uiCode = u'A',
                     .texCoordsTopLeft = {0, 0},
                     .texCoordsBottomRight = {1, 1},
                     .fWidth = kGlyphWidth,
                     .fHeight = kGlyphHeight,
                     .fHeightOffset = kGlyphHeight}; // Its top is the line's.
    DWFontChar icon = glyph;
    icon.uiCode = u'B';
    icon.uiFlags = RZFontChar::kFlag_KeepsOwnColor;
    DWFontChar farGlyph = glyph; // The first of a page of its own.
    farGlyph.uiCode = 0x0600;
    disc.Main()
        .Add(DWTexture("page", page, {.eFormat = ePageFormat}))
        .Add(DWFont("font", {.textures = {"page"},
                             .chars = {glyph, icon, farGlyph},
                             .fSpaceSize = kSpaceSize,
                             .fLineHeight = kGlyphHeight}))
        .Add(DWTextStyle("shadowed", {.font = "font",
                                      .uiDefaultColor = 0xFFFF0000,
                                      .vShadowOffset = {4, 4},
                                      .uiShadowColor = 0xFF00FF00}))
        .Add(DWTextStyle("halfShadow", {.font = "font",
                                        .uiDefaultColor = 0xFFFF0000,
                                        .vShadowOffset = {4, 4},
                                        .uiShadowColor = 0x8000FF00}))
        .Add(DWTextStyle("plain", {.font = "font"}));
    return disc;
}

class TextWindow : public testing::Test {
protected:
    explicit TextWindow(const DWDisc& disc = TextDisc()) : picture(disc)
    {
        for (const char* pName : {"shadowed", "halfShadow", "plain"}) {
            gpResourceMgrPtr->AcquireDiscardableData(FindResource<RZTextStyle>(pName),
                                                     kResDiscardablePriority_Medium, true);
        }
        EXPECT_TRUE(
            picture.RunUntil([] { return FindResource<RZTextStyle>("plain")->IsResLoaded(true); }));
    }

    /// A shown window over the middle of the screen: (160, 120) to (480, 360).
    HUDTextWindow& MakeText(const char* pStyle, const char16_t* pText)
    {
        HUDWindow* pWindow = gpHUDMgrPtr->CreateWin(kRoot, 0, kPackageID_Main);
        pWindow->mPos = {0.25f, 0.25f, 0.5f, 0.5f};
        pWindow->SetFlags(pWindow->GetFlags() | kHUDWndFlag_Visible);
        HUDTextWindow& text = *pWindow->CreateTextAttribute();
        text.SetStyle(ResourceHandleOf(kCMResourceType_TextStyle, pStyle));
        text.mTextAlignment = {kHUDHAlign_Left, kHUDVAlign_Top};
        pWindow->SetFlags(pWindow->GetFlags() | kHUDWndFlag_TextOwnHAlign |
                          kHUDWndFlag_TextOwnVAlign);
        text.SetString(pText);
        pWindow->ComputePos(true);
        return text;
    }

    TestPicture picture;
};

/// The same, with the page's alpha in an image of its own.
class TextWindowOnCompressedPage : public TextWindow {
protected:
    TextWindowOnCompressedPage() : TextWindow(TextDisc(DWTextureFormat::CMPRWithAlpha)) {}
};

/// Half of the shadow's green over the black screen, and the glyph over it untouched.
void ExpectHalfShadow(const GXImage& image)
{
    EXPECT_THAT(image.At(175, 140), IsRGB(255, 0, 0, 2));
    EXPECT_THAT(image.At(194, 170), IsRGB(0, 128, 0, 2));
    EXPECT_THAT(image.At(150, 140), IsRGB(0, 0, 0));
}

TEST_F(TextWindow, AShadowTakesTheAlphaOfItsColour)
{
    MakeText("halfShadow", u"A");
    ExpectHalfShadow(picture.Draw());
}

TEST_F(TextWindowOnCompressedPage, AShadowTakesTheAlphaOfItsColour)
{
    MakeText("halfShadow", u"A");
    ExpectHalfShadow(picture.Draw());
}

TEST_F(TextWindow, AShadowLiesUnderItsText)
{
    MakeText("shadowed", u"A");
    const GXImage image = picture.Draw();
    EXPECT_THAT(image.At(175, 140), IsRGB(255, 0, 0)); // The glyph, over its shadow.
    EXPECT_THAT(image.At(194, 170), IsRGB(0, 255, 0)); // The shadow, 4 pixels right and down.
    EXPECT_THAT(image.At(161, 121), IsRGB(255, 0, 0)); // Where the shadow does not reach.
    EXPECT_THAT(image.At(150, 140), IsRGB(0, 0, 0));
}

TEST_F(TextWindow, AMissingGlyphIsARedBox)
{
    MakeText("plain", u"AZ");
    const GXImage image = picture.Draw();
    EXPECT_THAT(image.At(175, 140), IsRGB(255, 255, 255));
    // After A, as wide as a space (32 pixels) and as high as a space's share of the height (24).
    EXPECT_THAT(image.At(200, 130), IsRGB(255, 0, 0));
    EXPECT_THAT(image.At(200, 150), IsRGB(0, 0, 0));
}

TEST_F(TextWindow, BlendingSpreadsTheWindowsCornerColoursOverItsText)
{
    HUDTextWindow& text = MakeText("plain", u"AB");
    HUDWindow& window = *text.mpHudWindow;
    // Blue on the left, red on the right.
    window.mBaseColor[0] = window.mBaseColor[3] = {0, 0, 1, 1};
    window.mBaseColor[1] = window.mBaseColor[2] = {1, 0, 0, 1};
    window.SetFlags(window.GetFlags() | kHUDWndFlag_TextBlendColors);
    window.SetColorDirty();
    window.ComputePos(true);
    const GXImage image = picture.Draw();
    // A's middle lies 16.5 pixels into the window's 320: 5% of the way to the red side.
    EXPECT_THAT(image.At(176, 140), IsRGB(13, 0, 242, 3));
    // B keeps its own colours, white whatever lies behind it.
    EXPECT_THAT(image.At(208, 140), IsRGB(255, 255, 255));
}

TEST_F(TextWindow, EveryPageDrawsAllItsGlyphs)
{
    MakeText("plain", u"\x0600"
                      u"A");
    const GXImage image = picture.Draw();
    EXPECT_THAT(image.At(175, 140), IsRGB(255, 255, 255)); // Page 6.
    EXPECT_THAT(image.At(207, 140), IsRGB(255, 255, 255)); // Page 0, just after it.
    EXPECT_THAT(image.At(239, 140), IsRGB(0, 0, 0));
}

TEST_F(TextWindow, MoreGlyphsOrBoxesThanOneListHoldsAreAllDrawn)
{
    // A list of the ring holds a little less than 6552 glyphs or 10920 boxes.
    for (const auto& [uiCode, uiCount] : {std::pair{u'A', 6600u}, {u'Z', 11000u}}) {
        const std::u16string text(uiCount, uiCode);
        HUDTextWindow& window = MakeText("plain", text.c_str());
        window.mfScaleX = window.mfScaleY = 1.0f / 32.0f;
        (void)picture.Draw();
        const u64 uiBefore = GXGetCounters().uiDraws;
        const GXImage image = picture.Draw();
        const u64 uiDraws = GXGetCounters().uiDraws - uiBefore;
        EXPECT_EQ(uiDraws, 2u) << uiCount;
        EXPECT_GT(image.At(160, 120).r, 200u) << uiCount;
        gpHUDMgrPtr->DestroyWin(window.mpHudWindow, true);
    }
}

TEST_F(TextWindow, ADrawFollowsEveryChangeOfItsTextAndPlace)
{
    HUDTextWindow& text = MakeText("plain", u"A");
    EXPECT_THAT(picture.Draw().At(175, 140), IsRGB(255, 255, 255));
    EXPECT_THAT(picture.Draw().At(175, 140), IsRGB(255, 255, 255)) << "drawn again unchanged";
    // The missing Z first: a box 32 pixels wide and 24 high at the window's corner.
    text.SetString(u"ZA");
    EXPECT_THAT(picture.Draw().At(175, 130), IsRGB(255, 0, 0));
    // A quarter of the screen further right, 160 pixels.
    text.mpHudWindow->mPos.x = 0.5f;
    text.mpHudWindow->ComputePos(true);
    const GXImage moved = picture.Draw();
    EXPECT_THAT(moved.At(175, 130), IsRGB(0, 0, 0));
    EXPECT_THAT(moved.At(335, 130), IsRGB(255, 0, 0));
}

TEST_F(TextWindow, AWideScreenHasAReferenceWidthOfThreeQuarters)
{
    HUDTextWindow& text = MakeText("plain", u"A");
    TextInfo info;
    ASSERT_TRUE(text.FillTextInfo(info));
    EXPECT_EQ(info.fRefWidth, 640.0f);
    text.mpHudWindow->SetFlags(text.mpHudWindow->GetFlags() | kHUDWndFlag_Wide);
    ASSERT_TRUE(text.FillTextInfo(info));
    EXPECT_EQ(info.fRefWidth, 480.0f);
    EXPECT_EQ(text.AdjustForWidescreen(640, 480), 480.0f);
}

TEST_F(TextWindow, MeasuresAreFractionsOfTheWindow)
{
    HUDTextWindow& text = MakeText("plain", u"AA\nA");
    // Two glyphs of 32 pixels in a box of 320; two lines of 48 in a window of 240.
    EXPECT_FLOAT_EQ(text.GetStringWidth(nullptr, false), 64.0f / 320.0f);
    EXPECT_FLOAT_EQ(text.GetStringHeight(nullptr), 96.0f / 240.0f);
    EXPECT_FLOAT_EQ(text.GetLineHeight(), 48.0f / 240.0f);
    EXPECT_EQ(text.GetNbLines(nullptr), 2u);
    EXPECT_EQ(text.GetNbLines(u"\xE003"), 0u);
    float fX = 0.0f, fY = 0.0f;
    text.GetXYScale(&fX, &fY);
    EXPECT_EQ(fX, 1.0f); // The style's, as the window's own is 0.
}

TEST_F(TextWindow, BestFitFindsTheLargestScaleThatFits)
{
    HUDTextWindow& text = MakeText("plain", u"AAAA AAAA AAAA");
    const char16_t* pText = text.GetString();
    const auto fits = [&](float fScale, u32 uiLines) {
        text.SetXYScale(fScale, fScale);
        return text.GetNbLines(pText) <= uiLines && text.GetStringWidth(pText, true) <= 1.0f &&
               text.GetStringHeight(pText) <= 1.0f;
    };
    for (const u32 uiLines : {1u, 2u, 3u}) {
        const float fScale = text.GetBestScaleToFit(pText, 0.1f, 10.0f, 1.0f, 1.0f, uiLines);
        EXPECT_EQ(text.mfScaleX, 0.0f) << uiLines; // Left as it was.
        EXPECT_TRUE(fits(fScale, uiLines)) << uiLines << " at " << fScale;
        EXPECT_FALSE(fits(fScale * 1.1f, uiLines)) << uiLines << " at " << fScale;
        text.SetXYScale(0.0f, 0.0f);
    }
    EXPECT_EQ(text.GetBestScaleToFit(u"", 0.1f, 10.0f, 1.0f, 1.0f, 1), 1.0f);
    // Even the smallest scale allowed breaks the text into two lines: that smallest is the answer.
    EXPECT_EQ(text.GetBestScaleToFit(pText, 0.9f, 10.0f, 1.0f, 1.0f, 1), 0.9f);
    EXPECT_FALSE(fits(0.9f, 1));
    text.SetXYScale(0.0f, 0.0f);
    // A minimum of 0 still ends.
    EXPECT_GT(text.GetBestScaleToFit(pText, 0.0f, 10.0f, 0.0f, 0.0f, 1), -1.0f);
}

TEST_F(TextWindow, ParametersRoundTripAndNameNoStaleString)
{
    HUDTextWindow& text = MakeText("plain", u"hello");
    HUDTextWndParam param;
    ASSERT_TRUE(text.GetWndParams(&param));
    EXPECT_EQ(param.hResStyle, ResourceHandleOf(kCMResourceType_TextStyle, "plain"));
    EXPECT_EQ(param.hString, kStringHandleInvalid);
    EXPECT_EQ(param.textAlignment.horizontal, kHUDHAlign_Left);
    ASSERT_TRUE(text.SetWndParams(&param));
    EXPECT_EQ(std::u16string(text.GetString()), u"hello");

    char16_t buffer[3];
    text.GetString(buffer, 3);
    EXPECT_EQ(std::u16string(buffer), u"he");
    EXPECT_FALSE(text.SetWndParams(nullptr));
}

} // namespace
