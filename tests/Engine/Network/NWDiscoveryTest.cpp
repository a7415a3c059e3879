#include "NetworkRig.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

} // namespace

TEST(Discovery, AGameMadeHereIsFoundOnTheLocalNetworkWithItsModeAndBlock)
{
    NetEngine net(0);
    NWDiscoveryMgrImp& discovery = gpNetworkMgrPtr->mDiscoveryManager;
    discovery.SetDiscoveryPort(FreePort());
    CompressibleFieldDesc fields[1] = {};
    fields[0].uiType = kCompressibleField_RangedUInt32;
    fields[0].rangedUInt32Desc = {0, 1000};
    gpAPINetwork->SetGameInfoDesc(fields, 1);
    gpAPINetwork->SetConnectivityMode(kNWConnectivityMode_AdHoc);
    gpAPINetwork->StartNetwork(false);
    ASSERT_TRUE(net.FramesUntil([] { return NetEngine::Step() == kNWConnectionTask_Connected; }));
    EXPECT_EQ(gpAPINetwork->GetConnectivityMode(), kNWConnectivityMode_AdHoc);

    EXPECT_FALSE(gpAPINetwork->SessionHost()); // nothing made to host yet
    const u32 uiBlock = 777;
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(3, &uiBlock));
    gpAPINetwork->DiscoveryStartAdvertising();
    ASSERT_TRUE(gpAPINetwork->DiscoveryFindLANGames());
    EXPECT_EQ(gpAPINetwork->DiscoveryGetState(), kNWDiscoveryState_Searching);
    ASSERT_TRUE(net.FramesUntil([] { return gpAPINetwork->DiscoveryGetGameCount() == 1; }, 200));

    u32 uiFound = 0;
    ASSERT_TRUE(gpAPINetwork->DiscoveryGetGameInfo(0, &uiFound));
    EXPECT_EQ(uiFound, 777u);
    EXPECT_FALSE(gpAPINetwork->DiscoveryGetGameInfo(1, &uiFound));
    const zrReference<NWGameInfo> found = discovery.GetGameInfo(0);
    const zrReference<NWGameInfo> hosted = discovery.GetHostCreatedGameInfo();
    ASSERT_TRUE(found && hosted);
    EXPECT_NE(found.get(), hosted.get()); // read from the answer, not shared
    EXPECT_EQ(found->muiGameMode, 3);
    EXPECT_EQ(found->m_secID, hosted->m_secID);
    EXPECT_EQ(found->m_secKey, hosted->m_secKey);
    EXPECT_EQ(found->m_hostAddress, hosted->m_hostAddress);

    // One LAN join waits for the next update; a second in the same frame is refused.
    EXPECT_TRUE(gpAPINetwork->SessionJoin(0));
    EXPECT_FALSE(gpAPINetwork->SessionJoin(0));
    net.Frame();
    EXPECT_FALSE(gpNetworkMgrPtr->mPeerToPeer.mpPendingJoinRequest);
    EXPECT_TRUE(gpAPINetwork->SessionJoin(0));

    gpAPINetwork->DiscoveryStopAdvertising();
    gpAPINetwork->DiscoveryStop();
    EXPECT_EQ(gpAPINetwork->DiscoveryGetState(), kNWDiscoveryState_Idle);
    EXPECT_FALSE(discovery.GetHostCreatedGameInfo());
}
