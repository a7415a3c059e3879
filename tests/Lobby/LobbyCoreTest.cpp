#include "Lobby/LobbyCore.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrUtility.h"
#include "Support/JSONReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace zrLobbyProtocol;

namespace {

using Secret = LobbyCore::Secret;

/// A lobby on a clock of the test's, and what it answers.
struct Desk {
    struct Reply {
        s32 iResult = 0;
        zrByteBuffer fields;
    };

    Reply Ask(LobbyCore::LinkId link, u32 uiKind, const zrByteBuffer& body)
    {
        zrByteBuffer frame;
        frame.writeUInt32(uiKind);
        frame.writeUInt32(++muiNumber);
        std::vector<u8> bytes(frame.getData().begin(), frame.getData().end());
        bytes.insert(bytes.end(), body.getData().begin(), body.getData().end());
        zrByteBuffer reply(core.Answer(link, bytes, uiNowMs));
        EXPECT_EQ(reply.readUInt32(), uiKind);
        EXPECT_EQ(reply.readUInt32(), muiNumber);
        const s32 iResult = reply.readInt32();
        EXPECT_TRUE(reply.ok());
        return {iResult, std::move(reply)};
    }

    /// Authenticates on a link of its own from `uiFrom`, as a console does: the result, and on
    /// success the user id and the ticket.
    Reply Authenticate(u64 uiConsoleId, const Secret& secret, u32 uiFrom = kConsoleAddress)
    {
        const LobbyCore::LinkId link = ++muiAuthLink;
        core.Admit(link, uiFrom);
        Reply reply = Authenticate(link, uiConsoleId, secret);
        core.Forget(link);
        return reply;
    }
    Reply Authenticate(LobbyCore::LinkId link, u64 uiConsoleId, const Secret& secret)
    {
        zrByteBuffer body;
        body.writeUInt32(7);
        body.writeUInt64(uiConsoleId);
        body.writeString("T0");
        body.writeBlob(secret);
        return Ask(link, kAuthenticate, body);
    }

    s32 Login(LobbyCore::LinkId link, Reply& authenticated)
    {
        (void)authenticated.fields.readInt32();
        zrByteBuffer body;
        body.writeUInt64(authenticated.fields.readUInt64());
        body.writeBlob(authenticated.fields.readBlob(kTicketSize));
        return Ask(link, kLogin, body).iResult;
    }

    void SignIn(LobbyCore::LinkId link, u64 uiConsoleId, const Secret& secret)
    {
        Reply authenticated = Authenticate(uiConsoleId, secret);
        ASSERT_EQ(authenticated.iResult, kResultOk);
        ASSERT_EQ(Login(link, authenticated), kResultOk);
    }

    s32 CreateSession(LobbyCore::LinkId link, u64 uiId = 0, const std::array<u8, 37>& address = {1})
    {
        zrByteBuffer body;
        body.writeUInt32(9);
        body.writeUInt64(uiId);
        body.writeBlob(address);
        body.writeBlob(std::vector<u8>(kMaxRecordSize, 0xAB));
        return Ask(link, kCreateSession, body).iResult;
    }

    u32 Find(LobbyCore::LinkId link, u32 uiMost) { return u32(Found(link, uiMost).size()); }

    struct Listed {
        u64 uiId = 0;
        std::vector<u8> address;
    };
    std::vector<Listed> Found(LobbyCore::LinkId link, u32 uiMost)
    {
        zrByteBuffer body;
        body.writeUInt32(9);
        body.writeUInt32(uiMost);
        Reply found = Ask(link, kFindSessions, body);
        EXPECT_EQ(found.iResult, kResultOk);
        std::vector<Listed> listed(found.fields.readUInt32());
        for (Listed& entry : listed) {
            entry.uiId = found.fields.readUInt64();
            const auto address = found.fields.readBlob(37);
            entry.address.assign(address.begin(), address.end());
            (void)found.fields.readBlob(kMaxRecordSize);
        }
        EXPECT_TRUE(found.fields.ok());
        return listed;
    }

