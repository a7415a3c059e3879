// Line breaking, glyph placement and alignment.

#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTextStyle.h"

#include <cfloat>
#include <cstring>

namespace {

// Lays out wide text with control codes as HUDRenderChar records in the caller's buffer, one for
// each drawn character, closed by an end word. ComputeText sets up a TextRenderStruct and hands it
// to PrintString, which for each line to print calls GetLine for the break, OutputLine for the
// records and AlignLine for the horizontal shift. AlignY then moves all records vertically at the
// end. The struct carries the pen, the record pointers and the line metrics between these calls,
// so their order matters. GetStringWidth measures without making records, and ReplaceString stores
// a text with its visible count.
constexpr float kFitEpsilon = 0.001f;
constexpr char16_t kQuestionMark = u'?';
constexpr u32 kTabSpaces = 4;
constexpr u32 kPushColorParams = 4;

/// The glyph that a unit is drawn with: its own, else '?', else none.
const RZFontChar* FindGlyph(const RZFont& font, char16_t c, bool* pbStandIn = nullptr)
{
    if (const RZFontChar* pGlyph = font.FindChar(c)) {
        if (pbStandIn)
            *pbStandIn = false;
        return pGlyph;
    }
    if (pbStandIn)
        *pbStandIn = true;
    // This too can be null, when the font has no '?', and pbStandIn is true in that case as well.
    // Callers then go on with the metrics of the glyph before.
    return font.FindChar(kQuestionMark);
}

/// How far a glyph moves towards the one before it: the closer of its two facing corners.
float Kerning(const RZFontChar& glyph, const RZFontChar& last)
{
    // With top corners adding up to 3 and bottom corners to 1, the glyph moves by 1, so neither
    // pair closes up more than its own sum allows. The result is unscaled, and callers multiply it
    // by the horizontal scale.
    return BUMin(glyph.fKerningTL + last.fKerningTR, glyph.fKerningBL + last.fKerningBR);
}

float MonospaceWidth(const TextInfo* pInfo)
{
    // 0 stands for proportional text: callers then use the glyphs' own widths and kerning, which a
    // fixed width turns off.
    return pInfo->pStyle ? pInfo->pStyle->mfFontMonospaceCharWidth : 0.0f;
}

bool IsBlank(char16_t c)
{
    return c == kTextCode_Space || c == kTextCode_Tab || c == kTextCode_NewLine;
}

bool IsColorPop(char16_t c)
{
    return c == kTextCode_PopColor || c == kTextCode_PopColor2;
}

/// The parameter units of a zero-width code that has them.
u32 ParamCount(char16_t c)
{
    // kTextCode_Wave has an amount but is not listed, because its two units are measured as
    // characters and callers handle it themselves.
    return c == kTextCode_PushColor ? kPushColorParams : c == kTextCode_PushAltColor ? 1 : 0;
}

} // namespace

// Returns the visible characters and, through puiStrLen, all units before the terminator. An
// alternate colour code with its index followed by "AB" gives 2 visible and a length of 4. A null
// string gives 0 for both.
u32 HUDTxtMgr::GetStringNbCharsOut(const char16_t* s, u32* puiStrLen)
{
    u32 uiCount = 0;
    u32 i = 0;
    for (; s && s[i] != kTextCode_End; ++i) {
        const char16_t c = s[i];
        if (const u32 uiParams = ParamCount(c)) {
            for (u32 k = 0; k < uiParams && s[i + 1] != kTextCode_End; ++k)
                ++i;
            continue;
        }
        if (c == kTextCode_Wave) {
            // Its amount counts as a character of its own, whatever it is.
            if (s[i + 1] != kTextCode_End)
                uiCount += IsBlank(s[++i]) ? 0 : 1;
            continue;
        }
        // The two ranges rely on the order of the code values, so a code added inside one of them
        // counts as invisible.
        const bool bInvisible = IsBlank(c) || IsColorPop(c) ||
                                (c >= kTextCode_PopColor2 && c <= kTextCode_Wobble) ||
                                (c >= kTextCode_ZeroPadInt && c <= kTextCode_StringID);
        uiCount += bInvisible ? 0 : 1;
    }
    if (puiStrLen)
        *puiStrLen = i;
    return uiCount;
}

