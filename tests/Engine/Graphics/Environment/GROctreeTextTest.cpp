// Texts printed on the materials of environment meshes, from the package to the picture.

#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "TestScenery.h"

namespace {

constexpr BUVector3 kvCentre = {0, 0, 10};
constexpr float kHalfSize = 2.0f;

/// A 4 × 4 sign facing the camera, whose text is one square glyph of 1 × 1 in green: it takes the
/// sign's top-left quarter of a quarter. The glyph's page is white, so its colour is the style's.
struct Sign {
    DWScenery scenery = Primaries();
    std::vector<DWResource> resources = {
        DWStringTable("Texts", {{"SignText", {{u"A"}}}}),
        DWPlainTexture("Page", {255, 255, 255, 255}),
        DWFont("Font", {.textures = {"Page"},
                        .chars = {{.uiCode = u'A',
                                   .texCoordsBottomRight = {1, 1},
                                   .fWidth = 1.0f,
                                   .fHeight = 1.0f,
                                   .fHeightOffset = 1.0f}}, // Its top is the line's.
                        .fLineHeight = 1.0f}),
    };

    explicit Sign(u32 uiShadowColor = 0)
    {
        resources.push_back(DWTextStyle("Style", {.font = "Font",
                                                  .uiDefaultColor = 0xFF00FF00,
                                                  .vShadowOffset = {1.0f, 1.0f},
                                                  .uiShadowColor = uiShadowColor}));
        DWMaterial text = DWMaterial::Plain("SignText", 0xFFFFFFFF);
        text.uiFlags |= kMaterialFlag_Text3D;
        text.text = "SignText";
        text.textStyle = "Style";
        text.textRect = {
            .vSize = {2 * kHalfSize, 2 * kHalfSize}, .vRight = kvAxisX, .vDown = -kvAxisY};
        AddMaterial(scenery, text);
        // Behind it, so that the text must be drawn over something. The sign has no colours of
        // its own, so that it has one colour for all its vertices, and as glyphs blend it is
        // drawn with what is transparent.
        scenery.meshes = {
            {Square(kvCentre + kvAxisZ, 2 * kHalfSize), "Blue"},
            {.mesh = Square(kvCentre, kHalfSize), .material = "SignText", .bTransparent = true}};
    }
};

/// A point of the sign by its text's coordinates: x to the right of, y down from its top left.
BUVector3 OnSign(float fX, float fY)
{
    return kvCentre + BUVector3(fX - kHalfSize, kHalfSize - fY, 0);
}

TEST(EnvironmentText, PrintsTheMaterialsStringAtItsRectanglesTopLeft)
{
    Sign sign;
    TestScenery picture(sign.scenery, sign.resources);
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, OnSign(0.5f, 0.5f)), IsRGB(0, 255, 0));
    // The rest of the rectangle shows what lies behind: the text's meshes take its own place.
    for (const BUVector3& vPoint : {OnSign(1.5f, 0.5f), OnSign(0.5f, 1.5f), OnSign(3.5f, 3.5f)})
        EXPECT_THAT(picture.At(image, vPoint), IsRGB(0, 0, 255));

    // The logic's own text, of two lines.
    gpAPIEnvironment->MaterialSetFormatedText(kPlace, 3, u"AA\nA");
    const GXImage set = picture.Draw();
    for (const BUVector3& vPoint : {OnSign(0.5f, 0.5f), OnSign(1.5f, 0.5f), OnSign(0.5f, 1.5f)})
        EXPECT_THAT(picture.At(set, vPoint), IsRGB(0, 255, 0));
    EXPECT_THAT(picture.At(set, OnSign(2.5f, 0.5f)), IsRGB(0, 0, 255));
}

