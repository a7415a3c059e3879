/*
 * Renders the characters of a font file with FreeType, packs them onto square texture pages and
 * describes them as a font resource. For each character, the glyph is rendered, given a box on a
 * page, copied there as white with its coverage in alpha, and measured for kerning. Sizes are
 * worked out in texels and divided by the screen's width or height when stored. The textures and
 * the font are built after the last character, when the pages are complete.
 */
#include "DiscWriter/DWFontRaster.h"

#include "DiscWriter/DWTexture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr float kKeptRoom = 0.5f; ///< Texels.

/// 26.6 fixed point to texels.
float FromFixed(FT_Pos value)
{
    // For example, 96 becomes 1.5.
    return static_cast<float>(value) / 64.0f;
}

// Owns the FreeType handles, so that they are released on a throw as well. Both start as null,
// which lets the destructor run after a partial setup.
struct Library {
    FT_Library pLibrary = nullptr;
    FT_Face pFace = nullptr;
    ~Library()
    {
        // The face goes first, because closing the library also destroys the faces that it still
        // owns.
        if (pFace)
            FT_Done_Face(pFace);
        if (pLibrary)
            FT_Done_FreeType(pLibrary);
    }
};

/// One glyph's coverage, and where its box lies against the pen.
struct Bitmap {
    u32 uiWidth = 0, uiHeight = 0;
    std::vector<u8> coverage;
    s32 iLeft = 0; ///< From the pen to the first column.
    s32 iTop = 0;  ///< From the baseline up to the first row.
    float fAdvance = 0.0f;
};

/// The empty texels between each side of the advance box and the ink, for the rows of each half
/// (rows without ink do not count); the whole advance when a half has no ink.
struct SideRoom {
    float fLeftTop, fLeftBottom, fRightTop, fRightBottom;
};

SideRoom MeasureSides(const Bitmap& glyph, float fAscender, float fDescender)
{
    // Marks a half in which no ink has been seen yet; replaced by the advance at the end.
    const float fHuge = std::numeric_limits<float>::max();
    SideRoom room = {fHuge, fHuge, fHuge, fHuge};
    // The halves of the line, from the ascender to the descender.
    const float fMiddle = (fAscender + fDescender) * 0.5f;
    for (u32 y = 0; y < glyph.uiHeight; ++y) {
        const u8* pRow = glyph.coverage.data() + y * glyph.uiWidth;
        const u8* pEnd = pRow + glyph.uiWidth;
        const u8* pFirst = std::find_if(pRow, pEnd, [](u8 c) { return c > 0; });
        if (pFirst == pEnd)
            continue;
        // Searches from the right. The base of a reverse iterator lies one past the element it
        // refers to, hence the step back. Ink is certain to be found, as blank rows were skipped
        // above.
        const u8* pLast = std::find_if(std::reverse_iterator(pEnd), std::reverse_iterator(pRow),
                                       [](u8 c) { return c > 0; })
                              .base() -
                          1;
        // Negative if the ink starts left of the pen. On the right, an advance of 10 with the
        // bitmap at 1 and its last ink in column 7 leaves 10 - 9 = 1.
        const float fLeft = static_cast<float>(glyph.iLeft + (pFirst - pRow));
        const float fRight = glyph.fAdvance - static_cast<float>(glyph.iLeft + (pLast - pRow) + 1);
        // With an ascender of 12 and a descender of -4 the middle is 4. If the bitmap's top is 10,
        // row 5 is at height 5 and counts as upper, row 6 at height 4 as lower.
        const bool bUpper = static_cast<float>(glyph.iTop) - static_cast<float>(y) > fMiddle;
        float& fLeftRoom = bUpper ? room.fLeftTop : room.fLeftBottom;
        float& fRightRoom = bUpper ? room.fRightTop : room.fRightBottom;
        fLeftRoom = std::min(fLeftRoom, fLeft);
        fRightRoom = std::min(fRightRoom, fRight);
    }
    for (float* pRoom : {&room.fLeftTop, &room.fLeftBottom, &room.fRightTop, &room.fRightBottom})
        *pRoom = *pRoom == fHuge ? glyph.fAdvance : *pRoom;
    return room;
}

