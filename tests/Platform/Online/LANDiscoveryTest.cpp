#include "Platform/Online/zrLANDiscovery.h"

#include "Platform/Online/zrWire.h"

#include "Platform/OS/OSKernel.h"
#include "Platform/OS/OSTime.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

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
    hosted->m_secKey.m_bytes[15] = 9;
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
    EXPECT_EQ(pFound->m_secKey.m_bytes[15], 9);
    EXPECT_EQ(pFound->m_hostAddress, zrCommonAddr(kLoopback, 3078));
}

namespace {

/// A host of a nameless game on a port of the test's own, and a socket that asks it by hand.
class LANHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        zrGameInfoFactoryImpl::getInstance().setClass(new zrCreator<zrGameInfo, NamedGame>);
        const u16 uiPort = 50000 + u16(getpid() % 5000) + 23;
        ASSERT_TRUE(server.start(zrReference<NamedGame>(new NamedGame), kLoopback, uiPort));
        miSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(miSocket, 0);
        mTo.sin_family = AF_INET;
        mTo.sin_addr.s_addr = htonl(kLoopback);
        mTo.sin_port = htons(uiPort);
    }
    void TearDown() override
    {
        close(miSocket);
        server.stop();
    }

    /// Sends `iCount` questions of `uiSize` bytes.
    void Ask(size_t uiSize, int iCount = 1)
    {
        std::vector<u8> question(uiSize, 0);
        std::memcpy(question.data(), "ZRLQ", 4);
        for (int i = 0; i < iCount; ++i)
            sendto(miSocket, question.data(), question.size(), 0, reinterpret_cast<sockaddr*>(&mTo),
                   sizeof mTo);
    }
    /// Lets the host answer: how many answers came, the size of the last in `uiSize`.
    int Answers(size_t& uiSize)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int iCount = 0;
        u8 buffer[2048];
        for (ssize_t iGot; (iGot = recv(miSocket, buffer, sizeof buffer, 0)) > 0; ++iCount)
            uiSize = size_t(iGot);
        return iCount;
    }
    int Answers()
    {
        size_t uiSize = 0;
        return Answers(uiSize);
    }

    zrLANDiscoveryServer server;

private:
    int miSocket = -1;
    sockaddr_in mTo{};
};

} // namespace

// A host answers nobody with more than was sent to it, and one address a few times a second.
TEST_F(LANHost, AnswersOnlyQuestionsAsLongAsTheAnswerAndAFewASecondToOneAddress)
{
    size_t uiAnswer = 0;
    Ask(4);
    EXPECT_EQ(Answers(uiAnswer), 0);
    Ask(1400);
    ASSERT_EQ(Answers(uiAnswer), 1);
    Ask(uiAnswer - 1);
    EXPECT_EQ(Answers(uiAnswer), 0);
    Ask(uiAnswer);
    EXPECT_EQ(Answers(uiAnswer), 1);

    // Twenty at once get the few that the bucket holds; a second later there are more.
    Ask(1400, 20);
    const int iBurst = Answers();
    EXPECT_GE(iBurst, 2);
    EXPECT_LE(iBurst, 4);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Ask(1400, 20);
    EXPECT_GE(Answers(), 3);
}

// The host counts answers on the network's clock: on the simulated one, time that passes only
// for the host's process gives nobody more, and simulated time does, the same in every run.
TEST_F(LANHost, AnswersAreCountedOnTheSimulatedClockWhenItRuns)
{
    OSKernel::UseVirtualClock(true);
    Ask(1400, 20);
    EXPECT_EQ(Answers(), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Ask(1400, 20);
    EXPECT_EQ(Answers(), 0);
    OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(500));
    Ask(1400, 20);
    EXPECT_EQ(Answers(), 2);
    OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(5'000));
    Ask(1400, 20);
    EXPECT_EQ(Answers(), 4);
    OSKernel::UseVirtualClock(false);
}

// While the host waits on the wire for its first console, its simulated clock stands: the real
// time it spends waiting there must still refill an address's answers, or a stranger on the same
// address that used them up first would keep a real guest from finding it for the whole wait.
TEST_F(LANHost, AnswersRefillWhileTheHostWaitsOnTheWireWithItsClockStanding)
{
    OSKernel::UseVirtualClock(true);
    Ask(1400, 20);
    EXPECT_EQ(Answers(), 4);
    const int iIdle = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(iIdle, 0);
    std::thread guest([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Ask(1400);
    });
    const u64 uiBefore = OSPeekTime();
    zrWire::waitForSocket(iIdle, 3'000); // served: the guest's question is answered in the wait
    guest.join();
    EXPECT_EQ(OSPeekTime(), uiBefore);
    EXPECT_EQ(Answers(), 1);
    close(iIdle);
    OSKernel::UseVirtualClock(false);
}
