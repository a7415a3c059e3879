#include "LobbyProcess.h"
#include "Platform/OS/OSKernel.h"
#include "Platform/Online/zrEventBuffer.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrLobbyService.h"
#include "Platform/Online/zrUtility.h"
#include "Platform/Online/zrWire.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

/// Polls until `done` or two seconds of real time have passed (the lobby runs on the real clock).
bool Await(const std::function<bool()>& done)
{
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

/// A lobby and one console signed in to it.
class Lobby : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.Path() / "files");
        std::ofstream(dir.Path() / "secret.txt") << "not for consoles";
        lobby = std::make_unique<LobbyProcess>(dir.Path() / "events.jsonl", dir.Path() / "files");
        ASSERT_NE(lobby->Port(), 0);
        address = zrCommonAddr(0x7F000001, lobby->Port());
        SignIn(service, 0x1234'5678'9ABC'DEF0ull);
    }

    zrAuthInfo Authenticate(u64 uiConsoleId, s32 iExpected)
    {
        zrAuthService auth(7, address);
        EXPECT_TRUE(auth.authorizeNASToken("", uiConsoleId, 0, "player"));
        EXPECT_TRUE(Await([&] { return auth.getStatus() == 0; }));
        EXPECT_EQ(auth.getErrorCode(), iExpected);
        return auth.getAuthInfo() ? *auth.getAuthInfo() : zrAuthInfo{};
    }

    void SignIn(zrLobbyService& lobbyService, u64 uiConsoleId)
    {
        const zrAuthInfo info = Authenticate(uiConsoleId, ZR_AUTH_NO_ERROR);
        ASSERT_TRUE(lobbyService.connect(address, &info, true));
        EXPECT_EQ(lobbyService.getStatus(), ZR_LOBBY_CONNECTING);
        ASSERT_TRUE(Await([&] {
            lobbyService.pump();
            return lobbyService.getStatus() != ZR_LOBBY_CONNECTING;
        }));
        ASSERT_EQ(lobbyService.getStatus(), ZR_LOBBY_CONNECTED);
        EXPECT_NE(lobbyService.getTaskManager()->getConnectionId(), 0u);
    }

    bool Finish(zrLobbyService& lobbyService, const zrReference<zrRemoteTask>& task)
    {
        return Await([&] {
            lobbyService.pump();
            return task->getStatus() != ZR_TASK_PENDING;
        });
    }

    TempDir dir;
    std::unique_ptr<LobbyProcess> lobby;
    zrCommonAddr address;
    zrLobbyService service;
};

} // namespace

