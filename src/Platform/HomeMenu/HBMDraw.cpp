/*
 * Turns the state in gHBMMenu into one frame of flat rectangles. HBMDraw walks the menu from back
 * to front, and the helpers break panels, buttons, gauges, cursors and text down to quads that a
 * QuadList collects in the menu's working memory. Only then is the graphics state set and the list
 * sent, so the order of the Add calls is the order of layering.
 */
#include "Platform/GX/GX.h"
#include "Platform/HomeMenu/HBMFont.h"
#include "Platform/HomeMenu/HBMMenu.h"

#include <algorithm>
#include <span>

// Everything is a quad of one colour, written in the order it is to be seen, with depth off.

namespace {

constexpr auto kVertexFormat = GXVtxFmt(7); // The engine's own formats are 0 to 3.
// GXBegin takes its vertex count as a u16, and a quad has four vertices: 65535 / 4 gives 16383
// quads, or 65532 vertices.
constexpr u16 kMaxQuadsPerBegin = 0xFFFF / 4;

constexpr float kHalfHeight = 240.0f;
constexpr float kTextScale = 3.0f;
constexpr float kTitleScale = 4.0f;

struct Colour {
    u8 r, g, b, a;
};

constexpr Colour kPanel = {24, 28, 40, 235};
constexpr Colour kButton = {210, 214, 222, 255};
constexpr Colour kFocused = {120, 200, 255, 255};
constexpr Colour kBorder = {255, 255, 255, 255};
constexpr Colour kInk = {20, 20, 28, 255};
constexpr Colour kLight = {240, 240, 245, 255};
constexpr Colour kCellOn = {90, 210, 120, 255};
constexpr Colour kCellLow = {230, 70, 60, 255};
constexpr Colour kCellOff = {80, 84, 96, 255};

struct Quad {
    float fLeft, fBottom, fRight, fTop;
    Colour colour;
};

/// The quads of one frame, kept in the menu's working memory.
class QuadList {
public:
    // Writes over info.mem from its start, so two lists must not be in use at once. A Quad takes
    // 20 bytes, so the 65536 bytes of kHBMMinMemSize hold 3276 of them.
    QuadList()
        : mpQuads(static_cast<Quad*>(gHBMMenu.info.mem)),
          muiCapacity(gHBMMenu.info.memSize / sizeof(Quad))
    {
    }

    void Add(float fLeft, float fBottom, float fRight, float fTop, Colour colour)
    {
        // The fade is fixed as the quad is added, rounded to nearest: an alpha of 235 at half fade
        // becomes 118. A later SetAlpha leaves earlier quads alone.
        colour.a = u8(float(colour.a) * mfAlpha + 0.5f);
        // Invisible quads take no room, so a fully faded menu adds nothing. Once the list is full,
        // further quads are dropped, which are the ones that would lie on top.
        if (muiCount < muiCapacity && colour.a != 0)
            mpQuads[muiCount++] = {fLeft, fBottom, fRight, fTop, colour};
    }
    void Add(const HBMRect& rect, Colour colour)
    {
        Add(rect.fLeft, rect.fBottom, rect.fRight, rect.fTop, colour);
    }
    /// A frame of that width inside the rectangle.
    void AddOutline(const HBMRect& rect, float fWidth, Colour colour)
    {
        Add(rect.fLeft, rect.fTop - fWidth, rect.fRight, rect.fTop, colour);
        Add(rect.fLeft, rect.fBottom, rect.fRight, rect.fBottom + fWidth, colour);
        Add(rect.fLeft, rect.fBottom, rect.fLeft + fWidth, rect.fTop, colour);
        Add(rect.fRight - fWidth, rect.fBottom, rect.fRight, rect.fTop, colour);
    }

