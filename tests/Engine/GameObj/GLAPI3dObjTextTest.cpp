// The texts of 3D objects' materials, through the 3D-object table.

#include "API/API3dObj.h"
#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWStringTable.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Obj3dScene.h"
#include "Support/TestResource.h"

namespace {

const API3dObj& API()
{
    return *gpAPI3dObj;
}

// Builds two signs that share one geometry, and a plain square without text. The constructor ends
// with Start(), so the tests find a running scene and what they need has to be added in here.
class Obj3dText : public Obj3d {
protected:
    /// With a second language, French, in which the greeting has words of its own.
    explicit Obj3dText(bool bFrenchToo = false)
    {
        // The languages are declared and the French table is added under the same name as the
        // English one; the last argument tells the two apart.
        if (bFrenchToo) {
            disc.Main().Languages({kLanguage_EnglishUS, kLanguage_FrenchFrance});
            Add(DWStringTable("Texts",
                              {{"Score", {{u"Points \xE008 \xE009"}}},
                               {"Lines", {{u"premier"}, {u"second"}}},
                               {"Hello", {{u"bonjour"}}}},
                              2));
        }
        // \xE008 and \xE009 are the places of the first and second argument, and the text is
        // formatted by replacing them.
        Add(DWStringTable("Texts",
                          {{"Score", {{u"Score \xE008 \xE009"}}},
                           {"Lines", {{u"first"}, {u"second"}}},
                           {"Hello", {{u"hello"}}}},
                          1));
        Add(DWPlainTexture("page", {255, 255, 255, 255}));
        // A glyph of a quarter of the sign, which is 2 × 2.
        Add(DWFont("font", {.textures = {"page"},
                            .chars = {{.uiCode = u'A',
                                       .texCoordsBottomRight = {1, 1},
                                       .fWidth = 1.0f,
                                       .fHeight = 1.0f,
                                       .fHeightOffset = 1.0f}},
                            .fLineHeight = 1.0f}));
        // Alpha comes first in this colour, so it is an opaque yellow, unlike the material
        // colours, where alpha is last.
        Add(DWTextStyle("style", {.font = "font", .uiDefaultColor = 0xFFFFFF00}));
        DWMaterial sign = DWMaterial::Plain("sign", kOpaqueRed);
        sign.uiFlags |= kMaterialFlag_Text3D;
        sign.textStyle = "style";
        sign.textRect = {.vSize = {2, 2}, .vRight = kvAxisX, .vDown = -kvAxisY};
        Add(DWGeometry("sign", Square(), DWGeomMaterial{"sign", sign.Chunk()}));
        Add({.name = "a", .local = Place(-4)}, {.geometry = "sign"});
        Add({.name = "b", .local = Place(4)}, {.geometry = "sign"});
        Add({.name = "plain", .local = Place(8)}, {.geometry = "square"});
        Start();
    }

