// Text from outside: a localised string's units through the placeholders, the tags and a wide
// printf with no arguments, and through layout in a small font. Nothing may be written past the
// buffers that the callers size, and every text that comes out ends.
//
// The input is big-endian 16-bit units. For the layout its first unit chooses the box's width, the
// alignment and the wrapping.

#include "FuzzEngine.h"

#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDTxtStrings.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Platform/BigEndian.h"

#include <cstring>
#include <vector>

namespace {

constexpr char16_t kGuardUnit = 0x7A5A;
constexpr u8 kGuardByte = 0xA5;
constexpr u32 kGuardSize = 64;

std::vector<char16_t> Units(std::span<const u8> input)
{
    std::vector<char16_t> units(input.size() / 2 + 1, 0);
    for (size_t i = 0; i + 1 < input.size(); i += 2)
        units[i / 2] = LoadBigEndian<u16>(input.data() + i);
    units.back() = 0;
    return units;
}

/// A text buffer of `uiSize` units with a guard after it.
struct Guarded {
    std::vector<char16_t> units;
    u32 uiSize;

    explicit Guarded(u32 uiSizeIn) : units(uiSizeIn + kGuardSize, kGuardUnit), uiSize(uiSizeIn) {}
    char16_t* data() { return units.data(); }
    void Check(const char* pszWhat) const
    {
        for (u32 i = uiSize; i < units.size(); ++i)
            if (units[i] != kGuardUnit)
                Fuzz::Fault(pszWhat);
    }
    [[nodiscard]] bool Ends() const
    {
        return std::find(units.begin(), units.begin() + uiSize, 0) != units.begin() + uiSize;
    }
};

void SetUpTags()
{
    static bool sbDone = false;
    if (std::exchange(sbDone, true))
        return;
    const std::u16string longValue(200, u'v');
    HUDTxtMgr::SetTagValue(u"A", longValue.c_str(), 0);
    HUDTxtMgr::SetTagValue(u"B", u"\\A\\", 0);
    HUDTxtMgr::SetTagValue(u"C", u"", 1);
}

/// A font with a few glyphs, '?' among them, on two pages.
struct FuzzFont {
    RZFont font{kRZNoCRC, false};
    RZTextStyle style{kRZNoCRC, false};

    FuzzFont()
    {
        font.mppChars.Allocate(2);
        for (u32 uiPage = 0; uiPage < 2; ++uiPage)
            font.mppChars[uiPage].Allocate(RZFont::kCharsPerPage);
        for (const char16_t c : {u'A', u'W', u'?', u'\u0101'}) {
            RZFontChar& glyph = font.mppChars[c >> 8][c & 0xFF];
            glyph = {};
            glyph.fWidth = c == u'W' ? 0.2f : 0.05f;
            glyph.fHeight = 0.1f;
            glyph.fHeightOffset = c == u'A' ? -0.02f : 0.01f;
            glyph.fKerningTL = glyph.fKerningBR = 0.01f;
            glyph.uiFlags = RZFontChar::kFlag_Exists;
        }
        font.mfBaseLineHeight = font.mfBaseCharHeight = 0.1f;
        font.mfBaseSpaceSize = 0.03f;
        font.mfWobbleIntensity = 0.1f;
        style.mpRefFont = &font;
        style.mvTextScale = {1.0f, 1.0f};
    }
    ~FuzzFont() { style.mpRefFont = nullptr; }
};

void Layout(const char16_t* pText, char16_t uiChoice)
{
    static FuzzFont sFont;
    sFont.style.mfFontMonospaceCharWidth = (uiChoice & 0x8000) ? 0.06f : 0.0f;
    TextInfo info;
    info.Pos = {10.0f, 10.0f, static_cast<float>(uiChoice & 0xFF), 200.0f};
    info.Margins = {0.1f, 0.0f, 0.1f, 0.0f};
    info.pStyle = &sFont.style;
    info.fRefWidth = info.fRefHeight = 100.0f;
    info.uiFlags = (uiChoice & 0x100) ? TextInfo::kNoWordWrap : 0;
    info.mergedTextAlignment = {HUDHAligns_e((uiChoice >> 9) & 0x3),
                                HUDVAligns_e(((uiChoice >> 11) & 0x7) % 6)};
    info.uiNbLinesToPrint = (uiChoice & 0x4000) ? 3 : 1024;
    info.fMergedSpaceSize = sFont.font.mfBaseSpaceSize;
    info.fMergedCharSpacing = 0.005f;

    const u32 uiVisible = HUDTxtMgr::GetStringNbCharsOut(pText);
    const u32 uiSize = HUDRenderBufferSize(uiVisible);
    std::vector<u8> buffer(uiSize + kGuardSize, kGuardByte);
    u32 uiRecords = 0;
    float fHeight = 0.0f, fWidth = 0.0f;
    if (HUDTxtMgr::ComputeText(buffer.data(), pText, uiRecords, &info, fHeight, fWidth) > uiSize ||
        uiRecords > uiVisible)
        Fuzz::Fault("a layout makes more glyphs than the text's visible count");
    for (u32 i = uiSize; i < buffer.size(); ++i)
        if (buffer[i] != kGuardByte)
            Fuzz::Fault("a layout writes past its buffer");

    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    (void)HUDTxtMgr::GetStringWidth(pText, &rd, 1.0f, (uiChoice & 0x2000) != 0, &info);
}

} // namespace

void FuzzText(std::span<const u8> input)
{
    SetUpTags();
    const std::vector<char16_t> units = Units(input);
    const char16_t* pText = units.data();

    // Placeholders, with no arguments and with a short limit.
    HUDTextArgs none;
    for (const u32 uiMax : {7u, HUDTxtMgr::kMaxTextLength - 1}) {
        Guarded out(uiMax);
        const u32 uiWritten =
            locStringPrintf(out.data(), uiMax, pText, false, false, none, nullptr);
        out.Check("the placeholders write past their limit");
        if (uiWritten > uiMax)
            Fuzz::Fault("the placeholders count more than they may write");
    }

    // Tags, which can only lengthen a text.
    Guarded tagged(HUDTxtMgr::kMaxTextLength);
    HUDTxtMgr::ReplaceTagInString(tagged.data(), pText, 0, 0, nullptr);
    tagged.Check("tags write past the text's buffer");
    if (!tagged.Ends())
        Fuzz::Fault("a text with tags does not end");

    Guarded printed(HUDTxtMgr::kMaxTextLength);
    HUDWidePrintf(printed.data(), HUDTxtMgr::kMaxTextLength, pText, none);
    printed.Check("printf writes past its buffer");
    if (!printed.Ends())
        Fuzz::Fault("a printed text does not end");

    // The narrow view of the same bytes.
    std::vector<char> narrow(input.begin(), input.end());
    narrow.push_back(0);
    Guarded wide(32);
    HUDNarrowToWide(wide.data(), 32, narrow.data());
    wide.Check("a narrow conversion writes past its buffer");

    Layout(units.size() > 1 ? pText + 1 : pText, units.empty() ? 0 : units[0]);
}