void HUDTxtMgr::ReplaceString(const char16_t* s, u32& uiNbCharsOut, BUHeapArray<char16_t>& buffer)
{
    u32 uiLength = 0;
    uiNbCharsOut = GetStringNbCharsOut(s, &uiLength);
    // The buffer only grows: a shorter text reuses the memory it has. The extra unit is for the
    // terminator, so "abc" needs 4.
    if (uiLength + 1 > buffer.GetCount())
        buffer.Allocate(uiLength + 1, kMemoryHeap_Custom);
    // A null text arrives here with length 0. Nothing is copied, and the buffer ends up holding
    // just the terminator.
    if (uiLength > 0)
        std::memcpy(buffer.data(), s, uiLength * sizeof(char16_t));
    buffer[uiLength] = kTextCode_End;
}

void HUDTxtMgr::SetDefaultStyle(ResourceHandle hStyle)
{
    // A handle that gives no resource leaves the earlier default in place.
    if (RZFromHandle<RZResource>(hStyle))
        suiDefaultStyleId = hStyle;
}

void HUDTxtMgr::FillTextRenderStruct(u8* pBuffer, TextRenderStruct& rd, const TextInfo* pInfo)
{
    const BURect& pos = pInfo->Pos;
    const BURect& margins = pInfo->Margins;
    // Margins are fractions of the box, with x and y for left and top, and w and h for right and
    // bottom. A box at x 100 with width 200 and margins of 0.1 left and 0.05 right runs from 120
    // to 290.
    rd.fLeft = pos.x + margins.x * pos.w;
    rd.fTop = pos.y + margins.y * pos.h;
    rd.fRight = pos.x + pos.w - margins.w * pos.w;
    rd.fBottom = pos.y + pos.h - margins.h * pos.h;

    rd.fCurX = rd.fLeft;
    rd.fCurY = rd.fRealBottom = rd.fTop;
    // All three start at the buffer: pInitDest stays there for AlignY, pCurDest moves with each
    // record, and pLineStart moves on only once a line is aligned.
    rd.pInitDest = rd.pCurDest = rd.pLineStart = reinterpret_cast<HUDRenderChar*>(pBuffer);
    rd.fMaxCharHeightOnLine = rd.fMaxOffset = 0.0f;
    rd.uiNbChars = 0;
    rd.fCurrentWavingOffsetY = 0.0f;
    rd.fAdjustmentOffset = 0.0f;
    rd.fFirstLineAdjustmentOffset = 0.0f;

    rd.pFont = pInfo->pStyle ? pInfo->pStyle->mpRefFont : nullptr;
    if (rd.pFont) {
        rd.fLineHeight = pInfo->vScale.y * rd.pFont->mfBaseLineHeight *
                         pInfo->pStyle->mfFontLineHeightScale * pInfo->fRefHeight;
        rd.uiNbPages = rd.pFont->mppChars.GetCount();
    }
    rd.fCharSpacing = pInfo->fMergedCharSpacing * pInfo->vScale.x * pInfo->fRefWidth;
    rd.fSpaceSize = pInfo->fMergedSpaceSize * pInfo->vScale.x * pInfo->fRefWidth;
    rd.fScreenW = pInfo->fRefWidth;
    rd.fScreenH = pInfo->fRefHeight;
    // Glyphs can raise fLineHeight while a line is placed, so PrintString restores it from this
    // copy before each line and uses the copy to step down.
    rd.fOriginalLineHeight = rd.fLineHeight;
}

