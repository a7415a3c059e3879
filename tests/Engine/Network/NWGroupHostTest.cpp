/*
 * Tests matchmaking between a full engine and a bare second console in the same process. The
 * fixture connects the engine through a lobby process, then writes a found session into its
 * matchmaking machine that points at the other console. Tests start tasks through gpAPINetwork and
 * run frames until a task notification reaches the manager. A callback in each engine frame moves
 * the other console along, and an interceptor notes the message types it receives. Time limits are
 * measured on the engine's virtual clock.
 */
#include "NetworkRig.h"

#include "Platform/OS/OSTime.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The found session and the other console's key map both use this key, so the two sides agree on
// it.
const zrSecurityKey kKey{{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3}};
constexpr zrSessionID kSessionId = 0x0102'0304'0506'0708ull;

/// Notes the type of every message that reaches a console.
struct Heard : zrDispatchInterceptor {
    std::vector<u16> types;
    bool accept(const zrReceivedMessage& message) override
    {
        // Every message is noted and none is turned away.
        types.push_back(message.getMessage()->getType());
        return true;
    }
};

/// A connected engine beside a second console of the test's own, which answers only what the test
/// makes it say. The engine's matchmaking is told that it found a session hosted there.
class GroupHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is made before the lobby is given its path, and the lobby comes before the
        // engine, which needs its port.
        std::filesystem::create_directories(dir.Path() / "files");
        lobby.emplace(dir.Path() / "events.jsonl", dir.Path() / "files");
        net.emplace(lobby->Port());
        ASSERT_TRUE(net->Connect());
        zrNetStartParams params;
        // No particular port is asked for; the address is read back once the console has started.
        params.m_gamePort = 0;
        ASSERT_TRUE(other.start(params));
        other.pump();
        ASSERT_EQ(other.getStatus(), ZR_NET_DONE);
        other.getConnectionStore().registerDispatchInterceptor(&heard);
        // Receiving, dispatching and sending in this order lets what a message causes leave in the
        // same frame. With bOtherAnswers off none of it happens, and the console appears dead to
        // the engine.
        net->onFrame = [this] {
            if (bOtherAnswers) {
                (void)other.receiveAll();
                other.dispatchAll();
                (void)other.sendAll();
            }
        };

        NWMatchMakingStateMachineBC& machine = Machine();
        // Makes room for one session before entry 0 is written.
        machine.SetMaxNbGroups(1);
        NWMatchMakingInfo& found = machine.mpMMSessionInfos[0];
        const auto address = other.getLocalCommonAddr()->toRecord();
        std::memcpy(found.m_hostAddress, address.data(), address.size());
        found.m_hostAddressSize = u8(address.size());
        found.m_sessionId = kSessionId;
        found.mSecurityKey = kKey;
        // Entry 0 now counts as a found session, so tasks can be started on index 0 without a
        // search.
        machine.muiNumSessions = 1;
        zrSecurityID id;
        // The id is written with its highest byte first: i = 0 shifts by 56 and gives 1, i = 7
        // shifts by 0 and gives 8.
        for (u32 i = 0; i < 8; ++i)
            id.m_bytes[i] = u8(kSessionId >> (56 - 8 * i));
        other.getSocketRouter().getKeyMap().registerKey(id, kKey);
    }
    void TearDown() override
    {
        // Cleared before the other console stops, since the callback uses it. The engine is
        // declared before that console and so is destroyed after it, and must not call it then.
        net->onFrame = nullptr;
        other.stop();
    }

    static NWMatchMakingStateMachineBC& Machine()
    {
        return gpNetworkMgrPtr->mMatchMakingStateMachine;
    }
    static float Now() { return float(OSTicksToMilliseconds(OSGetTime())) / 1000.0f; }

    /// Runs a task; its end status and the virtual seconds it took.
    std::pair<NWTaskStatus_e, float> Time(NWMatchmakingTask_e eTask, u32 uiParameter = 0xFFFFFFFF)
    {
        const float fStart = Now();
        // Counted before the task starts, so that a notification sent during the start is not
        // missed.
        const u32 uiBefore = net->manager->Count(kMessage_NetMatchMakingTaskNotification);
        EXPECT_EQ(gpAPINetwork->MatchMakingStartTaskEx(eTask, uiParameter), kNWTaskStatus_Ready);
        EXPECT_TRUE(net->FramesUntil([&] {
            return net->manager->Count(kMessage_NetMatchMakingTaskNotification) > uiBefore;
        }));
        const auto last = net->manager->Of(kMessage_NetMatchMakingTaskNotification).back();
        return {SessionManager::As<NetMatchMakingTaskNotification_MsgData>(last).taskStatus,
                Now() - fStart};
    }

    /// The other console hand-shakes with the engine, over the link the engine opened.
    void SendHandshake(u32 uiSeed)
    {
        // The link has to exist already, so a ConnectToGroup task must have succeeded before this
        // is called.
        const auto link =
            other.getConnectionStore().find(*zrNetImpl::getInstance().getLocalCommonAddr());
        ASSERT_TRUE(link);
        zrBitBuffer body(true);
        body.writeUInt32(uiSeed);
        const auto bytes = body.getData();
        // Type 38 is the handshake, with the sender's seed as its body. The engine answers with 40
        // to accept or 39 to refuse.
        ASSERT_TRUE(link->send(
            zrReference<zrMessage>(new zrMessage(38, bytes.data(), u32(bytes.size()))), true));
        // Cleared before any frame runs, so that afterwards the list holds only what came in since
        // the handshake was sent. The result of the wait is ignored; callers check the list.
        heard.types.clear();
        net->FramesUntil([&] { return !heard.types.empty(); }, 200);
    }

    /// We join the other console's group, and it joins ours over the same link.
    void AcceptOtherAsMember()
    {
        ASSERT_EQ(Time(kNWMatchmakingTask_ConnectToGroup, 0).first, kNWTaskStatus_Done);
        NWMatchMakingStateMachineBC& machine = Machine();
        ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_ListenForIncoming),
                  kNWTaskStatus_Ready);
        // One player out of eight leaves room for the member about to come in.
        machine.mAdvertisedMMSession.m_maxPlayers = 8;
        machine.mAdvertisedMMSession.m_numPlayers = 1;
        // The engine accepts when its own seed is the smaller one, and 100 is below the 200 sent
        // next.
        machine.muiRandomSeed = 100;
        SendHandshake(200);
        ASSERT_EQ(heard.types, std::vector<u16>{40});
    }

    // Members are destroyed from the last to the first, so the engine goes before its lobby, and
    // the directory goes after both.
    TempDir dir;
    std::optional<LobbyProcess> lobby;
    std::optional<NetEngine> net;
    zrNetImpl other;
    Heard heard;
    bool bOtherAnswers = true;
};

} // namespace

