// The lobby as consoles and strangers meet it: its own process, over the wire.

#include "LobbyProcess.h"
#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrLobbyService.h"
#include "RawLink.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <enet/enet.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace zrLobbyProtocol;

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 kLoopback = 0x7F000001;

/// The most memory the lobby's process has held at once, in bytes.
size_t PeakMemory(int iPid)
{
    std::ifstream status("/proc/" + std::to_string(iPid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return size_t(std::stoull(line.substr(6))) * 1024;
    }
    return 0;
}

/// Waits up to five seconds of real time for `done`.
bool Await(const std::function<bool()>& done)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (!done() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

class LobbyServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(enet_initialize(), 0);
        std::filesystem::create_directories(dir.Path() / "files");
        lobby = std::make_unique<LobbyProcess>(dir.Path() / "events.jsonl", dir.Path() / "files");
        ASSERT_NE(lobby->Port(), 0);
    }
    void TearDown() override { enet_deinitialize(); }

    /// What a peak of `uiBound` bytes may become in this build, the lobby started so that its
    /// peak can be measured.
    size_t MeasuredBound(size_t uiBound)
    {
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer keeps what was freed for a while and adds its own books: a lobby
        // of this build, started without that quarantine, may take about twice what it holds.
        const char* szOptions = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(szOptions ? szOptions : "") + ":quarantine_size_mb=0").c_str(), 1);
        lobby = std::make_unique<LobbyProcess>(dir.Path() / "events.jsonl", dir.Path() / "files");
        return 2 * uiBound;
#elif defined(__SANITIZE_THREAD__)
        // The thread sanitizer keeps a shadow of every word that the lobby touches, and of what
        // its links buffer: a lobby of this build may take about four times what it holds.
        return 4 * uiBound;
#else
        return uiBound;
#endif
    }

    /// Authenticates and signs in as a console does, through the kit; `service` has the result.
    void SignInThroughTheKit(zrLobbyService& service)
    {
        const zrCommonAddr address(kLoopback, lobby->Port());
        zrAuthService auth(7, address);
        ASSERT_TRUE(auth.authorizeNASToken("", 0xC0, 0, "T0"));
        ASSERT_TRUE(Await([&] { return auth.getStatus() == 0; }));
        ASSERT_NE(auth.getAuthInfo(), nullptr) << auth.getErrorCode();
        ASSERT_TRUE(service.connect(address, auth.getAuthInfo(), true));
        ASSERT_TRUE(Await([&] {
            service.pump();
            return service.getStatus() != ZR_LOBBY_CONNECTING;
        }));
    }

    TempDir dir;
    std::unique_ptr<LobbyProcess> lobby;
};

} // namespace

TEST_F(LobbyServer, MemoryStaysBoundedThroughFloodsOfAuthenticationsSessionsAndUnreadFinds)
{
    const size_t kBound = MeasuredBound(64u << 20);
    // Thirty thousand authentications of new ids that never sign in: the link makes a few
    // accounts, and is refused the rest.
    {
        RawLink link(lobby->Port());
        ASSERT_TRUE(link.IsOpen());
        int iMade = 0;
        for (u64 uiConsole = 1; uiConsole <= 30'000;) {
            for (int i = 0; i < 500; ++i)
                link.Send(kAuthenticate, RawLink::Authentication(uiConsole++));
            link.Flush();
            s32 iResult = 1;
            zrByteBuffer fields;
            for (int i = 0; i < 500; ++i) {
                ASSERT_TRUE(link.Take(iResult, fields)) << uiConsole;
                ASSERT_TRUE(iResult == kResultOk || iResult == kResultRefused) << iResult;
                iMade += iResult == kResultOk;
            }
        }
        EXPECT_EQ(iMade, 4);
    }
    // One console asks for five thousand sessions with the largest records.
    RawLink host(lobby->Port());
    ASSERT_TRUE(host.IsOpen());
    host.SignIn(0xC0);
    int iCreated = 0;
    for (int i = 0; i < 5'000; ++i) {
        zrByteBuffer body;
        body.writeUInt32(9);
        body.writeUInt64(0);
        body.writeBlob(std::array<u8, 37>{1});
        body.writeBlob(std::vector<u8>(kMaxRecordSize, 0xAB));
        iCreated += host.Ask(kCreateSession, body) == kResultOk;
    }
    EXPECT_LT(iCreated, 10);
    // Twenty finds for every session, whose replies are never taken.
    RawLink greedy(lobby->Port());
    ASSERT_TRUE(greedy.IsOpen());
    greedy.SignIn(0x66);
    for (int i = 0; i < 20; ++i) {
        zrByteBuffer find;
        find.writeUInt32(9);
        find.writeUInt32(~0u);
        greedy.Send(kFindSessions, find);
    }
    greedy.Flush();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t uiPeak = PeakMemory(lobby->Pid());
    EXPECT_LT(uiPeak, kBound);
    RecordProperty("peak_bytes", std::to_string(uiPeak));

    // The lobby still serves: the host's sessions are there for a console that reads.
    RawLink reader(lobby->Port());
    ASSERT_TRUE(reader.IsOpen());
    reader.SignIn(0x77);
    zrByteBuffer find;
    find.writeUInt32(9);
    find.writeUInt32(~0u);
    zrByteBuffer found;
    ASSERT_EQ(reader.Ask(kFindSessions, find, &found), kResultOk);
    EXPECT_EQ(found.readUInt32(), u32(iCreated));
}

