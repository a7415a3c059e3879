/*
 * Plays a LAN game between two real processes: the host test advertises a game and starts this
 * same executable filtered to the guest test, which finds the game, joins it and sends one number
 * back. The discovery port and a result path reach the guest through environment variables. After
 * that two files mark the progress: the guest creates the result file once its greeting is sent,
 * and the host answers with a .done file that lets the guest exit. Both sides keep running frames
 * while they wait.
 */
#include "NetworkRig.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr u32 kGreeting = 7;

/// The block of the game's information and of the greeting: one number up to 1000.
CompressibleFieldDesc NumberField()
{
    CompressibleFieldDesc field{};
    field.uiType = kCompressibleField_RangedUInt32;
    // Both numbers sent through this description, 321 as the game's information and 42 as the
    // greeting, must lie within this range.
    field.rangedUInt32Desc = {0, 1000};
    return field;
}

void StartAdHoc(NetEngine& net, u16 uiDiscoveryPort)
{
    // With 2000 microseconds a frame, the default limit of 3000 frames in FramesUntil gives the
    // other process at least 6 seconds to answer.
    net.muiRealMicrosecondsPerFrame = 2000;
    gpNetworkMgrPtr->mDiscoveryManager.SetDiscoveryPort(uiDiscoveryPort);
    const CompressibleFieldDesc field = NumberField();
    gpAPINetwork->SetGameInfoDesc(&field, 1);
    gpAPINetwork->SetConnectivityMode(kNWConnectivityMode_AdHoc);
    gpAPINetwork->StartNetwork(false);
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Connected; }));
}

} // namespace

// The guest: finds the game on the local network, joins it and greets the host. The host's test
// starts it in a process of its own; alone it has no game to find.
TEST(LANGuest, JoinsTheGameOfTheHostThatStartedIt)
{
    const char* szPort = std::getenv("TARROW_TEST_DISCOVERY_PORT");
    const char* szResult = std::getenv("TARROW_TEST_RESULT");
    if (!szPort || !szResult)
        GTEST_SKIP() << "the guest of the host's test";
    NetEngine net(0);
    StartAdHoc(net, u16(std::atoi(szPort)));
    ASSERT_TRUE(gpAPINetwork->DiscoveryFindLANGames());
    ASSERT_TRUE(net.FramesUntil([] { return gpAPINetwork->DiscoveryGetGameCount() == 1; }));
    u32 uiBlock = 0;
    ASSERT_TRUE(gpAPINetwork->DiscoveryGetGameInfo(0, &uiBlock));
    EXPECT_EQ(uiBlock, 321u);
    ASSERT_TRUE(gpAPINetwork->SessionJoin(0));
    ASSERT_TRUE(net.FramesUntil([&] {
        return net.manager->Count(kNWMsg_JoinAccepted) > 0 && gpAPINetwork->SessionIsReady();
    }));
    EXPECT_FALSE(gpAPINetwork->SessionIsHost());
    // The host gave the guest the first identity after its own.
    EXPECT_EQ(u32(NWSessionData::guiMyLocalReplicaId), 1u);

    const CompressibleFieldDesc field = NumberField();
    u32 uiValue = 42;
    const SendParams send{kGreeting, &field, 1, &uiValue, kNWSendFlag_None};
    gpAPINetwork->SessionSendToHost(&send);
    // The condition never holds, so this just runs 60 frames, at least 120 ms, to let the greeting
    // go out before the result file reports success.
    net.FramesUntil([] { return false; }, 60);
    std::ofstream(szResult) << "joined";
    net.FramesUntil([&] { return std::filesystem::exists(std::string(szResult) + ".done"); },
                    20000);
}

TEST(LANSession, AGuestFindsTheHostedGameOnTheLocalNetworkJoinsAndIsHeard)
{
    TempDir dir;
    const u16 uiPort = FreePort();
    NetEngine host(0);
    u32 uiHeard = 0;
    host.manager->Configure().onMessage = [&](u32 uiMessage, const void* pData) {
        // The cast is made for every message, but the fields are read only once the message id
        // shows that pData points to network data.
        const auto* pNetworkData = static_cast<const NWNetworkData*>(pData);
        if (uiMessage == kNWMsg_NetworkData && pNetworkData->uiMessageType == kGreeting)
            std::memcpy(&uiHeard, pNetworkData->pRawData, sizeof(uiHeard));
    };
    StartAdHoc(host, uiPort);
    const u32 uiBlock = 321;
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(0, &uiBlock));
    ASSERT_TRUE(gpAPINetwork->SessionHost());
    gpAPINetwork->DiscoveryStartAdvertising();

    // The host's next frame waits for its guest, answering its search meanwhile.
    const std::string result = (dir.Path() / "guest").string();
    // The child inherits the environment as it stands when it is spawned, so both variables must
    // be set before SpawnSelf.
    setenv("TARROW_TEST_DISCOVERY_PORT", std::to_string(uiPort).c_str(), 1);
    setenv("TARROW_TEST_RESULT", result.c_str(), 1);
    const pid_t child = SpawnSelf({"--gtest_filter=LANGuest.*"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(host.FramesUntil([] { return gpAPINetwork->SessionIsHost(); }));

    EXPECT_TRUE(host.FramesUntil([&] { return std::filesystem::exists(result); }, 20000));
    EXPECT_TRUE(host.FramesUntil([&] { return uiHeard == 42; }, 2000));
    EXPECT_TRUE(gpAPINetwork->SessionIsReady());
    std::ofstream(result + ".done") << "done";
    int iStatus = 0;
    // WNOHANG makes waitpid return 0 while the guest still runs, so the host goes on serving it
    // frame by frame instead of blocking.
    while (waitpid(child, &iStatus, WNOHANG) == 0)
        host.Frame();
    // A failed check in the guest gives its process a nonzero exit status, which is how it fails
    // this test too.
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
}