TEST_F(GroupHost, ConnectingToASilentHostGivesUpAfterFiveSeconds)
{
    // The console has already started and its address is known; from here on it just stops reading
    // and sending.
    bOtherAnswers = false;
    const auto [eConnect, fConnect] = Time(kNWMatchmakingTask_ConnectToGroup, 0);
    EXPECT_EQ(eConnect, kNWTaskStatus_Failed);
    EXPECT_GT(fConnect, 5.0f);
    // The task has to last the full five seconds; the extra half second leaves room for the frames
    // in which the end is noticed and reported.
    EXPECT_LT(fConnect, 5.5f);
    // The link that failed is let go, and the logic hears of it.
    ASSERT_TRUE(net->FramesUntil([] { return !Machine().mpJoinGroupConnection; }, 600));
    EXPECT_EQ(net->manager->Count(kMessage_NetMatchMakingGroupLost), 1u);
}

TEST_F(GroupHost, AHandshakeThatIsNeverAnsweredGivesUpAfterTenSeconds)
{
    EXPECT_EQ(Time(kNWMatchmakingTask_ConnectToGroup, 0).first, kNWTaskStatus_Done);
    // The link itself works, since the other console still runs each frame, but it only notes the
    // handshake and no code here replies.
    const auto [eHandshake, fHandshake] = Time(kNWMatchmakingTask_SendHandshakeToGroupHost);
    EXPECT_EQ(eHandshake, kNWTaskStatus_Failed);
    EXPECT_GT(fHandshake, 10.0f);
    EXPECT_LT(fHandshake, 10.5f);
}

TEST_F(GroupHost, OfTwoHostsHandShakingWithEachOtherTheSmallerSeedAcceptsAndOnlyOnce)
{
    ASSERT_EQ(Time(kNWMatchmakingTask_ConnectToGroup, 0).first, kNWTaskStatus_Done);
    NWMatchMakingStateMachineBC& machine = Machine();
    ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_ListenForIncoming),
              kNWTaskStatus_Ready);
    machine.mAdvertisedMMSession.m_maxPlayers = 8;
    machine.mAdvertisedMMSession.m_numPlayers = 1;
    machine.muiRandomSeed = 100;
    struct Case {
        u32 uiSeed;
        u16 uiAnswer;
        u32 uiPlayers;
    };
    // Equal seeds: both refuse. A member that hand-shakes again keeps its one slot.
    const Case cases[] = {{50, 39, 1}, {100, 39, 1}, {200, 40, 2}, {200, 40, 2}, {200, 40, 2}};
    // The engine's seed stays 100: 50 and 100 are refused and leave one player, the first 200
    // raises the count to two, and the repeats are accepted without raising it further.
    for (const Case& c : cases) {
        SendHandshake(c.uiSeed);
        ASSERT_EQ(heard.types, std::vector<u16>{c.uiAnswer}) << c.uiSeed;
        EXPECT_EQ(machine.mAdvertisedMMSession.m_numPlayers, c.uiPlayers) << c.uiSeed;
    }
    // The player count could be right while the link was stored twice, so the filled places are
    // counted too.
    EXPECT_EQ(std::ranges::count_if(machine.mpConnectionToHostGroup,
                                    [](const auto& member) { return bool(member); }),
              1);
}

