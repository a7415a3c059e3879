#pragma once

#include "API/APINetworkTypes.h"
#include "BaseUtils/BUTimer.h"
#include "Engine/Network/NWGameInfo.h"
#include "Platform/Online/zrConnection.h"
#include "Platform/Online/zrLobbyService.h"
#include "Platform/Online/zrQoSProbe.h"

#include <list>
#include <vector>

class NWNetworkMgrBC;

/// Types of the group messages between a host and its members.
enum NWGroupMessage_e : u16 {
    kNWGroupMessage_Handshake = 38,
    kNWGroupMessage_HandshakeRefused = 39,
    kNWGroupMessage_HandshakeAccepted = 40,
    kNWGroupMessage_SessionInvite = 41,
    kNWGroupMessage_CommitmentRequest = 42,
    kNWGroupMessage_CommitmentAccepted = 43,
    kNWGroupMessage_CommitmentRefused = 44,
    kNWGroupMessage_HandshakeAck = 45,
};

/// What the host knows of one member.
enum NWGroupMemberFlags_e : u32 {
    kNWGroupMember_None = 0,
    kNWGroupMember_Accepted = 0x1,
    kNWGroupMember_HandshakeAcked = 0x2,
    kNWGroupMember_InviteSent = 0x4,
    kNWGroupMember_CommitmentRequested = 0x10,
    kNWGroupMember_CommitmentAccepted = 0x20,
};

struct NWMatchMakingTask {
    NWMatchmakingTask_e mTaskDescription = kNWMatchmakingTask_Idle;
    NWTaskStatus_e mTaskStatus = kNWTaskStatus_Ready;
    s32 muiLobbyErrorCode = 0;
    zrReference<zrRemoteTask> mpRemoteTask;
    u32 muiTaskParameter = 0xFFFFFFFF;
    u32 muiPostTaskData = 0;
};

/// The three bytes that an advertised session offers to those who probe it.
struct NWMMQOSProbeData {
    u8 muiPlayerCount = 0;
    u8 muiSessionStarted = 0;
    u8 muiGameStarted = 0;
};