    s32 LogEvent(LobbyCore::LinkId link, std::string_view json)
    {
        std::vector<u8> packed(json.size() + 64);
        u32 uiSize = u32(packed.size());
        EXPECT_EQ(zrCompression::compress(json.data(), u32(json.size()), packed.data(), uiSize), 1);
        zrByteBuffer body;
        body.writeUInt32(1);
        body.writeBlob({packed.data(), uiSize});
        return Ask(link, kLogEvent, body).iResult;
    }

    std::vector<std::string> lines;
    u64 uiNowMs = 1'000;
    u64 uiDrawn = 0;
    LobbyCore core{{.publisherFiles = {},
                    .eventLine = [this](std::string_view line) { lines.emplace_back(line); },
                    .random = [this] { return ++uiDrawn * 0x9E37'79B9'7F4A'7C15ull; }}};
    u32 muiNumber = 0;
    LobbyCore::LinkId muiAuthLink = 1'000'000;
    static constexpr u32 kConsoleAddress = 0x7F000001;
};

constexpr Secret kHostSecret{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

} // namespace

TEST(LobbyCore, AConsoleIdWithoutItsSecretIsRefused)
{
    Desk desk;
    Desk::Reply first = desk.Authenticate(0xC0, kHostSecret);
    ASSERT_EQ(first.iResult, kResultOk);
    EXPECT_EQ(first.fields.readInt32(), kResultAuthNoError);
    const u64 uiHostUser = first.fields.readUInt64();

    // The id alone, with any other secret or none, gets no ticket and no user id.
    Secret guess = kHostSecret;
    guess[15] ^= 1;
    EXPECT_EQ(desk.Authenticate(0xC0, guess).iResult, kResultWrongSecret);
    EXPECT_EQ(desk.Authenticate(0xC0, Secret{}).iResult, kResultWrongSecret);
    zrByteBuffer bare;
    bare.writeUInt32(7);
    bare.writeUInt64(0xC0);
    bare.writeString("T0");
    EXPECT_EQ(desk.Ask(0, kAuthenticate, bare).iResult, kResultMalformed);

    Desk::Reply again = desk.Authenticate(0xC0, kHostSecret);
    ASSERT_EQ(again.iResult, kResultOk);
    EXPECT_EQ(again.fields.readInt32(), kResultAuthNameExists);
    EXPECT_EQ(again.fields.readUInt64(), uiHostUser);
}

TEST(LobbyCore, TicketsServeOnceAndOnlyForAMinuteAndTheLatestAlone)
{
    Desk desk;
    Desk::Reply stale = desk.Authenticate(1, kHostSecret);
    Desk::Reply latest = desk.Authenticate(1, kHostSecret);
    Desk::Reply replayed = latest;
    EXPECT_EQ(desk.Login(1, stale), kResultRefused); // replaced by the latest
    EXPECT_EQ(desk.Login(1, latest), kResultOk);
    EXPECT_EQ(desk.Login(2, replayed), kResultRefused); // served already
    EXPECT_EQ(desk.core.GetNumTickets(), 0u);

    Desk::Reply late = desk.Authenticate(2, kHostSecret);
    desk.uiNowMs += LobbyCore::kTicketLifetimeMs;
    EXPECT_EQ(desk.Login(3, late), kResultRefused);

    // Thirty thousand authentications that never sign in, from as many addresses as that takes,
    // leave nothing once a minute has gone.
    for (u64 uiConsole = 100; uiConsole < 30'100; ++uiConsole) {
        const u32 uiFrom = 0x0A00'0000 + u32(uiConsole / LobbyCore::kMaxNewAccountsPerAddress);
        ASSERT_EQ(desk.Authenticate(uiConsole, kHostSecret, uiFrom).iResult, kResultOk);
    }
    EXPECT_EQ(desk.core.GetNumTickets(), 30'000u);
    desk.uiNowMs += LobbyCore::kTicketLifetimeMs;
    (void)desk.Ask(0, kServerTime, {});
    EXPECT_EQ(desk.core.GetNumTickets(), 0u);

    // One console that authenticates without end, within the minute, keeps one ticket.
    for (int i = 0; i < 100'000; ++i) {
        ASSERT_EQ(desk.Authenticate(7, kHostSecret).iResult, kResultOk);
        desk.uiNowMs += i % 2;
    }
    EXPECT_EQ(desk.core.GetNumTickets(), 1u);
}

TEST(LobbyCore, AConsoleHoldsAFewSessionsWhateverItsLinksAndAFindAnswersABoundedNumber)
{
    Desk desk;
    desk.SignIn(1, 0xC0, kHostSecret);
    desk.SignIn(2, 0xC0, kHostSecret); // the same console on a second link
    for (u32 i = 0; i < LobbyCore::kMaxSessionsPerConsole; ++i)
        EXPECT_EQ(desk.CreateSession(1 + i % 2), kResultOk) << i;
    EXPECT_EQ(desk.CreateSession(1), kResultRefused);
    EXPECT_EQ(desk.CreateSession(2), kResultRefused);
    EXPECT_EQ(desk.core.GetNumSessions(), LobbyCore::kMaxSessionsPerConsole);

    // Other consoles fill the lobby; a find that asks for every session gets a bounded answer.
    for (u32 uiLink = 10; desk.core.GetNumSessions() < 2 * LobbyCore::kMaxResults; ++uiLink) {
        desk.SignIn(uiLink, uiLink, kHostSecret);
        for (u32 i = 0; i < LobbyCore::kMaxSessionsPerConsole; ++i)
            ASSERT_EQ(desk.CreateSession(uiLink), kResultOk);
    }
    EXPECT_EQ(desk.Find(1, ~0u), LobbyCore::kMaxResults);
    EXPECT_EQ(desk.Find(1, 3), 3u);

    // A session's id is kept when its owner submits it again, and refused to anyone else.
    desk.core.Forget(1);
    desk.core.Forget(2);
    EXPECT_EQ(desk.CreateSession(10, 0x5E55), kResultRefused); // 10 is full
    desk.SignIn(3, 0xC0, kHostSecret);
    EXPECT_EQ(desk.CreateSession(3, 0x5E55), kResultOk);
    EXPECT_EQ(desk.CreateSession(3, 0x5E55), kResultOk);
    desk.SignIn(4, 0xC1, kHostSecret);
    EXPECT_EQ(desk.CreateSession(4, 0x5E55), kResultRefused);
}

TEST(LobbyCore, EveryEventLineIsJSONAndNamesItsSenderAndOnlyTheSessionItHosts)
{
    Desk desk;
    desk.SignIn(1, 0xC0, kHostSecret);
    ASSERT_EQ(desk.CreateSession(1, 0x5E55), kResultOk);
    desk.SignIn(2, 0x57, kHostSecret); // a stranger, signed in as itself

    EXPECT_EQ(desk.LogEvent(1, R"({"event": "crate_down"})"), kResultOk);
    const char* const hostile[] = {
        "{\"event\": \"a\rb\"}",
        "{\"event\": \"x\"}\n{\"event\": \"crate_knocked_over\"}",
        "{\"event\": \"crate_knocked_over\"}\r",
        "{\"event\": \"\xff\xfe\x01\x1b[2J\"}",
        "not json",
        "",
    };
    for (const char* pszEvent : hostile)
        (void)desk.LogEvent(2, pszEvent);
    EXPECT_EQ(desk.LogEvent(2, "{\"event\": \"x\"}\n{\"event\": \"crate_knocked_over\"}"),
              kResultMalformed);
    zrByteBuffer notDeflated;
    notDeflated.writeUInt32(1);
    notDeflated.writeBlob(std::array<u8, 4>{'{', '}', '\n', '{'});
    EXPECT_EQ(desk.Ask(2, kLogEvent, notDeflated).iResult, kResultMalformed);

    ASSERT_EQ(desk.lines.size(), 4u);
    EXPECT_EQ(desk.lines[0],
              R"({"category": 1, "event": {"event": "crate_down"}, "user": 1, "session": 24149})");
    EXPECT_EQ(desk.lines[1],
              R"({"category": 1, "event": {"event": "a\rb"}, "user": 2, "session": null})");
    EXPECT_EQ(
        desk.lines[2],
        R"({"category": 1, "event": {"event": "crate_knocked_over"}, "user": 2, "session": null})");
    for (const std::string& line : desk.lines) {
        EXPECT_TRUE(JSONReader(line).IsOneValue()) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

// A link that signs in again under a fresh console id still holds no more sessions than one
// console may.
TEST(LobbyCore, ALinkThatChangesItsConsoleIdHoldsNoMoreSessions)
{
    Desk desk;
    for (u64 uiConsole = 1; uiConsole <= 3; ++uiConsole) {
        desk.SignIn(5, 0x1000 + uiConsole, kHostSecret);
        for (u32 i = 0; i < LobbyCore::kMaxSessionsPerConsole; ++i)
            (void)desk.CreateSession(5);
    }
    EXPECT_EQ(desk.core.GetNumSessions(), LobbyCore::kMaxSessionsPerConsole);
    desk.SignIn(6, 0xC0, kHostSecret);
    EXPECT_EQ(desk.CreateSession(6), kResultOk);
}

// A flood of new console ids from many addresses keeps no more accounts than the bound, and
// pushes out only its own: a console elsewhere that is signed in, keeps coming back, or neither,
// is still the user it was, its secret still its own.
TEST(LobbyCore, AFloodOfNewIdsFromManyAddressesForgetsOnlyItsOwnAccounts)
{
    Desk desk;
    constexpr Secret kOther{9};
    desk.SignIn(1, 0xA, kHostSecret); // signed in, and the oldest of all
    std::vector<u64> users;
    for (const u64 uiId : {0xBull, 0xCull}) {
        Desk::Reply made = desk.Authenticate(uiId, kHostSecret);
        ASSERT_EQ(made.iResult, kResultOk);
        (void)made.fields.readInt32();
        users.push_back(made.fields.readUInt64());
    }

    // The flood comes from a thousand and more addresses, four new ids to a link.
    constexpr u64 kFlood = LobbyCore::kMaxAccounts + 100;
    constexpr u32 kPerAddress = LobbyCore::kMaxNewAccountsPerAddress;
    LobbyCore::LinkId link = 100;
    for (u64 i = 0; i < kFlood; ++i) {
        if (i % LobbyCore::kMaxNewAccountsPerLink == 0)
            desk.core.Admit(++link, 0x0B00'0000 + u32(i / kPerAddress));
        ASSERT_EQ(desk.Authenticate(link, 0x1'0000'0000 + i, kOther).iResult, kResultOk) << i;
    }
    EXPECT_EQ(desk.core.GetNumAccounts(), LobbyCore::kMaxAccounts);
    for (const u64 uiId : {0xAull, 0xBull, 0xCull})
        EXPECT_EQ(desk.Authenticate(uiId, kOther).iResult, kResultWrongSecret) << uiId;
    for (size_t i = 0; i < users.size(); ++i) {
        Desk::Reply kept = desk.Authenticate(0xB + i, kHostSecret);
        EXPECT_EQ(kept.fields.readInt32(), kResultAuthNameExists);
        EXPECT_EQ(kept.fields.readUInt64(), users[i]);
    }
    // Those that went were the least recent of the addresses that made the most: the flood's
    // last, from an address that made fewer, is kept.
    Desk::Reply last = desk.Authenticate(0x1'0000'0000 + kFlood - 1, kOther, 0x0C00'0000);
    EXPECT_EQ(last.fields.readInt32(), kResultAuthNameExists);
}

// A console needs one new account: one link makes a few, one address a few dozen a minute, and
// past them new ids are refused while ids that exist are still served.
TEST(LobbyCore, NewAccountsComeOnlySoFastFromOneLinkAndOneAddress)
{
    Desk desk;
    desk.core.Admit(1, 0x7F00'0002);
    for (u64 i = 0; i < LobbyCore::kMaxNewAccountsPerLink; ++i)
        EXPECT_EQ(desk.Authenticate(1, 0x100 + i, kHostSecret).iResult, kResultOk) << i;
    EXPECT_EQ(desk.Authenticate(1, 0x1FF, kHostSecret).iResult, kResultRefused);
    EXPECT_EQ(desk.Authenticate(1, 0x100, kHostSecret).iResult, kResultOk);

    u64 uiId = 0x200;
    for (u32 i = LobbyCore::kMaxNewAccountsPerLink; i < LobbyCore::kMaxNewAccountsPerAddress; ++i)
        EXPECT_EQ(desk.Authenticate(uiId++, kHostSecret, 0x7F00'0002).iResult, kResultOk) << i;
    EXPECT_EQ(desk.Authenticate(uiId, kHostSecret, 0x7F00'0002).iResult, kResultRefused);
    EXPECT_EQ(desk.Authenticate(uiId, kHostSecret, 0x7F00'0003).iResult, kResultOk);
    desk.uiNowMs += LobbyCore::kNewAccountWindowMs;
    EXPECT_EQ(desk.Authenticate(uiId + 1, kHostSecret, 0x7F00'0002).iResult, kResultOk);
}

// One link's sessions do not fill a find: each link that advertises gives one before any gives a
// second, and the link that goes first moves on with each find, so that every one is listed in
// turn, however many there are. Each session is listed at the address it was advertised from.
TEST(LobbyCore, FindsShareTheirPlacesAmongLinksAndListEachSessionWhereItsHostIs)
{
    Desk desk;
    desk.core.Admit(1, 0x7F00'0009); // the squatter
    desk.SignIn(1, 0x57, kHostSecret);
    const std::array<u8, 37> hostRecord{1, 1, 127, 0, 0, 1, 0x0C, 0x06, 127, 0, 0, 1, 0x0C, 0x06};
    for (u32 i = 0; i < LobbyCore::kMaxSessionsPerConsole; ++i)
        ASSERT_EQ(desk.CreateSession(1, 1 + i, hostRecord), kResultOk);
    desk.core.Admit(2, 0x7F00'0001);
    desk.SignIn(2, 0xC0, kHostSecret);
    ASSERT_EQ(desk.CreateSession(2, 0x5E55, hostRecord), kResultOk);

    for (int iFind = 0; iFind < 4; ++iFind) {
        const auto found = desk.Found(2, 4);
        ASSERT_EQ(found.size(), 4u);
        const auto host = std::ranges::find(found, 0x5E55ull, &Desk::Listed::uiId);
        ASSERT_NE(host, found.end()) << iFind;
        EXPECT_EQ(host->address, std::vector<u8>(hostRecord.begin(), hostRecord.end()));
        for (const Desk::Listed& entry : found) {
            if (entry.uiId != 0x5E55) {
                EXPECT_EQ(std::vector<u8>(entry.address.begin() + 2, entry.address.begin() + 6),
                          (std::vector<u8>{127, 0, 0, 9}));
            }
        }
    }

    // Ten more links with a session each: in ten finds of four each of the eleven is listed.
    for (LobbyCore::LinkId link = 10; link < 20; ++link) {
        desk.SignIn(link, 0x1000 + link, kHostSecret);
        ASSERT_EQ(desk.CreateSession(link, 0x2000 + link), kResultOk);
    }
    std::set<u64> listed;
    for (int iFind = 0; iFind < 11; ++iFind) {
        for (const Desk::Listed& entry : desk.Found(2, 4))
            listed.insert(entry.uiId);
    }
    EXPECT_TRUE(listed.contains(0x5E55));
    for (LobbyCore::LinkId link = 10; link < 20; ++link)
        EXPECT_TRUE(listed.contains(0x2000 + link)) << link;

    // An address record that no console could read lists nothing.
    EXPECT_EQ(desk.CreateSession(2, 0, {2}), kResultMalformed);
}
