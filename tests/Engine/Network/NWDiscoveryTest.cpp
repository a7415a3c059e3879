/*
 * Runs an engine in ad hoc mode that hosts a game and also searches for it, so no second console
 * is needed. Calls go through gpAPINetwork, while the checks also look into the discovery manager
 * behind gpNetworkMgrPtr. The tests that use the network share one order: choose the discovery
 * port, start the network, run frames until the connection step is reached, create a game info,
 * then advertise. Answers and joins are handled as frames run, so results are awaited with
 * FramesUntil rather than read straight after the call.
 */
#include "NetworkRig.h"

#include "Platform/Online/zrWire.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

/// Another console in this process, as far as the kit can tell: nothing then waits for a guest.
struct SharedProcess {
    // The start and stop calls are paired by scope, so a test that leaves early through a failed
    // ASSERT still undoes the start.
    SharedProcess() { zrWire::consoleStarted(); }
    ~SharedProcess() { zrWire::consoleStopped(); }
};

} // namespace

TEST(Discovery, AGameMadeHereIsFoundOnTheLocalNetworkWithItsModeAndBlock)
{
    NetEngine net(0);
    NWDiscoveryMgrImp& discovery = gpNetworkMgrPtr->mDiscoveryManager;
    // Set before anything advertises or searches, because the one engine does both and has to meet
    // itself on the same port.
    discovery.SetDiscoveryPort(FreePort());
    CompressibleFieldDesc fields[1] = {};
    fields[0].uiType = kCompressibleField_RangedUInt32;
    // The block is a single u32 limited to 0 to 1000. The value sent later, 777, lies inside that
    // range, so it has to come back unchanged.
    fields[0].rangedUInt32Desc = {0, 1000};
    gpAPINetwork->SetGameInfoDesc(fields, 1);
    gpAPINetwork->SetConnectivityMode(kNWConnectivityMode_AdHoc);
    gpAPINetwork->StartNetwork(false);
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Connected; }));
    EXPECT_EQ(gpAPINetwork->GetConnectivityMode(), kNWConnectivityMode_AdHoc);

    EXPECT_FALSE(gpAPINetwork->SessionHost()); // nothing made to host yet
    const u32 uiBlock = 777;
    // The block is passed as a bare address, so its memory has to match the described fields: here
    // one field, one u32.
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(3, &uiBlock));
    gpAPINetwork->DiscoveryStartAdvertising();
    ASSERT_TRUE(gpAPINetwork->DiscoveryFindLANGames());
    EXPECT_EQ(gpAPINetwork->DiscoveryGetState(), kNWDiscoveryState_Searching);
    ASSERT_TRUE(net.FramesUntil([] { return gpAPINetwork->DiscoveryGetGameCount() == 1; }, 200));

    u32 uiFound = 0;
    ASSERT_TRUE(gpAPINetwork->DiscoveryGetGameInfo(0, &uiFound));
    EXPECT_EQ(uiFound, 777u);
    // With one game found, index 0 is the last valid one; index 1 is refused.
    EXPECT_FALSE(gpAPINetwork->DiscoveryGetGameInfo(1, &uiFound));
    // References are held to both objects, so that the one read from the network can be compared
    // with the one being advertised.
    const zrReference<NWGameInfo> found = discovery.GetGameInfo(0);
    const zrReference<NWGameInfo> hosted = discovery.GetHostCreatedGameInfo();
    ASSERT_TRUE(found && hosted);
    EXPECT_NE(found.get(), hosted.get()); // read from the answer, not shared
    EXPECT_EQ(found->muiGameMode, 3);
    // The id, the key and the host address are what a guest needs from the answer, so each has to
    // equal the hosted game's own.
    EXPECT_EQ(found->m_secID, hosted->m_secID);
    EXPECT_EQ(found->m_secKey, hosted->m_secKey);
    EXPECT_EQ(found->m_hostAddress, hosted->m_hostAddress);

    // One LAN join waits for the next update; a second in the same frame is refused.
    EXPECT_TRUE(gpAPINetwork->SessionJoin(0));
    EXPECT_FALSE(gpAPINetwork->SessionJoin(0));
    net.Frame();
    // The frame has taken the waiting request, which leaves the place empty, and so the next join
    // is accepted again.
    EXPECT_FALSE(gpNetworkMgrPtr->mPeerToPeer.mpPendingJoinRequest);
    EXPECT_TRUE(gpAPINetwork->SessionJoin(0));

    gpAPINetwork->DiscoveryStopAdvertising();
    gpAPINetwork->DiscoveryStop();
    EXPECT_EQ(gpAPINetwork->DiscoveryGetState(), kNWDiscoveryState_Idle);
    // Stopping the advertisement also lets go of the hosted game info; the reference held above is
    // a separate one and stays valid.
    EXPECT_FALSE(discovery.GetHostCreatedGameInfo());
}

