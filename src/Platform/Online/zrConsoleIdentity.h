#pragma once

#include "Platform/Types.h"

#include <array>

/// What names this console to the online services and proves that it is this console: a number
/// and a secret, each drawn at random once and kept in console storage, so that they stay the same
/// on every run and never reveal a hardware address. Neither is shown to anyone: the number is as
/// good as the account's name, and the lobby forgets an account that goes unused when it is full,
/// after which whoever names the number first owns it. What others may see is the public id, made
/// from both so that it tells nothing of them. The secret leaves the console only in its
/// authentication with the lobby. Storage from before secrets existed keeps its number and gains
/// a secret; a damaged one (short, all zero or unreadable) costs the console its number too, with
/// a warning that names the file. Both are written whole or not at all. Main thread only.
struct zrConsoleIdentity {
    using Secret = std::array<u8, 16>;

    /// Never 0. Without storage the number lasts as long as the program.
    [[nodiscard]] static u64 getStoredId();
    /// Never all zero. Without storage it lasts as long as the program.
    [[nodiscard]] static const Secret& getStoredSecret();
    /// Never 0; the same as long as the stored number and secret are. For the game and whatever
    /// it shows or logs, never for the lobby.
    [[nodiscard]] static u64 getPublicId();
    /// The lobby knows the stored number under a secret that is not this console's: another
    /// console has claimed it. Draws a new number and secret, keeps them and warns, naming the
    /// file.
    static void renew();
};
