/*
 * Runs matchmaking as a queue of tasks that Update steps once a frame: Start launches a task, Pump
 * polls it, OnDone or OnFailed applies the outcome, and the logic is then notified. The same
 * object plays both sides. As a host it advertises a session and keeps connected members in fixed
 * slots with flags; as a guest it searches, probes, connects to one group and shakes hands. Group
 * messages arrive through accept and change the slots or end a waiting task between updates. Init
 * has to come before use, because it registers the interceptor and sets the seed and version that
 * the handshake and the lobby calls rely on.
 */
#include "Engine/Network/NWMatchMakingStateMachine.h"

#include "Engine/Network/NWNetworkMgr.h"
#include "Platform/Online/zrUtility.h"

#include <algorithm>
#include <cstring>

namespace {

NWTaskStatus_e FromRemoteTask(const zrReference<zrRemoteTask>& task)
{
    // A null task counts as failed, so callers can pass on whatever a lobby call returned without
    // checking it first.
    if (!task)
        return kNWTaskStatus_Failed;
    switch (task->getStatus()) {
    case ZR_TASK_PENDING: return kNWTaskStatus_Pending;
    case ZR_TASK_DONE: return kNWTaskStatus_Done;
    case ZR_TASK_CANCELLED: return kNWTaskStatus_Cancelled;
    default: return kNWTaskStatus_Failed;
    }
}

zrNetImpl& Net()
{
    return zrNetImpl::getInstance();
}

zrSecurityKeyMap& KeyMap()
{
    return Net().getSocketRouter().getKeyMap();
}

bool IsDisconnecting(const zrReference<zrConnection>& connection)
{
    // An empty reference is not disconnecting, so a slot released during a disconnect no longer
    // holds up the tasks that wait on it.
    return connection && connection->getStatus() == ZR_DISCONNECTING;
}

} // namespace

NWMatchMakingStateMachineBC::~NWMatchMakingStateMachineBC()
{
    // Terminate leaves the join link and its key alone, so they are dropped separately. Both steps
    // unregister this object as a listener before it goes away.
    Terminate();
    DropJoinConnection();
}

zrSecurityID NWMatchMakingStateMachineBC::ToSecurityID(zrSessionID uiId)
{
    return zrSecurityID::fromSessionId(uiId);
}

zrReference<zrCommonAddr> NWMatchMakingStateMachineBC::HostAddressOf(const NWMatchMakingInfo& info)
{
    const zrReference<zrCommonAddr> address = info.getHostAddrAsCommonAddr();
    // Our own address is the local one, whose link needs no network.
    if (const auto local = Net().getLocalCommonAddr(); local && address && *local == *address)
        return local;
    return address;
}

zrMatchMaking* NWMatchMakingStateMachineBC::GetMatchMaking() const
{
    // Null while there is no lobby service. It is looked up on each use instead of being kept, and
    // callers have to check it.
    zrLobbyService* pLobby = mManager.mConnectionStateMachine.GetLobbyService();
    return pLobby ? pLobby->getMatchMaking() : nullptr;
}

// Life -----------------------------------------------------------------------------------------

void NWMatchMakingStateMachineBC::Init()
{
    // The flag keeps a repeated Init from registering the interceptor twice, and lets Terminate
    // run more than once, as it does when the destructor follows an explicit call.
    if (!mbInterceptorRegistered) {
        Net().getConnectionStore().registerDispatchInterceptor(this);
        mbInterceptorRegistered = true;
    }
    // The seed settles which side gives way when two hosts try to join each other; see
    // OnHandshake.
    muiRandomSeed = zrTrulyRandomImpl::getRandomUInt();
    ReleaseMembers();
    // The logic's version is part of the number under which sessions are created and searched, so
    // builds whose logic versions differ use different numbers.
    muiMatchMakingVersion = kMatchMakingVersionBase + mManager.muiGLNetworkVersion;
    mbActiveAdvertisedSession = false;
}

void NWMatchMakingStateMachineBC::Terminate()
{
    if (mbInterceptorRegistered) {
        Net().getConnectionStore().unregisterDispatchInterceptor(this);
        mbInterceptorRegistered = false;
    }
    muiRandomSeed = 0;
    ReleaseMembers();
}

void NWMatchMakingStateMachineBC::ReleaseMembers()
{
    for (u32 i = 0; i < kMaxGroupMembers; ++i) {
        // Stops listening before letting go, so a later loss of the link does not come back here.
        // This neither disconnects the members nor changes the advertised player count.
        if (mpConnectionToHostGroup[i])
            mpConnectionToHostGroup[i]->unregisterListener(this);
        mpConnectionToHostGroup[i].release();
        mpuiConnectionToHostGroupFlags[i] = kNWGroupMember_None;
    }
}

void NWMatchMakingStateMachineBC::DropJoinConnection()
{
    if (mpJoinGroupConnection) {
        mpJoinGroupConnection->unregisterListener(this);
        mpJoinGroupConnection.release();
    }
    // The key is checked apart from the connection, because StartConnectToGroup registers it first
    // and may then fail to create a connection.
    if (!mJoinGroupSessionID.isEmpty()) {
        KeyMap().unregisterKey(mJoinGroupSessionID);
        mJoinGroupSessionID = {};
    }
}

// Queue ----------------------------------------------------------------------------------------

NWMatchMakingStateMachineBC::Task* NWMatchMakingStateMachineBC::FindTask(NWMatchmakingTask_e eType)
{
    for (Task& task : mMatchMakingTasks) {
        if (task.mTaskDescription == eType)
            return &task;
    }
    return nullptr;
}

bool NWMatchMakingStateMachineBC::IsTaskQueued(NWMatchmakingTask_e eType) const
{
    return std::ranges::any_of(
        mMatchMakingTasks, [eType](const Task& task) { return task.mTaskDescription == eType; });
}

