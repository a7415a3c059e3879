// Localised strings with their placeholders filled, printf formatting, and UTF-8.

#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDTxtStrings.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns localised strings and narrow or wide printf formats into finished wide text, with the
// UTF-8 conversion underneath. locStringPrintf walks a source string, copies plain units and
// replaces placeholder codes with arguments, writing through TextOut so that the length limit
// holds. The HUDTxtMgr methods format first and then pass the result to ReplaceTagInString, with a
// work buffer in between so that its source and destination are separate. Narrow input goes
// through HUDNarrowToWide, which checks all of it before converting any.
constexpr char16_t kErrorText[] = u"ERROR";
constexpr u32 kNumberTextSize = 1024;        ///< Bytes of a number's digits.
constexpr u32 kConvertedStringLength = 1024; ///< Units of a converted narrow string.
// The longest format built is %0255.255f, which takes 11 bytes with its terminator.
constexpr u32 kFormatSize = 16;

u32 Length(const char16_t* s)
{
    u32 n = 0;
    while (s[n] != kTextCode_End)
        ++n;
    return n;
}

/// Whether a character would be taken for a control code, or end the text.
bool IsReservedChar(char16_t c)
{
    return c == 0 || (c >= 0xE000 && c <= 0xF8FF);
}

/// The writer of a text that holds at most `uiMax` units.
struct TextOut {
    char16_t* pDest;
    u32 uiMax;
    u32 n = 0;

    [[nodiscard]] bool Full() const { return n >= uiMax; }
    void Put(char16_t c)
    {
        if (!Full())
            pDest[n++] = c;
    }
    /// Cut to what is left.
    void PutAscii(const char* s)
    {
        for (; *s && !Full(); ++s)
            pDest[n++] = static_cast<unsigned char>(*s);
    }
    /// A string that does not fit is left out whole.
    void PutWhole(const char16_t* s)
    {
        const u32 uiLength = Length(s);
        // With 10 of 12 units used, a string of 3 is dropped and n stays 10, so a shorter one may
        // still follow.
        if (n + uiLength > uiMax)
            return;
        std::memcpy(pDest + n, s, uiLength * sizeof(char16_t));
        n += uiLength;
    }
    /// Cut to what is left.
    void PutCut(const char16_t* s)
    {
        for (; *s != kTextCode_End && !Full(); ++s)
            pDest[n++] = *s;
    }
};

/// A narrow string as wide text, cut to the scratch's length; invalid UTF-8 gives an empty text.
struct ConvertedString {
    // The extra unit is for the terminator, as HUDNarrowToWide counts it in the size it is given.
    char16_t units[kConvertedStringLength + 1];
    explicit ConvertedString(const char* s) { HUDNarrowToWide(units, std::size(units), s); }
};

/// A narrow character's byte as a wide character; a byte that is not a whole character is none.
char16_t ConvertByte(u32 uiByte)
{
    // 0x41 gives 'A', while 0xE9 alone is the start of a longer sequence and gives the end code,
    // which locStringPrintf then turns into a space.
    const char bytes[2] = {static_cast<char>(uiByte & 0xFF), 0};
    char16_t out[2] = {};
    HUDNarrowToWide(out, 2, bytes);
    return out[0];
}

// The value's type has to match pFormat, since snprintf cannot check it: an int for d and a double
// for f.
void PutNumber(TextOut& out, const char* pFormat, auto value)
{
    char digits[kNumberTextSize];
    std::snprintf(digits, sizeof(digits), pFormat, value);
    out.PutAscii(digits);
}

/// The unit after a code that has one; the terminator is never stepped over.
u32 TakeParam(const char16_t*& p)
{
    // The step leaves the caller's p on the parameter, and the loop's own ++p then passes it. At
    // the end of the text p stays put, so the loop still meets the terminator.
    if (p[1] == kTextCode_End)
        return 0;
    return *++p;
}

} // namespace

