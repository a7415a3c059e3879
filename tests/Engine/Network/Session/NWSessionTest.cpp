
/*
 * Runs small sessions of several consoles in one process and checks what each console's logic and
 * replicas see. Each test builds on the SessionConsoles fixture: consoles are added, one joins its
 * own game and so becomes host, others join that game, and time advances only through Run and
 * RunUntil. Since nothing moves between those calls, a test steps first and then reads status,
 * messages or replica fields. The tests go from joining, leaving and refusal through logic
 * messages and replicas under loss to host succession and matchmade joins.
 */
#include "Engine/Network/NWCompressMgr.h"
#include "SessionConsoles.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

using Ball = SessionConsoles::Ball;

// Field indices follow the order of the Ball members: 0 is the position, 1 the colour, 2 the
// counter. The SetLocalReplicaField calls in the tests below use the same numbers, so a change of
// field order must be made in both places.
Ball ReadBall(const TestConsole& console, ReplicaDataHandle hData)
{
    Ball ball{};
    console.collection.GetReplicaField(hData, 0, ball.afPos);
    console.collection.GetReplicaField(hData, 1, &ball.uiColour);
    console.collection.GetReplicaField(hData, 2, &ball.uiCounter);
    return ball;
}

// Adds the replicas this console owns to those it holds for every remote owner. Once the session
// has converged, the sum is therefore the same on each console, whoever owns what.
u32 CountReplicas(const TestConsole& console)
{
    u32 uiCount = console.collection.mLocalReplicaHash.GetCount();
    for (const NWRemoteReplicaOwner& owner : console.collection.mpRemoteOwners)
        uiCount += owner.replicaHash.GetCount();
    return uiCount;
}

} // namespace

TEST_F(SessionConsoles, AHostAloneIsReadyAndAJoinerIsAcceptedConnectedThenReady)
{
    TestConsole& host = Add();
    ASSERT_TRUE(host.session->Join(host.Game()));
    ASSERT_TRUE(RunUntil([&] { return AllReady(); }));
    // The vectors are compared whole, so an extra, missing or reordered message fails the test.
    // The host is ready before it reports its peers, while the joiner below hears of its peers
    // first and becomes ready last.
    EXPECT_EQ(host.SessionMessages(),
              (std::vector<u32>{kNWMsg_BecameHost, kNWMsg_SessionReady, kNWMsg_ConnectedToPeers}));
    EXPECT_TRUE(host.session->IsHost());

    TestConsole& joiner = Add();
    ASSERT_TRUE(joiner.session->Join(host.Game()));
    ASSERT_TRUE(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 2; }));
    EXPECT_EQ(joiner.SessionMessages(),
              (std::vector<u32>{kNWMsg_JoinAccepted, kNWMsg_SessionNotReady,
                                kNWMsg_ConnectedToPeers, kNWMsg_SessionReady}));
    EXPECT_FALSE(joiner.session->IsHost());
    EXPECT_EQ(joiner.collection.muiLocalUID, 1u);
    // A replica made now carries the joiner's identity in its top bits.
    const Ball ball{{1, 2, 3}, 5, 0};
    // The shift drops the low 29 bits of the handle and leaves the owner's UID, which is 1 for
    // this first joiner.
    EXPECT_EQ(joiner.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None) >> 29,
              1u);

    // Leaving: not ready at once, then the end once every connection has closed.
    host.messages.clear();
    // The list was emptied just before, so the comparison below covers the messages of leaving and
    // none from the joining phase.
    host.session->Leave();
    ASSERT_TRUE(RunUntil([&] { return host.session->getStatus() == ZR_SESSION_NOT_CONNECTED; }));
    EXPECT_EQ(
        host.SessionMessages(),
        (std::vector<u32>{kNWMsg_SessionNotReady, kNWMsg_StoppedBeingHost, kNWMsg_SessionEnded}));
    EXPECT_EQ(host.net.getSocketRouter().getKeyMap().find(mGameID), nullptr);
}

