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

#include <fcntl.h>
#include <sys/stat.h>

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
        EXPECT_STREQ(files[c.listed.size()].m_fileName, ""); // nothing past what was counted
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

// Each listed file carries its record: an id that stays with its name, its times from the file
// system, and the publisher's visibility and owner. A name too long for a console's record is left
// out and spoils nothing else.
TEST_F(Lobby, AListingGivesEveryFieldOfEachFile)
{
    const std::filesystem::path files = dir.Path() / "files";
    const auto write = [&](const std::string& name, const std::string& text, s64 iModified) {
        std::ofstream(files / name) << text;
        const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                                   {.tv_sec = iModified, .tv_nsec = 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (files / name).c_str(), times, 0), 0) << name;
    };
    const std::string longest(127, 'n');
    const u32 uiBefore = u32(time(nullptr));
    write("news.bin", "hello", 1'600'000'000);
    write("old.txt", "ab", -5); // before 1970
    write(longest, "x", 1'700'000'000);
    write(std::string(128, 'm'), "too long", 1'700'000'000);
    const u32 uiAfter = u32(time(nullptr));

    struct statx born {};
    ASSERT_EQ(statx(AT_FDCWD, (files / "news.bin").c_str(), 0, STATX_BTIME, &born), 0);
    const bool bKeepsBirth = (born.stx_mask & STATX_BTIME) != 0;

    const auto list = [&](const char* szName) {
        std::vector<zrFileInfo> found(8);
        const auto task = service.getStorage("")->listAllPublisherFiles(found.data(), 8, 0, szName);
        EXPECT_TRUE(Finish(service, task));
        EXPECT_EQ(task->getStatus(), ZR_TASK_DONE) << szName;
        found.resize(task->getNumResults());
        return found;
    };
    const std::vector<zrFileInfo> all = list("");
    ASSERT_EQ(all.size(), 3u);
    struct Expected {
        std::string name;
        u32 uiSize;
        u32 uiModified;
    };
    const Expected expected[] = {
        {"news.bin", 5, 1'600'000'000}, {longest, 1, 1'700'000'000}, {"old.txt", 2, 0}};
    for (size_t i = 0; i < all.size(); ++i) {
        const zrFileInfo& info = all[i];
        EXPECT_EQ(info.m_fileName, expected[i].name);
        EXPECT_EQ(info.m_fileSize, expected[i].uiSize) << info.m_fileName;
        EXPECT_EQ(info.m_modifedTime, expected[i].uiModified) << info.m_fileName;
        // The times were set back after the files were made; without a birth time the creation
        // is the last change.
        if (bKeepsBirth) {
            EXPECT_GE(info.m_createTime, uiBefore) << info.m_fileName;
            EXPECT_LE(info.m_createTime, uiAfter) << info.m_fileName;
        } else {
            EXPECT_EQ(info.m_createTime, info.m_modifedTime) << info.m_fileName;
        }
        EXPECT_EQ(info.m_visibility, ZR_FILE_VISIBILITY_PUBLIC);
        EXPECT_EQ(info.m_ownerID, 0u);
        EXPECT_NE(info.m_fileID, 0u);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(info.m_fileID, all[j].m_fileID);
    }

    // Written anew, a file keeps its id; listed by name it gives the same record.
    std::filesystem::remove(files / "news.bin");
    write("news.bin", "hello again", 1'650'000'000);
    const std::vector<zrFileInfo> one = list("news.bin");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].m_fileID, all[0].m_fileID);
    EXPECT_EQ(one[0].m_fileSize, 11u);
    EXPECT_EQ(one[0].m_modifedTime, 1'650'000'000u);
    EXPECT_TRUE(list(std::string(128, 'm').c_str()).empty());
}

// The console keeps a listing only when all of it fits the records it has; otherwise the task
// fails and the records stay as they were.
TEST(LobbyListing, RefusesARecordThatDoesNotFit)
{
    struct Entry {
        u32 uiVisibility = ZR_FILE_VISIBILITY_PUBLIC;
        std::string name = "motd";
    };
    struct Case {
        const char* szWhat;
        std::vector<Entry> entries;
        u32 uiCapacity;
        bool bCut;
        bool bTaken;
    };
    const Case cases[] = {
        {"a name of 127 bytes", {{.name = std::string(127, 'a')}, {}}, 2, false, true},
        {"a name of 128 bytes", {{}, {.name = std::string(128, 'a')}}, 2, false, false},
        {"a name with a zero byte", {{.name = std::string("mo\0td", 5)}}, 2, false, false},
        {"an unknown visibility", {{.uiVisibility = 1}}, 2, false, false},
        {"more files than room", {{}, {}}, 1, false, false},
        {"a reply cut short", {{}}, 2, true, false},
    };
    for (const Case& c : cases) {
        zrByteBuffer reply;
        reply.writeUInt32(u32(c.entries.size()));
        u64 uiId = 100;
        for (const Entry& entry : c.entries) {
            reply.writeUInt64(++uiId);
            reply.writeUInt32(1'000);
            reply.writeUInt32(2'000);
            reply.writeUInt32(entry.uiVisibility);
            reply.writeUInt64(7);
            reply.writeString(entry.name);
            reply.writeUInt32(42);
        }
        std::vector<u8> bytes(reply.getData().begin(), reply.getData().end());
        if (c.bCut)
            bytes.resize(bytes.size() - 1);
        zrByteBuffer in(bytes);
        zrFileInfo files[2];
        files[1].m_fileSize = 99;
        u32 uiCount = 1234;
        EXPECT_EQ(zrStorage::readFileListing(in, files, c.uiCapacity, uiCount), c.bTaken)
            << c.szWhat;
        if (!c.bTaken) {
            EXPECT_EQ(uiCount, 1234u) << c.szWhat;
            EXPECT_STREQ(files[0].m_fileName, "") << c.szWhat;
            EXPECT_EQ(files[1].m_fileSize, 99u) << c.szWhat;
            continue;
        }
        ASSERT_EQ(uiCount, 2u);
        EXPECT_EQ(files[0].m_fileName, std::string(127, 'a'));
        EXPECT_EQ(files[0].m_fileID, 101u);
        EXPECT_EQ(files[0].m_createTime, 1'000u);
        EXPECT_EQ(files[0].m_modifedTime, 2'000u);
        EXPECT_EQ(files[0].m_ownerID, 7u);
        EXPECT_EQ(files[0].m_fileSize, 42u);
        EXPECT_STREQ(files[1].m_fileName, "motd");
        EXPECT_EQ(files[1].m_fileID, 102u);
    }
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