/// Places boxes in rows on square pages.
struct PagePacker {
    u32 uiSize;
    u32 uiX = 0, uiY = 0, uiRowHeight = 0;
    std::vector<GXImage> pages;

    /// The page and the corner of a box of that size.
    std::tuple<u32, u32, u32> Place(u32 uiWidth, u32 uiHeight)
    {
        // Such a box would not fit on a fresh page either.
        if (uiWidth > uiSize || uiHeight > uiSize)
            throw std::runtime_error("a glyph is larger than a font page");
        // On a page of 64, boxes of 20 by 24 go three to a row; the fourth starts at 0, 24. The
        // seventh would need a third row ending at 72, so it opens a new page.
        if (pages.empty() || uiX + uiWidth > uiSize) {
            uiX = 0;
            uiY += uiRowHeight;
            uiRowHeight = 0;
        }
        if (pages.empty() || uiY + uiHeight > uiSize) {
            pages.push_back({uiSize, uiSize, std::vector<GXColor>(size_t{uiSize} * uiSize)});
            uiX = uiY = uiRowHeight = 0;
        }
        const auto corner = std::tuple(static_cast<u32>(pages.size() - 1), uiX, uiY);
        uiX += uiWidth;
        // The tallest box so far sets where the next row starts.
        uiRowHeight = std::max(uiRowHeight, uiHeight);
        return corner;
    }
};

Bitmap Render(FT_Face pFace, FT_UInt uiGlyph)
{
    Bitmap out;
    // A glyph that fails to load comes back without size or advance, and the caller carries on
    // with it.
    if (FT_Load_Glyph(pFace, uiGlyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return out;
    const FT_GlyphSlot pSlot = pFace->glyph;
    const FT_Bitmap& bitmap = pSlot->bitmap;
    out.uiWidth = bitmap.width;
    out.uiHeight = bitmap.rows;
    out.iLeft = pSlot->bitmap_left;
    out.iTop = pSlot->bitmap_top;
    out.fAdvance = FromFixed(pSlot->advance.x);
    out.coverage.resize(size_t{out.uiWidth} * out.uiHeight);
    // Copied row by row, because the distance between FreeType's rows can differ from the width.
    // The copy is needed since the next load reuses the glyph slot.
    for (u32 y = 0; y < out.uiHeight; ++y)
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, out.uiWidth,
                    out.coverage.data() + y * out.uiWidth);
    return out;
}

} // namespace