// A line ends at a newline, at the end of the text, or at the last space before a glyph that
// passes the box. Widths leave out the spacing after the line's last glyph.
u32 HUDTxtMgr::GetLine(const char16_t* pSrc, float& fLineWidth, TextRenderStruct* rd, float fScaleX,
                       float, float& fSpaceSize, bool bJustify, const TextInfo* pInfo,
                       bool bWordWrap, u32* pSkippedCount)
{
    fSpaceSize = rd->fSpaceSize;
    fLineWidth = 0.0f;
    if (!rd->pFont)
        return 0;
    const RZFont& font = *rd->pFont;
    const float sw = rd->fScreenW * fScaleX;
    const float fixed = MonospaceWidth(pInfo);
    const float cs = rd->fCharSpacing;
    // Without wrapping no width passes the limit, so lines end only at newlines and at the end of
    // the text.
    const float fMax = bWordWrap ? rd->fRight - rd->fLeft : FLT_MAX;

    // cumul is the width so far, with the spacing after the last glyph, and fit is its value at
    // the last break that fits. chars + skipped is the number of units read, and fitCount is that
    // number at the same break.
    float cumul = 0.0f, fit = 0.0f, lastWidth = 0.0f;
    u32 chars = 0, words = 0, skipped = 0, fitCount = 0, spaces = 0;
    const RZFontChar* pLast = nullptr;
    bool bAnyGlyph = false;
    const auto measure = [&](char16_t c) {
        if (const RZFontChar* pGlyph = FindGlyph(font, c)) {
            if (pLast && fixed == 0.0f)
                cumul -= sw * Kerning(*pGlyph, *pLast);
            pLast = pGlyph;
            lastWidth = pGlyph->fWidth;
        }
        cumul += fixed > 0.0f ? fixed * sw + cs : lastWidth * sw + cs;
        bAnyGlyph = true;
        ++chars;
    };
    for (u32 i = 0;; ++i) {
        const char16_t c = pSrc[i];
        if (c == kTextCode_Space) {
            // The spacing after the last glyph does not count against the box, and the epsilon
            // keeps a word that fills it exactly from being lost to rounding.
            if (cumul - cs <= fMax + kFitEpsilon) {
                words += chars > 0 ? 1 : 0;
                fit = cumul;
                fitCount = chars + skipped;
                ++spaces;
            }
            ++chars;
            cumul += fixed > 0.0f ? fixed * sw + cs : rd->fSpaceSize;
            pLast = nullptr;
            if (!(cumul - cs < fMax + kFitEpsilon))
                break;
        } else if (c == kTextCode_End || c == kTextCode_NewLine) {
            if (cumul <= fMax + kFitEpsilon) {
                words += chars > 0 ? 1 : 0;
                chars += c == kTextCode_NewLine ? 1 : 0;
                fitCount = chars + skipped;
                fit = cumul;
            }
            // The last line of a paragraph keeps its normal spaces when the text is justified.
            bJustify = false;
            break;
        } else if (const u32 uiParams = ParamCount(c)) {
            // Parameters that run into the end of the text stop at it.
            u32 k = 0;
            while (k < uiParams && pSrc[i + 1] != kTextCode_End) {
                ++k;
                ++i;
            }
            skipped += 1 + k;
            pLast = nullptr;
        } else if (IsColorPop(c)) {
            ++skipped;
            pLast = nullptr;
        } else if (HUDIsPlaceholder(c)) {
            ++skipped; // Left unformatted: it takes no room, and makes no record.
        } else {
            measure(c);
            // A waving code and its amount measure as two characters.
            if (c == kTextCode_Wave && pSrc[i + 1] != kTextCode_End)
                measure(pSrc[++i]);
            // With glyphs 10 wide, spaces of 5 and a box of 50, "abc def" reaches 55 at the 'e'
            // and goes back to the break at 30. A first word wider than the box has no break to go
            // back to, so it is not split and runs over the edge.
            if (cumul > fMax + kFitEpsilon && words > 0)
                break;
        }
    }

    fLineWidth = (words > 0 ? fit : cumul) - (bAnyGlyph ? cs : 0.0f);
    // In the example above, n is 3 here and 4 after the space is passed, so the next line starts
    // at the 'd'.
    u32 n = words > 0 ? fitCount : chars + skipped;
    // The spaces at the break are not inner spaces, and the next line starts after them.
    for (u32 j = n; j > 0 && pSrc[j] == kTextCode_Space; --j)
        spaces -= spaces > 0 ? 1 : 0;
    while (pSrc[n] == kTextCode_Space)
        ++n;
    if (pSkippedCount)
        *pSkippedCount = skipped;
    // Shares the free width among the inner spaces. For "a b cde" with the same sizes, the line "a
    // b" is 25 wide with one inner space, which grows from 5 to 30 and fills the 50. The unlimited
    // width of unwrapped text does not get here, since such lines end where bJustify is cleared.
    if (spaces >= 1 && bJustify)
        fSpaceSize = rd->fSpaceSize + (fMax - fLineWidth) / static_cast<float>(spaces);
    return n;
}

