#pragma once

#include "Platform/Types.h"

/// Deflate (zlib format) for the event log.
struct zrCompression {
    /// Compresses `uiInSize` bytes into `pOut` of `uiSize` bytes; `uiSize` then holds the
    /// compressed size. 1 on success, 0 when the output does not fit or the input is bad.
    static s32 compress(const void* pIn, u32 uiInSize, void* pOut, u32& uiSize);
    /// The inverse; `uiSize` in: capacity, out: bytes written. 1 on success.
    static s32 decompress(const void* pIn, u32 uiInSize, void* pOut, u32& uiSize);
};

/// Random numbers from the host's entropy source, for seeds that must differ between consoles.
struct zrTrulyRandomImpl {
    [[nodiscard]] static u32 getRandomUInt();
};

struct zrJSONUtility {
    /// Writes `szIn` escaped for a JSON string (quotes, backslashes and control characters) into
    /// `szOut` of `uiCapacity` bytes, terminated, and returns the escaped length. With no `szOut`
    /// it only measures. A result of `uiCapacity` or more means the output was cut short.
    static u32 escapeString(const char* szIn, char* szOut = nullptr, u32 uiCapacity = 0);
};