/// Runs the logic's matchmaking requests as a queue of small tasks while connected to the lobby.
/// A host advertises a session, answers probes, takes up to four members that hand-shake with
/// it, asks them to commit and invites them; a member finds sessions, probes them, connects to a
/// host, hand-shakes, acknowledges and commits. Results reach the logic's session manager as
/// messages. Owned by the network manager; main thread only: `Update` in the network update, the
/// interceptor and listeners inside the kit's dispatch pass.
class NWMatchMakingStateMachineBC : public zrConnectionListener,
                                    public zrDispatchInterceptor,
                                    public zrQoSListener {
public:
    static constexpr u32 kMaxGroupMembers = 4;
    static constexpr u32 kMatchMakingVersionBase = 0x00040000;
    static constexpr float kConnectTimeout = 5.0f;
    static constexpr float kHandshakeTimeout = 10.0f;
    static constexpr float kQOSTimeout = 15.0f;
    static constexpr u32 kDirectJoinGameType = 1;
    static constexpr u32 kNoParameter = 0xFFFFFFFF;

    explicit NWMatchMakingStateMachineBC(NWNetworkMgrBC& manager) : mManager(manager) {}
    ~NWMatchMakingStateMachineBC() override;
    NWMatchMakingStateMachineBC(const NWMatchMakingStateMachineBC&) = delete;
    NWMatchMakingStateMachineBC& operator=(const NWMatchMakingStateMachineBC&) = delete;

    /// At each network start.
    void Init();
    /// At each network stop; the queued tasks stay.
    void Terminate();
    void Update(float fDeltaT);

    /// Pending when a task of that type is queued already (a cancelled one does not count), Failed
    /// when not connected, else Ready.
    NWTaskStatus_e StartTask(NWMatchmakingTask_e eType, u32 uiParameter = kNoParameter);
    void CancelTask(NWMatchmakingTask_e eType);
    /// Grows the room for found sessions; while a search runs the change waits for its end.
    void SetMaxNbGroups(u32 uiCount);
    [[nodiscard]] NWMatchMakingInfo* GetMatchMakingGroupInfo(u32 uiIndex);
    void UpdateQOSDataChanges();
    [[nodiscard]] bool IsTaskQueued(NWMatchmakingTask_e eType) const;

    void onConnectFailed(zrReference<zrConnection> connection) override { OnLost(connection); }
    void onDisconnect(zrReference<zrConnection> connection) override { OnLost(connection); }
    bool accept(const zrReceivedMessage& message) override;
    void onQoSResult(const zrCommonAddr& address, u32 uiLatencyMs, std::span<const u8> data,
                     bool bDisabled) override;

    std::list<NWMatchMakingTask> mMatchMakingTasks;
    zrQoSProbe* mpQOSProber = nullptr;
    u32 muiNumProbeRepliesExpected = 0;
    u32 muiNumProbeRepliesReceived = 0;
    NWMatchMakingInfo mAdvertisedMMSession;
    zrSessionID mAdvertisedMMSessionId = 0;
    std::vector<NWMatchMakingInfo> mpMMSessionInfos;
    std::vector<NWMMQOSResult> mpQOSResults;
    u32 muiNumSessions = 0;
    u32 muiMaxNbSessions = 0;
    BUTimer mTimeoutTimer;
    BUTimer mQOSTimer;
    zrSecurityID mJoinGroupSessionID;
    zrReference<zrConnection> mpJoinGroupConnection;
    zrReference<zrConnection> mpConnectionToHostGroup[kMaxGroupMembers];
    u32 mpuiConnectionToHostGroupFlags[kMaxGroupMembers] = {};
    u32 muiRandomSeed = 0;
    u32 muiMatchMakingVersion = 0;
    bool mbActiveAdvertisedSession = false;
    u16 muiCurrentCommitmentRequestIndex = 0;

private:
    using Task = NWMatchMakingTask;

    void Start(Task& task);
    void Pump(Task& task);
    void OnDone(Task& task);
    void OnFailed(Task& task);
    static void DefaultPump(Task& task);
    void Notify(NetMatchMakingTaskNotification_MsgData note) const;
    [[nodiscard]] Task* FindTask(NWMatchmakingTask_e eType);

    NWTaskStatus_e StartAdvertise(Task& task);
    NWTaskStatus_e StartSearch(Task& task);
    NWTaskStatus_e StartProbe();
    NWTaskStatus_e PumpProbe();
    NWTaskStatus_e StartConnectToGroup(const Task& task);
    NWTaskStatus_e PumpConnectToGroup();
    NWTaskStatus_e StartHandshake();
    NWTaskStatus_e StartRemoveAdvertised(Task& task);
    NWTaskStatus_e PumpRemoveAdvertised(Task& task);
    NWTaskStatus_e StartStop();
    NWTaskStatus_e PumpStop();
    NWTaskStatus_e SendCommitmentRequests();
    NWTaskStatus_e PumpWaitForCommitment() const;
    void InviteMembers();
    void CleanUpAdvertised();
    void ReleaseMembers();
    void DropJoinConnection();

    void OnHandshake(const zrReference<zrConnection>& from, zrBitBuffer& in);
    void OnHandshakeAnswer(const zrReference<zrConnection>& from, u16 uiType, zrBitBuffer& in);
    void OnCommitmentRequest(const zrReference<zrConnection>& from, zrBitBuffer& in);
    void OnCommitmentAnswer(const zrReference<zrConnection>& from, u16 uiType, zrBitBuffer& in);
    void OnLost(const zrReference<zrConnection>& connection);
    void RemoveMember(u32 uiSlot);
    [[nodiscard]] bool IsFromJoinHost(const zrReference<zrConnection>& from) const;
    [[nodiscard]] s32 FindMember(const zrConnection* pConnection) const;
    void ChangePlayers(s32 iDelta);
    void PushProbeData();
    bool Send(const zrReference<zrConnection>& connection, u16 uiType, const zrBitBuffer* pBody);
    bool SendCommitmentRequest(u32 uiSlot);

    [[nodiscard]] zrMatchMaking* GetMatchMaking() const;
    [[nodiscard]] static zrSecurityID ToSecurityID(zrSessionID uiId);
    [[nodiscard]] static zrReference<zrCommonAddr> HostAddressOf(const NWMatchMakingInfo& info);

    NWNetworkMgrBC& mManager;
    std::vector<zrSessionSearchResult> mSearchResults;
    u32 muiRequestedMaxNbSessions = 0;
    bool mbInterceptorRegistered = false;
};
