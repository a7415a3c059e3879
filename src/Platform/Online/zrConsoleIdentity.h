#pragma once

#include "Platform/Types.h"

#include <array>

/// What names this console to the online services and proves that it is this console: a number
/// and a secret, each drawn at random once and kept in console storage, so that they stay the same
/// on every run and never reveal a hardware address. The number may be seen by others; the secret
/// leaves the console only in its authentication with the lobby, and is never printed. Storage
/// from before secrets existed keeps its number and gains a secret; a damaged one (short, all
/// zero or unreadable) costs the console its number too, with a warning that names the file. Both
/// are written whole or not at all. Main thread only.
struct zrConsoleIdentity {
    using Secret = std::array<u8, 16>;

    /// Never 0. Without storage the number lasts as long as the program.
    [[nodiscard]] static u64 getStoredId();
    /// Never all zero. Without storage it lasts as long as the program.
    [[nodiscard]] static const Secret& getStoredSecret();
};
