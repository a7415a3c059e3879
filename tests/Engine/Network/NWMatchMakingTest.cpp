/*
 * Drives matchmaking through a lobby process, with a host that advertises a session and five
 * copies of this executable, filtered to the member test, that try to join its group. A task is
 * started through the API and reports its end in a notification message, which RunTask and Ended
 * look up among the messages the session manager kept. The member processes get the lobby port and
 * two paths from the environment: each writes its outcome to a file of its own, then stays until
 * the host creates the release file. The later tests use a single engine to check stopping,
 * restarting and cancelling tasks.
 */
#include "NetworkRig.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace {

/// The last message 47 about a task, or none.
std::optional<NetMatchMakingTaskNotification_MsgData> Ended(const SessionManager& manager,
                                                            NWMatchmakingTask_e eTask)
{
    // A later notification replaces an earlier one, so a task that ran more than once answers with
    // its latest end. An end from an earlier run counts as well, which is why RunTask does its own
    // search.
    std::optional<NetMatchMakingTaskNotification_MsgData> last;
    for (const auto& received : manager.Of(kMessage_NetMatchMakingTaskNotification)) {
        const auto note = SessionManager::As<NetMatchMakingTaskNotification_MsgData>(received);
        if (note.currentTask == eTask)
            last = note;
    }
    return last;
}

/// Runs a task to its end; its final status.
NWTaskStatus_e RunTask(NetEngine& net, NWMatchmakingTask_e eTask, u32 uiParameter = 0xFFFFFFFF)
{
    // Marks where the new notifications begin, so that an earlier end of the same task is not
    // taken for this one. With 3 notifications already kept, the search below starts at index 3.
    const u32 uiBefore = net.manager->Count(kMessage_NetMatchMakingTaskNotification);
    EXPECT_EQ(gpAPINetwork->MatchMakingStartTaskEx(eTask, uiParameter), kNWTaskStatus_Ready);
    std::optional<NetMatchMakingTaskNotification_MsgData> note;
    net.FramesUntil([&] {
        const auto all = net.manager->Of(kMessage_NetMatchMakingTaskNotification);
        for (size_t i = uiBefore; i < all.size(); ++i) {
            const auto n = SessionManager::As<NetMatchMakingTaskNotification_MsgData>(all[i]);
            if (n.currentTask == eTask)
                note = n;
        }
        return note.has_value();
    });
    // Pending stands for a task that sent no notification within the frame limit, so a caller that
    // expects Done fails.
    return note ? note->taskStatus : kNWTaskStatus_Pending;
}

// One more than the four places the group has beside its host, so that exactly one member has to
// be refused.
constexpr u32 kJoiners = 5;
constexpr u32 kProbeTries = 5; ///< probes a member sends at most, a second apart

} // namespace

