/*
 * Turns untrusted text into one line of strict JSON, reading and writing in a single pass with no
 * tree in between. A recursive-descent reader appends each piece to the caller's string as soon as
 * it is accepted, so a failure can leave half a value there, which the outer function cuts off
 * again. String contents, from the reader or from a plain caller, are decoded to one code point at
 * a time and pass through the same escaping step.
 */
#include "Lobby/LobbyJson.h"

#include <cstdio>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Expects a code point up to 0x10FFFF that is no surrogate; TakeUtf8 and Escape replace the others
// first. U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void PutUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

/// One character, escaped where a reader could take it for the end of a line or of the string.
void PutChar(std::string& out, char32_t c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    // C0 and C1 controls, DEL and the two line separators that some readers end a line at.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
        // Backslash, u, four digits and the terminator need seven bytes; no value that gets here
        // exceeds 0x2029, so four digits are enough.
        char szEscape[8];
        std::snprintf(szEscape, sizeof szEscape, "\\u%04x", unsigned(c));
        out += szEscape;
        return;
    }
    PutUtf8(out, c);
}

/// The UTF-8 character at `text[i]`, advancing `i`; U+FFFD, one byte on, when there is none.
char32_t TakeUtf8(std::string_view text, size_t& i)
{
    // The caller guarantees that `i` is within the text. Only the lead byte is consumed here, so
    // after a failure the following bytes are looked at afresh: E2 82 followed by A gives two
    // replacements and then A.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    size_t uiMore = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong two-byte forms, so leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        uiMore = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        uiMore = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        uiMore = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    // Compares with what is left rather than adding to `i`, and keeps the loop below inside the
    // text.
    if (text.size() - i < uiMore)
        return kReplacement;
    for (size_t k = 0; k < uiMore; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = c << 6 | (next & 0x3F);
    }
    // `least` refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800, and so does not pass
    // as a slash.
    if (c < least || c > 0x10FFFF || IsSurrogate(c))
        return kReplacement;
    i += uiMore;
    return c;
}

/// Reads one value and writes it as it reads.
class Reader {
public:
    Reader(std::string_view text, std::string& out) : mText(text), mOut(out) {}

    bool Document()
    {
        if (!Value(0))
            return false;
        Space();
        // Anything but white space after the value fails the whole text, so "1 2" is refused.
        return muiAt == mText.size();
    }

private:
    void Space()
    {
        while (muiAt < mText.size() && (mText[muiAt] == ' ' || mText[muiAt] == '\t' ||
                                        mText[muiAt] == '\n' || mText[muiAt] == '\r'))
            ++muiAt;
    }
    bool Take(char c)
    {
        Space();
        if (muiAt < mText.size() && mText[muiAt] == c)
            return ++muiAt, true;
        return false;
    }
    // Does not check what follows the literal: for "truex" it succeeds, and the caller fails on
    // the x.
    bool Word(std::string_view word)
    {
        if (mText.substr(muiAt, word.size()) != word)
            return false;
        muiAt += word.size();
        mOut += word;
        return true;
    }

    // Chooses by the first character alone; whatever starts no other kind goes to Number, which
    // refuses it unless it is a minus or a digit.
    bool Value(unsigned uiDepth)
    {
        Space();
        if (muiAt >= mText.size())
            return false;
        switch (mText[muiAt]) {
        case '{': return Container('}', true, uiDepth);
        case '[': return Container(']', false, uiDepth);
        case '"': return String();
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return Number();
        }
    }

    bool Container(char cClose, bool bKeyed, unsigned uiDepth)
    {
        // Bounds the recursion, and with it the stack. The outermost container has depth 0, so 64
        // levels pass and the 65th fails.
        if (uiDepth >= LobbyJson::kMaxDepth)
            return false;
        mOut += mText[muiAt++];
        bool bFirst = true;
        if (!Take(cClose)) {
            do {
                if (!bFirst)
                    mOut += ", ";
                bFirst = false;
                if (bKeyed) {
                    Space();
                    if (!String() || !Take(':'))
                        return false;
                    mOut += ": ";
                }
                // A comma commits to another element: in "[1,]" the bracket reaches Number, which
                // finds no digits and fails. Repeated keys are all kept, in order.
                if (!Value(uiDepth + 1))
                    return false;
            } while (Take(','));
            if (!Take(cClose))
                return false;
        }
        mOut += cClose;
        return true;
    }