namespace {

/// The state of the glyph placement of one line.
struct LinePen {
    // The pen is made anew for each line, so kerning and the alternation of the wave start over,
    // while the position, the waving offset and the colours live in rd and info and carry on.
    TextRenderStruct& rd;
    TextInfo& info;
    const RZFont& font;
    float sw, sh, fixed;
    u32 uiDefaultSlot;
    s32 iDefaultPage;
    float fWave = 0.0f;
    const RZFontChar* pLast = nullptr;
    // The metrics of the last glyph placed, which a character without even a '?' takes.
    float fWidth = 0.0f, fHeight = 0.0f, fHeightOffset = 0.0f;

    void Push(u32& uiDepth, const BUVector4& vColor) const
    {
        // Level 0 holds the default colour and is not overwritten by a push. A push beyond the
        // last level is dropped, which keeps uiDepth inside the array.
        if (uiDepth + 1 < TextInfo::kColorStackSize)
            info.Colors[++uiDepth] = vColor;
    }

    void PlaceGlyph(char16_t c, u32 uiDepth)
    {
        HUDRenderChar& rec = *rd.pCurDest;
        rec.fX = rd.fCurX;
        rec.fY = rd.fCurY;
        bool bStandIn = false;
        if (const RZFontChar* pGlyph = FindGlyph(font, c, &bStandIn)) {
            // Kerning moves the pen itself, so fX is stored again afterwards and the following
            // glyphs move along. GetLine and GetStringWidth subtract the same amount, and a change
            // to it has to be made in all three.
            if (pLast && fixed == 0.0f)
                rd.fCurX -= sw * Kerning(*pGlyph, *pLast);
            rec.fX = rd.fCurX;
            fWidth = pGlyph->fWidth;
            fHeight = pGlyph->fHeight;
            fHeightOffset = pGlyph->fHeightOffset;
            rec.iPageNumber =
                bStandIn ? iDefaultPage : static_cast<s32>(RZFont::GetCharPageIndex(c));
            rec.uiCharIndexInPage = bStandIn ? uiDefaultSlot : RZFont::GetCharIndexInPage(c);
            rec.uiFlags = pGlyph->uiFlags;
            BUVector4 vColor = info.Colors[uiDepth];
            if (pGlyph->uiFlags & RZFontChar::kFlag_KeepsOwnColor)
                vColor.x = vColor.y = vColor.z = 1.0f;
            rec.uiCharColor = vColor.ToRGBA();
            pLast = pGlyph;
        } else {
            // Getting here means that the font has no '?' either, so the page is kNoGlyph. The
            // record is still made and advances by the last glyph's width, as GetLine measured it.
            rec.iPageNumber = iDefaultPage;
            rec.uiCharIndexInPage = uiDefaultSlot;
            rec.uiFlags = 0;
            rec.uiCharColor = info.Colors[uiDepth].ToRGBA();
            pLast = nullptr;
        }

        if (fixed > 0.0f) {
            rd.fCurX += fixed * sw + rd.fCharSpacing;
            // A glyph 6 wide in a cell of 10 is drawn 2 to the right, while the pen moves by the
            // full cell.
            rec.fX += sw * (fixed - fWidth) * 0.5f; // Centred in its cell.
        } else {
            rd.fCurX += fWidth * sw + rd.fCharSpacing;
        }

        // Waving text alternates between no offset and the waving offset, glyph by glyph.
        const float hOff = fHeightOffset * sh;
        const float h = fHeight * sh;
        rec.fY = rd.fCurY + fWave + hOff;
        // With a waving offset of -4, the glyphs get 0, -4, 0, -4 and so on.
        fWave = rd.fCurrentWavingOffsetY - fWave;

        // A negative offset puts the glyph above the top of the line. The largest such overhang is
        // kept, AlignLine lowers the line by it, and PrintString adds it to the step to the next
        // line.
        if (hOff < 0.0f && -hOff > rd.fAdjustmentOffset)
            rd.fAdjustmentOffset = -hOff;
        rd.fMaxCharHeightOnLine = BUMax(rd.fMaxCharHeightOnLine, h - hOff);
        rd.fMaxOffset = BUMax(rd.fMaxOffset, hOff);
        rd.fLineHeight = BUMax(rd.fLineHeight, h + hOff);
        rd.fRealBottom = BUMax(rd.fRealBottom, rec.fY + h);
        ++rd.pCurDest;
    }
};

} // namespace