// One member: finds the advertised session, probes it, connects and hand-shakes; once accepted it
// acknowledges, commits when asked and waits for the invite. Writes what became of it. The host's
// test starts it in processes of their own; alone it has no group to join.
TEST(MatchMakingMember, JoinsTheGroupOfTheHostThatStartedIt)
{
    const char* szPort = std::getenv("TARROW_TEST_LOBBY_PORT");
    const char* szResult = std::getenv("TARROW_TEST_RESULT");
    const char* szRelease = std::getenv("TARROW_TEST_RELEASE");
    if (!szPort || !szResult || !szRelease)
        GTEST_SKIP() << "a member of the host's test";
    NetEngine net(u16(std::atoi(szPort)));
    net.muiRealMicrosecondsPerFrame = 2000;
    // The commitment is accepted from inside the message handler, because the test body is by then
    // waiting for the invite. The request's index goes back as the task's parameter.
    net.manager->Configure().onMessage = [](u32 uiMessage, const void* pData) {
        if (uiMessage == kMessage_NetMatchMakingCommitmentRequest) {
            const auto* pRequest =
                static_cast<const NetMatchMaking_CommitmentRequest_MsgData*>(pData);
            gpAPINetwork->MatchMakingStartTaskEx(kNWMatchmakingTask_AcceptCommitment,
                                                 pRequest->uiCommitmentRequestIndex);
        }
    };
    ASSERT_TRUE(net.Connect());
    gpAPINetwork->MatchMakingSetMaxNbGroups(4);
    ASSERT_EQ(RunTask(net, kNWMatchmakingTask_FindSessionsByGameType), kNWTaskStatus_Done);
    ASSERT_EQ(gpAPINetwork->DiscoveryGetGameCount(), 1u);
    char szName[33] = {};
    u32 uiType = 0, uiMax = 0, uiPlayers = 0;
    ASSERT_TRUE(gpAPINetwork->MatchMakingGetGroupInfo(0, &uiType, &uiMax, &uiPlayers, szName));
    // These values come from the host's SessionManager, which answers the advertising request with
    // its default of "courtyard", 8 players at most and type 2.
    EXPECT_STREQ(szName, "courtyard");
    EXPECT_EQ(uiType, 2u);
    EXPECT_EQ(uiMax, 8u);

    // The host answers a few probes a second from one address, and every member here shares
    // the loopback address: a member whose probe went unanswered probes again a second later,
    // as a game would.
    NWMMQOSResult result{};
    for (u32 uiTry = 0; uiTry < kProbeTries && !result.bSuccess; ++uiTry) {
        if (uiTry > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        // The task ends as Done even when the probe went unanswered; only bSuccess in the result
        // tells the two apart.
        ASSERT_EQ(RunTask(net, kNWMatchmakingTask_QOSProbeSessions), kNWTaskStatus_Done);
        const auto probed = net.manager->Of(kMessage_NetMatchMakingQOSResults);
        // Each run adds one results message, so after the second try, with uiTry at 1, there must
        // be 2, and the last of them belongs to this try.
        ASSERT_EQ(probed.size(), uiTry + 1);
        result = SessionManager::As<NWMMQOSResult>(probed.back());
    }
    EXPECT_TRUE(result.bSuccess);
    EXPECT_GE(result.uiNbPlayers, 1u);

    // Joining starts the ConnectToGroup task by itself, so its end is awaited through Ended rather
    // than by starting it with RunTask.
    ASSERT_EQ(gpAPINetwork->MatchMakingJoinGroup(0), kNWTaskStatus_Ready);
    ASSERT_TRUE(net.FramesUntil(
        [&] { return Ended(*net.manager, kNWMatchmakingTask_ConnectToGroup).has_value(); }));
    ASSERT_EQ(Ended(*net.manager, kNWMatchmakingTask_ConnectToGroup)->taskStatus,
              kNWTaskStatus_Done);
    // The handshake decides the membership: Done means that the host took this member in, and any
    // other status is recorded as refused.
    const NWTaskStatus_e eHandshake = RunTask(net, kNWMatchmakingTask_SendHandshakeToGroupHost);
    std::string outcome = "refused";
    if (eHandshake == kNWTaskStatus_Done) {
        EXPECT_EQ(net.manager->Count(kMessage_NetMatchMakingHandshakeAccepted), 1u);
        EXPECT_EQ(RunTask(net, kNWMatchmakingTask_SendHandshakeAck), kNWTaskStatus_Done);
        const bool bInvited = net.FramesUntil(
            [&] { return net.manager->Count(kMessage_NetMatchMakingSessionInvite) > 0; }, 20000);
        EXPECT_EQ(net.manager->Count(kMessage_NetMatchMakingCommitmentRequest), 1u);
        // The outcome names the furthest step reached, so a member that stops short of the game
        // shows up in the host's tally as accepted or invited instead of joined.
        outcome = bInvited ? "invited" : "accepted";
        // Invited, the member joins the host's game session through the found session.
        if (bInvited && gpAPINetwork->SessionJoin(0) &&
            net.FramesUntil([&] { return net.manager->Count(kNWMsg_JoinAccepted) > 0; }))
            outcome = "joined";
    } else {
        EXPECT_EQ(net.manager->Count(kMessage_NetMatchMakingHandshakeAccepted), 0u);
    }
    std::ofstream(szResult) << outcome;
    // Stays in the group until the host has heard from everyone, so that no slot frees early.
    net.FramesUntil([&] { return std::filesystem::exists(szRelease); }, 100000);
}

TEST(MatchMaking, FourMembersJoinAnAdvertisedGroupAndItsGameAcrossProcessesAndTheFifthIsRefused)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "files");
    LobbyProcess lobby(dir.Path() / "events.jsonl", dir.Path() / "files");
    ASSERT_NE(lobby.Port(), 0);
    NetEngine host(lobby.Port());
    host.muiRealMicrosecondsPerFrame = 2000;
    ASSERT_TRUE(host.Connect());
    const u8 block[4] = {};
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(1, block));
    ASSERT_TRUE(gpAPINetwork->SessionHost());
    ASSERT_EQ(RunTask(host, kNWMatchmakingTask_AdvertiseSession), kNWTaskStatus_Done);
    ASSERT_EQ(host.manager->Count(kMessage_NetAdvertiseSessionRequest), 1u);
    // Started without waiting for its end, since the members it is to hear are spawned only
    // afterwards.
    ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_ListenForIncoming),
              kNWTaskStatus_Ready);
    EXPECT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_ListenForIncoming),
              kNWTaskStatus_Pending); // one task of a type

    setenv("TARROW_TEST_LOBBY_PORT", std::to_string(lobby.Port()).c_str(), 1);
    const std::filesystem::path release = dir.Path() / "release";
    setenv("TARROW_TEST_RELEASE", release.c_str(), 1);
    std::vector<pid_t> children;
    for (u32 i = 0; i < kJoiners; ++i) {
        const std::string result = (dir.Path() / ("member" + std::to_string(i))).string();
        // Each child gets a copy of the environment when it is spawned, so changing this variable
        // for the next member does not affect those already started.
        setenv("TARROW_TEST_RESULT", result.c_str(), 1);
        children.push_back(SpawnSelf({"--gtest_brief=1", "--gtest_filter=MatchMakingMember.*"}));
        ASSERT_GT(children.back(), 0);
    }

    const NWMatchMakingStateMachineBC& machine = gpNetworkMgrPtr->mMatchMakingStateMachine;
    // Reads the machine's flags by reference, so each call sees the current state. A connection
    // counts only once its acknowledgement bit is set, whatever other bits it carries.
    const auto Acked = [&] {
        return u32(std::ranges::count_if(machine.mpuiConnectionToHostGroupFlags, [](u32 uiFlags) {
            return (uiFlags & kNWGroupMember_HandshakeAcked) != 0;
        }));
    };
    ASSERT_TRUE(host.FramesUntil([&] { return Acked() == 4; }, 20000));
    // Four acknowledged members and the host itself make 5.
    EXPECT_EQ(gpAPINetwork->MatchMakingGetPlayerCountAdvertisedGroup(), 5u);
    // The order matters: the requests go out, the members accept them from their message handlers,
    // and the invites follow only when the wait for those answers is done.
    EXPECT_EQ(RunTask(host, kNWMatchmakingTask_SendCommitmentRequests), kNWTaskStatus_Done);
    EXPECT_EQ(RunTask(host, kNWMatchmakingTask_WaitForCommitment), kNWTaskStatus_Done);
    EXPECT_EQ(RunTask(host, kNWMatchmakingTask_InviteGroupMembersToSession), kNWTaskStatus_Done);
    // Only the existence of the files is checked here; their contents are read after the members
    // have exited, when the writing is sure to be complete.
    const auto AllHeard = [&] {
        for (u32 i = 0; i < kJoiners; ++i) {
            if (!std::filesystem::exists(dir.Path() / ("member" + std::to_string(i))))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(host.FramesUntil(AllHeard, 20000));
    // The refused member never counted.
    EXPECT_EQ(gpAPINetwork->MatchMakingGetPlayerCountAdvertisedGroup(), 5u);
    std::ofstream(release.string()) << "done";

    // The children may exit in any order, since one that has ended keeps its status until waitpid
    // collects it. The frames in between let the host go on handling members that leave.
    for (const pid_t child : children) {
        int iStatus = 0;
        while (waitpid(child, &iStatus, WNOHANG) == 0)
            host.Frame();
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    }
    std::map<std::string, u32> outcomes;
    for (u32 i = 0; i < kJoiners; ++i) {
        std::string outcome;
        std::ifstream(dir.Path() / ("member" + std::to_string(i))) >> outcome;
        ++outcomes[outcome];
    }
    // Comparing the whole map also rules out any other outcome: a member that wrote "invited", or
    // nothing at all, would add a key of its own.
    EXPECT_EQ(outcomes, (std::map<std::string, u32>{{"joined", 4}, {"refused", 1}}));
    // Members that leave give their places back.
    EXPECT_TRUE(host.FramesUntil(
        [] { return gpAPINetwork->MatchMakingGetPlayerCountAdvertisedGroup() == 1; }));
}

TEST(MatchMaking, StoppingWithTheNetworkRemovesTheAdvertisedSessionAndEnds)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "files");
    LobbyProcess lobby(dir.Path() / "events.jsonl", dir.Path() / "files");
    NetEngine host(lobby.Port());
    ASSERT_TRUE(host.Connect());
    const u8 block[4] = {};
    ASSERT_TRUE(gpAPINetwork->CreateGameInfo(1, block));
    ASSERT_EQ(RunTask(host, kNWMatchmakingTask_AdvertiseSession), kNWTaskStatus_Done);

    // The logic ends matchmaking and the network at once: the stop runs on without the lobby.
    ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_StopMatchMaking),
              kNWTaskStatus_Ready);
    // No frame runs between starting the stop task and stopping the network, so the task has to do
    // all its work with the network already told to stop.
    gpAPINetwork->StopNetwork();
    ASSERT_TRUE(host.FramesUntil(
        [&] { return Ended(*host.manager, kNWMatchmakingTask_StopMatchMaking).has_value(); }, 300));
    // Stopping must also have ended a removal task that the test never started itself; only its
    // end is checked, not its status.
    EXPECT_TRUE(Ended(*host.manager, kNWMatchmakingTask_RemoveAdvertisedSession).has_value());
    EXPECT_FALSE(gpNetworkMgrPtr->mMatchMakingStateMachine.mbActiveAdvertisedSession);
}

