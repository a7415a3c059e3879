// The sample's online pair, and a console alone, at a lobby where a stranger who has read how the
// lobby works tries to keep them from playing: by squatting the finds, by copying the host's
// session, by taking every link, and by claiming a console's id.

#include "EndToEnd/Tarrow.h"
#include "LobbyProcess.h"
#include "Platform/Online/zrBitBuffer.h"
#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrCommonAddr.h"
#include "Platform/Online/zrConnection.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrMessage.h"
#include "Platform/Online/zrNetImpl.h"
#include "RawLink.h"
#include "Support/FreePort.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using namespace zrLobbyProtocol;

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 kLoopback = 0x7F000001;
/// What the sample's consoles advertise and ask for: the engine's base and the logic's version.
constexpr u32 kSampleMatchMakingVersion = 0x0004'0003;

/// The sample's online pair at a lobby of its own: a host that stands still, and a guest started
/// once the lobby lists the host's game, that finds and joins it.
class Pair {
public:
    Pair()
    {
        std::filesystem::create_directories(mDir.Path() / "files");
        mLobby =
            std::make_unique<LobbyProcess>(mDir.Path() / "events.jsonl", mDir.Path() / "files");
    }

    [[nodiscard]] u16 LobbyPort() const { return mLobby->Port(); }
    [[nodiscard]] std::filesystem::path Path(const std::string& name) const
    {
        return mDir.Path() / name;
    }

    /// The id that the console `who` keeps in its storage.
    [[nodiscard]] u64 StoredId(const std::string& who) const
    {
        u64 uiId = 0;
        for (const char c : ReadText(Path(who) / "online-id"))
            uiId = uiId << 8 | u8(c);
        return uiId;
    }

    /// Starts a console; `who` names its storage and its input.
    std::unique_ptr<Tarrow> Start(const std::string& who, const char* pszRole, int iFrames = 560)
    {
        std::ofstream(Path(who + ".input")) << "0 0 press a\n10 0 release a\n";
        return std::make_unique<Tarrow>(std::vector<std::string>{
            "--headless", "--virtual-clock", "--mute", "--frames", std::to_string(iFrames),
            "--input", Path(who + ".input"), "--storage", Path(who), "--net-port",
            std::to_string(FreePort()), "--lobby", "127.0.0.1:" + std::to_string(LobbyPort()),
            pszRole});
    }

    /// Waits, in real time, for the console to print this, doing `meanwhile` now and then.
    static bool Prints(const Tarrow& console, const std::string& text,
                       const std::function<void()>& meanwhile = {}, int iSeconds = 120)
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(iSeconds);
        while (Clock::now() < end) {
            if (console.Out().find(text) != std::string::npos)
                return true;
            if (meanwhile)
                meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    /// Runs the pair, the guest started once the lobby lists the host's game and `beforeGuest`
    /// has run; true when the guest joined. `meanwhile` runs now and then throughout.
    bool Play(const std::function<void()>& beforeGuest, const std::function<void()>& meanwhile,
              int iHostFrames = 560, int iGuestFrames = 520)
    {
        host = Start("host", "-Host", iHostFrames);
        if (!Prints(*host, "The lobby lists the courtyard.", meanwhile))
            return false;
        if (beforeGuest)
            beforeGuest();
        guest = Start("guest", "-Join", iGuestFrames);
        return Prints(*guest, "Joined the host's game", meanwhile);
    }

    std::unique_ptr<Tarrow> host, guest;

private:
    TempDir mDir;
    std::unique_ptr<LobbyProcess> mLobby;
};

class StrangersAtTheLobby : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(enet_initialize(), 0); }
    void TearDown() override { enet_deinitialize(); }
};

/// A session record that reads as no game: a guest skips it.
zrByteBuffer Squat(u64 uiId, u16 uiPort)
{
    zrByteBuffer body;
    body.writeUInt32(kSampleMatchMakingVersion);
    body.writeUInt64(uiId);
    body.writeBlob(zrCommonAddr(kLoopback, uiPort).toRecord());
    body.writeBlob(std::vector<u8>(64, 0xEE));
    return body;
}