u32 HUDTxtMgr::OutputLine(const char16_t* pSrc, u32 uiNbChars, float, float fSpaceSize,
                          TextRenderStruct* rd, TextInfo* pInfo, u32, u32& uiNbColorChanges)
{
    if (!rd->pFont)
        return 0;
    const bool bHasQuestionMark = rd->pFont->FindChar(kQuestionMark) != nullptr;
    LinePen pen{.rd = *rd,
                .info = *pInfo,
                .font = *rd->pFont,
                .sw = rd->fScreenW * pInfo->vScale.x,
                .sh = rd->fScreenH * pInfo->vScale.y,
                .fixed = MonospaceWidth(pInfo),
                .uiDefaultSlot = bHasQuestionMark ? RZFont::GetCharIndexInPage(kQuestionMark) : 0,
                .iDefaultPage = bHasQuestionMark ? 0 : HUDRenderChar::kNoGlyph};
    const HUDRenderChar* pFirst = rd->pCurDest;
    // The depth belongs to PrintString, so a colour pushed on one line still holds on the next
    // until it is popped.
    u32& uiDepth = uiNbColorChanges;
    const auto param = [&](u32 i) { return static_cast<u8>(pSrc[i] & 0xFF); };

    for (u32 i = 0; i < uiNbChars; ++i) {
        const char16_t c = pSrc[i];
        switch (c) {
        case kTextCode_Tab:
            rd->fCurX += kTabSpaces * fSpaceSize;
            pen.fWave = 0.0f;
            pen.pLast = nullptr;
            break;
        case kTextCode_NewLine: pen.pLast = nullptr; break;
        case kTextCode_Space:
            // Monospaced text keeps its cells, so the wider spaces of justified text apply to
            // proportional fonts only.
            rd->fCurX += pen.fixed > 0.0f ? pen.fixed * pen.sw + rd->fCharSpacing : fSpaceSize;
            pen.fWave = 0.0f;
            pen.pLast = nullptr;
            break;
        case kTextCode_PushColor:
            // All four parameters have to lie inside the line, or nothing is pushed. The skip
            // below happens either way, so that parameters are not drawn as glyphs.
            if (i + kPushColorParams < uiNbChars) {
                const auto channel = [&](u32 k) {
                    return static_cast<float>(param(i + k)) / 255.0f;
                };
                // The first parameter goes to w, the alpha, and the next three to x, y and z. Low
                // bytes FF, FF, 80, 00 give (1, 0.502, 0, 1).
                pen.Push(uiDepth, {channel(2), channel(3), channel(4), channel(1)});
            }
            i += kPushColorParams;
            break;
        case kTextCode_PopColor:
        case kTextCode_PopColor2:
            // A pop without a push stays on level 0, the default colour.
            uiDepth -= uiDepth > 0 ? 1 : 0;
            pen.pLast = nullptr;
            break;
        case kTextCode_PushAltColor:
            // An index beyond the four alternate colours pushes nothing.
            if (i + 1 < uiNbChars && param(i + 1) < TextInfo::kAlternateColorCount)
                pen.Push(uiDepth, pInfo->AlternateColors[param(i + 1)]);
            i += 1;
            break;
        case kTextCode_Wave:
            // Without its amount before the end of the line, the code does nothing.
            if (i + 1 < uiNbChars && pSrc[i + 1] != kTextCode_End) {
                // The amount is a share of the line height: 100 at a height of 51 lifts every
                // second glyph by 20, and 0 ends the waving.
                rd->fCurrentWavingOffsetY =
                    -rd->fLineHeight * static_cast<float>(param(i + 1)) / 255.0f;
                pen.fWave = 0.0f;
                pen.pLast = nullptr;
                i += 1;
            }
            break;
        case kTextCode_Wobble:
            rd->fCurrentWavingOffsetY = -rd->fLineHeight * rd->pFont->mfWobbleIntensity;
            pen.fWave = 0.0f;
            break;
        default:
            if (!HUDIsPlaceholder(c))
                pen.PlaceGlyph(c, uiDepth);
            break;
        }
    }
    // Counts records, not units: spaces, tabs and codes make none. PrintString moves pLineStart on
    // by this number.
    return static_cast<u32>(rd->pCurDest - pFirst);
}