    // Reads the text of material 0. The buffer is filled beforehand so that a call which writes
    // nothing can be told from an empty text. The capacity must not exceed the 64 units of the
    // buffer.
    static std::u16string Text(const char* pName, u32 uiCapacity = 64)
    {
        char16_t buffer[64] = u"(untouched)";
        API().MaterialGetText(Obj(pName).GetHandle(), nullptr, 0, buffer, uiCapacity);
        return buffer;
    }
    static StringHandle String(const char* pName)
    {
        return gpHUDMgrPtr->FindString(kPackageID_Main, DWNameCRC(pName));
    }
};

// One call sets the text on several objects. Each has to read the variable arguments from the
// first one again; if the second sign went on where the first had stopped, it would not show 7 and
// 2.5.
TEST_F(Obj3dText, EveryMatchFormatsTheArgumentsFromTheStart)
{
    GetObjParams all;
    API().MaterialSetText(kGameObjHandleGetAll, &all, 0, String("Score"), 7, 2.5);
    EXPECT_EQ(Text("a"), u"Score 7 2.500000");
    EXPECT_EQ(Text("b"), u"Score 7 2.500000");
    EXPECT_EQ(Text("plain"), u"(untouched)"); // Its material shows no text.
    // The capacity includes the terminating zero, so 4 leaves room for three characters.
    EXPECT_EQ(Text("a", 4), u"Sco");

    const GameObjHandle hA = Obj("a").GetHandle();
    EXPECT_EQ(API().MaterialSetTextSubTitle(hA, nullptr, 0, String("Lines"), 1), 6u);
    EXPECT_EQ(Text("a"), u"second");
    API().MaterialSetFormatedText(hA, nullptr, 0, u"ready");
    EXPECT_EQ(Text("a"), u"ready");
    // A material the geometry does not have is none.
    API().MaterialSetFormatedText(hA, nullptr, 5, u"nowhere");
    EXPECT_EQ(Text("a"), u"ready");
}

// Sets the properties of a text and reads them back, including for a colour index and a material
// index that do not exist.
TEST_F(Obj3dText, StylesColoursOffsetsAndOpacity)
{
    const GameObjHandle hA = Obj("a").GetHandle();
    EXPECT_EQ(API().MaterialGetTextOpacity(hA, nullptr, 0), 1.0f); // No text yet.
    API().MaterialSetFormatedText(hA, nullptr, 0, u"A");
    EXPECT_EQ(API().MaterialGetTextStyle(hA, nullptr, 0),
              ResourceHandleOf(kCMResourceType_TextStyle, "style"));

    API().MaterialSetTextAlternateColor(hA, nullptr, 0, 2, {0.5f, 0.5f, 0.5f, 1.0f});
    API().MaterialSetTextAlternateColor(hA, nullptr, 0, 4, {0.0f, 0.0f, 0.0f, 0.0f});
    BUVector4 vColor{};
    API().MaterialGetTextAlternateColor(hA, nullptr, 0, 2, vColor);
    // Colours are kept as bytes: 0.5 becomes 128, which reads back as 128 / 255 and not as exactly
    // 0.5.
    EXPECT_EQ(vColor.x, 128.0f / 255.0f);
    // Cleared because the previous read left an alpha of 1 in it, which would hide whether the
    // next call writes anything.
    vColor = {};
    API().MaterialGetTextAlternateColor(hA, nullptr, 0, 4, vColor);
    EXPECT_EQ(vColor.w, 0.0f); // Untouched.

    API().MaterialSetTextOffsetX(hA, nullptr, 0, 0.25f);
    API().MaterialSetTextOffsetY(hA, nullptr, 0, -0.5f);
    API().MaterialSetTextOpacity(hA, nullptr, 0, 0.75f);
    EXPECT_EQ(API().MaterialGetTextOffsetX(hA, nullptr, 0), 0.25f);
    EXPECT_EQ(API().MaterialGetTextOffsetY(hA, nullptr, 0), -0.5f);
    EXPECT_EQ(API().MaterialGetTextOpacity(hA, nullptr, 0), 0.75f);
    // For a getter this index is no material and gives 0, although material 0 has an offset of
    // 0.25. For the reset below the same number does reach material 0.
    EXPECT_EQ(API().MaterialGetTextOffsetX(hA, nullptr, 0xFFFFFFFF), 0.0f);

    // The material was authored without a string: resetting leaves it empty.
    API().MaterialResetText(hA, nullptr, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(Text("a"), u"");
}

class Obj3dTextInTwoLanguages : public Obj3dText {
protected:
    Obj3dTextInTwoLanguages() : Obj3dText(true) {}
};

// One sign gets a string from the table and the other a ready-made text. Only the first has a
// counterpart in the new language.
TEST_F(Obj3dTextInTwoLanguages, APlainTextFollowsTheLanguageAndTheLogicsOwnStays)
{
    API().MaterialSetText(Obj("a").GetHandle(), nullptr, 0, String("Hello"));
    API().MaterialSetFormatedText(Obj("b").GetHandle(), nullptr, 0, u"mine");
    ASSERT_EQ(Text("a"), u"hello");
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_FrenchFrance, true);
    // The new language takes effect over some frames, so the test waits for it. The other sign is
    // checked afterwards, when a change would already have shown.
    EXPECT_TRUE(picture->RunUntil([] { return Text("a") == u"bonjour"; }));
    EXPECT_EQ(Text("b"), u"mine");
}

/// A sign whose material names a string of the same package.
class Obj3dAuthoredText : public Obj3d {
protected:
    Obj3dAuthoredText()
    {
        Add(DWStringTable("Texts", {{"Hello", {{u"hello"}}}}, 1));
        DWMaterial sign = DWMaterial::Plain("sign", kOpaqueRed);
        sign.uiFlags |= kMaterialFlag_Text3D;
        sign.text = "Hello";
        sign.textRect = {.vSize = {2, 2}, .vRight = kvAxisX, .vDown = -kvAxisY};
        Add(DWGeometry("sign", Square(), DWGeomMaterial{"sign", sign.Chunk()}));
        Add({.name = "a", .local = Place(0)}, {.geometry = "sign"});
        Start();
    }
};

// The text is replaced first, so that the reset has something to undo; finding "hello" then means
// that the authored string was fetched again.
TEST_F(Obj3dAuthoredText, ResettingBringsBackTheStringTheMaterialNames)
{
    const GameObjHandle hA = Obj("a").GetHandle();
    API().MaterialSetFormatedText(hA, nullptr, 0, u"mine");
    API().MaterialResetText(hA, nullptr, 0xFFFFFFFF, 0xFFFFFFFF);
    char16_t buffer[16] = {};
    API().MaterialGetText(hA, nullptr, 0, buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"hello");
}

// A material that shows text draws glyphs instead of its square. The sign is 2 × 2 about x = -4
// and a glyph is 1 × 1, so each quarter of it can be tested by one pixel.
TEST_F(Obj3dText, AMaterialsTextIsDrawnInPlaceOfItsPrimitive)
{
    // Without a text the sign shows nothing.
    Draw();
    EXPECT_THAT(At(-4.5f, 0.5f), IsRGB(0, 0, 0));
    EXPECT_THAT(At(-3.5f, -0.5f), IsRGB(0, 0, 0));

    // Yellow glyphs under the sign's own red constant are red.
    API().MaterialSetFormatedText(Obj("a").GetHandle(), nullptr, 0, u"A\nAA");
    Draw();
    // The first line fills the upper left quarter and the second line both lower ones. The upper
    // right stays black, where the red square would have shown if it were still drawn.
    for (const auto& [fX, fY] : {std::pair{-4.5f, 0.5f}, {-4.5f, -0.5f}, {-3.5f, -0.5f}})
        EXPECT_THAT(At(fX, fY), IsRGB(255, 0, 0)) << fX << ", " << fY;
    EXPECT_THAT(At(-3.5f, 0.5f), IsRGB(0, 0, 0));
    EXPECT_THAT(At(4.5f, 0.5f), IsRGB(0, 0, 0)); // The other sign has no text.
}

} // namespace