// The logic may ask to host or join again while a session runs: the call is refused and the
// running session keeps its game, the logic's queued messages and no key of the other game.
TEST_F(SessionConsoles, AJoinWhileInASessionIsRefusedAndChangesNothing)
{
    TestConsole& host = Add();
    ASSERT_TRUE(host.session->Join(host.Game()));
    ASSERT_TRUE(RunUntil([&] { return AllReady(); }));
    // Kept as a raw pointer so that the later check compares identity: the session must still hold
    // this very object, not an equal one.
    const NWGameInfo* pHostGame = host.session->GetGameInfo().get();
    TestConsole& guest = Add();
    ASSERT_TRUE(guest.session->Join(host.Game()));
    CompressibleFieldDesc field{};
    field.uiType = kCompressibleField_UInt32;
    const u32 uiValue = 5;
    guest.session->Send(77, &field, 1, &uiValue, true); // held until the guest is ready

    zrReference<NWGameInfo> other = guest.Game();
    // This ID has to differ from mGameID, otherwise the key map lookup below would find the
    // running game's key and prove nothing about the refused join.
    other->m_secID = {{9, 9, 9, 9, 9, 9, 9, 9}};
    EXPECT_FALSE(guest.session->Join(other));
    EXPECT_FALSE(host.session->Join(host.Game()));
    // The one message is the 77 queued above; a refused join that reset the session would have
    // dropped it.
    EXPECT_EQ(guest.session->GetNbBufferedMessages(), 1u);
    EXPECT_EQ(host.session->GetGameInfo().get(), pHostGame);
    EXPECT_EQ(guest.net.getSocketRouter().getKeyMap().find(other->m_secID), nullptr);

    ASSERT_TRUE(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 2; }));
    host.session->Leave();
    guest.session->Leave();
    ASSERT_TRUE(RunUntil([&] {
        return host.session->getStatus() == ZR_SESSION_NOT_CONNECTED &&
               guest.session->getStatus() == ZR_SESSION_NOT_CONNECTED;
    }));
    // Nobody can link to either console under the game's key once the session has ended.
    EXPECT_EQ(host.net.getSocketRouter().getKeyMap().find(mGameID), nullptr);
    EXPECT_EQ(guest.net.getSocketRouter().getKeyMap().find(mGameID), nullptr);
}

TEST_F(SessionConsoles, AJoinBeyondThePlayerLimitIsRefused)
{
    for (const u32 uiLimit : {8u, 4u}) {
        consoles.clear();
        ASSERT_TRUE(FormSession(1));
        consoles[0]->session->SetMaxNbPlayers(uiLimit);
        // Starts at 1 because FormSession(1) has already made the host. With a limit of 4, i runs
        // over 1, 2 and 3, and the host must count 2, 3 and then 4 peers before the next console
        // joins.
        for (u32 i = 1; i < uiLimit; ++i) {
            ASSERT_TRUE(consoles.emplace_back(std::make_unique<TestConsole>())
                            ->session->Join(consoles[0]->Game()));
            ASSERT_TRUE(RunUntil([&] {
                return AllReady() && consoles[0]->session->getNumPeers() == i + 1;
            })) << uiLimit
                << " " << i;
        }
        TestConsole& extra = Add();
        // Join itself succeeds here, because the refusal comes later as a message. That differs
        // from a join during a running session, which fails at the call.
        ASSERT_TRUE(extra.session->Join(consoles[0]->Game()));
        ASSERT_TRUE(
            RunUntil([&] { return extra.session->getStatus() == ZR_SESSION_NOT_CONNECTED; }));
        EXPECT_EQ(extra.SessionMessages(), (std::vector<u32>{kNWMsg_JoinRefused})) << uiLimit;
        // Turned away twice, the console keeps no key of the game it asked to join.
        EXPECT_EQ(extra.session->GetGameInfo().get(), nullptr) << uiLimit;
        EXPECT_EQ(extra.net.getSocketRouter().getKeyMap().find(mGameID), nullptr) << uiLimit;
        ASSERT_TRUE(extra.session->Join(consoles[0]->Game()));
        ASSERT_TRUE(
            RunUntil([&] { return extra.session->getStatus() == ZR_SESSION_NOT_CONNECTED; }));
        EXPECT_EQ(extra.net.getSocketRouter().getKeyMap().find(mGameID), nullptr) << uiLimit;
        // Extra steps give a late effect of the two refused attempts time to show up in the host's
        // peer count.
        Run(30);
        EXPECT_EQ(consoles[0]->session->getNumPeers(), uiLimit);
        EXPECT_TRUE(AllReady() || extra.session->getStatus() == ZR_SESSION_NOT_CONNECTED);
    }
}

