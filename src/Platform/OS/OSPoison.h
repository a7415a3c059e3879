#pragma once

#include "Platform/Types.h"

// Tells the address sanitizer which bytes of the arenas may be touched. It works in groups of 8
// bytes, of which only a leading part can be open. In other builds all of this costs nothing.

#if defined(__SANITIZE_ADDRESS__)
#define OS_HAS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OS_HAS_POISON 1
#endif
#endif

#ifdef OS_HAS_POISON
#include <sanitizer/asan_interface.h>
constexpr bool kOSHasPoison = true;
#else
constexpr bool kOSHasPoison = false;
#endif

/// Marks a function that may touch poisoned bytes, such as an allocator's own headers.
#define OS_IGNORE_POISON __attribute__((no_sanitize("address")))

/// Inlines all that a hot function calls. Clang would inline OS_IGNORE_POISON functions too, and
/// check their reads after all, so with the sanitizer it inlines as it sees fit.
#if defined(__clang__) && defined(OS_HAS_POISON)
#define OS_FLATTEN
#else
#define OS_FLATTEN [[gnu::flatten]]
#endif

inline void OSPoison([[maybe_unused]] const void* p, [[maybe_unused]] size_t uiSize)
{
#ifdef OS_HAS_POISON
    __asan_poison_memory_region(p, uiSize);
#endif
}

inline void OSUnpoison([[maybe_unused]] const void* p, [[maybe_unused]] size_t uiSize)
{
#ifdef OS_HAS_POISON
    __asan_unpoison_memory_region(p, uiSize);
#endif
}