TEST(Discovery, OneConsoleIsAskedByItsAddressAndTextThatIsNoAddressIsRefused)
{
    NetEngine net(0);
    NWDiscoveryMgrImp& discovery = gpNetworkMgrPtr->mDiscoveryManager;
    discovery.SetDiscoveryPort(FreePort());
    gpAPINetwork->SetConnectivityMode(kNWConnectivityMode_AdHoc);
    gpAPINetwork->StartNetwork(false);
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Connected; }));
    // No fields were described in this test, so there is no block to pass, and mode 2 is what
    // identifies the game when it is found.
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(2, nullptr));
    gpAPINetwork->DiscoveryStartAdvertising();

    // The list holds a host name, an address of three parts, a part above 255 and a trailing
    // space. The last one shows that a valid beginning is not enough: the whole text has to be an
    // address.
    for (const char* szBad : {"", "localhost", "127.0.0", "127.0.0.256", "1.2.3.4 "})
        EXPECT_FALSE(gpAPINetwork->DiscoveryFindGameOnAddress(szBad)) << szBad;
    EXPECT_FALSE(gpAPINetwork->DiscoveryFindGameOnAddress(nullptr));
    // A refused address must not leave a search half begun.
    EXPECT_EQ(gpAPINetwork->DiscoveryGetState(), kNWDiscoveryState_Idle);

    // Nobody answers at another address of this machine's loopback network.
    ASSERT_TRUE(gpAPINetwork->DiscoveryFindGameOnAddress("127.0.0.2"));
    // The condition is never true, so this runs to its limit of 50 and gives a stray answer time
    // to arrive. The engine's own game is being advertised meanwhile, so a count of zero shows
    // that this search did not find it.
    net.FramesUntil([] { return false; }, 50);
    EXPECT_EQ(gpAPINetwork->DiscoveryGetGameCount(), 0u);

    // The new search starts without a DiscoveryStop after the earlier one.
    ASSERT_TRUE(gpAPINetwork->DiscoveryFindGameOnAddress("127.0.0.1"));
    EXPECT_EQ(gpAPINetwork->DiscoveryGetState(), kNWDiscoveryState_Searching);
    ASSERT_TRUE(net.FramesUntil([] { return gpAPINetwork->DiscoveryGetGameCount() == 1; }, 200));
    EXPECT_EQ(discovery.GetGameInfo(0)->muiGameMode, 2);
}