    void SetAlpha(float fAlpha) { mfAlpha = fAlpha; }
    void Submit() const;

private:
    Quad* mpQuads;
    u32 muiCapacity;
    u32 muiCount = 0;
    float mfAlpha = 1.0f;
};

void QuadList::Submit() const
{
    // The count given to GXBegin must match the vertices written after it, so a long list goes out
    // in batches: 20000 quads as 16383 and 3617.
    for (u32 uiFirst = 0; uiFirst < muiCount; uiFirst += kMaxQuadsPerBegin) {
        const u32 uiQuads = std::min<u32>(muiCount - uiFirst, kMaxQuadsPerBegin);
        GXBegin(GX_QUADS, kVertexFormat, u16(uiQuads * 4));
        for (const Quad& quad : std::span(mpQuads + uiFirst, uiQuads)) {
            const auto [r, g, b, a] = quad.colour;
            GXWrite(quad.fLeft, quad.fTop, 0.0f, r, g, b, a);
            GXWrite(quad.fRight, quad.fTop, 0.0f, r, g, b, a);
            GXWrite(quad.fRight, quad.fBottom, 0.0f, r, g, b, a);
            GXWrite(quad.fLeft, quad.fBottom, 0.0f, r, g, b, a);
        }
    }
}

u32 TextLength(const HBMText& text)
{
    return u32(std::ranges::find(text, U'\0') - text.begin());
}

float TextWidth(const HBMText& text, float fScale)
{
    const u32 uiLength = TextLength(text);
    // The last glyph has no gap column after it, hence the - 1: five letters take 5 * 6 - 1 = 29
    // cells, or 87 units at scale 3. Empty text is set apart because its unsigned 0 - 1 would wrap
    // to a huge width.
    return uiLength == 0 ? 0.0f : fScale * float(uiLength * kHBMGlyphAdvance - 1);
}

void AddRows(QuadList& quads, const u8* pRows, u32 uiRows, float fLeft, float fTop, float fScale,
             Colour colour)
{
    for (u32 uiRow = 0; uiRow < uiRows; ++uiRow) {
        const float fRowTop = fTop - fScale * float(uiRow);
        for (u32 uiColumn = 0; uiColumn < kHBMGlyphColumns; ++uiColumn) {
            // Column 0 is read from bit 4 and column 4 from bit 0, so a row of 0x11 lights the two
            // outer cells.
            if (pRows[uiRow] >> (kHBMGlyphColumns - 1 - uiColumn) & 1) {
                const float fX = fLeft + fScale * float(uiColumn);
                quads.Add(fX, fRowTop - fScale, fX + fScale, fRowTop, colour);
            }
        }
    }
}

/// Text whose cells' top left corner is at (fLeft, fTop).
void AddText(QuadList& quads, const HBMText& text, float fLeft, float fTop, float fScale,
             Colour colour)
{
    // Relies on the closing 0 of an HBMText; nothing else bounds the loop.
    for (u32 i = 0; text[i] != 0; ++i) {
        const float fX = fLeft + fScale * float(i * kHBMGlyphAdvance);
        const HBMGlyph glyph = HBMGetGlyph(text[i]);
        AddRows(quads, glyph.pRows, kHBMGlyphRows, fX, fTop, fScale, colour);
        u32 uiMarkRows = 0;
        const u8* pMark = HBMGetMarkRows(glyph.eMark, uiMarkRows);
        // A cedilla hangs directly beneath the seven rows. Over a capital, a mark of 2 rows starts
        // 3 rows above the cell, which leaves one row empty between them. Other marks start at the
        // cell's top row and share the cell with their letter.
        const float fMarkTop = glyph.eMark == kHBMMark_Cedilla ? fTop - fScale * kHBMGlyphRows
                               : glyph.bRaiseMark ? fTop + fScale * float(uiMarkRows + 1)
                                                  : fTop;
        AddRows(quads, pMark, uiMarkRows, fX, fMarkTop, fScale, colour);
    }
}

/// Text in the middle of a rectangle, smaller than asked if it would not fit.
void AddCentredText(QuadList& quads, const HBMText& text, const HBMRect& rect, float fScale,
                    Colour colour)
{
    constexpr float kMargin = 16.0f;
    // The margin is for both sides together. A label of 20 glyphs is 119 cells wide, so in a
    // button 200 wide a scale of 3 drops to (200 - 16) / 119, about 1.55. Skipping empty text
    // avoids a division by zero.
    if (const float fWidth = TextWidth(text, 1.0f); fWidth > 0.0f)
        fScale = std::min(fScale, (rect.fRight - rect.fLeft - kMargin) / fWidth);
    const float fLeft = (rect.fLeft + rect.fRight - TextWidth(text, fScale)) / 2;
    // y grows upwards, so half the text's height is added to the middle: between 0 and 40 at scale
    // 3, the top is (0 + 40 + 21) / 2 = 30.5 and the bottom 9.5.
    const float fTop = (rect.fBottom + rect.fTop + fScale * kHBMGlyphRows) / 2;
    AddText(quads, text, fLeft, fTop, fScale, colour);
}

void AddButton(QuadList& quads, u32 uiButton, const HBMText& label)
{
    if (!HBMIsShown(uiButton))
        return;
    const HBMRect rect = HBMGetButtonRect(uiButton);
    const bool bFocused = HBMGetFocus() == uiButton;
    quads.Add(rect, bFocused ? kFocused : kButton);
    if (bFocused)
        quads.AddOutline(rect, 3.0f, kBorder);
    AddCentredText(quads, label, rect, kTextScale, kInk);
}

/// A row of cells, of which the first `uiFilled` are lit.
void AddGauge(QuadList& quads, float fLeft, float fBottom, float fCellWidth, float fHeight,
              u32 uiCells, u32 uiFilled, Colour lit)
{
    for (u32 i = 0; i < uiCells; ++i) {
        const float fX = fLeft + float(i) * fCellWidth;
        quads.Add(fX, fBottom, fX + fCellWidth - 3.0f, fBottom + fHeight,
                  i < uiFilled ? lit : kCellOff);
    }
}

void AddSettings(QuadList& quads, float fHalfWidth)
{
    const auto& texts = gHBMMenu.texts;
    quads.Add(-fHalfWidth, -kHalfHeight, fHalfWidth, -70.0f, kPanel);
    if (HBMIsShown(kHBMButton_VolumeUp)) {
        AddText(quads, texts[kHBMText_Volume], -280.0f, -94.0f, kTextScale, kLight);
        // The initialiser leaves the rest of the array 0, which ends the text.
        AddButton(quads, kHBMButton_VolumeDown, {U'-'});
        AddButton(quads, kHBMButton_VolumeUp, {U'+'});
        AddGauge(quads, -30.0f, -120.0f, 20.0f, 30.0f, kWPADSpeakerVolumeMax,
                 WPADGetSpeakerVolume(), kCellOn);
    }
    if (HBMIsShown(kHBMButton_Rumble)) {
        AddText(quads, texts[kHBMText_Rumble], -280.0f, -149.0f, kTextScale, kLight);
        AddButton(quads, kHBMButton_Rumble,
                  texts[WPADIsMotorEnabled() ? kHBMText_On : kHBMText_Off]);
    }

    // The batteries of the four remotes, "P1" to "P4".
    AddText(quads, texts[kHBMText_Battery], -280.0f, -200.0f, 2.0f, kLight);
    for (u32 uiChannel = 0; uiChannel < kWPADChannelCount; ++uiChannel) {
        // The columns start at -100, -5, 90 and 185. A name of two glyphs is 22 units wide at
        // scale 2, so the gauge at 26 clears it by 4.
        const float fLeft = -100.0f + 95.0f * float(uiChannel);
        const HBMText name = {U'P', char32_t(U'1' + uiChannel)};
        AddText(quads, name, fLeft, -198.0f, 2.0f, kLight);
        const s8 iLevel = gHBMMenu.batteries[uiChannel];
        const Colour lit = gHBMMenu.lowBatteries[uiChannel] ? kCellLow : kCellOn;
        // The -1 of an absent remote is raised to 0 first: cast to u32 as it is, it would light
        // the whole gauge.
        AddGauge(quads, fLeft + 26.0f, -214.0f, 14.0f, 16.0f, kWPADBatteryFull,
                 u32(std::max<s8>(iLevel, 0)), lit);
    }
}

void AddCursors(QuadList& quads)
{
    if (gHBMMenu.info.cursor != 0)
        return;
    for (u32 uiChannel = 0; uiChannel < kWPADChannelCount; ++uiChannel) {
        const HBMCursor& cursor = gHBMMenu.cursors[uiChannel];
        if (!cursor.bShown)
            continue;
        const auto [fX, fY] = cursor.pos;
        // The larger dark square under the light one leaves a rim of 2 units, so the cursor stands
        // out on light buttons too.
        quads.Add(fX - 7.0f, fY - 7.0f, fX + 7.0f, fY + 7.0f, kInk);
        quads.Add(fX - 5.0f, fY - 5.0f, fX + 5.0f, fY + 5.0f, kLight);
        const HBMText name = {char32_t(U'1' + uiChannel)};
        AddText(quads, name, fX + 9.0f, fY - 4.0f, 2.0f, kLight);
    }
}

void SetDrawingState()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(kVertexFormat, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(kVertexFormat, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumIndStages(0);
    GXSetNumTevStages(1);
    GXSetTevDirect(GX_TEVSTAGE0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // The single stage passes on the rasterised colour and alpha, which are the vertex's own since
    // lighting is off.
    GXWrite(GX_LOAD_BP_REG, GXColorCombiner{.d = GX_CC_RASC}.Word(0), GX_LOAD_BP_REG,
            GXAlphaCombiner{.d = GX_CA_RASA}.Word(0));
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetCullMode(GX_CULL_NONE);
    GXSetColorUpdate(true);
}

} // namespace

void HBMDraw()
{
    const HBMMenu& menu = gHBMMenu;
    // Has to come before the QuadList, whose constructor takes its memory from info.
    if (!menu.bCreated)
        return;
    const float fHalfWidth = HBMHalfWidth();
    QuadList quads;

    // The game behind, dimmed, or hidden.
    quads.SetAlpha(menu.fFade);
    quads.Add(-fHalfWidth, -kHalfHeight, fHalfWidth, kHalfHeight,
              {0, 0, 0, u8(menu.info.backFlag ? 255 : 150)});

    quads.Add(-fHalfWidth, 176.0f, fHalfWidth, kHalfHeight, kPanel);
    AddText(quads, menu.texts[kHBMText_Title], -280.0f, 222.0f, kTitleScale, kLight);
    AddButton(quads, kHBMButton_Close, menu.texts[kHBMText_Close]);
    AddButton(quads, kHBMButton_ReturnToMenu, menu.texts[kHBMText_ReturnToMenu]);
    AddButton(quads, kHBMButton_Reset, menu.texts[kHBMText_Reset]);
    AddSettings(quads, fHalfWidth);
    AddCursors(quads);

    // Added last and with its own alpha, so it covers the cursors too and darkens the picture even
    // when the menu itself has faded out.
    if (menu.bBlackOut) {
        quads.SetAlpha(menu.fBlackOut);
        quads.Add(-fHalfWidth, -kHalfHeight, fHalfWidth, kHalfHeight, {0, 0, 0, 255});
    }

    SetDrawingState();
    quads.Submit();
}