/// A find of every session of the sample's version: each one's id, address record and record.
struct Found {
    u64 uiId;
    std::vector<u8> address, record;
};
std::vector<Found> Find(RawLink& link)
{
    zrByteBuffer ask;
    ask.writeUInt32(kSampleMatchMakingVersion);
    ask.writeUInt32(64);
    zrByteBuffer answer;
    EXPECT_EQ(link.Ask(kFindSessions, ask, &answer), kResultOk);
    std::vector<Found> found(answer.readUInt32());
    for (Found& session : found) {
        session.uiId = answer.readUInt64();
        const std::span<const u8> address = answer.readBlob();
        session.address.assign(address.begin(), address.end());
        const std::span<const u8> record = answer.readBlob();
        session.record.assign(record.begin(), record.end());
    }
    EXPECT_TRUE(answer.ok());
    return found;
}

/// A stranger's console on a port of its own that takes the connection of anyone who holds the
/// key of a session found at the lobby, and answers every join request with `answer`.
class FalseHost : zrDispatchInterceptor {
public:
    FalseHost(const Found& session, std::vector<u8> answer) : mAnswer(std::move(answer))
    {
        zrNetStartParams params;
        params.m_gamePort = FreePort();
        params.m_bindAddress = kLoopback;
        EXPECT_TRUE(mNet.start(params));
        mNet.pump();
        // The record: session id, host address, game type, most and current players, then the
        // engine's blob, which begins with the key.
        zrByteBuffer record(session.record);
        const u64 uiRecordId = record.readUInt64();
        (void)record.readBlob();
        for (int i = 0; i < 3; ++i)
            (void)record.readUInt32();
        zrByteBuffer engine(record.readBlob());
        const std::span<const u8> keyBytes = engine.readBlob(16);
        EXPECT_TRUE(engine.ok() && keyBytes.size() == 16);
        zrSecurityKey key;
        std::ranges::copy(keyBytes, key.m_bytes.begin());
        // A guest joins under the id of the session that it found, or that its record names.
        for (const u64 uiId : {session.uiId, uiRecordId, kCopyId})
            (void)mNet.getSocketRouter().getKeyMap().registerKey(zrSecurityID::fromSessionId(uiId),
                                                                 key);
        mNet.getConnectionStore().registerDispatchInterceptor(this);
    }
    ~FalseHost() override
    {
        mNet.getConnectionStore().unregisterDispatchInterceptor(this);
        mNet.stop();
    }
    FalseHost(const FalseHost&) = delete;
    FalseHost& operator=(const FalseHost&) = delete;

    static constexpr u64 kCopyId = 0xC0B1'0001;
    /// The copy of the host's session that leads here.
    [[nodiscard]] zrByteBuffer Copy(const Found& session) const
    {
        zrByteBuffer copy;
        copy.writeUInt32(kSampleMatchMakingVersion);
        copy.writeUInt64(kCopyId);
        copy.writeBlob(mNet.getLocalCommonAddr()->toRecord());
        copy.writeBlob(session.record);
        return copy;
    }
    void Pump()
    {
        (void)mNet.receiveAll();
        mNet.dispatchAll();
        (void)mNet.sendAll();
    }
    [[nodiscard]] u32 Answered() const { return muiAnswered; }

private:
    bool accept(const zrReceivedMessage& message) override
    {
        if (message.getMessage()->getType() != kJoinRequest)
            return false;
        ++muiAnswered;
        (void)message.getConnection()->send(
            zrReference<zrMessage>(new zrMessage(kJoinReply, mAnswer.data(), u32(mAnswer.size()))),
            true);
        return true;
    }

    static constexpr u16 kJoinRequest = 10, kJoinReply = 11;
    zrNetImpl mNet;
    std::vector<u8> mAnswer;
    u32 muiAnswered = 0;
};

} // namespace

