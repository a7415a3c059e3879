#include "BaseUtils/BUCRC.h"
#include "Engine/Network/NWPeerToPeer.h"
#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"
#include "Platform/Online/zrNetImpl.h"
#include "Support/TestEngine.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

/// A UDP port of the loopback address that nobody holds at the moment.
u16 FreePort()
{
    const int iSocket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t uiLength = sizeof(address);
    getsockname(iSocket, reinterpret_cast<sockaddr*>(&address), &uiLength);
    close(iSocket);
    return ntohs(address.sin_port);
}

/// A console of the test's own that joins the sample's game with a session of the engine's kind,
/// and makes what replicas it likes. Its logic hears nothing.
struct OtherConsole : NWSessionOwner {
    OtherConsole() : session(std::make_unique<NWSession>(this, net))
    {
        zrNetStartParams params;
        params.m_gamePort = 0;
        EXPECT_TRUE(net.start(params));
        net.pump();
        session->Init();
    }
    ~OtherConsole() override
    {
        session.reset();
        net.stop();
    }
    NWReplicaCollection& GetReplicaCollection() override { return collection; }
    [[nodiscard]] bool CanAcceptJoins() const override { return false; }
    bool SendToLogic(NWLogicManager, u32, void*) override { return true; }
    void ReportSessionError(u32) override {}
    void SessionTerminated() override
    {
        session->SessionTerminated();
        collection.CleanCollection();
    }
    void Pump()
    {
        (void)net.receiveAll();
        net.dispatchAll();
        session->Update(1.0f / 60.0f);
        (void)net.sendAll();
    }

    zrNetImpl net;
    NWReplicaCollection collection;
    std::unique_ptr<NWSession> session;
};

/// The sample's session, once it hosts.
NWSession* HostSession()
{
    auto* pFront = dynamic_cast<NWPeerToPeer*>(NWSessionOwner::GetCurrent());
    NWSession* pSession = pFront ? pFront->GetSession() : nullptr;
    return pSession && pSession->IsHost() && pSession->IsReady() ? pSession : nullptr;
}

} // namespace

// A console joins the sample's hosted courtyard with a thing of the yard whose kind is that of a
// player record, and a player record of its own. The host reads each by its class: the thing is
// no player, and the true record's seat is told.
TEST(Match, ReadsEachReplicaByItsClassAndNotByWhatItsFirstFieldSays)
{
    TestEngine engine(std::filesystem::path(SAMPLE_DISC),
                      {.uiNetPort = FreePort(),
                       .uiLanPort = FreePort(),
                       .engineArguments = {"tarrow", "-Host", "-Lan"}});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(engine.RunUntil([] { return HostSession() != nullptr; }, 3000));
    const NWSession& host = *HostSession();

    OtherConsole other;
    zrReference<NWGameInfo> game(new NWGameInfo(*host.GetGameInfo()));
    game->m_hostAddress = *host.getNet().getLocalCommonAddr();
    ASSERT_TRUE(other.session->Join(game));
    const auto run = [&](const std::function<bool()>& done, u32 uiFrames) {
        return engine.RunUntil(
            [&] {
                other.Pump();
                return done();
            },
            uiFrames);
    };
    ASSERT_TRUE(run([&] { return other.session->IsReady(); }, 600));

    // The yard's thing: u32 kind, then five vectors; a player record: u32 kind, u32 seat.
    struct {
        u32 uiKind = 15;
        float afRest[15] = {1.0f, 2.0f, 3.0f};
    } thing;
    const struct {
        u32 uiKind = 15, uiSeat = 5;
    } player;
    ASSERT_NE(other.collection.CreateLocalReplica("CourtyardThing"_crc, &thing, 0),
              kReplicaDataHandleInvalid);
    ASSERT_NE(other.collection.CreateLocalReplica("CourtyardPlayer"_crc, &player, 0),
              kReplicaDataHandleInvalid);
    (void)run([] { return false; }, 60);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::HasSubstr("Player 5 plays on the other console."));
    // Once: the thing is read as nothing at all.
    EXPECT_EQ(out.find("plays on the other console"), out.rfind("plays on the other console"))
        << out;
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("A second player has joined"))) << out;
}