TEST(MatchMaking, ATaskStartedAgainWhenItsEndIsHeardIsQueuedAndRunsInTheNextFrame)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "files");
    LobbyProcess lobby(dir.Path() / "events.jsonl", dir.Path() / "files");
    NetEngine net(lobby.Port());
    ASSERT_TRUE(net.Connect());
    // The logic retries a task that cannot start each time it hears that it failed.
    std::vector<NWTaskStatus_e> answers;
    // The limit of three answers ends the chain of retries, which would otherwise start a new task
    // at every failure.
    net.manager->Configure().onMessage = [&](u32 uiMessage, const void*) {
        if (uiMessage == kMessage_NetMatchMakingTaskNotification && answers.size() < 3)
            answers.push_back(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_Idle));
    };
    ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_Idle), kNWTaskStatus_Ready);
    // The first start fails in frame 1 and the three retries in frames 2 to 4, one notification
    // each. A retry that ran in the frame that queued it would push the count ahead of uiFrame.
    for (u32 uiFrame = 1; uiFrame <= 4; ++uiFrame) {
        net.Frame();
        EXPECT_EQ(net.manager->Count(kMessage_NetMatchMakingTaskNotification), uiFrame);
    }
    EXPECT_EQ(answers, std::vector<NWTaskStatus_e>(3, kNWTaskStatus_Ready));
    EXPECT_EQ(Ended(*net.manager, kNWMatchmakingTask_Idle)->taskStatus, kNWTaskStatus_Failed);
}