void HUDTxtMgr::AlignLine(TextRenderStruct* rd, float fLineWidth, u32 uiNbOutput,
                          const TextInfo* pInfo)
{
    const float ox = pInfo->fOffsetX * pInfo->Pos.w;
    float dx = 0.0f;
    switch (pInfo->mergedTextAlignment.horizontal) {
    case kHUDHAlign_Left:
    case kHUDHAlign_Justify: dx = ox; break;
    // Glyphs were placed from fLeft, so the shift is the free width or half of it. Between 100 and
    // 300, a line of 50 moves by 75 when centred and by 150 when set right.
    case kHUDHAlign_Center: dx = ((rd->fRight - fLineWidth) - rd->fLeft) * 0.5f + ox; break;
    case kHUDHAlign_Right: dx = (rd->fRight - fLineWidth) - rd->fLeft + ox; break;
    default: return;
    }
    float dy = rd->fAdjustmentOffset;
    // Takes out the gap above the glyphs, so that the text touches the top. One glyph 17 high with
    // an offset of 3 in a line of 20 gives 20 - 14 - 3, and moving up by 3 puts it at the top. A
    // height of 0 means that no glyph has been placed.
    if (pInfo->mergedTextAlignment.vertical == kHUDVAlign_Top && rd->fMaxCharHeightOnLine != 0.0f)
        dy -= rd->fLineHeight - rd->fMaxCharHeightOnLine - rd->fMaxOffset;
    for (HUDRenderChar& rec : std::span(rd->pLineStart, uiNbOutput)) {
        rec.fX += dx;
        rec.fY += dy;
    }
}

void HUDTxtMgr::AlignY(TextRenderStruct* rd, float& fTotalHeight, u32, const TextInfo* pInfo)
{
    const float oy = pInfo->fOffsetY * pInfo->Pos.h;
    // Needs a font, which ComputeText has checked before it calls PrintString.
    const float base = pInfo->vScale.y * rd->fScreenH * rd->pFont->mfBaseCharHeight;
    float dy = 0.0f;
    switch (pInfo->mergedTextAlignment.vertical) {
    case kHUDVAlign_Top: dy = oy; break;
    // fRealBottom is the lowest glyph edge before alignment. With it at 60 and the box ending at
    // 100, the text moves down by 20.
    case kHUDVAlign_Center: dy = (rd->fBottom - rd->fRealBottom) * 0.5f + oy; break;
    case kHUDVAlign_Bottom: dy = rd->fBottom - rd->fRealBottom + oy; break;
    case kHUDVAlign_BaseLineCenter:
        // The baseline modes go by the pen's last line and the font's base height instead of the
        // glyphs' real edges, so a letter that hangs lower does not shift the text. The first
        // line's overhang is taken off again.
        dy = ((rd->fBottom - rd->fCurY) - base) * 0.5f - rd->fFirstLineAdjustmentOffset + oy;
        break;
    case kHUDVAlign_BaseLineBottom:
        dy = (rd->fBottom - rd->fCurY) - base - rd->fFirstLineAdjustmentOffset + oy;
        break;
    }
    // The height spans the records alone, wherever the box lies: a box above the top of the
    // screen holds glyphs of no less height, and a text without glyphs has none.
    float fMinY = rd->fTop + dy;
    float fMaxY = -FLT_MAX;
    for (HUDRenderChar* pRec = rd->pInitDest; pRec < rd->pCurDest; ++pRec) {
        pRec->fY += dy;
        fMinY = BUMin(fMinY, pRec->fY);
        // The record holds no height, so the character is rebuilt from its page and slot and
        // looked up again. A record without a glyph counts as having no height.
        const RZFontChar* pGlyph =
            pRec->iPageNumber >= 0
                ? rd->pFont->FindChar(static_cast<u32>(pRec->iPageNumber) * RZFont::kCharsPerPage +
                                      pRec->uiCharIndexInPage)
                : nullptr;
        const float fBottom =
            pGlyph ? pRec->fY + pInfo->vScale.y * pGlyph->fHeight * rd->fScreenH : pRec->fY;
        fMaxY = BUMax(fMaxY, fBottom);
    }
    fTotalHeight = rd->pCurDest > rd->pInitDest ? fMaxY - fMinY : 0.0f;
}