NWTaskStatus_e NWMatchMakingStateMachineBC::StartTask(NWMatchmakingTask_e eType, u32 uiParameter)
{
    // A cancelled task only waits to be taken off the queue: it runs no more, and a new one of
    // its type is queued behind it.
    if (std::ranges::any_of(mMatchMakingTasks, [eType](const Task& task) {
            // Asking again for a task that is still active answers Pending and leaves the first
            // one's parameter unchanged.
            return task.mTaskDescription == eType && task.mTaskStatus != kNWTaskStatus_Cancelled;
        }))
        return kNWTaskStatus_Pending;
    if (!mManager.mConnectionStateMachine.IsNetworkStarted())
        return kNWTaskStatus_Failed;
    // The task is only queued here; Start runs when Update reaches it. Ready is therefore the
    // answer for a newly accepted task.
    Task& task = mMatchMakingTasks.emplace_back();
    task.mTaskDescription = eType;
    task.muiTaskParameter = uiParameter;
    return kNWTaskStatus_Ready;
}

void NWMatchMakingStateMachineBC::CancelTask(NWMatchmakingTask_e eType)
{
    // The task is only marked. Update removes it on its next walk, without OnDone, OnFailed or a
    // notification.
    for (Task& task : mMatchMakingTasks) {
        if (task.mTaskDescription == eType)
            task.mTaskStatus = kNWTaskStatus_Cancelled;
    }
}

void NWMatchMakingStateMachineBC::SetMaxNbGroups(u32 uiCount)
{
    // The request only ever grows, and it is kept even when the arrays cannot be replaced yet.
    // Update calls this each frame with the stored value, so a request made during a search takes
    // effect once the search has left the queue.
    muiRequestedMaxNbSessions = std::max(muiRequestedMaxNbSessions, uiCount);
    // A search writes into the arrays until it ends: they are replaced only when none runs.
    if (muiRequestedMaxNbSessions <= muiMaxNbSessions ||
        IsTaskQueued(kNWMatchmakingTask_FindSessionsByGameType) ||
        IsTaskQueued(kNWMatchmakingTask_QOSProbeSessions))
        return;
    muiMaxNbSessions = muiRequestedMaxNbSessions;
    mpMMSessionInfos.assign(muiMaxNbSessions, {});
    mpQOSResults.assign(muiMaxNbSessions, {});
    mSearchResults.assign(muiMaxNbSessions, {});
    // The session list was just cleared, so the count has to drop too, or GetMatchMakingGroupInfo
    // would hand out blank entries.
    muiNumSessions = 0;
}

NWMatchMakingInfo* NWMatchMakingStateMachineBC::GetMatchMakingGroupInfo(u32 uiIndex)
{
    // The bound is the number of sessions found, not the size of the array. The pointer lasts
    // until SetMaxNbGroups replaces the list, and the next search rewrites the entry behind it.
    return uiIndex < muiNumSessions ? &mpMMSessionInfos[uiIndex] : nullptr;
}

void NWMatchMakingStateMachineBC::Update(float)
{
    if (!mManager.mConnectionStateMachine.IsNetworkStarted()) {
        // The prober belongs to the running network, so it is forgotten when that stops. One
        // fetched after a restart is given the current session data at once.
        mpQOSProber = nullptr;
    } else if (!mpQOSProber) {
        mpQOSProber = Net().getSocketRouter().getQoSProbe();
        PushProbeData();
    }
    if (mpQOSProber)
        mpQOSProber->pump();
    SetMaxNbGroups(muiRequestedMaxNbSessions);

    // Only the tasks queued when the walk begins take a step: one that the logic starts while
    // hearing of another's end waits for the next frame, so that a task retried each time it
    // fails at once cannot hold the frame for ever.
    auto it = mMatchMakingTasks.begin();
    for (size_t uiLeft = mMatchMakingTasks.size(); uiLeft > 0; --uiLeft) {
        // The reference and the iterator stay in use while Start, Pump and the notification may
        // append tasks, so the container has to keep both valid when it grows.
        Task& task = *it;
        // The checks follow one another on purpose: a task that starts and ends at once passes
        // through all its stages in one frame. OnDone may also turn Done into Failed, which is why
        // the failure check comes after it.
        if (task.mTaskStatus == kNWTaskStatus_Ready)
            Start(task);
        if (task.mTaskStatus == kNWTaskStatus_Pending)
            Pump(task);
        if (task.mTaskStatus == kNWTaskStatus_Done)
            OnDone(task);
        if (task.mTaskStatus == kNWTaskStatus_Failed)
            OnFailed(task);
        const NWTaskStatus_e eStatus = task.mTaskStatus;
        if (eStatus != kNWTaskStatus_Done && eStatus != kNWTaskStatus_Failed &&
            eStatus != kNWTaskStatus_Cancelled) {
            ++it;
            continue;
        }
        // The status and data are copied out here because the erase below destroys the task.
        const NetMatchMakingTaskNotification_MsgData note{task.mTaskDescription, eStatus,
                                                          task.muiPostTaskData};
        // Gone before the logic hears of it: a task of the same type that it starts in answer
        // is queued, not taken for this one.
        it = mMatchMakingTasks.erase(it);
        if (eStatus != kNWTaskStatus_Cancelled)
            Notify(note);
    }
}

void NWMatchMakingStateMachineBC::Notify(NetMatchMakingTaskNotification_MsgData note) const
{
    mManager.mPeerToPeer.SendToSessionManager(kMessage_NetMatchMakingTaskNotification, &note);
}

void NWMatchMakingStateMachineBC::DefaultPump(Task& task)
{
    task.mTaskStatus = FromRemoteTask(task.mpRemoteTask);
}

