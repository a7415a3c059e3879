#pragma once

#include "Lobby/LobbyCore.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

struct LobbyOptions {
    u32 uiBindAddress = 0x7F000001; ///< host order; loopback unless told otherwise
    u16 uiPort = 28910;
    std::filesystem::path eventLog;       ///< JSON lines; none when empty
    std::filesystem::path publisherFiles; ///< the one directory files are served from
};

/// The online services' stand-in: accounts, the lobby gateway, advertised sessions, server time,
/// the event log and the publisher's files, on one UDP port. It keeps its links apart from what
/// they ask (LobbyCore): how many there are, from where, how idle, and how much of what they were
/// sent they have yet to take. Single-threaded.
class LobbyServer {
public:
    /// Links served at once, and at most from one address.
    static constexpr size_t kMaxLinks = 256;
    static constexpr size_t kMaxLinksPerAddress = 32;
    /// A link that has not signed in is dropped after this much silence.
    static constexpr u32 kStrangerSilenceMs = 10'000;
    /// Reply bytes a link may leave untaken; past them its requests wait, and past
    /// kMaxHeldRequests of those the link is dropped.
    static constexpr size_t kMaxUnreadBytes = 1 << 20;
    static constexpr size_t kMaxHeldRequests = 16;
    /// Reply bytes untaken, request bytes held and requests still on their way in (the network
    /// library's, whole or in fragments), by all links together: past them, the link that has
    /// taken nothing for the longest is dropped to make room. The largest file fits.
    static constexpr size_t kMaxBytesInAll = 64u << 20;
    /// Handshakes that strangers begin and never finish hold the network library's slots for
    /// many seconds: when fewer than this many slots are free, those older than
    /// kHalfOpenGraceMs are given up, the oldest first.
    static constexpr size_t kMinFreeSlots = 32;
    static constexpr u32 kHalfOpenGraceMs = 1'000;

    explicit LobbyServer(LobbyOptions options);
    ~LobbyServer();
    LobbyServer(const LobbyServer&) = delete;
    LobbyServer& operator=(const LobbyServer&) = delete;

    /// False, with the reason in `error`, when the port cannot be opened.
    [[nodiscard]] bool Open(std::string& error);
    /// Serves what arrives within `uiWaitMs`.
    void Serve(u32 uiWaitMs);
    [[nodiscard]] u16 GetPort() const { return muiBoundPort; }

private:
    struct Link {
        LobbyCore::LinkId id = 0;
        u32 uiAddress = 0;
        u64 uiHeardMs = 0;   ///< when it last asked something, or connected
        size_t uiUnread = 0; ///< bytes of replies sent and not yet acknowledged
        u64 uiTookMs = 0;    ///< when it last took a reply, or connected
        std::deque<std::vector<u8>> held;
        size_t uiHeldBytes = 0;
    };

    void OnConnect(_ENetPeer* pPeer, u64 uiNowMs);
    void OnRequest(_ENetPeer* pPeer, std::span<const u8> frame, u64 uiNowMs);
    void Reply(_ENetPeer* pPeer, Link& link, std::span<const u8> frame, u64 uiNowMs);
    void ServeHeld(u64 uiNowMs);
    void DropStrangers(u64 uiNowMs);
    void DropHalfOpen(u64 uiNowMs);
    /// Drops the links that have taken nothing for the longest, all but `pKeep`, until `uiMore`
    /// bytes fit within kMaxBytesInAll or none is left that holds any.
    void MakeRoom(size_t uiMore, const _ENetPeer* pKeep);
    /// Ends the link at once; the core forgets it.
    void Drop(_ENetPeer* pPeer);
    /// The longest silent link of `uiAddress` (any address for 0), of those that have not signed
    /// in when `bStrangersOnly`; null when there is none.
    [[nodiscard]] _ENetPeer* Idlest(u32 uiAddress, bool bStrangersOnly) const;
    /// The longest silent link of the address that holds the most links, when that address
    /// holds more than `uiNewcomersShare`, the links that the newcomer's address would hold with
    /// it; null otherwise.
    [[nodiscard]] _ENetPeer* IdlestOfTheMostCrowded(size_t uiNewcomersShare) const;
    static void OnPacketFreed(_ENetPacket* pPacket);

    LobbyOptions mOptions;
    LobbyCore mCore;
    _ENetHost* mpHost = nullptr;
    std::map<_ENetPeer*, Link> mLinks;
    /// Slots whose handshake has begun: the handshake's id and when it was first seen.
    std::map<_ENetPeer*, std::pair<u32, u64>> mHandshakes;
    std::FILE* mpEventLog = nullptr;
    LobbyCore::LinkId muiNextLink = 1;
    u16 muiBoundPort = 0;
};
