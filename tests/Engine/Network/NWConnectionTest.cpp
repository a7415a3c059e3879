/*
 * Drives the network manager, through the game's API and in places directly, against lobbies that
 * the tests start themselves. A test usually creates a Lobby, gives its port to a NetEngine and
 * then turns the engine over frame by frame with FramesUntil, because connection steps, look-ups,
 * uploads and downloads only make progress as frames pass. Messages to the game are collected by
 * net.manager, which the tests count and decode. Files for the console's identity must be in
 * storage before Connect, and files to download lie in the lobby's publisher directory. The tests
 * at the end check memory functions, factories and the socket thread without a lobby.
 */
#include "NetworkRig.h"

#include "Engine/Memory/MMMemoryMgr.h"
#include "Platform/OS/OSKernel.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

/// A lobby of its own with an event log and a publisher directory.
struct Lobby {
    Lobby()
    {
        // The directory has to exist before the process is given its path.
        std::filesystem::create_directories(dir.Path() / "files");
        process = std::make_unique<LobbyProcess>(Events(), dir.Path() / "files");
    }
    [[nodiscard]] std::filesystem::path Events() const { return dir.Path() / "events.jsonl"; }

    // Declared before the process, so it is destroyed after it and the lobby does not lose its
    // files while it runs.
    TempDir dir;
    std::unique_ptr<LobbyProcess> process;
};

} // namespace

TEST(Connection, ClimbsEveryStepToConnectedAndAKilledLobbyGivesOneLostConnection)
{
    Lobby lobby;
    ASSERT_NE(lobby.process->Port(), 0);
    NetEngine net(lobby.process->Port());

    std::vector<NWConnectionTask_e> steps;
    gpAPINetwork->StartNetwork(true);
    ASSERT_TRUE(net.FramesUntil([&] {
        // Notes a step only when it differs from the last one noted. The comparison below
        // therefore also demands that each step is still visible at the end of some frame, and
        // that none comes twice.
        if (steps.empty() || steps.back() != NetEngine::Step())
            steps.push_back(NetEngine::Step());
        return NetEngine::Step() == kNWConnectionTask_Connected;
    }));
    const std::vector<NWConnectionTask_e> expected = {
        kNWConnectionTask_PlatformInit, kNWConnectionTask_StartNetwork,
        kNWConnectionTask_NasLogin,     kNWConnectionTask_SVLRequestToken,
        kNWConnectionTask_CheckDNS,     kNWConnectionTask_AuthenticateAccount,
        kNWConnectionTask_LobbyConnect, kNWConnectionTask_Connected};
    EXPECT_EQ(steps, expected);
    EXPECT_STREQ(gpAPINetwork->GetLocalPrivateAddress(), "127.0.0.1");
    EXPECT_NE(gpAPINetwork->GetConnectionId(), 0u);
    EXPECT_EQ(gpAPINetwork->GetNetworkStatus(), kNWStatus_Ready);

    // The console is named to the lobby by the random id it stored, not by anything of the
    // machine's; the game sees another number, which gives nothing of it away.
    std::ifstream stored(net.engine.StoragePath() / "online-id", std::ios::binary);
    u8 bytes[8] = {};
    ASSERT_TRUE(stored.read(reinterpret_cast<char*>(bytes), 8));
    // Puts the bytes together with the most significant first: 01 23 would become 0x0123.
    u64 uiStored = 0;
    for (const u8 uiByte : bytes)
        uiStored = uiStored << 8 | uiByte;
    EXPECT_NE(gpAPINetwork->GetConsoleId(), uiStored);
    EXPECT_NE(gpAPINetwork->GetConsoleId(), 0u);

    lobby.process->Kill();
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Idle; }));
    // The condition never holds, so this simply runs 120 frames, in which a second message would
    // have time to appear.
    net.FramesUntil([] { return false; }, 120); // nothing more is told
    const auto lost = net.manager->Of(kMessage_NetLostConnection);
    ASSERT_EQ(lost.size(), 1u);
    const auto error = SessionManager::As<NetLostConnectionError_MsgData>(lost[0]);
    EXPECT_EQ(error.uiErrorGroup, kNWErrorGroup_Tarrow);
    EXPECT_EQ(error.uiErrorCode, 0u);
    EXPECT_NE(error.iErrorDetail, s32(ZR_LOBBY_CONNECTED)); // the lobby's status when lost
    EXPECT_TRUE(error.bFatalError);
    EXPECT_EQ(gpAPINetwork->GetNetworkStatus(), kNWStatus_NotRunning);
    EXPECT_EQ(gpAPINetwork->GetConnectionId(), 0u);
}

