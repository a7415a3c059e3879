#pragma once

#include "Platform/Types.h"

/// What the kit and the lobby service say to each other (docs/formats/online.md). Every message is
/// one reliable packet: a request is u32 kind, u32 request number, then its fields; the reply
/// repeats the kind and the number, then an s32 result, then its fields.
namespace zrLobbyProtocol {

enum Kind : u32 {
    kAuthenticate = 1,  ///< u32 title, u64 console id, string name, blob secret
                        ///< -> s32 code (700, 707), u64 user id, blob ticket
    kLogin = 2,         ///< u64 user id, blob ticket -> u32 connection id
    kServerTime = 3,    ///< -> u32 seconds since 1970, UTC
    kCreateSession = 4, ///< u32 version, u64 session id, blob host address, blob record
                        ///< -> u64 session id
    kUpdateSession = 5, ///< u64 session id, u32 players, blob record
    kDeleteSession = 6, ///< u64 session id
    kFindSessions = 7,  ///< u32 version, u32 most -> u32 n, n x (u64 id, blob address, blob record)
    kLogEvent = 8,      ///< u32 category, blob deflated JSON
    kListPublisherFiles = 9, ///< string name (empty: all), u32 first, u32 most
                             ///< -> u32 n (at most `most`), n x (u64 id, u32 created,
                             ///< u32 modified, u32 visibility, u64 owner, string name, u32 size)
    kGetPublisherFile = 10,  ///< string name -> blob bytes
};

enum Result : s32 {
    kResultOk = 0,
    kResultAuthNoError = 700,
    kResultAuthNameExists = 707,
    kResultRefused = -1, ///< not logged in, or a ticket the lobby did not give
    kResultNotFound = -2,
    kResultMalformed = -3,
    kResultTooLarge = -4,
    kResultWrongSecret = -5, ///< a console id named with a secret that is not its own
};

constexpr u16 kDefaultPort = 28910;
constexpr u32 kTicketSize = 16;
constexpr u32 kSecretSize = 16;
constexpr u32 kMaxRecordSize = 4096;
constexpr u32 kMaxFileSize = 8 * 1024 * 1024;
/// A file's name in a request or a reply.
constexpr u32 kMaxNameSize = 255;
/// A listing names no file whose name is longer: a console's record keeps a name of at most
/// this many bytes and its terminator.
constexpr u32 kMaxListedNameSize = 127;
constexpr u32 kMaxEventSize = 0x20000;
constexpr u32 kNumChannels = 1;
constexpr u32 kConnectMagic = 0x5A52'4C42;

} // namespace zrLobbyProtocol
