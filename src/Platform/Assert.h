#pragma once

/// Checks an invariant that the code relies on, never its data: a bad file or message fails its
/// load instead. One macro for every layer, the platform's included. On in the sanitizer and fuzz
/// builds, where a broken invariant stops the program and says which and where; compiled out of the
/// optimised build, where the condition is not evaluated at all.
///
///     BUAssert(uiIndex < GetCount());

#if TARROW_ASSERTS
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace AssertDetail {
// Straight to the descriptor: no stream lock, no buffer and no heap, so that a thread holding any
// of them, or one on a small stack, can still report.
inline void Write(const char* psz)
{
    size_t uiLeft = std::strlen(psz);
    while (uiLeft > 0) {
        const ssize_t iWritten = ::write(STDERR_FILENO, psz, uiLeft);
        if (iWritten <= 0)
            return;
        psz += iWritten;
        uiLeft -= static_cast<size_t>(iWritten);
    }
}

inline void WriteNumber(int iValue)
{
    char aDigits[16];
    char* p = aDigits + sizeof(aDigits);
    *--p = '\0';
    unsigned uValue = iValue < 0 ? 0u : static_cast<unsigned>(iValue);
    do {
        *--p = static_cast<char>('0' + uValue % 10);
        uValue /= 10;
    } while (uValue != 0);
    Write(p);
}
} // namespace AssertDetail

// Inline, so that a logic module, which links with nothing, can check its own rules too.
[[noreturn, gnu::cold]] inline void BUAssertFailed(const char* pszCondition, const char* pszFile,
                                                   int iLine)
{
    AssertDetail::Write(pszFile);
    AssertDetail::Write(":");
    AssertDetail::WriteNumber(iLine);
    AssertDetail::Write(": the engine broke its own rule: ");
    AssertDetail::Write(pszCondition);
    AssertDetail::Write("\n");
    std::abort();
}

#define BUAssert(condition)                                                                        \
    (static_cast<bool>(condition) ? void() : BUAssertFailed(#condition, __FILE__, __LINE__))
#else
#define BUAssert(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
