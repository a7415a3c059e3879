#pragma once

#include "Platform/Types.h"

// The two RAM arenas lie one after the other in one mapping, so a 32-bit offset from its base
// reaches every byte. It is made on first use, starts as zeros, and is committed page by page.

constexpr size_t kOSMEM1Size = size_t{256} << 20;
constexpr size_t kOSMEM2Size = size_t{512} << 20;
constexpr size_t kOSArenasSize = kOSMEM1Size + kOSMEM2Size;

/// The base of the mapping; null until an arena has been asked for.
inline constinit u8* gpOSArenaBase = nullptr;

[[nodiscard]] u8* OSGetMEM1ArenaLo();
[[nodiscard]] u8* OSGetMEM1ArenaHi();
[[nodiscard]] u8* OSGetMEM2ArenaLo();
[[nodiscard]] u8* OSGetMEM2ArenaHi();

/// Any thread may ask, also one of the host's.
[[nodiscard]] inline bool OSIsArenaAddress(const void* p)
{
    const auto uiBase = reinterpret_cast<std::uintptr_t>(gpOSArenaBase);
    return uiBase != 0 && reinterpret_cast<std::uintptr_t>(p) - uiBase < kOSArenasSize;
}
