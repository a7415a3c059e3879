// Texts printed on the materials of environment meshes, from the package to the picture.

#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWStringTable.h"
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
        // Behind it, so that the text must be drawn over something; without colours of its own,
        // so that it has one colour for all its vertices.
        scenery.meshes = {{Square(kvCentre + kvAxisZ, 2 * kHalfSize), "Blue"},
                          {Square(kvCentre, kHalfSize), "SignText"}};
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

TEST(EnvironmentText, DrawsTheShadowUnderTheText)
{
    Sign sign(0xFFFF0000);
    TestScenery picture(sign.scenery, sign.resources);
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, OnSign(0.5f, 0.5f)), IsRGB(0, 255, 0));
    EXPECT_THAT(picture.At(image, OnSign(1.5f, 1.5f)), IsRGB(255, 0, 0));
    EXPECT_THAT(picture.At(image, OnSign(1.5f, 0.5f)), IsRGB(0, 0, 255));
}

} // namespace