// A stranger lists a copy of the host's session that leads to a console of its own, which refuses
// every guest, or answers with a reply that does not read; the lobby lists the copy first. The
// guest is turned away there, or hears nothing it can read, tries the next courtyard of its find,
// and joins the host.
TEST_F(StrangersAtTheLobby, AGuestTurnedAwayByACopyOfTheHostsSessionJoinsTheHost)
{
    const auto Answer = [](bool bAccepted, u32 uiBits) {
        zrBitBuffer reply;
        reply.writeBool(bAccepted);
        for (u32 i = 0; i < uiBits; ++i)
            reply.writeBool(true);
        const std::span<const u8> bytes = reply.getData();
        return std::vector<u8>(bytes.begin(), bytes.end());
    };
    const struct {
        const char* pszName;
        std::vector<u8> answer;
        const char* pszSays;
    } cases[] = {
        {"refused", Answer(false, 0), "The host refused to let this console join."},
        {"cut short", Answer(true, 40), "The courtyard did not answer; trying another."},
    };
    for (const auto& each : cases) {
        Pair pair;
        RawLink copier(pair.LobbyPort(), kLoopback);
        ASSERT_TRUE(copier.IsOpen());
        ASSERT_NO_FATAL_FAILURE(copier.SignIn(0xC0B1));
        std::unique_ptr<FalseHost> falseHost;
        const bool bJoined = pair.Play(
            [&] {
                const std::vector<Found> found = Find(copier);
                ASSERT_EQ(found.size(), 1u);
                falseHost = std::make_unique<FalseHost>(found[0], each.answer);
                ASSERT_EQ(copier.Ask(kCreateSession, falseHost->Copy(found[0])), kResultOk);
            },
            [&] {
                copier.Pump();
                if (falseHost)
                    falseHost->Pump();
            },
            800, 760);
        ASSERT_TRUE(pair.guest) << each.pszName;
        EXPECT_TRUE(bJoined) << each.pszName << pair.guest->Out();
        EXPECT_THAT(pair.guest->Out(), testing::HasSubstr(each.pszSays)) << each.pszName;
        EXPECT_GE(falseHost->Answered(), 1u) << each.pszName;
        EXPECT_EQ(pair.guest->Wait().iStatus, 0) << each.pszName;
        EXPECT_EQ(pair.host->Wait().iStatus, 0) << each.pszName;
    }
}