void NWMatchMakingStateMachineBC::Start(Task& task)
{
    NWTaskStatus_e eStatus = kNWTaskStatus_Failed;
    switch (task.mTaskDescription) {
    case kNWMatchmakingTask_AdvertiseSession: eStatus = StartAdvertise(task); break;
    case kNWMatchmakingTask_FindSessionsByGameType: eStatus = StartSearch(task); break;
    case kNWMatchmakingTask_ConnectToFoundSession:
        for (u32 i = 0; i < muiNumSessions; ++i) {
            // Takes the first found session of the direct-join type. If there is none, the status
            // stays Failed.
            if (mpMMSessionInfos[i].m_gameType == kDirectJoinGameType) {
                mManager.mPeerToPeer.ConnectToMatchMakingResult(&mpMMSessionInfos[i]);
                eStatus = kNWTaskStatus_Pending;
                break;
            }
        }
        break;
    // These three only wait. What ends them is an incoming event, the logic or a check in Pump.
    case kNWMatchmakingTask_ListenForIncoming:
    case kNWMatchmakingTask_WaitForSessionCreation:
    case kNWMatchmakingTask_WaitForCommitment: eStatus = kNWTaskStatus_Pending; break;
    case kNWMatchmakingTask_QOSProbeSessions: eStatus = StartProbe(); break;
    case kNWMatchmakingTask_ConnectToGroup: eStatus = StartConnectToGroup(task); break;
    case kNWMatchmakingTask_DisconnectFromGroup:
        // With no join link there is nothing to disconnect and the task fails.
        if (mpJoinGroupConnection) {
            mpJoinGroupConnection->disconnect();
            eStatus = kNWTaskStatus_Pending;
        }
        break;
    case kNWMatchmakingTask_SendHandshakeToGroupHost: eStatus = StartHandshake(); break;
    // Done even when some invitations could not be sent; the InviteSent flag tells which members
    // were reached.
    case kNWMatchmakingTask_InviteGroupMembersToSession:
        InviteMembers();
        eStatus = kNWTaskStatus_Done;
        break;
    case kNWMatchmakingTask_RemoveAdvertisedSession: eStatus = StartRemoveAdvertised(task); break;
    case kNWMatchmakingTask_StopMatchMaking: eStatus = StartStop(); break;
    case kNWMatchmakingTask_RemoveGroupConnection:
        DropJoinConnection();
        eStatus = kNWTaskStatus_Done;
        break;
    case kNWMatchmakingTask_SendCommitmentRequests: eStatus = SendCommitmentRequests(); break;
    case kNWMatchmakingTask_SendHandshakeAck:
        eStatus = Send(mpJoinGroupConnection, kNWGroupMessage_HandshakeAck, nullptr)
                      ? kNWTaskStatus_Done
                      : kNWTaskStatus_Failed;
        break;
    case kNWMatchmakingTask_AcceptCommitment: {
        zrBitBuffer body(true);
        // The parameter is the round number from the host's request. The host ignores an answer
        // that carries another round.
        body.writeUInt16(u16(task.muiTaskParameter));
        eStatus = Send(mpJoinGroupConnection, kNWGroupMessage_CommitmentAccepted, &body)
                      ? kNWTaskStatus_Done
                      : kNWTaskStatus_Failed;
        break;
    }
    case kNWMatchmakingTask_UpdateSessionInfo:
        // The lobby record is refreshed only while a session is advertised. The whole record is
        // serialized again, because the lobby receives the player count and the record together.
        if (zrMatchMaking* pMatchMaking = GetMatchMaking();
            pMatchMaking && mbActiveAdvertisedSession) {
            zrByteBuffer record;
            if (mAdvertisedMMSession.serialize(record)) {
                task.mpRemoteTask = pMatchMaking->updateSessionPlayers(
                    mAdvertisedMMSessionId, mAdvertisedMMSession.m_numPlayers, record.getData());
                eStatus = FromRemoteTask(task.mpRemoteTask);
            }
        }
        break;
    default: break;
    }
    task.mTaskStatus = eStatus;
}

void NWMatchMakingStateMachineBC::Pump(Task& task)
{
    switch (task.mTaskDescription) {
    case kNWMatchmakingTask_ConnectToFoundSession:
    case kNWMatchmakingTask_WaitForSessionCreation: break; // ended by the logic
    case kNWMatchmakingTask_ListenForIncoming:
        // Incoming guests are turned away once a stop is queued. If listening stands ahead of the
        // stop it fails here and the logic is told; if it stands behind, StartStop cancels it
        // silently.
        if (IsTaskQueued(kNWMatchmakingTask_StopMatchMaking))
            task.mTaskStatus = kNWTaskStatus_Failed;
        break;
    case kNWMatchmakingTask_QOSProbeSessions: task.mTaskStatus = PumpProbe(); break;
    case kNWMatchmakingTask_ConnectToGroup: task.mTaskStatus = PumpConnectToGroup(); break;
    case kNWMatchmakingTask_DisconnectFromGroup:
        // Any state other than disconnecting ends the wait, including a link that OnLost has
        // already dropped.
        if (!IsDisconnecting(mpJoinGroupConnection))
            task.mTaskStatus = kNWTaskStatus_Done;
        break;
    case kNWMatchmakingTask_SendHandshakeToGroupHost:
        // Ended by the host's answer.
        if (mTimeoutTimer.GetTime() > kHandshakeTimeout)
            task.mTaskStatus = kNWTaskStatus_Failed;
        break;
    case kNWMatchmakingTask_RemoveAdvertisedSession:
        task.mTaskStatus = PumpRemoveAdvertised(task);
        break;
    case kNWMatchmakingTask_StopMatchMaking: task.mTaskStatus = PumpStop(); break;
    case kNWMatchmakingTask_WaitForCommitment: task.mTaskStatus = PumpWaitForCommitment(); break;
    // What is left is polled through its lobby task, such as advertising, searching and updating
    // the session.
    default: DefaultPump(task); break;
    }
}

