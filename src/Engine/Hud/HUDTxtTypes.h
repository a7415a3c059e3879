#pragma once

// What text layout is asked for and what it gives back. Any thread: a layout keeps its state in
// these records, which the caller owns.

#include "API/HUDAlignment.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"

class HUDWindow;
class RZFont;
class RZTextStyle;

/// Units that mean something to layout, drawing or formatting. A code's parameters follow it, one
/// a unit, each in the unit's low byte.
enum HUDTextCodes_e : char16_t {
    kTextCode_End = 0x0000,
    kTextCode_Tab = 0x0009,
    kTextCode_NewLine = 0x000A,
    kTextCode_Space = 0x0020,
    kTextCode_PushColor = 0xE002, ///< Then alpha, red, green and blue.
    kTextCode_PopColor = 0xE003,
    kTextCode_PushAltColor = 0xE004, ///< Then the alternate colour's index, 0 to 3.
    kTextCode_PopColor2 = 0xE005,
    kTextCode_Char = 0xE006,         ///< An int: one character.
    kTextCode_WideString = 0xE007,   ///< A wide string.
    kTextCode_Int = 0xE008,          ///< An int in decimal.
    kTextCode_Float = 0xE009,        ///< A double, as a float.
    kTextCode_FloatFormat = 0xE00A,  ///< Then width << 8 | precision; a double.
    kTextCode_NarrowString = 0xE00B, ///< A narrow string.
    kTextCode_Wave = 0xE00C,         ///< Then the amplitude, in 255ths of the line height.
    kTextCode_Wobble = 0xE00D,       ///< The font's own waving.
    kTextCode_Icon = 0xE00E,         ///< An ordinary character.
    kTextCode_ZeroPadInt = 0xE00F,   ///< Then the width; an int.
    kTextCode_WidthInt = 0xE010,     ///< Then the width; an int.
    kTextCode_ZeroPadFloat = 0xE011, ///< Then width << 8 | precision; a double.
    kTextCode_StringID = 0xE012,     ///< A u32 string handle.
    kTextCode_FirstPlaceholder = kTextCode_Char,
    kTextCode_LastPlaceholder = kTextCode_StringID,
};

/// Whether formatting replaces the unit; those are invisible to layout.
constexpr bool HUDIsPlaceholder(char16_t c)
{
    return (c >= kTextCode_Char && c <= kTextCode_NarrowString) ||
           (c >= kTextCode_ZeroPadInt && c <= kTextCode_StringID);
}

/// A layout request. Lengths are in the text box's units, which are pixels for the HUD and the
/// material's rectangle for 3D text; glyph metrics are fractions of the reference size.
struct TextInfo {
    static constexpr u32 kNoWordWrap = 0x1;
    static constexpr u32 kBlendWithBackground = 0x2;
    static constexpr u32 kColorStackSize = 8;
    static constexpr u32 kAlternateColorCount = 4;

    BURect Pos = {};     ///< The box before margins.
    BURect Margins = {}; ///< Left, top, right, bottom, as fractions of the box's width or height.
    RZTextStyle* pStyle = nullptr;
    float fRefWidth = 0.0f;
    float fRefHeight = 0.0f;
    u32 uiFirstLineToPrint = 0;
    u32 uiNbLinesToPrint = 1024; ///< Lines first to first + count - 2 make glyphs.
    u32 uiFlags = 0;
    BUVector2 vScale = {1.0f, 1.0f};
    HUDAlignment mergedTextAlignment = {kHUDHAlign_Center, kHUDVAlign_Center};
    float fOffsetX = 0.0f; ///< As a fraction of the box's width.
    float fOffsetY = 0.0f;
    float fTextOpacity = 1.0f;
    float fMergedCharSpacing = 0.0f; ///< Before scaling.
    float fMergedSpaceSize = 0.0f;
    HUDWindow* pParent = nullptr;
    BUVector4 AlternateColors[kAlternateColorCount] = {};
    BUVector4 Colors[kColorStackSize] = {}; ///< The first is the base colour.
};

/// One placed glyph. A layout's output is an array of them, then the word kEndWord.
struct HUDRenderChar {
    static constexpr u32 kEndWord = 0xFFFFFFFF;
    static constexpr s32 kNoGlyph = -1; ///< Drawn as a box.

    u32 uiCharIndexInPage;
    s32 iPageNumber;
    u32 uiFlags; ///< The glyph's.
    float fX;    ///< The glyph's top-left corner.
    float fY;
    u32 uiCharColor; ///< 0xRRGGBBAA
};
static_assert(sizeof(HUDRenderChar) == 24);

/// The bytes of a layout's output for that many visible characters.
constexpr u32 HUDRenderBufferSize(u32 uiNbChars)
{
    return uiNbChars * sizeof(HUDRenderChar) + sizeof(u32);
}

/// The state of one layout pass.
struct TextRenderStruct {
    const RZFont* pFont = nullptr;
    float fLineHeight = 0.0f; ///< The current line's, grown by tall glyphs.
    float fSpaceSize = 0.0f;
    float fCharSpacing = 0.0f;
    float fFirstLineAdjustmentOffset = 0.0f;
    float fLeft = 0.0f; ///< The box inside the margins.
    float fRight = 0.0f;
    float fTop = 0.0f;
    float fBottom = 0.0f;
    HUDRenderChar* pInitDest = nullptr;
    HUDRenderChar* pCurDest = nullptr;
    HUDRenderChar* pLineStart = nullptr;
    float fCurX = 0.0f; ///< The pen.
    float fCurY = 0.0f;
    float fCurrentWavingOffsetY = 0.0f;
    u32 uiNbChars = 0;
    u32 uiNbPages = 0;
    float fScreenW = 0.0f; ///< The reference size.
    float fScreenH = 0.0f;
    float fRealBottom = 0.0f;       ///< The lowest glyph bottom so far.
    float fAdjustmentOffset = 0.0f; ///< How far the current line's glyphs reach above its top.
    float fOriginalLineHeight = 0.0f;
    float fMaxCharHeightOnLine = 0.0f;
    float fMaxOffset = 0.0f;
};
