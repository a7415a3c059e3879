#pragma once

/// Checks an invariant that the engine's own code relies on, never its data: a bad file or message
/// fails its load instead. On in the sanitizer and fuzz builds, where a broken invariant stops the
/// program and says which and where; compiled out of the optimised build, where the condition is
/// not evaluated at all.
///
///     BUAssert(uiIndex < GetCount());

#if TARROW_ASSERTS
#include <cstdio>
#include <cstdlib>

// Inline, so that a logic module, which links with nothing, can check its own rules too.
[[noreturn, gnu::cold]] inline void BUAssertFailed(const char* pszCondition, const char* pszFile,
                                                   int iLine)
{
    std::fprintf(stderr, "%s:%d: the engine broke its own rule: %s\n", pszFile, iLine,
                 pszCondition);
    std::fflush(stderr);
    std::abort();
}

#define BUAssert(condition)                                                                        \
    (static_cast<bool>(condition) ? void() : BUAssertFailed(#condition, __FILE__, __LINE__))
#else
#define BUAssert(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