DWRasterFont DWRasteriseFont(const std::string& name, const DWFontRasterDesc& desc)
{
    Library ft;
    // The calls depend on each other and stop at the first failure. A pixel width of 0 means the
    // same as the height.
    if (FT_Init_FreeType(&ft.pLibrary) != 0 ||
        FT_New_Face(ft.pLibrary, desc.file.c_str(), 0, &ft.pFace) != 0 ||
        FT_Set_Pixel_Sizes(ft.pFace, 0, desc.uiPixelHeight) != 0)
        throw std::runtime_error("cannot read the font " + desc.file);
    const FT_Size_Metrics& metrics = ft.pFace->size->metrics;
    const float fAscender = FromFixed(metrics.ascender);
    const float fDescender = FromFixed(metrics.descender);
    const float fLineHeight = FromFixed(metrics.height);
    const float sw = desc.fScreenWidth, sh = desc.fScreenHeight;

    DWFontDesc font;
    font.fLineHeight = fLineHeight / sh;
    font.fCharSpacing = desc.fCharSpacing / sw;
    font.fWobbleIntensity = desc.fWobbleIntensity;
    PagePacker packer{desc.uiPageSize};
    const u32 uiPad = desc.uiPadding;
    for (const auto& [first, last] : desc.ranges) {
        // The last code of a range is included.
        for (u32 uiCode = first; uiCode <= last; ++uiCode) {
            const FT_UInt uiGlyph = FT_Get_Char_Index(ft.pFace, uiCode);
            // Glyph 0 stands for a character that the font lacks, so no box is spent on it.
            if (uiGlyph == 0)
                continue;
            const Bitmap glyph = Render(ft.pFace, uiGlyph);
            // A space has only a width, kept for the whole font; it gets no box and no character
            // entry.
            if (uiCode == u' ') {
                font.fSpaceSize = glyph.fAdvance / sw;
                continue;
            }
            // The box runs the whole advance and the whole line, so that glyphs line up.
            const u32 uiBoxWidth = static_cast<u32>(std::ceil(glyph.fAdvance)) + 2 * uiPad;
            const u32 uiBoxHeight = static_cast<u32>(std::ceil(fLineHeight)) + 2 * uiPad;
            const auto [uiPage, uiX, uiY] = packer.Place(uiBoxWidth, uiBoxHeight);
            // Valid only until the next Place, which may add a page and move the others.
            GXImage& page = packer.pages[uiPage];
            // Rows from the line's top down to the baseline. With 12 here, a padding of 1 and a
            // glyph top of 10, the first row lands at 1 + 12 - 10 = 3.
            const s32 iBaseline = static_cast<s32>(std::round(fAscender));
            for (u32 y = 0; y < glyph.uiHeight; ++y) {
                for (u32 x = 0; x < glyph.uiWidth; ++x) {
                    const s32 iX = static_cast<s32>(uiPad + x) + glyph.iLeft;
                    const s32 iY = static_cast<s32>(uiPad + y) + iBaseline - glyph.iTop;
                    // Ink may run into the padding, but what would leave the box is dropped, so it
                    // cannot spoil a neighbour or fall outside the page.
                    if (iX < 0 || iY < 0 || u32(iX) >= uiBoxWidth || u32(iY) >= uiBoxHeight)
                        continue;
                    page.pixels[(uiY + iY) * page.uiWidth + uiX + iX] = {
                        255, 255, 255, glyph.coverage[y * glyph.uiWidth + x]};
                }
            }

            const SideRoom room = MeasureSides(glyph, fAscender, fDescender);
            // The smaller room of the two halves is the side's base, so kerning stores only what a
            // half has beyond it.
            const float fLeftMin = std::min(room.fLeftTop, room.fLeftBottom);
            const float fRightMin = std::min(room.fRightTop, room.fRightBottom);
            const float fSize = static_cast<float>(desc.uiPageSize);
            DWFontChar& out = font.chars.emplace_back();
            out.uiCode = uiCode;
            out.uiTextureIndex = static_cast<u16>(uiPage);
            // The padding is left out, both here and in the stored size, so texels and screen size
            // cover the same area.
            out.texCoordsTopLeft = {static_cast<float>(uiX + uiPad) / fSize,
                                    static_cast<float>(uiY + uiPad) / fSize};
            out.texCoordsBottomRight = {static_cast<float>(uiX + uiBoxWidth - uiPad) / fSize,
                                        static_cast<float>(uiY + uiBoxHeight - uiPad) / fSize};
            out.fWidth = (static_cast<float>(uiBoxWidth - 2 * uiPad)) / sw;
            out.fHeight = (static_cast<float>(uiBoxHeight - 2 * uiPad)) / sh;
            // Stored as the line height less the glyph's top below the line's: every box starts
            // at the line's top.
            out.fHeightOffset = font.fLineHeight;
            // Half a texel of each side's room is kept, so that smoothed edges never meet.
            const auto corner = [&](float fRoom, float fMin) {
                // With room of 3 at the top left and 1 at the bottom left, the top gets 3 - 1 -
                // 0.5 = 1.5 texels. The bottom would be -0.5 and becomes 0.
                return std::max(0.0f, fRoom - fMin - kKeptRoom) / sw;
            };
            out.fKerning[0] = corner(room.fLeftTop, fLeftMin);
            out.fKerning[1] = corner(room.fLeftBottom, fLeftMin);
            out.fKerning[2] = corner(room.fRightTop, fRightMin);
            out.fKerning[3] = corner(room.fRightBottom, fRightMin);
        }
    }

    DWRasterFont result;
    for (u32 i = 0; i < packer.pages.size(); ++i) {
        const std::string texture = name + ".page" + std::to_string(i);
        // Added in page order, since the characters hold page numbers as texture indices. The font
        // is built after this loop because it needs the names.
        font.textures.push_back(texture);
        result.textures.push_back(DWTexture(texture, packer.pages[i]));
    }
    result.font = DWFont(name, font);
    // Moved only now, after the textures were made from the pages.
    result.pages = std::move(packer.pages);
    return result;
}