void NWMatchMakingStateMachineBC::OnDone(Task& task)
{
    switch (task.mTaskDescription) {
    case kNWMatchmakingTask_AdvertiseSession:
        // The key is registered once the lobby has confirmed the session, and the active flag
        // below records it. CleanUpAdvertised relies on that flag to take back the key and the
        // listening.
        KeyMap().registerKey(ToSecurityID(mAdvertisedMMSessionId),
                             mAdvertisedMMSession.mSecurityKey);
        if (mpQOSProber) {
            const NWMMQOSProbeData data{u8(mAdvertisedMMSession.m_numPlayers),
                                        u8(mAdvertisedMMSession.muiSessionStarted),
                                        u8(mAdvertisedMMSession.muiGameStarted)};
            mpQOSProber->listen(mAdvertisedMMSessionId, &data, sizeof(data));
        }
        mbActiveAdvertisedSession = true;
        // Under the virtual clock the game is then held until the first guest arrives, so that
        // the two consoles meet in the same frames run after run.
        Net().expectConnection();
        break;
    case kNWMatchmakingTask_FindSessionsByGameType: {
        // The reported count is capped at the array size, since the lobby may have found more
        // sessions than were asked for. The remote task cannot be null here, because a null one
        // reads as Failed.
        const u32 uiFound = std::min(task.mpRemoteTask->getNumResults(), muiMaxNbSessions);
        muiNumSessions = 0;
        for (u32 i = 0; i < uiFound; ++i) {
            const zrSessionSearchResult& result = mSearchResults[i];
            // Good entries are packed without gaps: if the second of three records does not read,
            // the first and third end up at 0 and 1 and the count is 2. An index into this list is
            // therefore not an index into mSearchResults.
            NWMatchMakingInfo& info = mpMMSessionInfos[muiNumSessions];
            info = {};
            zrByteBuffer record(result.m_record);
            // A record that does not read is no session.
            if (!info.deserialize(record))
                continue;
            // Set after the read, so that the lobby's own id and address replace whatever the
            // record held.
            info.m_sessionId = result.m_sessionId;
            info.setHostAddr(result.m_hostAddress);
            ++muiNumSessions;
        }
        break;
    }
    case kNWMatchmakingTask_QOSProbeSessions: {
        if (mpQOSProber)
            mpQOSProber->cancelProbes();
        // The message points straight at the result array, without a copy. If it cannot be
        // delivered the task becomes Failed, and Update then runs OnFailed for it in the same
        // frame.
        NetMatchMakingQOSResults_MsgData data{muiNumSessions, mpQOSResults.data()};
        if (!mManager.mPeerToPeer.SendToSessionManager(kMessage_NetMatchMakingQOSResults, &data))
            task.mTaskStatus = kNWTaskStatus_Failed;
        mQOSTimer.Reset();
        break;
    }
    case kNWMatchmakingTask_RemoveAdvertisedSession:
    case kNWMatchmakingTask_StopMatchMaking: CleanUpAdvertised(); break;
    default: break;
    }
}

void NWMatchMakingStateMachineBC::OnFailed(Task& task)
{
    switch (task.mTaskDescription) {
    case kNWMatchmakingTask_QOSProbeSessions:
        if (mpQOSProber)
            mpQOSProber->cancelProbes();
        mQOSTimer.Reset();
        break;
    case kNWMatchmakingTask_ConnectToGroup:
        // The link is closed, but the reference and the key may remain. DropJoinConnection clears
        // them, and StartConnectToGroup refuses to run while a join link is held.
        if (mpJoinGroupConnection)
            mpJoinGroupConnection->disconnect();
        break;
    case kNWMatchmakingTask_DisconnectFromGroup: break;
    case kNWMatchmakingTask_RemoveAdvertisedSession:
    case kNWMatchmakingTask_StopMatchMaking: CleanUpAdvertised(); break;
    default: break;
    }
    if (task.mpRemoteTask)
        task.muiLobbyErrorCode = task.mpRemoteTask->getErrorCode();
}

// Hosting --------------------------------------------------------------------------------------

NWTaskStatus_e NWMatchMakingStateMachineBC::StartAdvertise(Task& task)
{
    zrMatchMaking* pMatchMaking = GetMatchMaking();
    const zrReference<zrCommonAddr> local = Net().getLocalCommonAddr();
    // One session at a time: the id, the key and the member slots exist once.
    if (mbActiveAdvertisedSession || !pMatchMaking || !local)
        return kNWTaskStatus_Failed;
    NetAdvertiseSessionRequest_MsgData request{};
    // The logic fills in the request during this call, and the fields are read from it below.
    if (!mManager.mPeerToPeer.SendToSessionManager(kMessage_NetAdvertiseSessionRequest, &request))
        return kNWTaskStatus_Failed;
    const zrReference<NWGameInfo> hosted = mManager.mDiscoveryManager.GetHostCreatedGameInfo();
    if (!hosted)
        return kNWTaskStatus_Failed;

    NWMatchMakingInfo& info = mAdvertisedMMSession;
    // Clearing the record also resets the started flags. The host counts as the first player, and
    // the probe data is pushed only after that count is set.
    info = {};
    info.setHostAddr(*local);
    info.m_gameType = request.uiGameType;
    info.m_maxPlayers = request.uiMatchMakingMaxPlayers;
    info.m_numPlayers = 1;
    PushProbeData();
    // Forces an end to the name the logic supplied, so that the scan in SetSessionName stays
    // inside the array.
    request.szMatchMakingSessionName[sizeof(request.szMatchMakingSessionName) - 1] = 0;
    info.SetSessionName(request.szMatchMakingSessionName);
    mAdvertisedMMSessionId = 0;
    // Folds the game's id bytes into one number, the first byte highest: 0x01 followed by 0x02
    // gives 0x0102.
    for (const u8 uiByte : hosted->m_secID.m_bytes)
        mAdvertisedMMSessionId = mAdvertisedMMSessionId << 8 | uiByte;
    info.m_sessionId = mAdvertisedMMSessionId;
    info.mSecurityKey = hosted->m_secKey;
    info.muiVersion = muiMatchMakingVersion;
    zrByteBuffer record;
    if (!info.serialize(record))
        return kNWTaskStatus_Failed;
    task.mpRemoteTask = pMatchMaking->createSession(muiMatchMakingVersion, *local, record.getData(),
                                                    &mAdvertisedMMSessionId);
    return FromRemoteTask(task.mpRemoteTask);
}

void NWMatchMakingStateMachineBC::PushProbeData()
{
    if (!mpQOSProber)
        return;
    const NWMMQOSProbeData data{u8(mAdvertisedMMSession.m_numPlayers),
                                u8(mAdvertisedMMSession.muiSessionStarted),
                                u8(mAdvertisedMMSession.muiGameStarted)};
    mpQOSProber->setData(&data, sizeof(data));
}

void NWMatchMakingStateMachineBC::UpdateQOSDataChanges()
{
    PushProbeData();
}

void NWMatchMakingStateMachineBC::ChangePlayers(s32 iDelta)
{
    // The sum is taken in signed 64 bits and held at 0. Subtracting 1 from a count of 0 leaves 0,
    // where unsigned arithmetic would wrap to 4294967295.
    const s64 iPlayers = s64(mAdvertisedMMSession.m_numPlayers) + iDelta;
    mAdvertisedMMSession.m_numPlayers = u32(std::max<s64>(iPlayers, 0));
    PushProbeData();
}