TEST_F(GroupHost, AProbeAnswerTooShortForItsThreeBytesRecordsNothing)
{
    NWMatchMakingStateMachineBC& machine = Machine();
    // One result place for the one session. The answer is matched to it by the host's address,
    // which SetUp stored in that session.
    machine.mpQOSResults.assign(1, {});
    const zrCommonAddr host = *other.getLocalCommonAddr();
    const u8 shortData[2] = {7, 1};
    machine.onQoSResult(host, 20, shortData, false);
    EXPECT_FALSE(machine.mpQOSResults[0].bSuccess);
    const u8 data[3] = {3, 0, 1};
    machine.onQoSResult(host, 20, data, false);
    EXPECT_TRUE(machine.mpQOSResults[0].bSuccess);
    EXPECT_EQ(machine.mpQOSResults[0].uiNbPlayers, 3u);
    EXPECT_TRUE(machine.mpQOSResults[0].bGameStarted);
    // The latency goes in as 20 milliseconds and is kept in seconds.
    EXPECT_FLOAT_EQ(machine.mpQOSResults[0].fLatency, 0.02f);
}

TEST_F(GroupHost, MoreRoomForSessionsWaitsForTheRunningSearch)
{
    NWMatchMakingStateMachineBC& machine = Machine();
    ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_FindSessionsByGameType),
              kNWTaskStatus_Ready);
    net->Frame(); // the search is under way, writing into the arrays
    // The address of the storage is remembered, because growing a vector may move its elements
    // while the search still writes to them.
    const NWMatchMakingInfo* pArray = machine.mpMMSessionInfos.data();
    gpAPINetwork->MatchMakingSetMaxNbGroups(6);
    EXPECT_EQ(machine.mpMMSessionInfos.data(), pArray);
    EXPECT_EQ(machine.muiMaxNbSessions, 1u);
    // The new limit takes effect only later, as frames run on and the search comes to its end.
    ASSERT_TRUE(net->FramesUntil([&] { return machine.muiMaxNbSessions == 6; }));
    EXPECT_EQ(machine.mpMMSessionInfos.size(), 6u);
}

TEST_F(GroupHost, AProbeRoundWhoseAnswersAreLostEndsAfterFifteenSeconds)
{
    NWMatchMakingStateMachineBC& machine = Machine();
    // Copied before the limit changes, so that the entry can be written back whatever becomes of
    // the old array.
    const NWMatchMakingInfo answering = machine.mpMMSessionInfos[0];
    machine.SetMaxNbGroups(2);
    // The first session's host never reads what reaches it; the second's answers.
    zrNetImpl silent;
    zrNetStartParams params;
    params.m_gamePort = 0;
    ASSERT_TRUE(silent.start(params));
    // Pumped only here, so it has an address that can be probed but never takes in a probe.
    silent.pump();
    machine.mpMMSessionInfos[0] = answering;
    machine.mpMMSessionInfos[0].setHostAddr(*silent.getLocalCommonAddr());
    machine.mpMMSessionInfos[1] = answering;
    struct Case {
        u32 uiSessions;
        bool bKeepFirstAnswer;
        NWTaskStatus_e eEnd;
    };
    // The kit is made to forget the probes it sent, as if their answers were lost on the way.
    for (const Case c : {Case{1, false, kNWTaskStatus_Failed}, Case{2, true, kNWTaskStatus_Done}}) {
        // With one session only the silent host is probed and no answer can come, so the round
        // fails. With two, the second host's answer is enough for it to end as done.
        machine.muiNumSessions = c.uiSessions;
        const float fStart = Now();
        const u32 uiBefore = net->manager->Count(kMessage_NetMatchMakingTaskNotification);
        ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_QOSProbeSessions),
                  kNWTaskStatus_Ready);
        // The answer to be kept must have arrived before the probes are cancelled; in the other
        // case one frame gets the round under way.
        if (c.bKeepFirstAnswer)
            net->FramesUntil([&] { return machine.muiNumProbeRepliesReceived == 1; });
        else
            net->Frame();
        // From here the prober reports nothing more, so only the machine's own time limit can end
        // the round.
        machine.mpQOSProber->cancelProbes();
        ASSERT_TRUE(net->FramesUntil([&] {
            return net->manager->Count(kMessage_NetMatchMakingTaskNotification) > uiBefore;
        }));
        const auto note = SessionManager::As<NetMatchMakingTaskNotification_MsgData>(
            net->manager->Of(kMessage_NetMatchMakingTaskNotification).back());
        EXPECT_EQ(note.taskStatus, c.eEnd) << c.uiSessions;
        EXPECT_GT(Now() - fStart, 15.0f) << c.uiSessions;
        EXPECT_LT(Now() - fStart, 15.5f) << c.uiSessions;
    }
}