TEST_F(LobbyServer, ARealConsoleSignsInDuringAFloodOfLinksThatSayNothingOrNeverFinishConnecting)
{
    // Two thousand attempts in eight seconds, from a process of their own: half of them links
    // kept open and silent, half connects that are never acknowledged.
    const int iFlood = fork();
    ASSERT_GE(iFlood, 0);
    if (iFlood == 0) {
        ENetHost* pSilent = enet_host_create(nullptr, 1024, kNumChannels, 0, 0);
        ENetHost* pHalfOpen = enet_host_create(nullptr, 1024, kNumChannels, 0, 0);
        ENetAddress address{};
        address.host = SwapBytes(kLoopback);
        address.port = lobby->Port();
        const Clock::time_point start = Clock::now();
        ENetEvent event;
        for (int iMade = 0; Clock::now() - start < std::chrono::seconds(10);) {
            const auto due = (Clock::now() - start) / std::chrono::milliseconds(4);
            for (; iMade < 2'000 && iMade < due; ++iMade)
                (void)enet_host_connect(iMade % 2 ? pHalfOpen : pSilent, &address, kNumChannels,
                                        kConnectMagic);
            enet_host_flush(pHalfOpen); // sent, and nothing that comes back is ever taken
            while (enet_host_service(pSilent, &event, 1) > 0) {
            }
        }
        _exit(0);
    }
    // Once the flood has had time to take every link, a console signs in and asks something.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    zrLobbyService service;
    ASSERT_NO_FATAL_FAILURE(SignInThroughTheKit(service));
    ASSERT_EQ(service.getStatus(), ZR_LOBBY_CONNECTED);
    // It stays in while the flood goes on.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto time = service.getTitleUtilities()->getServerTime(nullptr);
    EXPECT_TRUE(Await([&] {
        service.pump();
        return time->getStatus() != ZR_TASK_PENDING;
    }));
    EXPECT_EQ(time->getStatus(), ZR_TASK_DONE);
    EXPECT_EQ(service.getStatus(), ZR_LOBBY_CONNECTED);
    waitpid(iFlood, nullptr, 0);
}

TEST_F(LobbyServer, ARealConsoleSignsInWhileAFewAddressesHoldEveryLinkSignedIn)
{
    // Eight addresses, each at its own limit, every link signed in: the house is full.
    constexpr u32 kAddresses = 8;
    static_assert(kAddresses * 32 == 256);
    std::vector<std::unique_ptr<RawLink>> crowd;
    for (u32 uiFrom = 0; uiFrom < kAddresses; ++uiFrom) {
        for (u32 i = 0; i < 32; ++i) {
            crowd.push_back(std::make_unique<RawLink>(lobby->Port(), kLoopback + 1 + uiFrom));
            ASSERT_TRUE(crowd.back()->IsOpen()) << crowd.size();
            ASSERT_NO_FATAL_FAILURE(crowd.back()->SignIn(0x1000 + crowd.size()));
        }
    }
    RawLink console(lobby->Port());
    ASSERT_TRUE(console.IsOpen());
    ASSERT_NO_FATAL_FAILURE(console.SignIn(0xC0));
    EXPECT_EQ(console.Ask(kServerTime, {}), kResultOk);
    // One more from a crowded address gets in too. The console took the place of the first
    // address's longest silent link; now that no address holds more than the newcomer's would,
    // the link silent longest of all gives way.
    RawLink another(lobby->Port(), kLoopback + 1);
    ASSERT_TRUE(another.IsOpen());
    ASSERT_NO_FATAL_FAILURE(another.SignIn(0xC1));
    EXPECT_EQ(another.Ask(kServerTime, {}), kResultOk);
    for (const size_t uiGone : {0, 1}) {
        crowd[uiGone]->Send(kServerTime, {});
        crowd[uiGone]->Flush();
        zrByteBuffer fields;
        s32 iResult = 0;
        EXPECT_FALSE(crowd[uiGone]->Take(iResult, fields)) << uiGone;
    }
    EXPECT_EQ(crowd[2]->Ask(kServerTime, {}), kResultOk);
}

// Every link taken, each from an address of its own and signed in: a console that comes still
// gets in, in place of the link that has been silent longest, and signs in as it always does.
TEST_F(LobbyServer, ARealConsoleSignsInWhenEveryLinkIsSignedInFromAnAddressOfItsOwn)
{
    std::vector<std::unique_ptr<RawLink>> crowd;
    for (u32 i = 0; i < 256; ++i) {
        crowd.push_back(std::make_unique<RawLink>(lobby->Port(), kLoopback + 0x100 + i));
        ASSERT_TRUE(crowd.back()->IsOpen()) << i;
        ASSERT_NO_FATAL_FAILURE(crowd.back()->SignIn(0x1000 + i));
    }
    zrLobbyService service;
    ASSERT_NO_FATAL_FAILURE(SignInThroughTheKit(service));
    EXPECT_EQ(service.getStatus(), ZR_LOBBY_CONNECTED);
    // The crowd's two longest silent links made room, the rest are served still.
    EXPECT_EQ(crowd.back()->Ask(kServerTime, {}), kResultOk);
}

// Requests that never complete, from every link the lobby serves, each as large as a request may
// be: the lobby holds no more of them than one bound, and a console still gets in.
TEST_F(LobbyServer, RequestsThatNeverCompleteHoldTheLobbysMemoryWithinItsBound)
{
    const size_t kBound = MeasuredBound(64u << 20);
    std::vector<std::unique_ptr<RawLink>> links;
    for (u32 i = 0; i < 256; ++i) {
        links.push_back(std::make_unique<RawLink>(lobby->Port(), kLoopback + 0x100 + i));
        ASSERT_TRUE(links.back()->IsOpen()) << i;
    }
    for (auto& link : links)
        link->Flush(); // the acknowledgement of the connect, which opens the link at the lobby
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& link : links)
        link->SendAllButTheLastFragments(kMaxEventSize + 63, 3);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const size_t uiPeak = PeakMemory(lobby->Pid());
    EXPECT_LT(uiPeak, kBound);
    RecordProperty("peak_bytes", std::to_string(uiPeak));

    RawLink console(lobby->Port());
    ASSERT_TRUE(console.IsOpen());
    ASSERT_NO_FATAL_FAILURE(console.SignIn(0xC0));
}