const char16_t* HUDTxtMgr::PrintString(const char16_t* pSrc, TextRenderStruct* rd, TextInfo* pInfo,
                                       float& fTotalHeight, float& fTotalWidth)
{
    const u32 uiFirst = pInfo->uiFirstLineToPrint;
    // As the format has always done, a range of N lines prints N - 1 of them.
    const u32 uiLast = uiFirst + pInfo->uiNbLinesToPrint - 1;
    const bool bJustify = pInfo->mergedTextAlignment.horizontal == kHUDHAlign_Justify;
    const bool bWordWrap = !(pInfo->uiFlags & TextInfo::kNoWordWrap);
    // Alignment moves the records and not the pen, so returning to this x is enough to start each
    // line.
    const float fBaseX = rd->fCurX;
    fTotalWidth = 0.0f;
    u32 uiDepth = 0;
    u32 i = 0;
    const char16_t* p = pSrc;
    for (;; ++i) {
        float w = 0.0f, fSpace = 0.0f;
        const u32 n =
            GetLine(p, w, rd, pInfo->vScale.x, pInfo->vScale.y, fSpace, bJustify, pInfo, bWordWrap);
        // Taken before the range check, so lines that are not printed still count towards the
        // width.
        fTotalWidth = BUMax(fTotalWidth, w);
        if (n == 0) {
            // No units means the end of the text, or a newline that did not fit, as in a box of
            // negative width. Stepping over that newline keeps the loop from standing still.
            if (*p != kTextCode_NewLine)
                break;
            ++p;
            continue;
        }
        if (i < uiFirst || i >= uiLast) {
            p += n;
            continue;
        }
        if (i > 0)
            rd->fCurY += rd->fOriginalLineHeight + rd->fAdjustmentOffset;
        rd->fAdjustmentOffset = 0.0f;
        rd->fLineHeight = rd->fOriginalLineHeight;
        const u32 k = OutputLine(p, n, w, fSpace, rd, pInfo, i, uiDepth);
        p += n;
        // Has to come before pLineStart moves on below, since it shifts the records from there,
        // and after OutputLine, which finds the overhang it uses.
        AlignLine(rd, w, k, pInfo);
        if (i == 0)
            rd->fFirstLineAdjustmentOffset = rd->fAdjustmentOffset;
        rd->fCurX = fBaseX;
        rd->pLineStart += k;
        rd->uiNbChars += k;
    }
    AlignY(rd, fTotalHeight, i, pInfo);
    // p stands on the terminator when the loop ends, so this is the unit after it.
    return p + 1;
}