TEST_F(Lobby, AConsoleSignsInAgainUnderItsStoredIdAndATicketServesOnce)
{
    const zrAuthInfo again = Authenticate(0x1234'5678'9ABC'DEF0ull, ZR_AUTH_CREATE_USERNAME_EXISTS);
    zrLobbyService second;
    ASSERT_TRUE(second.connect(address, &again, true));
    ASSERT_TRUE(Await([&] {
        second.pump();
        return second.getStatus() != ZR_LOBBY_CONNECTING;
    }));
    EXPECT_EQ(second.getStatus(), ZR_LOBBY_CONNECTED);
    second.disconnect();
    EXPECT_EQ(second.getStatus(), ZR_LOBBY_DISCONNECTED); // at once, unpumped

    zrLobbyService replay;
    ASSERT_TRUE(replay.connect(address, &again, true));
    ASSERT_TRUE(Await([&] {
        replay.pump();
        return replay.getStatus() != ZR_LOBBY_CONNECTING;
    }));
    EXPECT_EQ(replay.getStatus(), ZR_LOBBY_DISCONNECTED);
}

TEST_F(Lobby, TellsTheServerTime)
{
    zrTimeStamp time;
    const auto task = service.getTitleUtilities()->getServerTime(&time);
    ASSERT_TRUE(Finish(service, task));
    ASSERT_EQ(task->getStatus(), ZR_TASK_DONE);
    EXPECT_NEAR(double(time.m_seconds), double(std::time(nullptr)), 5.0);
}

TEST_F(Lobby, FindsSessionsOfOneVersionNoMoreThanAskedAndForgetsAVanishedHost)
{
    zrLobbyService host;
    SignIn(host, 42);
    const zrCommonAddr hostGame(0x7F000001, 4000);
    const u8 record[] = {1, 2, 3};
    zrSessionID uiKept = 0x1111'2222'3333'4444ull;
    zrSessionID uiOther = 0;
    zrSessionID uiOld = 0;
    const auto kept = host.getMatchMaking()->createSession(9, hostGame, record, &uiKept);
    const auto other = host.getMatchMaking()->createSession(9, hostGame, record, &uiOther);
    const auto old = host.getMatchMaking()->createSession(8, hostGame, record, &uiOld);
    ASSERT_TRUE(Finish(host, old));
    EXPECT_EQ(kept->getStatus(), ZR_TASK_DONE);
    EXPECT_EQ(uiKept, 0x1111'2222'3333'4444ull);
    EXPECT_NE(uiOther, 0u);

    zrSessionSearchResult results[4];
    auto find = service.getMatchMaking()->findSessions(9, results, 4);
    ASSERT_TRUE(Finish(service, find));
    ASSERT_EQ(find->getNumResults(), 2u);
    EXPECT_EQ(results[0].m_hostAddress, hostGame);
    EXPECT_EQ(results[0].m_record, std::vector<u8>(record, record + 3));

    find = service.getMatchMaking()->findSessions(9, results, 1);
    ASSERT_TRUE(Finish(service, find));
    EXPECT_EQ(find->getNumResults(), 1u);

    host.disconnect();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    find = service.getMatchMaking()->findSessions(9, results, 4);
    ASSERT_TRUE(Finish(service, find));
    EXPECT_EQ(find->getNumResults(), 0u);
}

TEST_F(Lobby, LogsEventsAsJSONLines)
{
    const std::string json = "{\"name\": \"crate\"}";
    std::vector<u8> packed(256);
    u32 uiSize = u32(packed.size());
    ASSERT_EQ(zrCompression::compress(json.data(), u32(json.size()), packed.data(), uiSize), 1);
    const auto task = service.getEventLog()->logEvent(3, {packed.data(), uiSize});
    ASSERT_TRUE(Finish(service, task));
    EXPECT_EQ(task->getStatus(), ZR_TASK_DONE);
    std::ifstream log(dir.Path() / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line, R"({"category": 3, "event": {"name": "crate"}, "user": 1, "session": null})");
}

TEST_F(Lobby, ServesPublisherFilesExactlyAndOnlyFromItsDirectory)
{
    std::vector<u8> bytes(100'000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = u8(i % 253);
    std::ofstream(dir.Path() / "files" / "news.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::ofstream(dir.Path() / "files" / "a.txt") << "abc";
    std::ofstream(dir.Path() / "files" / "z.txt") << "z";
    struct Case {
        const char* szName;
        u32 uiFirst;
        u32 uiCapacity;
        std::vector<std::pair<std::string, u32>> listed;
    };
    // By name, or all of them in name order from the one asked for, never more than there is
    // room for.
    const Case cases[] = {
        {"news.bin", 0, 1, {{"news.bin", u32(bytes.size())}}},
        {"missing", 0, 1, {}},
        {"", 0, 2, {{"a.txt", 3}, {"news.bin", u32(bytes.size())}}},
        {"", 1, 1, {{"news.bin", u32(bytes.size())}}},
        {"", 2, 4, {{"z.txt", 1}}},
    };
    for (const Case& c : cases) {
        std::vector<zrFileInfo> files(4);
        const auto list = service.getStorage("")->listAllPublisherFiles(files.data(), c.uiCapacity,
                                                                        c.uiFirst, c.szName);
        ASSERT_TRUE(Finish(service, list));
        ASSERT_EQ(list->getStatus(), ZR_TASK_DONE);
        std::vector<std::pair<std::string, u32>> listed;
        for (u32 i = 0; i < list->getNumResults(); ++i)
            listed.emplace_back(files[i].m_fileName, files[i].m_fileSize);
        EXPECT_EQ(listed, c.listed) << c.szName << " " << c.uiFirst;
        EXPECT_TRUE(files[c.listed.size()].m_fileName.empty()); // nothing past what was counted
    }

    std::vector<u8> got;
    auto get = service.getStorage("")->getPublisherFile("news.bin", &got, 1 << 20);
    ASSERT_TRUE(Finish(service, get));
    EXPECT_EQ(get->getStatus(), ZR_TASK_DONE);
    EXPECT_EQ(got, bytes);

    for (const char* szName : {"../secret.txt", "..", "/etc/passwd", "missing"}) {
        got.clear();
        get = service.getStorage("")->getPublisherFile(szName, &got, 1 << 20);
        ASSERT_TRUE(Finish(service, get));
        EXPECT_EQ(get->getStatus(), ZR_TASK_FAILED) << szName;
        EXPECT_TRUE(got.empty());
    }
    // A file larger than the caller allows is refused, not allocated.
    get = service.getStorage("")->getPublisherFile("news.bin", &got, 1000);
    ASSERT_TRUE(Finish(service, get));
    EXPECT_EQ(get->getStatus(), ZR_TASK_FAILED);
}

TEST_F(Lobby, AKilledLobbyIsNoticed)
{
    lobby->Kill();
    // The link gives up after at most ten seconds of silence; on the real clock here.
    bool bLost = false;
    for (int i = 0; i < 1200 && !bLost; ++i) {
        service.pump();
        bLost = service.getStatus() == ZR_LOBBY_DISCONNECTED;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(bLost);
}

// The engine's clock may be simulated and race ahead of a lobby that answers in real time: then
// each pump waits, in real time and for a bounded while, for the replies that it has sent for.
TEST_F(Lobby, OnTheVirtualClockAReplyIsSeenInThePumpThatSentItsRequest)
{
    using Clock = std::chrono::steady_clock;
    OSKernel::UseVirtualClock(true);
    // A busy machine: the lobby is held back for a while after the request.
    zrTimeStamp time;
    const auto slow = service.getTitleUtilities()->getServerTime(&time);
    lobby->Pause();
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lobby->Resume();
    });
    service.pump();
    resume.join();
    EXPECT_EQ(slow->getStatus(), ZR_TASK_DONE);
    EXPECT_GT(time.m_seconds, 0u);

    // A lobby that does not answer at all is waited for once, a few seconds, and not again: its
    // request is left to the console's own timeout.
    lobby->Pause();
    const auto silent = service.getTitleUtilities()->getServerTime(nullptr);
    Clock::time_point start = Clock::now();
    service.pump();
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(zrWire::kBoundMs));
    EXPECT_LT(waited, std::chrono::milliseconds(zrWire::kBoundMs + 2'000));
    EXPECT_EQ(silent->getStatus(), ZR_TASK_PENDING);
    start = Clock::now();
    service.pump();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    lobby->Resume();
    EXPECT_TRUE(Finish(service, silent));
    EXPECT_EQ(silent->getStatus(), ZR_TASK_DONE);
    OSKernel::UseVirtualClock(false);
}

TEST_F(Lobby, TheEventBufferHoldsAsManyEventsAsItMayAndUploadsThemOnFlush)
{
    zrEventBuffer buffer;
    const auto event = [](int i) {
        const std::string json = "{\"n\": " + std::to_string(i) + "}";
        std::vector<u8> packed(64);
        u32 uiSize = u32(packed.size());
        EXPECT_EQ(zrCompression::compress(json.data(), u32(json.size()), packed.data(), uiSize), 1);
        packed.resize(uiSize);
        return packed;
    };
    EXPECT_FALSE(buffer.flush()); // not bound to a log
    buffer.init(service.getEventLog(false), 2, 0x20000);
    for (int i = 0; i < 3; ++i) {
        const auto packed = event(i);
        EXPECT_EQ(buffer.recordEvent(1, packed.data(), u32(packed.size())), i < 2) << i;
    }
    ASSERT_TRUE(buffer.flush());
    EXPECT_EQ(buffer.getNumEvents(), 0u);
    const auto time = service.getTitleUtilities()->getServerTime(nullptr);
    ASSERT_TRUE(Finish(service, time)); // replies come in order: the uploads are in
    std::ifstream log(dir.Path() / "events.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"category": 1, "event": {"n": 0}, "user": 1, "session": null})",
                         R"({"category": 1, "event": {"n": 1}, "user": 1, "session": null})"}));
}

TEST_F(Lobby, RefusesEveryRequestBeforeSignInAndAForgedTicket)
{
    zrLobbyLink link;
    ASSERT_TRUE(link.open(address));
    const zrReference<zrRemoteTask> time(new zrRemoteTask);
    link.request(zrLobbyProtocol::kServerTime, {}, time);
    zrByteBuffer forged;
    forged.writeUInt64(1);
    forged.writeBlob(std::array<u8, 16>{});
    const zrReference<zrRemoteTask> login(new zrRemoteTask);
    link.request(zrLobbyProtocol::kLogin, forged, login);
    ASSERT_TRUE(Await([&] {
        link.pump();
        return login->getStatus() != ZR_TASK_PENDING;
    }));
    EXPECT_EQ(time->getStatus(), ZR_TASK_FAILED);
    EXPECT_EQ(time->getErrorCode(), zrLobbyProtocol::kResultRefused);
    EXPECT_EQ(login->getStatus(), ZR_TASK_FAILED);
    EXPECT_EQ(login->getErrorCode(), zrLobbyProtocol::kResultRefused);
}