// A request far larger than any the lobby answers is refused by its first fragment: the lobby
// never holds it whole, however many strangers send one at once.
TEST_F(LobbyServer, RequestsLargerThanTheLargestAreRefusedBeforeTheyAreHeldWhole)
{
    const size_t uiBefore = PeakMemory(lobby->Pid());
    constexpr size_t kAllowed = 16u << 20;
    std::vector<std::unique_ptr<RawLink>> links;
    for (int i = 0; i < 24; ++i) {
        links.push_back(std::make_unique<RawLink>(lobby->Port()));
        ASSERT_TRUE(links.back()->IsOpen());
    }
    zrByteBuffer huge;
    huge.writeBlob(std::vector<u8>(kMaxFileSize, 0x5A));
    for (auto& link : links)
        link->Send(kLogEvent, huge);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(8);
    while (Clock::now() < end && PeakMemory(lobby->Pid()) < uiBefore + kAllowed) {
        for (auto& link : links)
            link->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(PeakMemory(lobby->Pid()), uiBefore + kAllowed);

    RawLink console(lobby->Port());
    ASSERT_TRUE(console.IsOpen());
    console.SignIn(0xC0);
}

// Consoles that ask for the largest file and never take it hold the lobby's memory only up to
// one bound for them all: the links that have taken nothing for the longest make room, and a
// console that reads still gets the file whole.
TEST_F(LobbyServer, LinksThatNeverTakeTheirFilesHoldNoMoreThanOneBoundTogether)
{
    const size_t kBound = MeasuredBound(128u << 20);
    constexpr size_t kFileBytes = 4u << 20;
    std::ofstream(dir.Path() / "files" / "big.bin", std::ios::binary)
        << std::string(kFileBytes, 'F');
    zrByteBuffer ask;
    ask.writeString("big.bin");

    // Sixty of them, from two addresses, each with a file's worth untaken.
    std::vector<std::unique_ptr<RawLink>> greedy;
    for (u32 i = 0; i < 60; ++i) {
        greedy.push_back(std::make_unique<RawLink>(lobby->Port(), kLoopback + 1 + i % 2));
        ASSERT_TRUE(greedy.back()->IsOpen()) << i;
        ASSERT_NO_FATAL_FAILURE(greedy.back()->SignIn(0x2000 + i));
        greedy.back()->Send(kGetPublisherFile, ask);
        greedy.back()->Flush();
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(PeakMemory(lobby->Pid()), kBound);

    RawLink reader(lobby->Port());
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_NO_FATAL_FAILURE(reader.SignIn(0xC0));
    zrByteBuffer file;
    ASSERT_EQ(reader.Ask(kGetPublisherFile, ask, &file), kResultOk);
    EXPECT_EQ(file.readBlob(kMaxFileSize).size(), kFileBytes);
}

// Requests that never complete count within the one bound of all that links hold, with the replies
// that greedy consoles leave untaken: together they stay within it, and a console that reads still
// gets the largest file.
TEST_F(LobbyServer, RequestsThatNeverCompleteAndRepliesNeverTakenHoldNoMoreThanOneBoundTogether)
{
    const size_t kBound = MeasuredBound(128u << 20);
    constexpr size_t kFileBytes = 4u << 20;
    std::ofstream(dir.Path() / "files" / "big.bin", std::ios::binary)
        << std::string(kFileBytes, 'F');
    zrByteBuffer ask;
    ask.writeString("big.bin");
    std::vector<std::unique_ptr<RawLink>> links;
    for (u32 i = 0; i < 192; ++i) {
        links.push_back(std::make_unique<RawLink>(lobby->Port(), kLoopback + 0x100 + i));
        ASSERT_TRUE(links.back()->IsOpen()) << i;
        links.back()->Flush();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& link : links)
        link->SendAllButTheLastFragments(kMaxEventSize + 63, 3);
    for (u32 i = 0; i < 48; ++i) {
        links.push_back(std::make_unique<RawLink>(lobby->Port(), kLoopback + 0x200 + i % 4));
        ASSERT_TRUE(links.back()->IsOpen()) << i;
        ASSERT_NO_FATAL_FAILURE(links.back()->SignIn(0x2000 + i));
        links.back()->Send(kGetPublisherFile, ask);
        links.back()->Flush();
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const size_t uiPeak = PeakMemory(lobby->Pid());
    EXPECT_LT(uiPeak, kBound);
    RecordProperty("peak_bytes", std::to_string(uiPeak));

    RawLink reader(lobby->Port());
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_NO_FATAL_FAILURE(reader.SignIn(0xC0));
    zrByteBuffer file;
    ASSERT_EQ(reader.Ask(kGetPublisherFile, ask, &file), kResultOk);
    EXPECT_EQ(file.readBlob(kMaxFileSize).size(), kFileBytes);
}