    /// Four hex digits after "\u".
    bool Hex4(char32_t& c)
    {
        if (mText.size() - muiAt < 4)
            return false;
        c = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = mText[muiAt++];
            const int iDigit = h >= '0' && h <= '9'   ? h - '0'
                               : h >= 'a' && h <= 'f' ? h - 'a' + 10
                               : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                      : -1;
            if (iDigit < 0)
                return false;
            c = c << 4 | char32_t(iDigit);
        }
        return true;
    }

    bool Escape(char32_t& c)
    {
        if (muiAt >= mText.size())
            return false;
        switch (mText[muiAt++]) {
        case '"': c = '"'; return true;
        case '\\': c = '\\'; return true;
        case '/': c = '/'; return true;
        case 'b': c = '\b'; return true;
        case 'f': c = '\f'; return true;
        case 'n': c = '\n'; return true;
        case 'r': c = '\r'; return true;
        case 't': c = '\t'; return true;
        case 'u': break;
        default: return false;
        }
        if (!Hex4(c))
            return false;
        if (c >= 0xD800 && c <= 0xDBFF && mText.substr(muiAt, 2) == "\\u") {
            const size_t uiBack = muiAt;
            muiAt += 2;
            char32_t low = 0;
            if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                return true;
            }
            muiAt = uiBack; // a lone half: the next escape stands on its own
        }
        if (IsSurrogate(c))
            c = kReplacement;
        return true;
    }

    /// A string; raw control characters and stray bytes are taken, and written escaped.
    bool String()
    {
        if (muiAt >= mText.size() || mText[muiAt] != '"')
            return false;
        ++muiAt;
        mOut += '"';
        while (muiAt < mText.size() && mText[muiAt] != '"') {
            char32_t c = 0;
            if (mText[muiAt] == '\\') {
                ++muiAt;
                if (!Escape(c))
                    return false;
            } else {
                // Always advances by at least one byte, so the loop ends on malformed input too.
                c = TakeUtf8(mText, muiAt);
            }
            PutChar(mOut, c);
        }
        // The text ran out before the closing quote.
        if (muiAt >= mText.size())
            return false;
        ++muiAt;
        mOut += '"';
        return true;
    }

    /// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, copied as it stands.
    bool Number()
    {
        const size_t uiStart = muiAt;
        const auto Digits = [&] {
            const size_t uiFrom = muiAt;
            while (muiAt < mText.size() && mText[muiAt] >= '0' && mText[muiAt] <= '9')
                ++muiAt;
            return muiAt - uiFrom;
        };
        const auto Is = [&](char c) { return muiAt < mText.size() && mText[muiAt] == c; };
        if (Is('-'))
            ++muiAt;
        const bool bLeadingZero = Is('0');
        const size_t uiDigits = Digits();
        // A lone 0 is fine, but 01 is not, and neither is a minus without digits.
        if (uiDigits == 0 || (bLeadingZero && uiDigits > 1))
            return false;
        // The comma operator steps over the point before counting, so "1." fails.
        if (Is('.') && (++muiAt, Digits() == 0))
            return false;
        if (Is('e') || Is('E')) {
            ++muiAt;
            if (Is('+') || Is('-'))
                ++muiAt;
            if (Digits() == 0)
                return false;
        }
        // Copying the characters instead of converting them keeps precision and range: 1e999 comes
        // out unchanged.
        mOut += mText.substr(uiStart, muiAt - uiStart);
        return true;
    }

    std::string_view mText;
    std::string& mOut;
    size_t muiAt = 0;
};

} // namespace

void LobbyJson::WriteString(std::string& out, std::string_view text)
{
    out += '"';
    for (size_t i = 0; i < text.size();)
        PutChar(out, TakeUtf8(text, i));
    out += '"';
}

// `text` must not view into `out`, which may reallocate while the reader is still reading.
bool LobbyJson::Rewrite(std::string_view text, std::string& out)
{
    const size_t uiKept = out.size();
    if (Reader(text, out).Document())
        return true;
    // Drops what was written before the failure; the caller's earlier content stays.
    out.resize(uiKept);
    return false;
}