TEST(Connection, AFailedStepTakesTheNetworkDownAndAStartAfterItClimbsAfresh)
{
    Lobby lobby;
    // Port 0 stands for no lobby; the loop below sets the addresses itself.
    NetEngine net(0);
    gpAPINetwork->SetTitleId(7);
    struct Case {
        const char* szHost;
        u16 uiPort;
        u32 uiCode;
    };
    // A name that no resolver knows fails the look-up; a port where no lobby answers fails the
    // authentication; then the real lobby is reached by the same console.
    const Case cases[] = {{"no-such-host.invalid", 1, 3},
                          {"127.0.0.1", u16(lobby.process->Port() + 1), 4}};
    for (const Case& c : cases) {
        gpAPINetwork->SetAuthServerAddress(c.szHost, c.uiPort);
        gpAPINetwork->SetLobbyServerAddress(c.szHost, c.uiPort);
        gpAPINetwork->StartNetwork(true);
        // Without this frame the wait below could end at once, on the Idle from before the start.
        net.Frame();
        ASSERT_TRUE(
            net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Idle; }, 6000))
            << c.szHost;
        const auto lost = net.manager->Of(kMessage_NetLostConnection);
        ASSERT_EQ(lost.size(), 1u) << c.szHost;
        EXPECT_EQ(SessionManager::As<NetLostConnectionError_MsgData>(lost[0]).uiErrorCode,
                  c.uiCode);
        // A new manager has an empty message list, so each case counts its own lost connection,
        // and the final check for 0 is not upset by the earlier ones.
        net.NewManager();
    }
    gpAPINetwork->SetAuthServerAddress("127.0.0.1", lobby.process->Port());
    gpAPINetwork->SetLobbyServerAddress("127.0.0.1", lobby.process->Port());
    EXPECT_TRUE(net.Connect());
    EXPECT_EQ(net.manager->Count(kMessage_NetLostConnection), 0u);
}

TEST(Connection, AStopDuringTheLookUpsEndsThemAndTheNextStartConnects)
{
    Lobby lobby;
    NetEngine net(0);
    gpAPINetwork->SetAuthServerAddress("localhost", lobby.process->Port());
    gpAPINetwork->SetLobbyServerAddress("localhost", lobby.process->Port());
    const NWConnectionStateMachineBC& machine = gpNetworkMgrPtr->mConnectionStateMachine;
    // A look-up is under way for as long as one of these pointers is set.
    const auto looking = [&] { return machine.mpAuthGetHostByName || machine.mpLsgGetHostByName; };

    gpAPINetwork->StartNetwork(true);
    // Also stops at the step after the look-ups, so that answers which came too quickly give the
    // message below and not a wait for the full number of frames.
    ASSERT_TRUE(net.FramesUntil(
        [&] { return looking() || NetEngine::Step() == kNWConnectionTask_AuthenticateAccount; }));
    ASSERT_TRUE(looking()) << "the look-ups answered within the frame that started them";
    gpAPINetwork->StopNetwork();
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Idle; }));
    // Reaching Idle is not enough: both look-ups have to be let go, or the next start would find
    // them still set.
    EXPECT_FALSE(looking());

    // The same engine connects after the stop. No message was sent for it either, since a stop
    // that the game asked for is not a lost connection.
    EXPECT_TRUE(net.Connect());
    EXPECT_EQ(net.manager->Count(kMessage_NetLostConnection), 0u);
}