TEST(MatchMaking, ATaskStartedRightAfterItsTypeWasCancelledIsQueued)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "files");
    LobbyProcess lobby(dir.Path() / "events.jsonl", dir.Path() / "files");
    NetEngine net(lobby.Port());
    ASSERT_TRUE(net.Connect());
    ASSERT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_WaitForSessionCreation),
              kNWTaskStatus_Ready);
    // One frame lets the task run before it is cancelled; no session is hosted here, so it has
    // nothing to end on.
    net.Frame();
    gpAPINetwork->MatchMakingCancelTask(kNWMatchmakingTask_WaitForSessionCreation);
    // A cancelled task no longer blocks its type, even though no frame has run since. The second
    // start below is turned away because of this new task, not the cancelled one.
    EXPECT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_WaitForSessionCreation),
              kNWTaskStatus_Ready);
    EXPECT_EQ(gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_WaitForSessionCreation),
              kNWTaskStatus_Pending); // one task of a type at a time
    net.Frame();
    // The cancelled one left without a word; the new one runs, and ends when cancelled in turn.
    EXPECT_EQ(net.manager->Count(kMessage_NetMatchMakingTaskNotification), 0u);
    // One entry left means that the cancelled task was removed during the frame and the new one
    // was kept.
    ASSERT_EQ(gpNetworkMgrPtr->mMatchMakingStateMachine.mMatchMakingTasks.size(), 1u);
    EXPECT_EQ(gpNetworkMgrPtr->mMatchMakingStateMachine.mMatchMakingTasks.front().mTaskStatus,
              kNWTaskStatus_Pending);
}