TEST_F(SessionConsoles, LogicMessagesWaitForReadinessAndArriveWhole)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& host = *consoles[0];
    TestConsole& guest = *consoles[1];

    CompressibleFieldDesc fields[3] = {};
    fields[0].uiType = kCompressibleField_UInt32;
    fields[1].uiType = kCompressibleField_Date; // 8-aligned in replicas, 4 in messages
    fields[2].uiType = kCompressibleField_String;
    // Five letters of "hello" plus the terminating zero.
    fields[2].stringDesc.uiLength = 6;
    struct Block {
        u32 uiValue;
        CompressibleFieldDate date;
        char sz[6];
    } block{0xDEADBEEF, {2031, 7, 14, 0, 9, 30, 15}, "hello"};
    // The descriptors carry no offsets, so Block has to match the packed order by itself: the
    // value at 0, the date right behind it at 4.
    static_assert(offsetof(Block, date) == 4);

    guest.messages.clear();
    host.session->Send(77, fields, 3, &block, true);
    Run(10);
    const auto it = std::ranges::find(guest.messages, kNWMsg_NetworkData,
                                      &TestConsole::LogicMessage::uiMessage);
    ASSERT_NE(it, guest.messages.end());
    EXPECT_EQ(it->uiNetworkType, 77u);
    Block received{};
    std::memcpy(&received, it->networkData.data(), sizeof received);
    EXPECT_EQ(received.uiValue, 0xDEADBEEF);
    EXPECT_EQ(received.date.uiYear, 2031);
    EXPECT_EQ(received.date.uiSecond, 15);
    EXPECT_STREQ(received.sz, "hello");
    // Whatever the receiver holds beyond the block must be zero, so no stale bytes reach the
    // logic.
    EXPECT_TRUE(std::all_of(it->networkData.begin() + sizeof received, it->networkData.end(),
                            [](u8 b) { return b == 0; }));

    // The host's new game information reaches the others.
    const u8 uiNothing = 0;
    // Only the host may change the game information; the same call on the guest is refused.
    EXPECT_FALSE(guest.session->SetGameInfo(&uiNothing));
    ASSERT_TRUE(host.session->SetGameInfo(&uiNothing));
    Run(10);
    EXPECT_EQ(std::ranges::count(guest.messages, kNWMsg_GameInfoChanged,
                                 &TestConsole::LogicMessage::uiMessage),
              1);

    // The reply goes back to the sender it names; a pointer that names no peer is dropped.
    void* destinations[2] = {const_cast<void*>(it->pFrom), &block};
    // Clearing invalidates the iterator found above, which is why pFrom is copied into
    // destinations first.
    guest.messages.clear();
    host.messages.clear();
    // Two destinations are passed but the host must count exactly one message: the first entry
    // names it, and the second is the address of a local variable. Only the first field of the
    // block is sent.
    guest.session->SendToPeers(78, fields, 1, &block, destinations, 2, true);
    Run(10);
    EXPECT_EQ(std::ranges::count(host.messages, kNWMsg_NetworkData,
                                 &TestConsole::LogicMessage::uiMessage),
              1);

    // Reliable messages wait while the session is not ready; unreliable ones leave at once.
    TestConsole& third = Add();
    ASSERT_TRUE(third.session->Join(host.Game()));
    ASSERT_TRUE(RunUntil([&] { return host.session->getStatus() == ZR_SESSION_NOT_READY; }));
    host.session->Send(79, fields, 1, &block, true);
    host.session->Send(80, fields, 1, &block, false);
    Run(1);
    // The session may become ready within that single step and flush its queue, so the count is
    // checked only while it is still not ready. The one message expected is the reliable 79, not
    // the unreliable 80.
    if (host.session->getStatus() != ZR_SESSION_READY) {
        EXPECT_EQ(host.session->GetNbBufferedMessages(), 1u);
    }
    ASSERT_TRUE(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 3; }));
    Run(10);
    EXPECT_EQ(host.session->GetNbBufferedMessages(), 0u);
}