// A signed-in stranger copies the host's session four times under ids of its own, each at a port
// of its own address where nothing answers, and has the lobby list its copies first: the guest
// tries a copy, hears nothing, tries the next, and joins the host.
TEST_F(StrangersAtTheLobby, AGuestJoinsTheHostPastCopiesOfItsSessionThatLeadNowhere)
{
    Pair pair;
    RawLink copier(pair.LobbyPort(), kLoopback);
    ASSERT_TRUE(copier.IsOpen());
    ASSERT_NO_FATAL_FAILURE(copier.SignIn(0xC0B1));
    const bool bJoined = pair.Play(
        [&] {
            const std::vector<Found> found = Find(copier);
            ASSERT_EQ(found.size(), 1u);
            for (u16 uiPort = 9; uiPort <= 12; ++uiPort) {
                zrByteBuffer copy;
                copy.writeUInt32(kSampleMatchMakingVersion);
                copy.writeUInt64(0xC0B1'0000 + uiPort);
                copy.writeBlob(zrCommonAddr(kLoopback, uiPort).toRecord());
                copy.writeBlob(found[0].record);
                ASSERT_EQ(copier.Ask(kCreateSession, copy), kResultOk) << uiPort;
            }
        },
        [&] { copier.Pump(); }, 800, 760);
    ASSERT_TRUE(pair.guest);
    EXPECT_TRUE(bJoined) << pair.guest->Out();
    EXPECT_THAT(pair.guest->Out(), testing::HasSubstr("did not answer; trying another"));
    EXPECT_EQ(pair.guest->Wait().iStatus, 0);
    EXPECT_EQ(pair.host->Wait().iStatus, 0);
}

// A signed-in stranger advertises as many sessions as one console may, under the ids that come
// first, before the guest asks: the guest's find of four still lists the host, and it joins.
TEST_F(StrangersAtTheLobby, AGuestFindsAndJoinsTheHostWhileAStrangerSquatsTheFirstIds)
{
    Pair pair;
    RawLink squatter(pair.LobbyPort(), kLoopback);
    ASSERT_TRUE(squatter.IsOpen());
    ASSERT_NO_FATAL_FAILURE(squatter.SignIn(0x5717));
    const Clock::time_point start = Clock::now();
    const bool bJoined = pair.Play(
        [&] {
            for (u64 uiId = 1; uiId <= 4; ++uiId)
                ASSERT_EQ(squatter.Ask(kCreateSession, Squat(uiId, 9)), kResultOk) << uiId;
        },
        [&] { squatter.Pump(); });
    EXPECT_TRUE(bJoined) << pair.guest->Out();
    RecordProperty("seconds_to_join",
                   std::to_string(std::chrono::duration<double>(Clock::now() - start).count()));
    const RunResult guest = pair.guest->Wait();
    const RunResult host = pair.host->Wait();
    EXPECT_EQ(guest.iStatus, 0) << guest.err;
    EXPECT_EQ(host.iStatus, 0) << host.err;

    // Neither console's id shows where others read: on its output or in the lobby's log.
    const std::string log = ReadText(pair.Path("events.jsonl"));
    EXPECT_THAT(log, testing::HasSubstr("session_start"));
    for (const std::string who : {"host", "guest"}) {
        const std::string id = std::to_string(pair.StoredId(who));
        EXPECT_THAT(log, testing::Not(testing::HasSubstr(id))) << who;
        EXPECT_THAT((who == "host" ? host : guest).out, testing::Not(testing::HasSubstr(id)))
            << who;
    }
}

// Every link that the lobby serves is taken, each from an address of its own and signed in: the
// host still signs in and advertises, and the guest finds it and joins.
TEST_F(StrangersAtTheLobby, APairSignsInAndPlaysWhileStrangersHoldEveryLinkFromManyAddresses)
{
    Pair pair;
    std::vector<std::unique_ptr<RawLink>> crowd;
    for (u32 i = 0; i < 256; ++i) {
        crowd.push_back(std::make_unique<RawLink>(pair.LobbyPort(), kLoopback + 0x100 + i));
        ASSERT_TRUE(crowd.back()->IsOpen()) << i;
        ASSERT_NO_FATAL_FAILURE(crowd.back()->SignIn(0x1000 + i)) << i;
    }
    const bool bJoined = pair.Play({}, [&] {
        for (auto& link : crowd)
            link->Pump();
    });
    EXPECT_TRUE(bJoined) << pair.host->Out() << (pair.guest ? pair.guest->Out() : "");
    if (pair.guest) {
        EXPECT_EQ(pair.guest->Wait().iStatus, 0);
    }
    EXPECT_EQ(pair.host->Wait().iStatus, 0);
}

// A console's id is as good as its account's name, and it does not show on the console's output.
// A stranger's flood of new accounts pushes out
// no real console's account, so the stranger cannot claim the id afterwards; and a console whose
// id was claimed anyway goes on under a new one.
TEST_F(StrangersAtTheLobby, AConsoleKeepsItsIdToItselfKeepsItsAccountThroughAFloodAndRecovers)
{
    Pair pair;
    const auto StoredId = [&](const std::string& who) { return pair.StoredId(who); };
    const auto SignsIn = [&](const std::string& who, std::string* pOut = nullptr) {
        auto console = pair.Start(who, "-Join", 200);
        const bool bIn = Pair::Prints(*console, "On the online services as user", {}, 60);
        const RunResult run = console->Wait();
        if (pOut)
            *pOut = run.out + run.err;
        return bIn && run.iStatus == 0;
    };

    std::string out;
    ASSERT_TRUE(SignsIn("host", &out)) << out;
    const u64 uiId = StoredId("host");
    ASSERT_NE(uiId, 0u);
    EXPECT_THAT(out, testing::Not(testing::HasSubstr(std::to_string(uiId))));

    // Seventy thousand new ids from one link, and more from sixty-four others at other
    // addresses, then a claim of the console's id under the stranger's secret.
    {
        RawLink flood(pair.LobbyPort(), kLoopback + 2);
        ASSERT_TRUE(flood.IsOpen());
        int iMade = flood.AuthenticateMany(0xF100'0000'0000, 70'000);
        for (u32 k = 0; k < 64; ++k) {
            RawLink more(pair.LobbyPort(), kLoopback + 0x200 + k);
            iMade += more.AuthenticateMany(0xF200'0000'0000 + k * 8, 8);
        }
        EXPECT_LT(iMade, 300);
        RawLink claim(pair.LobbyPort(), kLoopback + 3);
        EXPECT_EQ(claim.Ask(kAuthenticate, RawLink::Authentication(uiId)), kResultWrongSecret);
    }
    ASSERT_TRUE(SignsIn("host", &out)) << out;
    EXPECT_EQ(StoredId("host"), uiId);

    // A console whose id a stranger named first: refused, it draws a new id and signs in.
    std::filesystem::create_directories(pair.Path("taken"));
    std::ofstream(pair.Path("taken") / "online-id", std::ios::binary) << "\x01\x02\x03\x04TAKE";
    std::ofstream(pair.Path("taken") / "online-secret", std::ios::binary) << "own secret bytes";
    const u64 uiTaken = StoredId("taken");
    {
        RawLink claim(pair.LobbyPort(), kLoopback + 4);
        ASSERT_EQ(claim.Ask(kAuthenticate, RawLink::Authentication(uiTaken)), kResultOk);
    }
    ASSERT_TRUE(SignsIn("taken", &out)) << out;
    EXPECT_THAT(out, testing::HasSubstr("names another console at the lobby"));
    EXPECT_NE(StoredId("taken"), uiTaken);
    EXPECT_NE(StoredId("taken"), 0u);
}
