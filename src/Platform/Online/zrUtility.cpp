/*
 * Thin stateless helpers around zlib's one-shot calls and the kernel's random source, with a JSON
 * string escaper that can also just measure.
 */
#include "Platform/Online/zrUtility.h"

#include <sys/random.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

s32 zrCompression::compress(const void* pIn, u32 uiInSize, void* pOut, u32& uiSize)
{
    // Carries the capacity in and the length out, since zlib wants a `uLongf`; on failure `uiSize`
    // keeps the caller's value.
    uLongf uiOut = uiSize;
    if (!pIn || !pOut ||
        ::compress2(static_cast<Bytef*>(pOut), &uiOut, static_cast<const Bytef*>(pIn), uiInSize,
                    Z_DEFAULT_COMPRESSION) != Z_OK)
        return 0;
    uiSize = u32(uiOut);
    return 1;
}

s32 zrCompression::decompress(const void* pIn, u32 uiInSize, void* pOut, u32& uiSize)
{
    uLongf uiOut = uiSize;
    if (!pIn || !pOut ||
        ::uncompress(static_cast<Bytef*>(pOut), &uiOut, static_cast<const Bytef*>(pIn), uiInSize) !=
            Z_OK)
        return 0;
    uiSize = u32(uiOut);
    return 1;
}

u32 zrTrulyRandomImpl::getRandomUInt()
{
    u32 uiValue = 0;
    auto* pBytes = reinterpret_cast<u8*>(&uiValue);
    size_t uiHave = 0;
    // `getrandom` may give fewer bytes than asked, or -1 when a signal interrupts it, so the loop
    // asks again for what is still missing.
    while (uiHave < sizeof uiValue) {
        const ssize_t iGot = getrandom(pBytes + uiHave, sizeof uiValue - uiHave, 0);
        if (iGot > 0)
            uiHave += size_t(iGot);
    }
    return uiValue;
}

u32 zrJSONUtility::escapeString(const char* szIn, char* szOut, u32 uiCapacity)
{
    u32 uiLength = 0;
    // Counts the bytes that do not fit too, which makes the result the full length. With a
    // capacity of 4, "abcdef" stores "abc" and the terminator, and returns 6.
    auto put = [&](const char* sz, u32 n) {
        for (u32 i = 0; i < n; ++i, ++uiLength) {
            if (szOut && uiLength + 1 < uiCapacity)
                szOut[uiLength] = sz[i];
        }
    };
    for (const char* p = szIn; p && *p; ++p) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters below.
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': put("\\\"", 2); break;
        case '\\': put("\\\\", 2); break;
        case '\n': put("\\n", 2); break;
        case '\r': put("\\r", 2); break;
        case '\t': put("\\t", 2); break;
        case '\b': put("\\b", 2); break;
        case '\f': put("\\f", 2); break;
        default:
            if (c < 0x20) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof szEscape, "\\u%04x", c);
                put(szEscape, 6);
            } else {
                put(p, 1);
            }
        }
    }
    if (szOut && uiCapacity > 0)
        szOut[uiLength < uiCapacity ? uiLength : uiCapacity - 1] = '\0';
    return uiLength;
}