// Returns the units written, without the terminator. When the text fills all uiMaxLen units, the
// loop ends with no terminator stored, so the caller keeps a spare unit and writes it, as
// FormatTextID does. pbDynString is set here but not cleared, so the caller clears it first.
u32 locStringPrintf(char16_t* pDest, u32 uiMaxLen, const char16_t* pSrc, bool bConvert,
                    bool bEmptyReplace, HUDTextArgs& args, bool* pbDynString)
{
    TextOut out{pDest, uiMaxLen};
    // Without arguments, string placeholders give nothing, as numbers give 0.
    const char16_t* const pMissing = args.IsEmpty() ? u"" : kErrorText;
    for (const char16_t* p = pSrc; !out.Full(); ++p) {
        const char16_t c = *p;
        if (!HUDIsPlaceholder(c)) {
            if (c == kTextCode_End) {
                pDest[out.n] = c;
                break;
            }
            out.Put(c);
            continue;
        }
        if (pbDynString)
            *pbDynString = true;

        char format[kFormatSize] = "%";
        const auto addWidthAndPrecision = [&](u32 uiParam) {
            const size_t uiUsed = std::strlen(format);
            // The high byte is the width and the low byte the precision, and a zero byte leaves
            // its part out. 0x0502 gives %5.2f, which prints 3.14159 as 3.14 after one space, and
            // 0x0002 gives %.2f.
            if (uiParam >> 8)
                std::snprintf(format + uiUsed, sizeof(format) - uiUsed, "%u", uiParam >> 8);
            if (uiParam & 0xFF) {
                const size_t uiNow = std::strlen(format);
                std::snprintf(format + uiNow, sizeof(format) - uiNow, ".%u", uiParam & 0xFF);
            }
        };
        switch (c) {
        case kTextCode_Char: {
            const s32 iChar = args.Int();
            char16_t ch = args.IsEmpty() ? 0 : static_cast<char16_t>(iChar & 0xFFFF);
            if (bConvert)
                ch = ConvertByte(static_cast<u32>(iChar));
            // An argument must not bring in a control code or end the text early, because the tag
            // step and the layout read the result again.
            out.Put(IsReservedChar(ch) ? char16_t{kTextCode_Space} : ch);
            break;
        }
        case kTextCode_WideString: {
            if (bEmptyReplace)
                break;
            const void* pArg = args.Pointer();
            if (!pArg) {
                out.PutWhole(pMissing);
            } else if (bConvert) {
                const ConvertedString converted(static_cast<const char*>(pArg));
                out.PutWhole(converted.units);
            } else {
                out.PutWhole(static_cast<const char16_t*>(pArg));
            }
            break;
        }
        case kTextCode_StringID: {
            const StringHandle hString = args.UInt();
            if (const char16_t* pString = HUDFindLocalizedString(hString, 0);
                pString && !bEmptyReplace)
                out.PutWhole(pString);
            break;
        }
        case kTextCode_NarrowString: {
            if (bEmptyReplace)
                break;
            const auto* pArg = static_cast<const char*>(args.Pointer());
            if (!pArg) {
                out.PutWhole(pMissing);
                break;
            }
            const ConvertedString converted(pArg);
            out.PutCut(converted.units);
            break;
        }
        case kTextCode_ZeroPadInt:
        case kTextCode_WidthInt: {
            if (c == kTextCode_ZeroPadInt)
                std::strcat(format, "0");
            // Masked to a byte, the width is at most 255, so its three digits and the terminator
            // fit the 4 bytes allowed.
            if (const u32 uiWidth = TakeParam(p) & 0xFF)
                std::snprintf(format + std::strlen(format), 4, "%u", uiWidth);
            std::strcat(format, "d");
            PutNumber(out, format, args.Int());
            break;
        }
        case kTextCode_Int: PutNumber(out, "%d", args.Int()); break;
        case kTextCode_ZeroPadFloat:
        case kTextCode_FloatFormat:
            if (c == kTextCode_ZeroPadFloat)
                std::strcat(format, "0");
            addWidthAndPrecision(TakeParam(p));
            std::strcat(format, "f");
            // Going through float rounds the value to single precision before it is printed: 0.1
            // with ten decimals gives 0.1000000015.
            PutNumber(out, format, static_cast<double>(static_cast<float>(args.Double())));
            break;
        case kTextCode_Float:
            PutNumber(out, "%f", static_cast<double>(static_cast<float>(args.Double())));
            break;
        default: break;
        }
    }
    return out.n;
}

u32 HUDTxtMgr::FormatTextID(char16_t* pText, StringHandle uiTextID, u32 uiSubStringIdx,
                            bool bConvert, bool bEmptyReplace, u8 uiContext, HUDTextArgs& args,
                            bool* pbDynString)
{
    if (pbDynString)
        *pbDynString = false;
    // Set before the lookup, so that the early returns leave an empty text behind.
    pText[0] = kTextCode_End;
    const char16_t* pSource = HUDFindLocalizedString(uiTextID, uiSubStringIdx);
    if (!pSource)
        return 0;

    MMAutoWorkBuffer<char16_t> block(kMaxTextLength);
    // One unit is held back for the terminator that the next line writes, even after a text that
    // fills the limit.
    const u32 uiLength = locStringPrintf(block.data(), kMaxTextLength - 1, pSource, bConvert,
                                         bEmptyReplace, args, pbDynString);
    block[uiLength] = kTextCode_End;
    if (uiLength == 0)
        return 0;
    // Replacing tags can change the length, so the result is measured again and uiLength is not
    // returned.
    ReplaceTagInString(pText, block.data(), uiContext, uiLength, pbDynString);
    return Length(pText);
}

