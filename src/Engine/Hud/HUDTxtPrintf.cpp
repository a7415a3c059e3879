// printf with a 16-bit format. Each conversion is read into a narrow specification, which the C
// library formats for numbers; strings and characters are copied here.

#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDTxtStrings.h"

#include <cstdio>

namespace {

constexpr u32 kSpecSize = 32;
constexpr u32 kNumberSize = 512;

// One conversion, rebuilt as narrow text for the C library. The length modifier stays out of
// `text`, because the 16-bit format gives it its own meaning, such as %hs for an 8-bit string.
struct Spec {
    char text[kSpecSize] = "%";
    u32 uiLength = 1;
    char length = 0; ///< 'h', 'H' (hh), 'l', 'L' (ll), 'z' or 0.
    char conversion = 0;

    bool Add(char c)
    {
        // One place is kept for the terminator, so `text` holds at most 31 characters, the '%'
        // among them.
        if (uiLength + 1 >= kSpecSize)
            return false;
        text[uiLength++] = c;
        text[uiLength] = 0;
        return true;
    }
};

/// Reads a conversion after its '%'; false for one that is not whole or too long.
bool ParseSpec(const char16_t*& p, Spec& spec, HUDTextArgs& args)
{
    const auto number = [&] {
        // A '*' takes its value from the arguments at once and is written as digits, so the C
        // library never sees a star. A width of -5 turns %*d into %-5d, which aligns left as in C.
        if (*p == u'*') {
            ++p;
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%d", args.Int());
            for (const char* d = digits; *d; ++d) {
                if (!spec.Add(*d))
                    return false;
            }
            return true;
        }
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            if (!spec.Add(static_cast<char>(*p)))
                return false;
        }
        return true;
    };
    for (; *p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0'; ++p) {
        if (!spec.Add(static_cast<char>(*p)))
            return false;
    }
    if (!number())
        return false;
    if (*p == u'.') {
        ++p;
        if (!spec.Add('.') || !number())
            return false;
    }
    if (*p == u'h' || *p == u'l' || *p == u'z') {
        spec.length = static_cast<char>(*p++);
        if ((spec.length == 'h' || spec.length == 'l') && *p == spec.length) {
            spec.length = spec.length == 'h' ? 'H' : 'L';
            ++p;
        }
    }
    // The format ended inside the conversion. `p` stays on the terminator and the caller stops
    // there.
    if (*p == 0)
        return false;
    // A conversion outside ASCII becomes 0, which matches no case in HUDWidePrintf and so is
    // skipped.
    spec.conversion = static_cast<char>(*p < 0x80 ? *p : 0);
    ++p;
    return true;
}

struct Writer {
    char16_t* pDest;
    u32 uiMax; // Units, with the terminator.
    u32 n = 0;

    void Put(char16_t c)
    {
        // Keeps a unit for the terminator: with uiMax 4 the fourth character is dropped. Later
        // conversions still take their arguments, so a full buffer doesn't shift them.
        if (n + 1 < uiMax)
            pDest[n++] = c;
    }
    void PutAscii(const char* s)
    {
        // Without the unsigned cast, a byte above 0x7F could be sign-extended into a wrong 16-bit
        // unit.
        for (; *s; ++s)
            Put(static_cast<unsigned char>(*s));
    }
};

void FormatInteger(Writer& out, Spec& spec, HUDTextArgs& args)
{
    char digits[kNumberSize];
    const bool bSigned = spec.conversion == 'd' || spec.conversion == 'i';
    // l, ll and z are all read through args.Long() and written as ll, so the result doesn't depend
    // on how wide long is on the platform. %-8lx reaches the C library as %-8llx.
    const char* pLength =
        spec.length == 'L' || spec.length == 'l' || spec.length == 'z' ? "ll" : "";
    for (const char* p = pLength; *p; ++p)
        spec.Add(*p);
    spec.Add(spec.conversion);
    // Everything that is not a 64-bit integer arrives as an int.
    const bool bWide = *pLength != 0;
    if (bSigned) {
        const long long iValue = bWide ? args.Long() : args.Int();
        std::snprintf(digits, sizeof(digits), spec.text, iValue);
    } else {
        const unsigned long long uiValue =
            bWide ? static_cast<unsigned long long>(args.Long()) : args.UInt();
        std::snprintf(digits, sizeof(digits), spec.text, uiValue);
    }
    out.PutAscii(digits);
}

} // namespace

u32 HUDWidePrintf(char16_t* pDest, u32 uiMax, const char16_t* pFormat, HUDTextArgs& args)
{
    // Not even the terminator would fit, so `pDest` is left untouched.
    if (uiMax == 0)
        return 0;
    Writer out{pDest, uiMax};
    for (const char16_t* p = pFormat; *p;) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        if (*p == u'%') {
            out.Put(*p++);
            continue;
        }
        Spec spec;
        // Leaves the loop, not just this conversion: what was written so far is kept and
        // terminated, and the rest of the format is ignored.
        if (!ParseSpec(p, spec, args))
            break;
        switch (spec.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': FormatInteger(out, spec, args); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            spec.Add(spec.conversion);
            char digits[kNumberSize];
            std::snprintf(digits, sizeof(digits), spec.text, args.Double());
            out.PutAscii(digits);
            break;
        }
        case 'c': out.Put(static_cast<char16_t>(args.Int())); break;
        case 's': {
            const void* pString = args.Pointer();
            if (spec.length == 'h') {
                // An 8-bit string passes through this array of 1024 units, so at most 1023 of them
                // reach the output.
                char16_t converted[HUDTxtMgr::kTagLength * 8];
                HUDNarrowToWide(converted, std::size(converted), static_cast<const char*>(pString));
                for (const char16_t* s = converted; *s; ++s)
                    out.Put(*s);
            } else {
                // A null 16-bit string writes nothing.
                for (const auto* s = static_cast<const char16_t*>(pString); s && *s; ++s)
                    out.Put(*s);
            }
            break;
        }
        default: break; // Not understood: left out, and it takes no argument.
        }
    }
    out.pDest[out.n] = 0;
    return out.n;
}
