#pragma once

#include "Platform/Types.h"

// The menu's own lettering: glyphs of 5 by 7 cells, drawn one quad per cell. Latin-1 letters with
// accents are their base letter with a mark above or below it.

inline constexpr u32 kHBMGlyphColumns = 5;
inline constexpr u32 kHBMGlyphRows = 7;
/// Columns from one glyph to the next.
inline constexpr u32 kHBMGlyphAdvance = 6;

enum HBMMark_e : u8 {
    kHBMMark_None,
    kHBMMark_Grave,
    kHBMMark_Acute,
    kHBMMark_Circumflex,
    kHBMMark_Tilde,
    kHBMMark_Diaeresis,
    kHBMMark_Ring,
    kHBMMark_Cedilla,
};

struct HBMGlyph {
    const u8* pRows; ///< 7 rows from the top; bit 4 is the leftmost column.
    HBMMark_e eMark;
    bool bRaiseMark; ///< The base is a capital, so a mark above sits over the cell.
};

/// The glyph of a character; one that the menu cannot draw is a hollow box.
[[nodiscard]] HBMGlyph HBMGetGlyph(char32_t c);

/// Rows of a mark, from the top: above the cell, or below it for the cedilla. Bit 4 is the
/// leftmost.
[[nodiscard]] const u8* HBMGetMarkRows(HBMMark_e eMark, u32& uiCount);
