#pragma once

#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrCommonAddr.h"

#include <array>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What the lobby holds (accounts, tickets, advertised sessions) and how it answers one request,
/// apart from the wire that brings it: the server numbers its links and hands each request here.
/// Everything a stranger can make it keep is bounded: a ticket lives a minute, a console holds a
/// few sessions, an answer lists a bounded number of entries, and so many accounts are kept, made
/// only so fast from one link and one address.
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
    /// Accounts kept at most, some 150 bytes each. A new id past them takes the place of an
    /// account of the address that made the most: the one of them that authenticated least
    /// recently and has no link signed in under it.
    static constexpr size_t kMaxAccounts = 65'536;
    /// New accounts that one link may make, and one address in each kNewAccountWindowMs: a
    /// console needs one. Past them a new id is refused; ids that exist are still served.
    static constexpr u32 kMaxNewAccountsPerLink = 4;
    static constexpr u32 kMaxNewAccountsPerAddress = 64;
    static constexpr u64 kNewAccountWindowMs = 60'000;

    struct Options {
        std::filesystem::path publisherFiles; ///< the one directory files are served from
        /// Receives each event-log line, without its line break; none when empty.
        std::function<void(std::string_view)> eventLine;
        /// Draws the tickets and session ids; the host's entropy when empty.
        std::function<u64()> random;
    };

    explicit LobbyCore(Options options);

    /// A link has come from `uiAddress` (IPv4, host order). A link never admitted counts as
    /// coming from address 0.
    void Admit(LinkId link, u32 uiAddress);
    /// The reply frame to one request frame of `link`; empty for a frame too short to be one.
    [[nodiscard]] std::vector<u8> Answer(LinkId link, std::span<const u8> frame, u64 uiNowMs);
    /// The link has ended: its sign-in, its sessions and its address go with it.
    void Forget(LinkId link);
    [[nodiscard]] bool IsSignedIn(LinkId link) const;

    /// Tickets that the lobby keeps books of, until each serves, is replaced or expires.
    [[nodiscard]] size_t GetNumTickets() const { return mExpiry.size(); }
    [[nodiscard]] size_t GetNumSessions() const { return mSessions.size(); }
    [[nodiscard]] size_t GetNumAccounts() const { return mAccounts.size(); }

private:
    struct Account {
        u64 uiUserId = 0;
        Secret secret{};
        u32 uiAddress = 0;             ///< of the link that made it
        std::list<u64>::iterator used; ///< its place in its address's `mAccountsByUse`
    };
    struct LinkInfo {
        u32 uiAddress = 0;
        u32 uiNewAccounts = 0; ///< made by this link
    };
    /// New accounts made from one address in the window that began at `uiStartMs`.
    struct Window {
        u64 uiStartMs = 0;
        u32 uiCount = 0;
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
        u64 uiSerial = 0; ///< creation order
    };
    using TicketBytes = std::array<u8, 16>;

    s32 Authenticate(LinkId link, zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs);
    s32 Login(LinkId link, zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs);
    s32 CreateSession(LinkId link, zrByteBuffer& in, zrByteBuffer& out);
    s32 UpdateSession(LinkId link, zrByteBuffer& in);
    s32 DeleteSession(LinkId link, zrByteBuffer& in);
    s32 FindSessions(zrByteBuffer& in, zrByteBuffer& out);
    s32 LogEvent(LinkId link, zrByteBuffer& in);
    s32 ListFiles(zrByteBuffer& in, zrByteBuffer& out) const;
    s32 GetFile(zrByteBuffer& in, zrByteBuffer& out) const;
    void DropExpiredTickets(u64 uiNowMs);
    void DropTicket(std::map<TicketBytes, Ticket>::iterator ticket);
    /// Whether `link` may make one more account now; counts it when so.
    [[nodiscard]] bool MayMakeAccount(LinkId link, u64 uiNowMs);
    /// Makes room for one more account when the store is full.
    void ForgetAnAccount();
    /// Files one account more (`iChange` +1, once it is in `mAccountsByUse`) or fewer (-1, once
    /// it is out) for `uiAddress` in `mAddressesByAccounts`.
    void CountAccount(u32 uiAddress, int iChange);
    [[nodiscard]] bool IsInUse(u64 uiUserId) const;
    [[nodiscard]] u64 Draw();

    Options mOptions;
    std::map<LinkId, u64> mSignedIn; ///< link -> user id
    std::map<LinkId, LinkInfo> mLinks;
    std::map<u64, Account> mAccounts; ///< console id -> account
    /// Address -> the console ids of the accounts made from there, least recently authenticated
    /// first; and the addresses by how many they hold.
    std::map<u32, std::list<u64>> mAccountsByUse;
    std::set<std::pair<size_t, u32>> mAddressesByAccounts;
    std::map<u32, Window> mNewAccounts;
    std::map<u64, TicketBytes> mIssued; ///< user id -> its one live ticket
    std::map<TicketBytes, Ticket> mTickets;
    std::set<std::pair<u64, TicketBytes>> mExpiry; ///< each live ticket by when it expires
    std::map<u64, Session> mSessions;
    u64 muiNextUserId = 1;
    u64 muiNextSerial = 1;
    u64 muiFinds = 0;
    u32 muiNextConnectionId = 1;
};
