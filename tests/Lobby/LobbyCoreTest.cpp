#include "Lobby/LobbyCore.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrUtility.h"
#include "Support/JSONReader.h"

#include <gtest/gtest.h>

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

    /// Authenticates: the result, and on success the user id and the ticket.
    Reply Authenticate(u64 uiConsoleId, const Secret& secret)
    {
        zrByteBuffer body;
        body.writeUInt32(7);
        body.writeUInt64(uiConsoleId);
        body.writeString("T0");
        body.writeBlob(secret);
        return Ask(0, kAuthenticate, body);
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

    s32 CreateSession(LobbyCore::LinkId link, u64 uiId = 0)
    {
        zrByteBuffer body;
        body.writeUInt32(9);
        body.writeUInt64(uiId);
        body.writeBlob(std::array<u8, 37>{1});
        body.writeBlob(std::vector<u8>(kMaxRecordSize, 0xAB));
        return Ask(link, kCreateSession, body).iResult;
    }

    u32 Find(LobbyCore::LinkId link, u32 uiMost)
    {
        zrByteBuffer body;
        body.writeUInt32(9);
        body.writeUInt32(uiMost);
        Reply found = Ask(link, kFindSessions, body);
        EXPECT_EQ(found.iResult, kResultOk);
        return found.fields.readUInt32();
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

    // Thirty thousand authentications that never sign in leave nothing once a minute has gone.
    for (u64 uiConsole = 100; uiConsole < 30'100; ++uiConsole)
        ASSERT_EQ(desk.Authenticate(uiConsole, kHostSecret).iResult, kResultOk);
    EXPECT_EQ(desk.core.GetNumTickets(), 30'000u);
    desk.uiNowMs += LobbyCore::kTicketLifetimeMs;
    (void)desk.Ask(0, kServerTime, {});
    EXPECT_EQ(desk.core.GetNumTickets(), 0u);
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

// A flood of new console ids keeps no more accounts than the bound, and a console that is signed in
// or keeps coming back is still the user it was, its secret still its own.
TEST(LobbyCore, AFloodOfNewIdsForgetsOnlyTheLeastRecentAccountsThatNobodyIsSignedInUnder)
{
    Desk desk;
    constexpr Secret kOther{9};
    desk.SignIn(1, 0xA, kHostSecret); // signed in, and the oldest of all
    Desk::Reply quiet = desk.Authenticate(0xB, kHostSecret);
    ASSERT_EQ(quiet.iResult, kResultOk);
    (void)quiet.fields.readInt32();
    const u64 uiQuietUser = quiet.fields.readUInt64();
    Desk::Reply regular = desk.Authenticate(0xC, kHostSecret);
    ASSERT_EQ(regular.iResult, kResultOk);
    (void)regular.fields.readInt32();
    const u64 uiRegularUser = regular.fields.readUInt64();

    for (u64 i = 0; i < LobbyCore::kMaxAccounts + 100; ++i) {
        ASSERT_EQ(desk.Authenticate(0x1'0000'0000 + i, kOther).iResult, kResultOk);
        if (i % 1000 == 0) {
            Desk::Reply again = desk.Authenticate(0xC, kHostSecret);
            EXPECT_EQ(again.fields.readInt32(), kResultAuthNameExists);
            EXPECT_EQ(again.fields.readUInt64(), uiRegularUser);
        }
    }
    EXPECT_LE(desk.core.GetNumAccounts(), LobbyCore::kMaxAccounts);
    for (const u64 uiId : {0xAull, 0xCull}) {
        EXPECT_EQ(desk.Authenticate(uiId, kOther).iResult, kResultWrongSecret) << uiId;
        Desk::Reply kept = desk.Authenticate(uiId, kHostSecret);
        EXPECT_EQ(kept.fields.readInt32(), kResultAuthNameExists) << uiId;
    }
    // The one that neither signed in nor came back is taken as new, under its own secret again.
    Desk::Reply back = desk.Authenticate(0xB, kHostSecret);
    EXPECT_EQ(back.fields.readInt32(), kResultAuthNoError);
    EXPECT_NE(back.fields.readUInt64(), uiQuietUser);
    desk.SignIn(2, 0xB, kHostSecret);
}