TEST_F(SessionConsoles, ReplicasConvergeUnderLossAndReordering)
{
    // The session is formed before the loss stages are set, so joining is not subject to them.
    // They are never reset and stay in force until the end of the test.
    ASSERT_TRUE(FormSession(3));
    for (u32 i = 0; i < consoles.size(); ++i)
        consoles[i]->net.setLossStage(100 + i, 0.2f, 0.2f);

    // A fixed seed gives the same sequence of colours and positions on every run.
    std::mt19937 random(5);
    std::vector<std::pair<TestConsole*, ReplicaDataHandle>> owned;
    for (const auto& pConsole : consoles) {
        for (u32 i = 0; i < 6; ++i) {
            const Ball ball{{float(i), 0, 0}, i, 0};
            owned.push_back({pConsole.get(), pConsole->collection.CreateLocalReplica(
                                                 kBallClass, &ball, kReplicaUserFlag_None)});
        }
    }
    // Counters seen by others must never go back: late updates are dropped.
    std::vector<u32> lastSeen(owned.size() * consoles.size(), 0);
    bool bWentBack = false;
    for (int iFrame = 0; iFrame < 600; ++iFrame) {
        for (auto& [pOwner, hData] : owned) {
            Ball ball = ReadBall(*pOwner, hData);
            ball.uiCounter += 1;
            pOwner->collection.SetLocalReplicaField(hData, 2, &ball.uiCounter);
            if (random() % 10 == 0) {
                ball.uiColour = random();
                pOwner->collection.SetLocalReplicaField(hData, 1, &ball.uiColour);
            }
            // The remainder 0 gives -50 and 1999 gives 49.95, in steps of 0.05.
            ball.afPos[1] = float(random() % 2000) / 20.0f - 50.0f;
            pOwner->collection.SetLocalReplicaField(hData, 0, ball.afPos);
        }
        if (iFrame == 300) {
            // Churn under loss: one replica goes, one comes.
            auto& [pOwner, hData] = owned[2];
            pOwner->collection.DestroyLocalReplica(hData);
            const Ball ball{{9, 9, 9}, 9, 0};
            // hData is a reference into owned, so the new handle takes the old one's slot and the
            // loops below follow the new replica.
            hData = pOwner->collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
            // The new replica counts from 0 again, which would look like going back. With three
            // consoles, the row of replica 2 is entries 6 to 8.
            std::fill_n(lastSeen.begin() + 2 * consoles.size(), consoles.size(), 0u);
        }
        Run(1);
        for (u32 r = 0; r < owned.size(); ++r) {
            for (u32 c = 0; c < consoles.size(); ++c) {
                // The owner is skipped since it wrote the value itself, and a replica may not have
                // arrived yet on a given console.
                if (consoles[c].get() == owned[r].first ||
                    !consoles[c]->collection.FindReplica(owned[r].second))
                    continue;
                const u32 uiSeen = ReadBall(*consoles[c], owned[r].second).uiCounter;
                // One row per replica, one column per console: replica 2 seen by console 1 is
                // entry 2 * 3 + 1 = 7.
                u32& uiLast = lastSeen[r * consoles.size() + c];
                bWentBack |= uiSeen < uiLast;
                uiLast = std::max(uiLast, uiSeen);
            }
        }
    }
    EXPECT_FALSE(bWentBack);
    // Under the same loss, the reliable group and the set of replicas end the same everywhere.
    Run(4000);
    for (const auto& [pOwner, hData] : owned) {
        for (const auto& pConsole : consoles) {
            ASSERT_NE(pConsole->collection.FindReplica(hData), nullptr);
            EXPECT_EQ(ReadBall(*pConsole, hData).uiColour, ReadBall(*pOwner, hData).uiColour);
        }
    }
    // Three consoles with six replicas each make 18, and the swap at frame 300 keeps that number.
    // A leftover of the destroyed replica would make it 19, which the lookup by handle above can't
    // notice.
    for (const auto& pConsole : consoles)
        EXPECT_EQ(CountReplicas(*pConsole), owned.size());
}

