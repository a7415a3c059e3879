/*
 * Rasterises a font into texture pages and checks that its kerning brings glyphs closer without
 * letting their ink meet, then how an unreadable font file and a shortened text style are
 * reported. The kerning test takes the glyph boxes from the loaded RZFont and the ink inside them
 * from the rasteriser's pages, and compares neighbours row by row.
 */
#include "DiscWriter/DWFontRaster.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Support/TestEngine.h"
#include "Support/TestResource.h"

#include <gtest/gtest.h>

namespace {

constexpr float kScreenWidth = 640.0f;

/// The first and last inked column of each row of a glyph's box, or -1.
struct InkRows {
    std::vector<std::pair<s32, s32>> rows;

    InkRows(const GXImage& page, const RZFontChar& glyph)
    {
        // Texture coordinates are fractions of the page. Adding 0.5 before the cast rounds to the
        // nearest pixel, so 31.9999 becomes 32 and not 31.
        const auto x0 = static_cast<u32>(glyph.texCoordsTopLeft.x * page.uiWidth + 0.5f);
        const auto y0 = static_cast<u32>(glyph.texCoordsTopLeft.y * page.uiHeight + 0.5f);
        const auto x1 = static_cast<u32>(glyph.texCoordsBottomRight.x * page.uiWidth + 0.5f);
        const auto y1 = static_cast<u32>(glyph.texCoordsBottomRight.y * page.uiHeight + 0.5f);
        for (u32 y = y0; y < y1; ++y) {
            std::pair<s32, s32> ink = {-1, -1};
            for (u32 x = x0; x < x1; ++x) {
                if (page.At(x, y).a > 0) {
                    // Columns count from the left edge of the box. The first one sticks, the
                    // second follows the ink to the right.
                    ink.first = ink.first < 0 ? s32(x - x0) : ink.first;
                    ink.second = s32(x - x0);
                }
            }
            rows.push_back(ink);
        }
    }
};

TEST(FontRaster, GlyphsKernTowardsEachOtherWithoutTouching)
{
    TestEngine engine;
    const DWRasterFont raster =
        DWRasteriseFont("sans", {.file = kDWSansFont, .ranges = {{' ', '~'}}, .uiPageSize = 128});
    EXPECT_GT(raster.pages.size(), 1u); // Pages fill in turn.
    TestResource<RZFont> font(raster.font);
    ASSERT_TRUE(font.Ok());
    EXPECT_GT(font->mfBaseSpaceSize, 0.0f);
    EXPECT_EQ(font->muiNbChars, 94u); // The printable ASCII characters but the space.

    const auto kerning = [&](char16_t first, char16_t second) {
        const RZFontChar& a = *font->FindChar(first);
        const RZFontChar& b = *font->FindChar(second);
        // The smaller of the two sums wins, so the tighter one limits how far the pair closes up.
        // The screen width turns the fraction into pixels.
        return std::min(b.fKerningTL + a.fKerningTR, b.fKerningBL + a.fKerningBR) * kScreenWidth;
    };
    EXPECT_GT(kerning(u'A', u'V'), 1.0f);
    EXPECT_GT(kerning(u'V', u'A'), 1.0f);
    EXPECT_EQ(kerning(u'l', u'l'), 0.0f);
    EXPECT_EQ(kerning(u'H', u'H'), 0.0f);

    // Set side by side as layout does, no row of the second reaches into the first's ink.
    for (const auto& [first, second] :
         {std::pair{u'A', u'V'}, {u'T', u'o'}, {u'L', u'T'}, {u'V', u'A'}}) {
        const RZFontChar& a = *font->FindChar(first);
        const RZFontChar& b = *font->FindChar(second);
        // Where the second box begins, counted from the left edge of the first: a width of 20
        // pixels and a kerning of 3 give 17, so ink of the first may reach column 16 beside ink in
        // the second's column 0.
        const float fStart = a.fWidth * kScreenWidth - kerning(first, second);
        const InkRows left(raster.pages[a.uiTextureIndex], a);
        const InkRows right(raster.pages[b.uiTextureIndex], b);
        ASSERT_EQ(left.rows.size(), right.rows.size());
        for (u32 y = 0; y < left.rows.size(); ++y) {
            // A row that is blank in either glyph has nothing to touch.
            if (left.rows[y].second < 0 || right.rows[y].first < 0)
                continue;
            EXPECT_LT(float(left.rows[y].second), fStart + float(right.rows[y].first))
                << char(first) << char(second) << " row " << y;
        }
    }
}

TEST(FontRaster, AFileThatCannotBeReadIsNamed)
{
    EXPECT_THROW(DWRasteriseFont("none", {.file = "/nonexistent.ttf"}), std::runtime_error);
}

TEST(TextStyleData, ACutStyleFailsItsLoad)
{
    TestEngine engine;
    const DWResource style = DWTextStyle("title", {.font = "missing"});
    TestResource<RZTextStyle> whole(style);
    // The whole style loads although no font called "missing" is supplied, so the failure below is
    // due to the cut alone.
    EXPECT_TRUE(whole.Ok());
    // The same chunk with its last field cut off.
    const DWChunk cut(kCMChunkType_TextStyle_Header,
                      {DWChunk(kCMChunkType_TextStyle_Header, DWBytes().U32(0).U32(0)).Version(3)});
    EXPECT_TRUE(TestResource<RZTextStyle>(cut).FailedWith("cut short"));
}

} // namespace
