/*
 * Checks text by recursive descent: Value looks at the first character and hands on to String,
 * Word, Number or Members, and Members calls Value again for what lies inside. They share one
 * position, muiAt, which moves only forward and is never reset, so one object answers for its text
 * once. A refusal travels straight up to IsOneValue as false, and no value is built on the way.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

/// Whether the text is one JSON value and nothing more (RFC 8259, read by hand): UTF-8 throughout,
/// no raw control character inside a string.
class JSONReader {
public:
    explicit JSONReader(std::string_view text) : mText(text) {}

    [[nodiscard]] bool IsOneValue() { return Value(0) && (Space(), muiAt == mText.size()); }

private:
    // Unsigned, since plain char may be signed, and bytes from 0x80 up would then compare as less
    // than 0x20.
    [[nodiscard]] unsigned char At() const { return static_cast<unsigned char>(mText[muiAt]); }
    [[nodiscard]] bool More() const { return muiAt < mText.size(); }
    void Space()
    {
        // strchr also finds the terminating zero, so a zero byte in the text has to be ruled out
        // separately.
        while (More() && std::strchr(" \t\r\n", mText[muiAt]) && mText[muiAt])
            ++muiAt;
    }
    bool Take(char c)
    {
        Space();
        if (More() && mText[muiAt] == c)
            return ++muiAt, true;
        return false;
    }
    bool Word(std::string_view word)
    {
        if (mText.substr(muiAt, word.size()) != word)
            return false;
        muiAt += word.size();
        return true;
    }
    /// One UTF-8 character of two to four bytes, shortest form, no surrogate.
    bool Utf8()
    {
        const unsigned char lead = At();
        const int iMore = lead >= 0xF0 && lead <= 0xF4   ? 3
                          : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xC2 && lead <= 0xDF ? 1
                                                         : -1;
        if (iMore < 0 || mText.size() - muiAt <= size_t(iMore))
            return false;
        // Keeps the lead's payload bits: E2 82 AC starts with 2, then becomes 0x82 and at last
        // 0x20AC.
        unsigned long c = lead & (0x3F >> iMore);
        for (int i = 1; i <= iMore; ++i) {
            const auto next = static_cast<unsigned char>(mText[muiAt + size_t(i)]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
        // Bytes of the right pattern can still spell too small a number: E0 80 80 gives 0, below
        // the 0x800 where three bytes begin.
        if (c < least[iMore] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        muiAt += size_t(iMore) + 1;
        return true;
    }
    bool String()
    {
        if (!Take('"'))
            return false;
        while (More() && mText[muiAt] != '"') {
            if (At() < 0x20)
                return false;
            if (At() >= 0x80) {
                if (!Utf8())
                    return false;
                continue;
            }
            if (mText[muiAt++] == '\\') {
                if (!More() || !std::strchr("\"\\/bfnrtu", mText[muiAt]) || !mText[muiAt])
                    return false;
                if (mText[muiAt++] == 'u') {
                    for (int i = 0; i < 4; ++i, ++muiAt) {
                        if (!More() || !std::strchr("0123456789abcdefABCDEF", mText[muiAt]) ||
                            !mText[muiAt])
                            return false;
                    }
                }
            }
        }
        // Either the closing quote is next or the text has ended, so Take finds no space to skip
        // here.
        return Take('"');
    }
    bool Digits()
    {
        const size_t uiFrom = muiAt;
        while (More() && mText[muiAt] >= '0' && mText[muiAt] <= '9')
            ++muiAt;
        return muiAt > uiFrom;
    }
    bool Number()
    {
        if (More() && mText[muiAt] == '-')
            ++muiAt;
        const bool bZero = More() && mText[muiAt] == '0';
        const size_t uiFrom = muiAt;
        // A leading zero must be the only digit before the point: 0.5 and -0 pass, 01 fails.
        if (!Digits() || (bZero && muiAt - uiFrom > 1))
            return false;
        if (More() && mText[muiAt] == '.' && (++muiAt, !Digits()))
            return false;
        if (More() && (mText[muiAt] == 'e' || mText[muiAt] == 'E')) {
            ++muiAt;
            if (More() && (mText[muiAt] == '+' || mText[muiAt] == '-'))
                ++muiAt;
            return Digits();
        }
        return true;
    }
    bool Value(int iDepth)
    {
        Space();
        // The outermost value has depth 0, so 513 nested brackets pass, but a value inside the
        // innermost is refused. This bounds the recursion.
        if (!More() || iDepth > 512)
            return false;
        switch (mText[muiAt]) {
        case '{': return Members('}', true, iDepth);
        case '[': return Members(']', false, iDepth);
        case '"': return String();
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return Number();
        }
    }
    bool Members(char cClose, bool bKeyed, int iDepth)
    {
        ++muiAt;
        if (Take(cClose))
            return true;
        // A comma calls for another entry: in [1,] Value meets the bracket, falls through to
        // Number and fails. Repeated keys are accepted.
        do {
            if (bKeyed && !(String() && Take(':')))
                return false;
            if (!Value(iDepth + 1))
                return false;
        } while (Take(','));
        return Take(cClose);
    }

    std::string_view mText;
    size_t muiAt = 0;
};