// The sign's string in French is two glyphs. A text made with an argument is the logic's to set
// again.
TEST(EnvironmentText, APlainTextFollowsTheLanguageAndOneWithArgumentsStays)
{
    Sign sign;
    sign.resources[0] =
        DWStringTable("Texts", {{"SignText", {{u"A"}}}, {"Count", {{u"A\xE008"}}}}, 1);
    sign.resources.push_back(
        DWStringTable("Texts", {{"SignText", {{u"AA"}}}, {"Count", {{u"AA\xE008"}}}}, 2));
    TestScenery picture(sign.scenery, sign.resources,
                        {kLanguage_EnglishUS, kLanguage_FrenchFrance});
    const auto Text = [](u32 uiMaterial) {
        char16_t text[16] = u"";
        gpAPIEnvironment->MaterialGetText(kPlace, uiMaterial, text, 16);
        return std::u16string(text);
    };
    ASSERT_EQ(Text(3), u"A");
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_FrenchFrance, true);
    ASSERT_TRUE(picture.RunUntil([&] { return Text(3) == u"AA"; }));
    const GXImage image = picture.Draw();
    for (const BUVector3& vPoint : {OnSign(0.5f, 0.5f), OnSign(1.5f, 0.5f)})
        EXPECT_THAT(picture.At(image, vPoint), IsRGB(0, 255, 0));

    gpAPIEnvironment->MaterialSetText(kPlace, 3,
                                      gpHUDMgrPtr->FindStringInAnyPackage(DWNameCRC("Count")), 7);
    ASSERT_EQ(Text(3), u"AA7");
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_EnglishUS, true);
    ASSERT_TRUE(picture.RunUntil([&] {
        return !gpResourceMgrPtr->IsUpdatingLanguage() &&
               !gpEngineMgrPtr->mbActiveLanguageUpdateDone;
    }));
    EXPECT_EQ(Text(3), u"AA7");
}

TEST(EnvironmentText, DrawsTheShadowUnderTheText)
{
    Sign sign(0xFFFF0000);
    TestScenery picture(sign.scenery, sign.resources);
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, OnSign(0.5f, 0.5f)), IsRGB(0, 255, 0));
    EXPECT_THAT(picture.At(image, OnSign(1.5f, 1.5f)), IsRGB(255, 0, 0));
    EXPECT_THAT(picture.At(image, OnSign(1.5f, 0.5f)), IsRGB(0, 0, 255));
}

TEST(EnvironmentText, GlyphsShowOnlyWhereTheirPageIsCovered)
{
    // Transparent on its left half: the glyph lets the blue behind it through there.
    Sign sign;
    sign.resources[1] = DWTexture("Page", DWPaintImage(8, 8, [](u32 uiX, u32) {
                                      return GXColor{255, 255, 255, u8(uiX < 4 ? 0 : 255)};
                                  }));
    TestScenery picture(sign.scenery, sign.resources);
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, OnSign(0.25f, 0.5f)), IsRGB(0, 0, 255));
    EXPECT_THAT(picture.At(image, OnSign(0.75f, 0.5f)), IsRGB(0, 255, 0));
}

TEST(EnvironmentText, GlyphsOfOnePageOfCharactersMayLieOnSeveralTextures)
{
    // B lies on a second texture, which is transparent: it shows what is behind.
    Sign sign;
    sign.resources.push_back(DWPlainTexture("Clear", {0, 0, 0, 0}));
    const DWFontChar b = {.uiCode = u'B',
                          .uiTextureIndex = 1,
                          .texCoordsBottomRight = {1, 1},
                          .fWidth = 1.0f,
                          .fHeight = 1.0f,
                          .fHeightOffset = 1.0f};
    DWFontChar a = b;
    a.uiCode = u'A';
    a.uiTextureIndex = 0;
    sign.resources[2] =
        DWFont("Font", {.textures = {"Page", "Clear"}, .chars = {a, b}, .fLineHeight = 1.0f});
    TestScenery picture(sign.scenery, sign.resources);
    gpAPIEnvironment->MaterialSetFormatedText(kPlace, 3, u"AB");
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, OnSign(0.5f, 0.5f)), IsRGB(0, 255, 0));
    EXPECT_THAT(picture.At(image, OnSign(1.5f, 0.5f)), IsRGB(0, 0, 255));
}

} // namespace