s32 NWMatchMakingStateMachineBC::FindMember(const zrConnection* pConnection) const
{
    for (u32 i = 0; i < kMaxGroupMembers; ++i) {
        // Without the null check, a null connection would match the first empty slot.
        if (pConnection && mpConnectionToHostGroup[i].get() == pConnection)
            return s32(i);
    }
    return -1;
}

void NWMatchMakingStateMachineBC::RemoveMember(u32 uiSlot)
{
    // The slot is emptied and the listener removed before the disconnect. A loss reported during
    // that call then finds no member here, and the player count drops once and not twice.
    zrReference<zrConnection> connection = std::move(mpConnectionToHostGroup[uiSlot]);
    mpConnectionToHostGroup[uiSlot].release();
    mpuiConnectionToHostGroupFlags[uiSlot] = kNWGroupMember_None;
    if (connection) {
        connection->unregisterListener(this);
        connection->disconnect();
    }
    ChangePlayers(-1);
}

bool NWMatchMakingStateMachineBC::Send(const zrReference<zrConnection>& connection, u16 uiType,
                                       const zrBitBuffer* pBody)
{
    // A missing connection is an ordinary failure, so callers may pass an empty slot or join link.
    // A null body sends a message of the type alone.
    if (!connection)
        return false;
    const auto bytes = pBody ? pBody->getData() : std::span<const u8>();
    const zrReference<zrMessage> message(new zrMessage(uiType, bytes.data(), u32(bytes.size())));
    return connection->send(message, true);
}

bool NWMatchMakingStateMachineBC::SendCommitmentRequest(u32 uiSlot)
{
    zrBitBuffer body(true);
    // The order, player count and then round number, is what OnCommitmentRequest reads on the
    // guest's side.
    body.writeUInt32(mAdvertisedMMSession.m_numPlayers);
    body.writeUInt16(muiCurrentCommitmentRequestIndex);
    if (!Send(mpConnectionToHostGroup[uiSlot], kNWGroupMessage_CommitmentRequest, &body))
        return false;
    // Marked only after a successful send, so PumpWaitForCommitment does not wait for a member
    // that was never asked.
    mpuiConnectionToHostGroupFlags[uiSlot] |= kNWGroupMember_CommitmentRequested;
    return true;
}

void NWMatchMakingStateMachineBC::OnHandshake(const zrReference<zrConnection>& from,
                                              zrBitBuffer& in)
{
    u32 uiSeed = 0;
    if (!in.readUInt32(uiSeed))
        return;
    // A member that hand-shakes again keeps its one slot.
    if (const s32 iSlot = FindMember(from.get()); iSlot >= 0) {
        zrBitBuffer body(true);
        body.writeUInt32(mAdvertisedMMSession.m_numPlayers);
        body.writeUChar8(u8(mAdvertisedMMSession.muiSessionStarted));
        body.writeUChar8(u8(mAdvertisedMMSession.muiGameStarted));
        Send(from, kNWGroupMessage_HandshakeAccepted, &body);
        return;
    }
    // True when the sender is also the host we are joining, so each side is trying to become the
    // other's guest. Addresses are compared because the two directions may use different
    // connection objects.
    const bool bJoiningSender = mpJoinGroupConnection && from->getAddress() &&
                                mpJoinGroupConnection->getAddress() &&
                                *mpJoinGroupConnection->getAddress() == *from->getAddress();
    const auto pFree = std::ranges::find(mpConnectionToHostGroup, zrReference<zrConnection>());
    // Between two hosts joining each other, the lower seed accepts: with seeds 7 and 3, the host
    // with 7 refuses and the one with 3 takes the other in. Equal seeds make both refuse. The
    // other grounds are not listening, a full session, a removal under way and no free slot.
    const bool bRefuse = !IsTaskQueued(kNWMatchmakingTask_ListenForIncoming) ||
                         mAdvertisedMMSession.m_numPlayers >= mAdvertisedMMSession.m_maxPlayers ||
                         IsTaskQueued(kNWMatchmakingTask_RemoveAdvertisedSession) ||
                         (bJoiningSender && muiRandomSeed >= uiSeed) ||
                         pFree == std::end(mpConnectionToHostGroup);
    // The slot is checked before anything is promised, so a refused member never hears "yes".
    if (bRefuse) {
        Send(from, kNWGroupMessage_HandshakeRefused, nullptr);
        return;
    }
    const u32 uiSlot = u32(pFree - std::begin(mpConnectionToHostGroup));
    // Counted before the answer is written, so the guest reads a number that includes itself: with
    // only the host present it is told 2.
    ChangePlayers(+1);
    zrBitBuffer body(true);
    body.writeUInt32(mAdvertisedMMSession.m_numPlayers);
    body.writeUChar8(u8(mAdvertisedMMSession.muiSessionStarted));
    body.writeUChar8(u8(mAdvertisedMMSession.muiGameStarted));
    Send(from, kNWGroupMessage_HandshakeAccepted, &body);
    mpConnectionToHostGroup[uiSlot] = from;
    // This assignment replaces all flags, so it has to come before the commitment request and the
    // invitation below, which add theirs.
    mpuiConnectionToHostGroupFlags[uiSlot] = kNWGroupMember_Accepted;
    from->registerListener(this);
    // A guest that arrives after the session has started missed the general round of messages, so
    // it gets its request and invitation right away, under the current round number.
    if (mAdvertisedMMSession.muiSessionStarted) {
        SendCommitmentRequest(uiSlot);
        if (Send(from, kNWGroupMessage_SessionInvite, nullptr))
            mpuiConnectionToHostGroupFlags[uiSlot] |= kNWGroupMember_InviteSent;
    }
}