// Stopping drops the hosted game, as when a guest has come in; once the guest has gone, the host
// advertises its session's game again.
TEST(Discovery, AHostAdvertisesItsSessionsGameAgainAfterStopping)
{
    // Declared before the engine and so destroyed after it, which keeps the second console counted
    // for the engine's whole life.
    const SharedProcess shared;
    NetEngine net(0);
    NWDiscoveryMgrImp& discovery = gpNetworkMgrPtr->mDiscoveryManager;
    discovery.SetDiscoveryPort(FreePort());
    CompressibleFieldDesc field{};
    field.uiType = kCompressibleField_RangedUInt32;
    field.rangedUInt32Desc = {0, 1000};
    gpAPINetwork->SetGameInfoDesc(&field, 1);
    gpAPINetwork->SetConnectivityMode(kNWConnectivityMode_AdHoc);
    gpAPINetwork->StartNetwork(false);
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Connected; }));
    const u32 uiBlock = 555;
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(0, &uiBlock));
    // Hosting works here because a game info exists; without one the call returns false. The
    // session then has a game that outlives the advertisement.
    ASSERT_TRUE(gpAPINetwork->SessionHost());
    gpAPINetwork->DiscoveryStartAdvertising();
    gpAPINetwork->DiscoveryStopAdvertising();
    EXPECT_FALSE(discovery.GetHostCreatedGameInfo());
    EXPECT_FALSE(discovery.mpDiscoveryServer);

    // CreateGameInfo is not called again, so the game advertised now can only come from the
    // session.
    gpAPINetwork->DiscoveryStartAdvertising();
    ASSERT_TRUE(discovery.mpDiscoveryServer);
    ASSERT_TRUE(gpAPINetwork->DiscoveryFindLANGames());
    ASSERT_TRUE(net.FramesUntil([] { return gpAPINetwork->DiscoveryGetGameCount() == 1; }, 200));
    u32 uiFound = 0;
    ASSERT_TRUE(gpAPINetwork->DiscoveryGetGameInfo(0, &uiFound));
    // The block has survived the stop as well, not just the game's presence.
    EXPECT_EQ(uiFound, 555u);
}

TEST(Discovery, AnAdvertisementOnATakenPortIsANetworkErrorAndKeepsItsServer)
{
    NetEngine net(0);
    EXPECT_TRUE(gpAPINetwork->SessionIsNotConnected()); // no session yet
    NWDiscoveryMgrImp& discovery = gpNetworkMgrPtr->mDiscoveryManager;
    const u16 uiPort = FreePort();
    discovery.SetDiscoveryPort(uiPort);
    // A plain UDP socket takes the discovery port first and keeps it until the end of the test, so
    // the engine's server cannot get it.
    const int iTaken = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uiPort);
    ASSERT_EQ(bind(iTaken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    gpAPINetwork->SetConnectivityMode(kNWConnectivityMode_AdHoc);
    gpAPINetwork->StartNetwork(false);
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Connected; }));
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(0, nullptr));

    // The failure is not read from this call. It is left as a pending error in the connection
    // state machine, where the next lines collect it.
    gpAPINetwork->DiscoveryStartAdvertising();
    NetLostConnectionError_MsgData error{};
    ASSERT_TRUE(gpNetworkMgrPtr->mConnectionStateMachine.GetPendingNetworkErrorCode(&error));
    EXPECT_EQ(error.uiErrorGroup, kNWErrorGroup_UDS);
    EXPECT_EQ(error.uiErrorCode, 22u);
    EXPECT_EQ(error.iErrorDetail, 1005);
    // The server object stays although it could not start, so a non-null pointer does not mean
    // that the game is being advertised; isRunning tells the two apart.
    ASSERT_TRUE(discovery.mpDiscoveryServer);
    EXPECT_FALSE(discovery.mpDiscoveryServer->isRunning());
    close(iTaken);
}

TEST(Discovery, TheManagerIsKeptByHandleAndOneThatResolvesToNothingChangesNothing)
{
    NetEngine net(0);
    NWDiscoveryMgrImp& discovery = gpNetworkMgrPtr->mDiscoveryManager;
    gpAPINetwork->DiscoverySetManager(net.manager->GetHandle(), nullptr);
    EXPECT_EQ(discovery.mhLogicDiscoveryManager, net.manager->GetHandle());
    // The invalid handle is ignored rather than stored, so the manager set before stays in place.
    gpAPINetwork->DiscoverySetManager(kGameObjHandleInvalid, nullptr);
    EXPECT_EQ(discovery.mhLogicDiscoveryManager, net.manager->GetHandle());
}
