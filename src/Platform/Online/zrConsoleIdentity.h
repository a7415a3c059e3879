#pragma once

#include "Platform/Types.h"

/// The number that names this console to the online services: drawn at random once and kept in
/// console storage, so that it stays the same on every run and never reveals a hardware address.
/// Main thread only.
struct zrConsoleIdentity {
    /// Never 0. Without storage the number lasts as long as the program.
    [[nodiscard]] static u64 getStoredId();
};