NWTaskStatus_e NWMatchMakingStateMachineBC::SendCommitmentRequests()
{
    // A new round number makes late answers to an earlier request recognisable; OnCommitmentAnswer
    // drops those that do not match.
    ++muiCurrentCommitmentRequestIndex;
    for (u32& uiFlags : mpuiConnectionToHostGroupFlags)
        uiFlags &= ~kNWGroupMember_CommitmentRequested;
    for (u32 i = 0; i < kMaxGroupMembers; ++i) {
        // Empty slots are skipped. The first failed send ends the round, and members asked before
        // it keep their requested flag.
        if (mpConnectionToHostGroup[i] && !SendCommitmentRequest(i))
            return kNWTaskStatus_Failed;
    }
    return kNWTaskStatus_Done;
}

NWTaskStatus_e NWMatchMakingStateMachineBC::PumpWaitForCommitment() const
{
    u32 uiRequested = 0;
    u32 uiAccepted = 0;
    for (const u32 uiFlags : mpuiConnectionToHostGroupFlags) {
        uiRequested += (uiFlags & kNWGroupMember_CommitmentRequested) ? 1 : 0;
        uiAccepted += (uiFlags & kNWGroupMember_CommitmentAccepted) ? 1 : 0;
    }
    // Nobody left to wait for is a failure, not a success. With two asked and one accepted the
    // task waits; if the second then refuses, RemoveMember clears its flags and one of one is
    // done.
    if (uiRequested == 0)
        return kNWTaskStatus_Failed;
    return uiRequested == uiAccepted ? kNWTaskStatus_Done : kNWTaskStatus_Pending;
}

void NWMatchMakingStateMachineBC::OnCommitmentAnswer(const zrReference<zrConnection>& from,
                                                     u16 uiType, zrBitBuffer& in)
{
    u16 uiRound = 0;
    // An answer that cannot be read or belongs to another round changes nothing, so a late refusal
    // does not remove a member.
    if (!in.readUInt16(uiRound) || uiRound != muiCurrentCommitmentRequestIndex)
        return;
    const s32 iSlot = FindMember(from.get());
    if (iSlot < 0)
        return;
    // Accepting sets a flag, while refusing costs the member its slot and its connection.
    if (uiType == kNWGroupMessage_CommitmentAccepted)
        mpuiConnectionToHostGroupFlags[iSlot] |= kNWGroupMember_CommitmentAccepted;
    else
        RemoveMember(u32(iSlot));
}

void NWMatchMakingStateMachineBC::InviteMembers()
{
    for (u32 i = 0; i < kMaxGroupMembers; ++i) {
        // The mark of an earlier invitation is cleared first, so afterwards the flag reflects this
        // attempt alone.
        mpuiConnectionToHostGroupFlags[i] &= ~kNWGroupMember_InviteSent;
        if (mpConnectionToHostGroup[i] &&
            Send(mpConnectionToHostGroup[i], kNWGroupMessage_SessionInvite, nullptr))
            mpuiConnectionToHostGroupFlags[i] |= kNWGroupMember_InviteSent;
    }
}

NWTaskStatus_e NWMatchMakingStateMachineBC::StartRemoveAdvertised(Task& task)
{
    for (u32 i = 0; i < kMaxGroupMembers; ++i) {
        // The references stay in their slots so that PumpRemoveAdvertised can watch the links
        // close; CleanUpAdvertised releases them at the end.
        if (mpConnectionToHostGroup[i])
            mpConnectionToHostGroup[i]->disconnect();
        mpuiConnectionToHostGroupFlags[i] = kNWGroupMember_None;
    }
    // Without a lobby the remote task stays null. The pump then reports Failed once the links are
    // closed, and OnFailed does the same clean-up as OnDone.
    if (zrMatchMaking* pMatchMaking = GetMatchMaking())
        task.mpRemoteTask = pMatchMaking->deleteSession(mAdvertisedMMSessionId);
    return kNWTaskStatus_Pending;
}

NWTaskStatus_e NWMatchMakingStateMachineBC::PumpRemoveAdvertised(Task& task)
{
    // The lobby's result is looked at only after no member link is still closing, so the clean-up
    // does not let go of a link halfway.
    if (std::ranges::any_of(mpConnectionToHostGroup, IsDisconnecting))
        return kNWTaskStatus_Pending;
    return FromRemoteTask(task.mpRemoteTask);
}

void NWMatchMakingStateMachineBC::CleanUpAdvertised()
{
    // The key and the listening exist only if advertising had completed. The members are released
    // either way.
    if (mbActiveAdvertisedSession) {
        KeyMap().unregisterKey(ToSecurityID(mAdvertisedMMSessionId));
        if (mpQOSProber)
            mpQOSProber->stopListening();
    }
    // Still listening at this point, this object lets go of the members without lowering the
    // player count; StartAdvertise sets that afresh.
    ReleaseMembers();
    mbActiveAdvertisedSession = false;
}

NWTaskStatus_e NWMatchMakingStateMachineBC::StartStop()
{
    muiNumSessions = 0;
    if (mpJoinGroupConnection)
        mpJoinGroupConnection->disconnect();
    for (u32 i = 0; i < kMaxGroupMembers; ++i) {
        if (mpConnectionToHostGroup[i])
            mpConnectionToHostGroup[i]->disconnect();
        mpuiConnectionToHostGroupFlags[i] = kNWGroupMember_None;
    }
    for (Task& task : mMatchMakingTasks) {
        // Tasks with a lobby call in flight are left to finish, since the lobby may still be
        // writing into their results. The rest have nothing outside to wait for and are cancelled
        // without a notification.
        if (task.mTaskDescription != kNWMatchmakingTask_StopMatchMaking && !task.mpRemoteTask)
            task.mTaskStatus = kNWTaskStatus_Cancelled;
    }
    return kNWTaskStatus_Pending;
}

NWTaskStatus_e NWMatchMakingStateMachineBC::PumpStop()
{
    const bool bBusy = IsDisconnecting(mpJoinGroupConnection) ||
                       std::ranges::any_of(mpConnectionToHostGroup, IsDisconnecting);
    const bool bOthers = mMatchMakingTasks.size() > 1;
    // Reached when the stop is the last task left. An advertisement that completed while the stop
    // was waiting is thus seen here and removed; the removal clears the active flag, so the stop
    // can end on a later frame.
    if (!bOthers && mbActiveAdvertisedSession) {
        // Queued whether or not the lobby is still there: a stop must end, and the removal
        // cleans up even when its lobby call fails.
        mMatchMakingTasks.emplace_back().mTaskDescription =
            kNWMatchmakingTask_RemoveAdvertisedSession;
        return kNWTaskStatus_Pending;
    }
    return bOthers || bBusy ? kNWTaskStatus_Pending : kNWTaskStatus_Done;
}