TEST(Connection, OnlyTheTwentyFirstFailedPassInARowRaisesAnError)
{
    NetEngine net(0);
    NWConnectionStateMachineBC& machine = gpNetworkMgrPtr->mConnectionStateMachine;
    NetLostConnectionError_MsgData error{};
    struct Case {
        // A pointer to the member function lets one loop body test the sending and the receiving
        // count.
        void (NWNetworkMgrBC::*pfnPass)(bool);
        s32 iDetail;
    };
    for (const Case c : {Case{&NWNetworkMgrBC::CountSendPass, 1001},
                         Case{&NWNetworkMgrBC::CountReceivePass, 1002}}) {
        // If the success in between did not clear the count, the second failure after it would be
        // the twenty-first and raise the error too early.
        for (int i = 0; i < 19; ++i)
            (gpNetworkMgrPtr->*c.pfnPass)(false);
        (gpNetworkMgrPtr->*c.pfnPass)(true); // a success starts the count again
        for (int i = 0; i < 20; ++i)
            (gpNetworkMgrPtr->*c.pfnPass)(false);
        EXPECT_FALSE(machine.GetPendingNetworkErrorCode(&error));
        (gpNetworkMgrPtr->*c.pfnPass)(false);
        ASSERT_TRUE(machine.GetPendingNetworkErrorCode(&error));
        EXPECT_EQ(error.iErrorDetail, c.iDetail);
        EXPECT_FALSE(error.bFatalError);
        // The frame passes the pending error on as a message and clears it, which is why the next
        // query finds none.
        net.Frame(); // told, once, and cleared
        EXPECT_FALSE(machine.GetPendingNetworkErrorCode(&error));
        // The count started again from nothing.
        for (int i = 0; i < 20; ++i)
            (gpNetworkMgrPtr->*c.pfnPass)(false);
        EXPECT_FALSE(machine.GetPendingNetworkErrorCode(&error));
    }
    // One from each of the two counts; the twenty failures at the end of a round add nothing.
    EXPECT_EQ(net.manager->Count(kMessage_NetLostConnection), 2u);
}

