#pragma once

#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrCommonAddr.h"

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What the lobby holds (accounts, tickets, advertised sessions) and how it answers one request,
/// apart from the wire that brings it: the server numbers its links and hands each request here.
/// Everything a stranger can make it keep is bounded: a ticket lives a minute, a console holds a
/// few sessions, an answer lists a bounded number of entries, and so many accounts are kept.
/// Single-threaded; times are milliseconds of one steady clock that the caller reads.
class LobbyCore {
public:
    using LinkId = u32;
    using Secret = std::array<u8, 16>;

    /// A ticket that has not served within this time no longer does.
    static constexpr u64 kTicketLifetimeMs = 60'000;
    /// Sessions that one console may advertise at a time, whatever its links.
    static constexpr u32 kMaxSessionsPerConsole = 4;
    /// Entries a find or a file listing answers with at most, whatever it asked for.
    static constexpr u32 kMaxResults = 64;
    /// Accounts kept at most, some 130 bytes each. A new id past them takes the place of the
    /// account that authenticated least recently and has no link signed in under it.
    static constexpr size_t kMaxAccounts = 65'536;

    struct Options {
        std::filesystem::path publisherFiles; ///< the one directory files are served from
        /// Receives each event-log line, without its line break; none when empty.
        std::function<void(std::string_view)> eventLine;
        /// Draws the tickets and session ids; the host's entropy when empty.
        std::function<u64()> random;
    };

    explicit LobbyCore(Options options);

    /// The reply frame to one request frame of `link`; empty for a frame too short to be one.
    [[nodiscard]] std::vector<u8> Answer(LinkId link, std::span<const u8> frame, u64 uiNowMs);
    /// The link has ended: its sign-in and its sessions go with it.
    void Forget(LinkId link);
    [[nodiscard]] bool IsSignedIn(LinkId link) const;

    [[nodiscard]] size_t GetNumTickets() const { return mTickets.size(); }
    [[nodiscard]] size_t GetNumSessions() const { return mSessions.size(); }
    [[nodiscard]] size_t GetNumAccounts() const { return mAccounts.size(); }

private:
    struct Account {
        u64 uiUserId = 0;
        Secret secret{};
        std::list<u64>::iterator used; ///< its place in `mAccountsByUse`
    };
    struct Ticket {
        u64 uiUserId = 0;
        u64 uiExpiresMs = 0;
    };
    struct Session {
        u32 uiVersion = 0;
        LinkId owner = 0;
        u64 uiOwnerUser = 0;
        std::array<u8, zrCommonAddr::kRecordSize> hostAddress{};
        std::vector<u8> record;
        u32 uiPlayers = 0;
    };
    using TicketBytes = std::array<u8, 16>;

    s32 Authenticate(zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs);
    s32 Login(LinkId link, zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs);
    s32 CreateSession(LinkId link, zrByteBuffer& in, zrByteBuffer& out);
    s32 UpdateSession(LinkId link, zrByteBuffer& in);
    s32 DeleteSession(LinkId link, zrByteBuffer& in);
    s32 FindSessions(zrByteBuffer& in, zrByteBuffer& out) const;
    s32 LogEvent(LinkId link, zrByteBuffer& in);
    s32 ListFiles(zrByteBuffer& in, zrByteBuffer& out) const;
    s32 GetFile(zrByteBuffer& in, zrByteBuffer& out) const;
    void DropExpiredTickets(u64 uiNowMs);
    /// Makes room for one more account when the store is full.
    void ForgetLeastRecentAccount();
    [[nodiscard]] u64 Draw();

    Options mOptions;
    std::map<LinkId, u64> mSignedIn;    ///< link -> user id
    std::map<u64, Account> mAccounts;   ///< console id -> account
    std::list<u64> mAccountsByUse;      ///< console ids, least recently authenticated first
    std::map<u64, TicketBytes> mIssued; ///< user id -> its one live ticket
    std::map<TicketBytes, Ticket> mTickets;
    std::deque<std::pair<u64, TicketBytes>> mExpiry; ///< issue order
    std::map<u64, Session> mSessions;
    u64 muiNextUserId = 1;
    u32 muiNextConnectionId = 1;
};
