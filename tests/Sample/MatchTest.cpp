#include "BaseUtils/BUCRC.h"
#include "Engine/Network/NWPeerToPeer.h"
#include "Engine/Network/Session/SessionConsoles.h"
#include "Support/FreePort.h"
#include "Support/TestEngine.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace {

/// Runs the test's console for one frame of the engine's.
void Pump(TestConsole& console)
{
    (void)console.net.receiveAll();
    console.net.dispatchAll();
    console.session->Update(1.0f / 60.0f);
    (void)console.net.sendAll();
}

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

    TestConsole other; // of the test's own, with a session of the engine's kind
    zrReference<NWGameInfo> game(new NWGameInfo(*host.GetGameInfo()));
    game->m_hostAddress = *host.getNet().getLocalCommonAddr();
    ASSERT_TRUE(other.session->Join(game));
    const auto run = [&](const std::function<bool()>& done, u32 uiFrames) {
        return engine.RunUntil(
            [&] {
                Pump(other);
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
    ASSERT_NE(
        other.collection.CreateLocalReplica("CourtyardThing"_crc, &thing, kReplicaUserFlag_None),
        kReplicaDataHandleInvalid);
    ASSERT_NE(
        other.collection.CreateLocalReplica("CourtyardPlayer"_crc, &player, kReplicaUserFlag_None),
        kReplicaDataHandleInvalid);
    (void)run([] { return false; }, 60);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::HasSubstr("Player 5 plays on the other console."));
    // Once: the thing is read as nothing at all.
    EXPECT_EQ(out.find("plays on the other console"), out.rfind("plays on the other console"))
        << out;
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("A second player has joined"))) << out;
}