// Joining --------------------------------------------------------------------------------------

NWTaskStatus_e NWMatchMakingStateMachineBC::StartSearch(Task& task)
{
    // Old results stop being valid at once, even if the search cannot start.
    muiNumSessions = 0;
    zrMatchMaking* pMatchMaking = GetMatchMaking();
    if (!pMatchMaking)
        return kNWTaskStatus_Failed;
    NWMatchMakingQuery query;
    query.muiVersion = muiMatchMakingVersion;
    mSearchResults.assign(muiMaxNbSessions, {});
    task.mpRemoteTask =
        pMatchMaking->findSessions(query.muiVersion, mSearchResults.data(), muiMaxNbSessions);
    return FromRemoteTask(task.mpRemoteTask);
}

NWTaskStatus_e NWMatchMakingStateMachineBC::StartProbe()
{
    std::ranges::fill(mpQOSResults, NWMMQOSResult{});
    // With no sessions nothing is expected, so PumpProbe reports Done straight away and the logic
    // gets an empty result list. That is also why a missing prober matters only when there is
    // something to probe.
    muiNumProbeRepliesExpected = muiNumSessions;
    muiNumProbeRepliesReceived = 0;
    if (!mpQOSProber && muiNumSessions > 0)
        return kNWTaskStatus_Failed;
    for (u32 i = 0; i < muiNumSessions; ++i) {
        const NWMatchMakingInfo& info = mpMMSessionInfos[i];
        const zrReference<zrCommonAddr> address = HostAddressOf(info);
        // One probe that cannot be sent fails the whole task, and OnFailed cancels those already
        // under way. Replies come back through onQoSResult.
        if (!address || !mpQOSProber->probe(*address, info.m_sessionId, info.mSecurityKey, this, 1))
            return kNWTaskStatus_Failed;
    }
    mQOSTimer.Reset();
    mQOSTimer.Start();
    return kNWTaskStatus_Pending;
}

NWTaskStatus_e NWMatchMakingStateMachineBC::PumpProbe()
{
    if (muiNumProbeRepliesReceived >= muiNumProbeRepliesExpected)
        return kNWTaskStatus_Done;
    if (mQOSTimer.GetTime() <= kQOSTimeout)
        return kNWTaskStatus_Pending;
    // At the timeout partial results are good enough: with 3 of 5 replies the task is done and the
    // silent two keep their default result. No reply at all is a failure.
    return muiNumProbeRepliesReceived > 0 ? kNWTaskStatus_Done : kNWTaskStatus_Failed;
}

void NWMatchMakingStateMachineBC::onQoSResult(const zrCommonAddr& address, u32 uiLatencyMs,
                                              std::span<const u8> data, bool bDisabled)
{
    // Counted before the data is examined, so a host that has probing disabled or sends too little
    // still counts as having answered and does not hold the task until the timeout.
    ++muiNumProbeRepliesReceived;
    // The three bytes are read only when they are all there.
    if (bDisabled || data.size() < sizeof(NWMMQOSProbeData))
        return;
    for (u32 i = 0; i < muiNumSessions; ++i) {
        const zrReference<zrCommonAddr> host = HostAddressOf(mpMMSessionInfos[i]);
        // A reply names an address, not a session, so it is applied to each found session on that
        // host.
        if (!host || !(*host == address))
            continue;
        NWMMQOSResult& result = mpQOSResults[i];
        // Our own advertised session can turn up in the search. It is marked unsuccessful so that
        // it does not pass for one that could be joined.
        if (mbActiveAdvertisedSession &&
            mpMMSessionInfos[i].m_sessionId == mAdvertisedMMSessionId) {
            result.bSuccess = false;
            continue;
        }
        // The bytes follow the order of NWMMQOSProbeData: players first, game started last.
        // Latency is turned into seconds, so 150 ms becomes 0.15.
        result = {data[0], float(uiLatencyMs) / 1000.0f, true, data[2] != 0};
    }
}

NWTaskStatus_e NWMatchMakingStateMachineBC::StartConnectToGroup(const Task& task)
{
    // There is room for one join link, so an earlier one has to be dropped first. The parameter is
    // an index into the latest search results.
    if (mpJoinGroupConnection || task.muiTaskParameter >= muiNumSessions)
        return kNWTaskStatus_Failed;
    const NWMatchMakingInfo& info = mpMMSessionInfos[task.muiTaskParameter];
    const zrReference<zrCommonAddr> address = HostAddressOf(info);
    if (!address)
        return kNWTaskStatus_Failed;
    // A host that is already our member has a link to us, so a second one in the other direction
    // is refused.
    for (const auto& member : mpConnectionToHostGroup) {
        if (member && member->getAddress() && *member->getAddress() == *address)
            return kNWTaskStatus_Failed;
    }
    mJoinGroupSessionID = ToSecurityID(info.m_sessionId);
    // The key is registered before the connection is created, because the connection is opened
    // under this id.
    KeyMap().registerKey(mJoinGroupSessionID, info.mSecurityKey);
    mpJoinGroupConnection = Net().getConnectionStore().create(address, mJoinGroupSessionID);
    if (!mpJoinGroupConnection)
        return kNWTaskStatus_Failed;
    mpJoinGroupConnection->registerListener(this);
    // A false return is tolerated when the link is already up; PumpConnectToGroup then finds it
    // connected.
    if (!mpJoinGroupConnection->connect() && mpJoinGroupConnection->getStatus() != ZR_CONNECTED)
        return kNWTaskStatus_Failed;
    // The handshake uses this same timer, so each of the two steps starts it again for itself.
    mTimeoutTimer.Reset();
    mTimeoutTimer.Start();
    return kNWTaskStatus_Pending;
}