u32 HUDTxtMgr::ComputeText(u8* pBuffer, const char16_t* pText, u32& uiNbRenderChars,
                           TextInfo* pInfo, float& fTotalHeight, float& fTotalWidth)
{
    TextRenderStruct rd;
    FillTextRenderStruct(pBuffer, rd, pInfo);
    uiNbRenderChars = 0;
    fTotalWidth = 0.0f;
    // Without a font or a text there are no records, but the end word is still written, so the
    // buffer can be read either way.
    if (rd.pFont && pText) {
        float fHeight = 0.0f;
        PrintString(pText, &rd, pInfo, fHeight, fTotalWidth);
        // The height is added to what the caller passes in, while the width is set anew, so the
        // caller has to start the height at a value.
        fTotalHeight += fHeight;
        uiNbRenderChars = rd.uiNbChars;
    }
    const u32 uiEnd = HUDRenderChar::kEndWord;
    // Sits right after the last record, so the buffer needs room for it beyond one record for each
    // drawn character.
    std::memcpy(pBuffer + uiNbRenderChars * sizeof(HUDRenderChar), &uiEnd, sizeof(uiEnd));
    return HUDRenderBufferSize(uiNbRenderChars);
}

// Gives the width of the widest line, and 0 for a null text or no font. It reads rd but leaves it
// unchanged, so it can run before the text is laid out.
float HUDTxtMgr::GetStringWidth(const char16_t* pSrc, const TextRenderStruct* rd, float fScaleX,
                                bool bWordWrap, const TextInfo* pInfo)
{
    if (!pSrc || !rd->pFont)
        return 0.0f;
    const RZFont& font = *rd->pFont;
    const float fMax = rd->fRight - rd->fLeft;
    const float sw = rd->fScreenW * fScaleX;
    const float fixed = MonospaceWidth(pInfo);
    const float cs = rd->fCharSpacing;
    const auto fits = [&](float fCumul) { return fCumul - cs <= fMax + kFitEpsilon; };

    float cumul = 0.0f, fit = 0.0f, widest = 0.0f, lastWidth = 0.0f;
    const RZFontChar* pLast = nullptr;
    bool bAnyGlyph = false;
    const auto measure = [&](char16_t c) {
        if (const RZFontChar* pGlyph = FindGlyph(font, c)) {
            if (pLast && fixed == 0.0f)
                cumul -= sw * Kerning(*pGlyph, *pLast);
            lastWidth = pGlyph->fWidth;
            pLast = pGlyph;
        }
        cumul += (fixed > 0.0f ? fixed : lastWidth) * sw + cs;
        bAnyGlyph = true;
    };
    for (u32 i = 0;; ++i) {
        const char16_t c = pSrc[i];
        if (c == kTextCode_Space) {
            pLast = nullptr;
            if (bWordWrap && fits(cumul))
                fit = cumul;
            cumul += fixed > 0.0f ? fixed * sw + cs : rd->fSpaceSize;
            if (bWordWrap && !(cumul - cs < fMax + kFitEpsilon)) {
                // The part after the last break that fits starts the next line.
                fit = fit == 0.0f ? cumul : fit;
                widest = BUMax(widest, fit);
                cumul -= fit;
                fit = cumul;
            }
        } else if (c == kTextCode_End || c == kTextCode_NewLine) {
            pLast = nullptr;
            if (bWordWrap) {
                if (fits(cumul))
                    fit = cumul;
                widest = BUMax(widest, fit);
                // With glyphs 10 wide, spaces of 5 and a box of 50, "abc def" breaks at 30 and
                // leaves 35, the rest with its space, which is the widest.
                cumul -= fit;
                widest = BUMax(widest, cumul);
            } else {
                widest = BUMax(widest, cumul);
            }
            if (c == kTextCode_End)
                break;
            // The next line is measured on its own: a break that fitted this one is no break
            // of the next.
            cumul = fit = 0.0f;
        } else if (const u32 uiParams = ParamCount(c)) {
            for (u32 k = 0; k < uiParams && pSrc[i + 1] != kTextCode_End; ++k)
                ++i;
            pLast = nullptr;
        } else if (IsColorPop(c)) {
            pLast = nullptr;
        } else if (!HUDIsPlaceholder(c)) {
            measure(c);
            if (c == kTextCode_Wave && pSrc[i + 1] != kTextCode_End)
                measure(pSrc[++i]);
        }
    }
    // Each glyph adds the spacing after it, so one spacing comes off, but only if there was a
    // glyph to add it.
    return widest - (bAnyGlyph ? cs : 0.0f);
}