TEST_F(SessionConsoles, AKilledHostIsSucceededByAPeerThatCarriesOn)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& host = *consoles[0];
    TestConsole& heir = *consoles[1];
    TestConsole& other = *consoles[2];
    const Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hMigrating =
        host.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_Migrate);
    const ReplicaDataHandle hStaying =
        host.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    Run(30);
    // Makes sure the replica has spread before the host dies; without that, there would be nothing
    // to hand over.
    ASSERT_NE(other.collection.FindReplica(hMigrating), nullptr);

    host.Kill();
    host.bAlive = false;
    ASSERT_TRUE(RunUntil(
        [&] { return heir.session->IsHost() && AllReady() && heir.session->getNumPeers() == 2; }));
    const std::vector<u32> heirMessages = heir.SessionMessages();
    EXPECT_NE(std::ranges::find(heirMessages, kNWMsg_BecameHost), heirMessages.end());
    EXPECT_FALSE(other.session->IsHost());
    EXPECT_EQ(heir.session->getLocalPeerIndex(), 0u); // the peer before it has gone
    EXPECT_EQ(other.session->getHost(), other.session->getConnection(0));
    // The replica that may migrate now belongs to the new host; the other one is gone.
    ASSERT_NE(heir.collection.FindLocalReplica(hMigrating), nullptr);
    EXPECT_EQ(heir.collection.FindReplica(hStaying), nullptr);
    EXPECT_EQ(other.collection.FindReplica(hStaying), nullptr);

    const u32 uiColour = 99;
    // The replica was created with colour 4, so a 99 on the other console can only have come from
    // the heir's write as new owner.
    heir.collection.SetLocalReplicaField(hMigrating, 1, &uiColour);
    Run(30);
    EXPECT_EQ(ReadBall(other, hMigrating).uiColour, 99u);

    // A newcomer joins through the new host and receives what it owns.
    TestConsole& newcomer = Add();
    zrReference<NWGameInfo> game = heir.Game();
    ASSERT_TRUE(newcomer.session->Join(game));
    ASSERT_TRUE(RunUntil([&] { return AllReady() && newcomer.session->getNumPeers() == 3; }));
    EXPECT_EQ(ReadBall(newcomer, hMigrating).uiColour, 99u);
    // UID and peer index are separate numbers: the heir moved to peer index 0 above, yet UID 0 was
    // still free for the newcomer.
    EXPECT_EQ(newcomer.collection.muiLocalUID, 0u); // the identity that the old host left free
}

TEST_F(SessionConsoles, AMatchmadeJoinFindsTheHostFromItsRecordAndSaysSo)
{
    constexpr u64 kSessionId = 0x0102030405060708;
    TestConsole& host = Add();
    zrReference<NWGameInfo> game = host.Game();
    game->m_secID = zrSecurityID::fromSessionId(kSessionId);
    // The ID's bytes all differ, so this pins the order: the most significant byte, 0x01, comes
    // first.
    ASSERT_EQ(game->m_secID.m_bytes[0], 1);
    ASSERT_TRUE(host.session->Join(game));
    ASSERT_TRUE(RunUntil([&] { return AllReady(); }));

    NWMatchMakingInfo record;
    record.m_sessionId = kSessionId;
    // The record must carry the same session ID and key as the host's game, since the joiner gets
    // no game information object from the host's console.
    record.mSecurityKey = game->m_secKey;
    TestConsole& joiner = Add();
    EXPECT_FALSE(joiner.session->Join(&record)); // no host address yet
    record.setHostAddr(*host.net.getLocalCommonAddr());
    ASSERT_TRUE(joiner.session->Join(&record));
    ASSERT_TRUE(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 2; }));
    const auto it = std::ranges::find(joiner.messages, kNWMsg_ConnectedToPeers,
                                      &TestConsole::LogicMessage::uiMessage);
    ASSERT_NE(it, joiner.messages.end());
    EXPECT_EQ(it->uiMatchmade, 1u);
}