u32 HUDTxtMgr::FormatTextID(char16_t* pText, StringHandle uiTextID, u32 uiSubStringIdx,
                            bool bConvert, bool bEmptyReplace, u8 uiContext, va_list args,
                            bool* pbDynString)
{
    return HUDWithArgs(args, [&](HUDTextArgs& source) {
        return FormatTextID(pText, uiTextID, uiSubStringIdx, bConvert, bEmptyReplace, uiContext,
                            source, pbDynString);
    });
}

u32 HUDTxtMgr::FormatStrings(char16_t* pText, u8 uiContext, const char* pFormat, va_list args)
{
    // The narrow text is made in the destination's own memory, which is twice as large.
    char* pNarrow = reinterpret_cast<char*>(pText);
    va_list copy;
    // The formatting uses up a copy, so the caller's list is left as it was.
    va_copy(copy, args);
    const int iWritten = std::vsnprintf(pNarrow, kMaxTextLength, pFormat, copy);
    va_end(copy);
    if (iWritten < 0)
        pNarrow[0] = 0;

    MMAutoWorkBuffer<char16_t> block(kMaxTextLength);
    // The wide text needs memory of its own here, since writing it over pText would overwrite
    // narrow bytes not yet read.
    HUDNarrowToWide(block.data(), kMaxTextLength, pNarrow);
    ReplaceTagInString(pText, block.data(), uiContext, 0, nullptr);
    return Length(pText);
}

u32 HUDTxtMgr::FormatWCharStrings(char16_t* pText, u8 uiContext, const char16_t* pFormat,
                                  va_list args)
{
    HUDWithArgs(args, [&](HUDTextArgs& source) {
        return HUDWidePrintf(pText, kMaxTextLength, pFormat, source);
    });
    MMAutoWorkBuffer<char16_t> block(kMaxTextLength);
    // The extra unit brings the terminator along. The copy lets the tag step write pText while it
    // reads the block.
    std::memcpy(block.data(), pText, (Length(pText) + 1) * sizeof(char16_t));
    ReplaceTagInString(pText, block.data(), uiContext, 0, nullptr);
    return Length(pText);
}

// UTF-8 of the 16-bit range: one to three bytes, neither overlong nor a surrogate.
namespace {

/// The character at `s` and the bytes it takes; 0 bytes when it is not valid.
u32 DecodeUTF8(const unsigned char* s, char16_t& out)
{
    const unsigned char b0 = s[0];
    const auto cont = [&](u32 i) { return (s[i] & 0xC0) == 0x80; };
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    // Leads 0xC0 and 0xC1 could only start overlong forms, so the range begins at 0xC2. Bytes C3
    // A9 give 3 << 6 | 0x29, which is 0xE9.
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
        out = static_cast<char16_t>((b0 & 0x1F) << 6 | (s[1] & 0x3F));
        return 2;
    }
    // The tests stop at the first byte that is no continuation, so a sequence cut by the
    // terminator is not read past it. E2 82 AC gives 0x20AC. Leads from 0xF0 up need more than 16
    // bits and end at the return of 0.
    if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        const u32 c = (b0 & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c < 0xE000))
            return 0;
        out = static_cast<char16_t>(c);
        return 3;
    }
    return 0;
}

} // namespace

// Counts characters, not bytes, and gives -1 if any sequence is invalid. The string must not be
// null.
int MultiByteStrLen(const char* s)
{
    int iCount = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p; ++iCount) {
        char16_t c;
        const u32 uiBytes = DecodeUTF8(p, c);
        if (uiBytes == 0)
            return -1;
        p += uiBytes;
    }
    return iCount;
}

u32 HUDNarrowToWide(char16_t* pDest, u32 uiMax, const char* s)
{
    if (uiMax == 0)
        return 0;
    pDest[0] = kTextCode_End;
    // The whole string is checked first because the loop below trusts DecodeUTF8 to move on: a
    // result of 0 would leave p on the same byte.
    if (!s || MultiByteStrLen(s) < 0)
        return 0;
    u32 n = 0;
    // Stops one unit short to leave room for the terminator, so "hello" with a uiMax of 4 gives
    // "hel" and returns 3.
    for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p && n + 1 < uiMax;)
        p += DecodeUTF8(p, pDest[n++]);
    pDest[n] = kTextCode_End;
    return n;
}
