#include "Platform/Online/zrLANDiscovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

/// A game info that carries a name.
struct NamedGame : zrGameInfo {
    char szName[16] = "";
    void serialize(zrBitBuffer* pBits) const override
    {
        zrGameInfo::serialize(pBits);
        pBits->writeString(szName);
    }
    bool deserialize(const zrReference<zrCommonAddr>& local, zrBitBuffer* pBits) override
    {
        return zrGameInfo::deserialize(local, pBits) && pBits->readString(szName, sizeof szName);
    }
};

constexpr u32 kLoopback = 0x7F000001;

} // namespace

TEST(LANDiscovery, ASearchFindsTheHostedGameOnceAndIgnoresStrayAnswers)
{
    zrGameInfoFactoryImpl::getInstance().setClass(new zrCreator<zrGameInfo, NamedGame>);
    zrReference<NamedGame> hosted(new NamedGame);
    std::strcpy(hosted->szName, "courtyard");
    hosted->m_titleId = 0x5441;
    hosted->m_secKey.bytes[15] = 9;
    hosted->m_hostAddress = zrCommonAddr(kLoopback, 3078);
    zrLANDiscoveryServer server;
    const u16 uiPort = 50000 + u16(getpid() % 5000) + 17;
    ASSERT_TRUE(server.start(hosted, kLoopback, uiPort));
    zrLANDiscoveryServer second;
    EXPECT_FALSE(second.start(hosted, kLoopback, uiPort)); // the port is taken

    zrLANDiscoveryClient client;
    ASSERT_TRUE(client.search(kLoopback, uiPort));
    ASSERT_TRUE(client.search(kLoopback, uiPort));
    for (int i = 0; i < 200 && client.getFound().empty(); ++i) {
        server.pump();
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    server.pump();
    client.pump();
    ASSERT_EQ(client.getFound().size(), 1u);
    EXPECT_EQ(client.getFound()[0].uiAddress, kLoopback);
    const auto* pFound = static_cast<const NamedGame*>(client.getFound()[0].gameInfo.get());
    EXPECT_STREQ(pFound->szName, "courtyard");
    EXPECT_EQ(pFound->m_titleId, 0x5441u);
    EXPECT_EQ(pFound->m_secKey.bytes[15], 9);
    EXPECT_EQ(pFound->m_hostAddress, zrCommonAddr(kLoopback, 3078));
}