TEST_F(GroupHost, AnAcceptedCommitmentHoldsForLaterRoundsAndARefusalDropsTheMember)
{
    // A failed ASSERT inside the helper leaves only the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(AcceptOtherAsMember());
    NWMatchMakingStateMachineBC& machine = Machine();
    const auto Answer = [&](u16 uiType) {
        const auto link =
            other.getConnectionStore().find(*zrNetImpl::getInstance().getLocalCommonAddr());
        zrBitBuffer body(true);
        // The round's index is read when the answer is sent, so each answer belongs to the round
        // then running.
        body.writeUInt16(machine.muiCurrentCommitmentRequestIndex);
        const auto bytes = body.getData();
        ASSERT_TRUE(link->send(
            zrReference<zrMessage>(new zrMessage(uiType, bytes.data(), u32(bytes.size()))), true));
    };

    // Round one: asked, the member accepts.
    heard.types.clear();
    EXPECT_EQ(Time(kNWMatchmakingTask_SendCommitmentRequests).first, kNWTaskStatus_Done);
    ASSERT_TRUE(net->FramesUntil([&] { return !heard.types.empty(); }, 200));
    EXPECT_EQ(heard.types, std::vector<u16>{42});
    // The request was type 42; 43 accepts it and 44 refuses it.
    Answer(43);
    EXPECT_EQ(Time(kNWMatchmakingTask_WaitForCommitment).first, kNWTaskStatus_Done);
    // Round two: the member's earlier yes still counts, though it says nothing.
    EXPECT_EQ(Time(kNWMatchmakingTask_SendCommitmentRequests).first, kNWTaskStatus_Done);
    EXPECT_EQ(Time(kNWMatchmakingTask_WaitForCommitment).first, kNWTaskStatus_Done);
    // Round three: a no to the current round drops the member and gives its place back.
    EXPECT_EQ(Time(kNWMatchmakingTask_SendCommitmentRequests).first, kNWTaskStatus_Done);
    Answer(44);
    ASSERT_TRUE(net->FramesUntil([&] { return !machine.mpConnectionToHostGroup[0]; }, 200));
    // The count had gone from one to two when the member was accepted, and its leaving takes it
    // back to one.
    EXPECT_EQ(machine.mAdvertisedMMSession.m_numPlayers, 1u);
    // The only member is gone, so there is nobody left whose commitment could be awaited.
    EXPECT_EQ(Time(kNWMatchmakingTask_WaitForCommitment).first, kNWTaskStatus_Failed);
}

TEST_F(GroupHost, ALostLinkThatIsBothTheJoinAndAMemberLeavesBothPlaces)
{
    ASSERT_NO_FATAL_FAILURE(AcceptOtherAsMember());
    NWMatchMakingStateMachineBC& machine = Machine();
    // Both places hold the same link, so a single loss has to clear them both.
    ASSERT_EQ(machine.mpConnectionToHostGroup[0], machine.mpJoinGroupConnection);

    EXPECT_EQ(Time(kNWMatchmakingTask_DisconnectFromGroup).first, kNWTaskStatus_Done);
    // The task is done before the link is necessarily gone, so its release is awaited separately.
    ASSERT_TRUE(net->FramesUntil([] { return !Machine().mpJoinGroupConnection; }, 200));
    // One link was lost, so the logic hears of it once, although the link filled two places.
    EXPECT_EQ(net->manager->Count(kMessage_NetMatchMakingGroupLost), 1u);
    EXPECT_FALSE(machine.mpConnectionToHostGroup[0]);
    EXPECT_EQ(machine.mpuiConnectionToHostGroupFlags[0], 0u);
    EXPECT_EQ(machine.mAdvertisedMMSession.m_numPlayers, 1u);
}