// Storage from before consoles had secrets keeps its id and gains a secret, which only its user
// may read.
TEST(Connection, AConsoleWithAnIdAndNoSecretKeepsItsIdAndGainsASecret)
{
    Lobby lobby;
    NetEngine net(lobby.process->Port());
    const u8 id[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The storage directory may not exist yet, as this engine has not been online.
    std::filesystem::create_directories(net.engine.StoragePath());
    std::ofstream(net.engine.StoragePath() / "online-id", std::ios::binary)
        .write(reinterpret_cast<const char*>(id), sizeof id);
    const std::filesystem::path secret = net.engine.StoragePath() / "online-secret";
    // Makes sure that the secret found later was written by Connect.
    ASSERT_FALSE(std::filesystem::exists(secret));
    ASSERT_TRUE(net.Connect());
    char kept[9] = {};
    std::ifstream(net.engine.StoragePath() / "online-id", std::ios::binary).read(kept, sizeof kept);
    EXPECT_EQ(std::string(kept, 8), std::string(reinterpret_cast<const char*>(id), sizeof id));
    EXPECT_EQ(std::filesystem::file_size(secret), 16u);
    // The permissions must match exactly: reading and writing for the owner, nothing for the group
    // or others.
    EXPECT_EQ(std::filesystem::status(secret).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// What the game sees of the console is its public id: SipHash-2-4 of the stored id under the
// stored secret. With the key 00 01 .. 0f and the message 00 01 .. 07 the function's published
// test vector is 62 24 93 9a 79 f5 f5 93, least significant byte first.
TEST(Connection, TheGameSeesThePublicIdMadeFromTheStoredIdAndSecret)
{
    Lobby lobby;
    NetEngine net(lobby.process->Port());
    std::filesystem::create_directories(net.engine.StoragePath());
    // The length is passed explicitly because the data starts with a zero byte, which would end a
    // C string at once.
    std::ofstream(net.engine.StoragePath() / "online-id", std::ios::binary)
        .write("\x00\x01\x02\x03\x04\x05\x06\x07", 8);
    std::ofstream(net.engine.StoragePath() / "online-secret", std::ios::binary)
        .write("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
    ASSERT_TRUE(net.Connect());
    // The published bytes 62 24 93 9a 79 f5 f5 93, read with the least significant first.
    EXPECT_EQ(gpAPINetwork->GetConsoleId(), 0x93F5'F579'9A93'2462ull);
    // The user id is the console id without its lowest 16 bits, here without 2462.
    EXPECT_EQ(gpAPINetwork->GetOnlineUserId(), 0x93F5'F579'9A93ull);
}

// A secret that storage holds only in part is lost, and the lobby knows the id only with it: the
// console names the damaged file and what is wrong, and goes online under a new id and secret.
TEST(Connection, AConsoleWhoseSecretIsDamagedSaysSoAndGoesOnlineUnderANewIdAndSecret)
{
    Lobby lobby;
    NetEngine net(lobby.process->Port());
    const std::filesystem::path storage = net.engine.StoragePath();
    const u8 id[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::filesystem::create_directories(storage);
    std::ofstream(storage / "online-id", std::ios::binary)
        .write(reinterpret_cast<const char*>(id), sizeof id);
    // Five of the sixteen bytes, as if the writing had been interrupted.
    std::ofstream(storage / "online-secret", std::ios::binary).write("\x5\x6\x7\x8\x9", 5);
    // The warning is printed during Connect, so the capture has to surround that call.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(net.Connect());
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find((storage / "online-secret").string() + " holds 5 bytes, not 16"),
              std::string::npos)
        << warned;
    u8 kept[9] = {};
    std::ifstream(storage / "online-id", std::ios::binary)
        .read(reinterpret_cast<char*>(kept), sizeof kept);
    // The array starts as zeros, so a missing or empty file gives 0 and fails the second check
    // below.
    u64 uiKept = 0;
    for (size_t i = 0; i < 8; ++i)
        uiKept = uiKept << 8 | kept[i];
    EXPECT_NE(uiKept, 0x0123'4567'89AB'CDEFull);
    EXPECT_NE(uiKept, 0u);
    for (const char* szName : {"online-id", "online-secret"}) {
        // Both files were replaced, so both must have the narrow permissions, not only the secret.
        EXPECT_EQ(std::filesystem::status(storage / szName).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_EQ(std::filesystem::file_size(storage / "online-secret"), 16u);
    // Nothing of the writing is left beside them.
    for (const auto& entry : std::filesystem::directory_iterator(storage))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".online-")) << entry.path();
}

TEST(Connection, AnalyticsEventsReachTheLobbysLogAsJSON)
{
    Lobby lobby;
    NetEngine net(lobby.process->Port());
    // With one second between uploads the event reaches the log soon after it is pushed.
    gpAPIComScore->SetFlushInterval(1.0f);
    ASSERT_TRUE(net.Connect());

    EXPECT_TRUE(gpAPIComScore->BeginEvent());
    EXPECT_TRUE(gpAPIComScore->BeginMetaData());
    EXPECT_TRUE(gpAPIComScore->WriteKeyUInt32("crates", 3));
    EXPECT_TRUE(gpAPIComScore->WriteKeyString("who", "guest \"2\""));
    EXPECT_TRUE(gpAPIComScore->EndMetaData());
    EXPECT_TRUE(gpAPIComScore->BeginDataKeys());
    EXPECT_TRUE(gpAPIComScore->WriteString("event"));
    EXPECT_TRUE(gpAPIComScore->EndDataKeys());
    EXPECT_TRUE(gpAPIComScore->BeginDataValues());
    EXPECT_TRUE(gpAPIComScore->WriteInt64(-5));
    // An array element has no key, so the call is refused. The line expected below shows that it
    // leaves nothing behind: the array holds only -5.
    EXPECT_FALSE(gpAPIComScore->WriteKeyBool("inside an array", true));
    EXPECT_TRUE(gpAPIComScore->EndDataValues());
    EXPECT_TRUE(gpAPIComScore->EndEvent());
    // The argument becomes the "category" of the logged line.
    gpAPIComScore->PushEvent(4);

    std::string line;
    // The log is opened afresh in each frame, because the lobby writes it in its own time and it
    // may not be there at first.
    ASSERT_TRUE(net.FramesUntil([&] {
        std::ifstream log(lobby.Events());
        return bool(std::getline(log, line));
    }));
    // The quotes inside the value of "who" must arrive escaped, or the line would not be valid
    // JSON.
    EXPECT_EQ(line, R"({"category": 4, "event": {"version": "comscore1.0", "metadata": )"
                    R"({"crates": 3, "who": "guest \"2\""}, "event_data_keys": ["event"], )"
                    R"("event_data_values": [-5]}, "user": 1, "session": null})");
}

TEST(Connection, AFullEventBufferIsUploadedInTheNextFrameWhateverTheInterval)
{
    Lobby lobby;
    NetEngine net(lobby.process->Port());
    // Five minutes, so that within this test only a full buffer can cause an upload.
    gpAPIComScore->SetFlushInterval(300.0f);
    ASSERT_TRUE(net.Connect());
    // The smallest event used here: metadata with one number, and neither data keys nor data
    // values.
    const auto Push = [](u32 uiEvent) {
        EXPECT_TRUE(gpAPIComScore->BeginEvent());
        EXPECT_TRUE(gpAPIComScore->BeginMetaData());
        EXPECT_TRUE(gpAPIComScore->WriteKeyUInt32("n", uiEvent));
        EXPECT_TRUE(gpAPIComScore->EndMetaData());
        EXPECT_TRUE(gpAPIComScore->EndEvent());
        gpAPIComScore->PushEvent(1);
    };
    const auto Lines = [&] {
        std::ifstream log(lobby.Events());
        u32 uiLines = 0;
        for (std::string line; std::getline(log, line);)
            ++uiLines;
        return uiLines;
    };
    const u32 uiRoom = NWComScoreEventSystem::kEventBufferCapacity;
    // Starts at 1 and so leaves exactly one place free.
    for (u32 i = 1; i < uiRoom; ++i)
        Push(i);
    net.FramesUntil([] { return false; }, 120); // two seconds: far from five minutes
    EXPECT_EQ(Lines(), 0u);
    Push(uiRoom);
    // The last event fills the buffer, and all of them, not just that one, must be in the log
    // within 60 frames.
    EXPECT_TRUE(net.FramesUntil([&] { return Lines() == uiRoom; }, 60));
}

TEST(Connection, TheServerTimeIsTheLobbysAndIsTakenOnce)
{
    Lobby lobby;
    NetEngine net(lobby.process->Port());
    u32 uiSeconds = 0;
    EXPECT_EQ(gpAPINetwork->StartTimeStampRequest(), kNWTaskStatus_Failed); // no lobby yet
    ASSERT_TRUE(net.Connect());
    EXPECT_EQ(gpAPINetwork->StartTimeStampRequest(), kNWTaskStatus_Pending);
    NWTaskStatus_e eStatus = kNWTaskStatus_Pending;
    ASSERT_TRUE(net.FramesUntil([&] {
        // The call that reports Done also hands over the seconds and ends the request, so the same
        // question further down is answered with Failed.
        eStatus = gpAPINetwork->GetTimeStampRequestStatus(&uiSeconds);
        return eStatus != kNWTaskStatus_Pending;
    }));
    EXPECT_EQ(eStatus, kNWTaskStatus_Done);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Leaves five seconds for the way to the lobby and back and for the frames in between.
    EXPECT_NEAR(double(uiSeconds), double(now), 5.0);
    EXPECT_EQ(gpAPINetwork->GetTimeStampRequestStatus(&uiSeconds), kNWTaskStatus_Failed);
}

TEST(Connection, APublisherFileArrivesExactlyAndOnce)
{
    Lobby lobby;
    std::vector<u8> bytes(70000);
    // The products alone repeat every 256 bytes. Adding i / 256 shifts each such block by one, so
    // a block that is lost, doubled or out of place changes the content.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = u8(i * 7 + i / 256);
    std::ofstream(lobby.dir.Path() / "files" / "tune.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(lobby.dir.Path() / "files" / "old.bin") << "not this one";
    // Larger than the engine takes, whatever the service offers.
    std::filesystem::resize_file((std::ofstream(lobby.dir.Path() / "files" / "huge.bin"),
                                  lobby.dir.Path() / "files" / "huge.bin"),
                                 NWStorageFile::kMaxFileSize + 1);
    NetEngine net(lobby.process->Port());
    // Nothing has been requested yet, which counts as failed and not as pending.
    EXPECT_EQ(gpAPINetwork->PublisherStorageGetStatus(), kNWTaskStatus_Failed);
    ASSERT_TRUE(net.Connect());

    // The download's buffer is the Network heap's: it grows by the file while the bytes come.
    const u32 uiNetworkHeapBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Network);
    u32 uiNetworkHeapGrowth = 0;
    // Runs frames until the download is no longer pending and returns every status seen on the
    // way. It also keeps the largest growth of the heap, as the buffer may be gone again at the
    // end; the comparison prevents an unsigned wrap when the heap shrinks below its starting size.
    const auto Poll = [&] {
        NWTaskStatus_e eStatus = kNWTaskStatus_Pending;
        std::vector<NWTaskStatus_e> seen;
        net.FramesUntil([&] {
            eStatus = gpAPINetwork->PublisherStorageGetStatus();
            seen.push_back(eStatus);
            const u32 uiUsed = gpMemoryMgr->GetUsedSize(kMemoryHeap_Network);
            uiNetworkHeapGrowth =
                std::max(uiNetworkHeapGrowth,
                         uiUsed > uiNetworkHeapBefore ? uiUsed - uiNetworkHeapBefore : 0u);
            return eStatus != kNWTaskStatus_Pending;
        });
        return seen;
    };

    // Both names are accepted at first and fail only in a later frame, and neither may produce a
    // message.
    for (const char* szName : {"missing.bin", "huge.bin"}) {
        gpAPINetwork->PublisherStorageDownloadFile(szName);
        const auto seen = Poll();
        EXPECT_EQ(seen.front(), kNWTaskStatus_Pending) << szName;
        EXPECT_EQ(seen.back(), kNWTaskStatus_Failed) << szName;
    }
    EXPECT_EQ(net.manager->Count(kMessage_PublisherStorageFileDownloaded), 0u);

    // A download started again before the first ends delivers only the second file.
    gpAPINetwork->PublisherStorageDownloadFile("old.bin");
    gpAPINetwork->PublisherStorageDownloadFile("tune.bin");
    EXPECT_EQ(Poll().back(), kNWTaskStatus_Done);
    const auto files = net.manager->Of(kMessage_PublisherStorageFileDownloaded);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].payload, bytes);
    // The whole file was in the Network heap at some point, so at least its 70000 bytes must show.
    EXPECT_GE(uiNetworkHeapGrowth, bytes.size());
    // Done is reported once, by the last call in Poll; after that there is no download to report
    // on.
    EXPECT_EQ(gpAPINetwork->PublisherStorageGetStatus(), kNWTaskStatus_Failed);
    // Gives the abandoned first download time to deliver its file after all, which would raise the
    // count to 2.
    net.FramesUntil([] { return false; }, 30);
    EXPECT_EQ(net.manager->Count(kMessage_PublisherStorageFileDownloaded), 1u);
}

TEST(Connection, TheKitsReallocationKeepsTheBytesAndLeavesABlockItCannotMeasure)
{
    NetEngine net(0);
    auto* pBlock = static_cast<u8*>(NWNetworkMgrBC::Allocate(40));
    for (u8 i = 0; i < 40; ++i)
        pBlock[i] = u8(i * 3);
    // Growing has to carry over the 40 old bytes; those after them have no defined content.
    auto* pGrown = static_cast<u8*>(NWNetworkMgrBC::Reallocate(pBlock, 100));
    ASSERT_NE(pGrown, nullptr);
    for (u8 i = 0; i < 40; ++i)
        EXPECT_EQ(pGrown[i], u8(i * 3)) << int(i);
    // Takes the new size, 8, and then the alignment, 32. The last byte that still fits is number
    // 7, with the value 7 * 3 = 21.
    auto* pShrunk = static_cast<u8*>(NWNetworkMgrBC::AlignedReallocate(pGrown, 8, 32));
    ASSERT_NE(pShrunk, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pShrunk) % 32, 0u);
    EXPECT_EQ(pShrunk[7], 21);
    NWNetworkMgrBC::Deallocate(pShrunk);

    // This block comes from the C library and not from the engine's heap, so its size is unknown
    // there. The null result must leave it untouched, because it is still freed below.
    void* pHost = std::malloc(16);
    EXPECT_EQ(NWNetworkMgrBC::Reallocate(pHost, 64), nullptr); // left to the caller
    std::free(pHost);
    // Without an old block the call is a plain allocation, as with realloc.
    void* pFresh = NWNetworkMgrBC::Reallocate(nullptr, 24);
    EXPECT_NE(pFresh, nullptr);
    NWNetworkMgrBC::Deallocate(pFresh);
}

TEST(NetworkManager, MakesTheSessionsRecordsOfItsOwnClasses)
{
    // The bare records would make every peer's data alike: the mesh would call itself whole as
    // soon as a joiner arrived, and hand out replica identities that are taken.
    const NetEngine net(0);
    // The cast gives null for a record of the bare base class. The object that create returns
    // lives until the end of the statement, long enough for the check.
    EXPECT_TRUE(
        dynamic_cast<NWSessionData*>(zrSessionDataFactoryImpl::getInstance().create().get()));
    EXPECT_TRUE(dynamic_cast<NWPlayer*>(zrPlayerFactoryImpl::getInstance().create().get()));
}

TEST(NetworkManager, StartsItsSocketThreadWithTheEnginesExtraStackAddedOnce)
{
    const NetEngine net(0);
    const NWUdsThread& thread = gpNetworkMgrPtr->mUDSThread;
    ASSERT_NE(thread.mThread, nullptr);
    // With an extra of 0 the size below would be the same whether it was added once, twice or not
    // at all.
    ASSERT_NE(BUThreadBC::msuiThreadExtraStackSize, 0u);
    EXPECT_STREQ(thread.mThread->szName, "UDSThread");
    EXPECT_EQ(thread.mThread->iPriority, 17);
    EXPECT_EQ(thread.muiThreadStackSize, 32768u + BUThreadBC::msuiThreadExtraStackSize);
}