NWTaskStatus_e NWMatchMakingStateMachineBC::PumpConnectToGroup()
{
    // The link can vanish between frames, because OnLost drops it; that counts as a failed
    // connect.
    if (mTimeoutTimer.GetTime() > kConnectTimeout || !mpJoinGroupConnection)
        return kNWTaskStatus_Failed;
    switch (mpJoinGroupConnection->getStatus()) {
    case ZR_CONNECTING: return kNWTaskStatus_Pending;
    case ZR_CONNECTED: return kNWTaskStatus_Done;
    default: return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWMatchMakingStateMachineBC::StartHandshake()
{
    zrBitBuffer body(true);
    // The host compares this seed with its own when it is trying to join us at the same time.
    body.writeUInt32(muiRandomSeed);
    if (!Send(mpJoinGroupConnection, kNWGroupMessage_Handshake, &body))
        return kNWTaskStatus_Failed;
    mTimeoutTimer.Reset();
    mTimeoutTimer.Start();
    return kNWTaskStatus_Pending;
}

bool NWMatchMakingStateMachineBC::IsFromJoinHost(const zrReference<zrConnection>& from) const
{
    // The address is accepted as well as the connection itself, because the host may answer over a
    // link of its own to the same console.
    return mpJoinGroupConnection && from &&
           (from == mpJoinGroupConnection ||
            (from->getAddress() && mpJoinGroupConnection->getAddress() &&
             *from->getAddress() == *mpJoinGroupConnection->getAddress()));
}

void NWMatchMakingStateMachineBC::OnHandshakeAnswer(const zrReference<zrConnection>& from,
                                                    u16 uiType, zrBitBuffer& in)
{
    Task* pTask = FindTask(kNWMatchmakingTask_SendHandshakeToGroupHost);
    // An answer counts only while the handshake is waiting for one, so one that comes after the
    // timeout or a cancel is ignored.
    if (!IsFromJoinHost(from) || !pTask || pTask->mTaskStatus != kNWTaskStatus_Pending)
        return;
    if (uiType == kNWGroupMessage_HandshakeRefused) {
        pTask->mTaskStatus = kNWTaskStatus_Failed;
        return;
    }
    u32 uiPlayers = 0;
    u8 uiSessionStarted = 0;
    u8 uiGameStarted = 0;
    // Read in the order OnHandshake writes. A body cut short is dropped and the task keeps waiting
    // until its timeout.
    if (!in.readUInt32(uiPlayers) || !in.readUChar8(uiSessionStarted) ||
        !in.readUChar8(uiGameStarted))
        return;
    // Set from outside Pump; the next Update sees Done and removes the task. The started flag
    // travels with that notification as its data.
    pTask->mTaskStatus = kNWTaskStatus_Done;
    pTask->muiPostTaskData = uiSessionStarted;
    mManager.mPeerToPeer.SendToSessionManager(kMessage_NetMatchMakingHandshakeAccepted, nullptr);
}

void NWMatchMakingStateMachineBC::OnCommitmentRequest(const zrReference<zrConnection>& from,
                                                      zrBitBuffer& in)
{
    NetMatchMaking_CommitmentRequest_MsgData data{};
    const bool bRead =
        in.readUInt32(data.uiNumberOfPlayers) && in.readUInt16(data.uiCommitmentRequestIndex);
    if (bRead && IsFromJoinHost(from)) {
        // The decision is left to the logic, which accepts by starting the AcceptCommitment task
        // with this round number.
        mManager.mPeerToPeer.SendToSessionManager(kMessage_NetMatchMakingCommitmentRequest, &data);
        return;
    }
    // A request that does not read or does not come from the host we joined is refused here,
    // without asking the logic.
    zrBitBuffer body(true);
    body.writeUInt16(data.uiCommitmentRequestIndex);
    Send(from, kNWGroupMessage_CommitmentRefused, &body);
}

bool NWMatchMakingStateMachineBC::accept(const zrReceivedMessage& received)
{
    const zrReference<zrMessage>& message = received.getMessage();
    const zrReference<zrConnection>& from = received.getConnection();
    const u16 uiType = message ? message->getType() : 0;
    // The group messages have to form one unbroken range of values. A type outside it is answered
    // with false and left to others; one inside it is taken, even when nothing is done with it.
    if (uiType < kNWGroupMessage_Handshake || uiType > kNWGroupMessage_HandshakeAck)
        return false;
    // Without a connection there is nobody to answer or to look up, but the message is still a
    // group message and is consumed.
    if (!from)
        return true;
    zrBitBuffer in(message->getBytes());
    switch (uiType) {
    case kNWGroupMessage_Handshake: OnHandshake(from, in); break;
    case kNWGroupMessage_HandshakeRefused:
    case kNWGroupMessage_HandshakeAccepted: OnHandshakeAnswer(from, uiType, in); break;
    case kNWGroupMessage_SessionInvite:
        if (IsFromJoinHost(from))
            mManager.mPeerToPeer.SendToSessionManager(kMessage_NetMatchMakingSessionInvite,
                                                      nullptr);
        break;
    case kNWGroupMessage_CommitmentRequest: OnCommitmentRequest(from, in); break;
    case kNWGroupMessage_CommitmentAccepted:
    case kNWGroupMessage_CommitmentRefused: OnCommitmentAnswer(from, uiType, in); break;
    case kNWGroupMessage_HandshakeAck:
        // An acknowledgement from a connection without a slot is ignored.
        if (const s32 iSlot = FindMember(from.get()); iSlot >= 0)
            mpuiConnectionToHostGroupFlags[iSlot] |= kNWGroupMember_HandshakeAcked;
        break;
    default: break;
    }
    return true;
}

void NWMatchMakingStateMachineBC::OnLost(const zrReference<zrConnection>& connection)
{
    if (!connection)
        return;
    if (connection == mpJoinGroupConnection) {
        // The logic hears of the loss before the link and its key are dropped.
        mManager.mPeerToPeer.SendToSessionManager(kMessage_NetMatchMakingGroupLost, nullptr);
        DropJoinConnection();
    }
    // Of two hosts that hand-shook with each other, one's join link is also the other's member
    // link: lost, it leaves both places.
    if (const s32 iSlot = FindMember(connection.get()); iSlot >= 0)
        RemoveMember(u32(iSlot));
}
