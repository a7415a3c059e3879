#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIReplicaTypes.h"
#include "Engine/Network/NWGameInfo.h"
#include "Engine/Network/Session/zrSession.h"

class NWReplicaCollection;
class NWReplicaClass;
class NWReplica;
class NWSession;

/// Game-object messages that the session and replication send to the logic.
enum NWSessionLogicMessage : u32 {
    kNWMsg_ReplicasCreated = 36,
    kNWMsg_ConnectedToPeers = 37,
    kNWMsg_ReplicasDestroyed = 38,
    kNWMsg_BecameHost = 39,
    kNWMsg_StoppedBeingHost = 40,
    kNWMsg_NetworkData = 41,
    kNWMsg_SessionEnded = 42,
    kNWMsg_SessionReady = 54,
    kNWMsg_SessionNotReady = 55,
    kNWMsg_JoinRefused = 93,
    kNWMsg_GameInfoChanged = 96,
    kNWMsg_JoinAccepted = 98,
};

/// Kit message types of the game session.
enum NWSessionKitMessage : u16 {
    kNWKitMsg_Logic = 29,
    kNWKitMsg_FullReplicaFrame = 30,
    kNWKitMsg_CreationPending = 31,
    kNWKitMsg_DirtyNonReliable = 32,
    kNWKitMsg_DirtyReliable = 33,
    kNWKitMsg_DestructionPending = 34,
    kNWKitMsg_GameInfoChanged = 35,
    kNWKitMsg_ReplicaRequest = 36,
};

/// Errors that the session records (group of the engine, code 0).
enum NWSessionError : u32 {
    kNWSessionError_InconsistentTooLong = 1009,
    kNWSessionError_UnknownReplicaClass = 1020,
};

/// Which of the logic's two network objects a message is for.
enum class NWLogicManager : u8 { Session, Replica };

/// What the game session needs of the peer-to-peer front that owns it: the replica collection,
/// the join switch, the logic's two manager objects, the connection machine's error record, the
/// network mode and the LAN side. Main thread only.
class NWSessionOwner {
public:
    virtual ~NWSessionOwner() = default;

    [[nodiscard]] virtual NWReplicaCollection& GetReplicaCollection() = 0;
    [[nodiscard]] virtual bool CanAcceptJoins() const = 0;
    /// Sends a game-object message to the manager object, resolving its handle now; false when
    /// it resolves to nothing (the message is dropped).
    virtual bool SendToLogic(NWLogicManager eManager, u32 uiMessage, void* pData) = 0;
    /// Records an error of the engine's group, code 0, with the connection machine.
    virtual void ReportSessionError(u32 uiDetail) = 0;
    /// The network is in local (ad hoc) mode.
    [[nodiscard]] virtual bool IsAdHoc() const { return false; }
    /// The host's game information changed (LAN discovery answers with it).
    virtual void ChangeGameInfo(const zrReference<NWGameInfo>&) {}
    /// The session has ended; the owner calls `NWSession::SessionTerminated` and cleans the
    /// collection.
    virtual void SessionTerminated() = 0;
    /// Resolves and stores the logic's replica manager (the replica table's `SetReplicaManager`),
    /// as the session manager is.
    virtual void SetLogicReplicaManager(GameObjHandle, GetObjParams*) {}

    /// The owner that the replica table serves; null when none.
    [[nodiscard]] static NWSessionOwner* GetCurrent() { return spCurrent; }
    static void SetCurrent(NWSessionOwner* pOwner) { spCurrent = pOwner; }

private:
    static inline NWSessionOwner* spCurrent = nullptr;
};

/// The session data that consoles exchange: which peers this console is connected to, and of
/// which it already holds the full set of replicas, with its replica identity. The session is
/// READY when every console lists as many peers as the others and holds every set.
class NWSessionData : public zrSessionData {
public:
    static constexpr u8 kNoReplicaId = 0xFF;

    void serialize(zrBitBuffer* pBuffer) override;
    [[nodiscard]] bool deserialize(zrBitBuffer* pBuffer) override;
    [[nodiscard]] bool equals(zrReference<zrSessionData> other) const override;
    void calculateLocalHash(zrArray<zrReference<zrSessionData>> peers) override;

    /// Marks the replicas of the console at `addr` as received; false when it is not listed.
    bool SetReplicasReceived(const zrCommonAddr& addr);

    zrArray<zrReference<zrCommonAddr>> m_connectedPeerAddrs;
    zrArray<bool> m_replicasReceived;
    u8 muiLocalReplicaId = kNoReplicaId;

    /// The local console's replica identity, as the session last set it.
    static inline u8 guiMyLocalReplicaId = kNoReplicaId;
};

/// A player record of the game: nothing more on the wire.
class NWPlayer : public zrPlayer {
public:
    void serialize(zrReference<zrBitBuffer> buffer) override { zrPlayer::serialize(buffer); }
    [[nodiscard]] bool deserialize(zrReference<zrBitBuffer> buffer) override
    {
        return zrPlayer::deserialize(buffer);
    }
};

/// The game session: a peer session of up to eight consoles with replica identities, logic
/// messages, replica traffic every 0.1 s, the game information's broadcast and host migration.
/// Created and owned by the peer-to-peer front, which calls `Update` once a frame. Its own
/// listener and join handler. Main thread only.
class NWSession : public zrSession, public zrSessionListener, public zrSessionHandler {
public:
    static constexpr float kReplicaPeriod = 0.1f;      ///< s
    static constexpr float kInconsistentLimit = 15.0f; ///< s
    static constexpr u32 kMaxPlayers = 8;

    explicit NWSession(NWSessionOwner* pOwner, zrNetImpl& net = zrNetImpl::getInstance());
    ~NWSession() override;

    void Init();
    /// False for a null game; otherwise what the peer layer's join answers.
    bool Join(zrReference<NWGameInfo> gameInfo);
    bool Join(const NWMatchMakingInfo* pInfo);
    void Leave();
    void SessionTerminated();
    /// The frame step; `fDt` in seconds.
    void Update(float fDt);

    /// Logic messages: nothing leaves before the next `Update`.
    void Send(u32 uiMessageType, const CompressibleFieldDesc* pFields, u8 uiFieldCount,
              const void* pData, bool bReliable);
    /// To the listed consoles, given as the `hFrom` values the logic received; others are dropped.
    void SendToPeers(u32 uiMessageType, const CompressibleFieldDesc* pFields, u8 uiFieldCount,
                     const void* pData, void* const* ppDestinations, u32 uiDestinationCount,
                     bool bReliable);
    void SendToHost(u32 uiMessageType, const CompressibleFieldDesc* pFields, u8 uiFieldCount,
                    const void* pData, bool bReliable);
    void SetMaxNbPlayers(u32 uiMax) { muiNbMaxPlayers = uiMax; }
    /// Only the host may change the game-defined block; false otherwise.
    bool SetGameInfo(const void* pData);
    [[nodiscard]] bool IsHost() const { return mbIsHost; }
    [[nodiscard]] bool IsReady() const { return getStatus() == ZR_SESSION_READY; }
    [[nodiscard]] const zrReference<NWGameInfo>& GetGameInfo() const { return mpGameInfo; }
    [[nodiscard]] u32 GetNbBufferedMessages() const { return u32(mBufferedMessages.size()); }

    bool accept(const zrReceivedMessage& message) override;
    bool acceptOutOfOrder(const zrReceivedMessage& message) override;

    void onSessionJoinAccepted(zrBitBuffer* pReply) override;
    void onSessionJoinRefused(zrBitBuffer* pReply) override;
    void onSessionConnectFail() override;
    void onSessionConnectSuccess() override;
    void onSessionConnect(zrReference<zrConnection> connection) override;
    void onSessionDisconnect(zrReference<zrConnection> connection) override;
    void onSessionStatusChange(zrSessionStatus eOld, zrSessionStatus eNew) override;
    void onSessionRoleUpdate(zrSessionRole eOld, zrSessionRole eNew) override;
    bool onSessionConnectRequest(zrBitBuffer* pRequest, zrBitBuffer* pReply) override;

    // Replica traffic.
    void Send_AllLocalReplicas(const zrArray<zrReference<zrConnection>>& destinations);
    void Send_CreationPendingReplicas(const zrArray<zrReference<zrConnection>>& destinations);
    void Send_DirtyReliableReplicas(const zrArray<zrReference<zrConnection>>& destinations);
    void Send_DirtyNonReliableReplicas(const zrArray<zrReference<zrConnection>>& destinations);
    void Send_DestructionPendingReplicas(const zrArray<zrReference<zrConnection>>& destinations);
    void DeleteRemoteReplicas(const zrReference<zrConnection>& connection);

protected:
    void recordError(zrSessionError eError) override;
    void onLocalHashed(zrSessionData& local) override;
    void onAnnouncedAgain(const zrArray<zrReference<zrConnection>>& members) override;

private:
    struct BufferedMessage {
        zrArray<zrReference<zrConnection>> destinationArray;
        zrReference<zrMessage> pMessage;
        bool bSendToHost = false;
        bool bReliable = false;
    };

    void Buffer(zrArray<zrReference<zrConnection>> destinations, bool bSendToHost, bool bReliable,
                u32 uiMessageType, const CompressibleFieldDesc* pFields, u8 uiFieldCount,
                const void* pData);
    void SendBufferedMessages();
    void SendReplicaUpdate();
    void SendDirty(const zrArray<zrReference<zrConnection>>& destinations, bool bReliable);
    void BroadcastGameInfo();
    void Receive_LogicMessage(const zrReceivedMessage& message);
    void Receive_GameInfo(const zrReceivedMessage& message);
    void Receive_FullReplicaFrame(const zrReceivedMessage& message);
    void Receive_CreationPendingReplicas(const zrReceivedMessage& message);
    void Receive_DirtyReplicas(const zrReceivedMessage& message, bool bReliable);
    void Receive_DestructionPendingReplicas(const zrReceivedMessage& message);
    void Receive_ReplicaRequest(const zrReceivedMessage& message);
    void ReadCreationReplicas(NWReplicaCollection& collection, zrBitBuffer& buffer,
                              const void* pSender, bool bFullFrame);
    void DeleteRemoteReplicaList(u32 uiSlot, const std::vector<ReplicaDataHandle>& handles);
    bool Notify(NWLogicManager eManager, u32 uiMessage, void* pData = nullptr);
    void SetLocalReplicaId(u8 uiId);
    [[nodiscard]] zrArray<zrReference<zrConnection>> OtherPeers() const;
    [[nodiscard]] NWReplicaCollection* Collection() const;

    zrArray<zrReference<zrConnection>> mJoinedPeerArray;
    zrArray<zrReference<zrConnection>> mHostCandidates;
    std::vector<BufferedMessage> mBufferedMessages;
    NWSessionOwner* mpPeerToPeer;
    zrReference<NWGameInfo> mpGameInfo;
    float mfElapsedSinceUpdate = 0.0f;
    float mfElapsedSinceNonReliableUpdate = 0.0f;
    float mfElapsedInconsistent = 0.0f;
    u32 muiNbMaxPlayers = kMaxPlayers;
    u8 muiMyReplicaId = NWSessionData::kNoReplicaId; ///< this console's, for its session data
    bool mbIsHost : 1 = false;
    bool mbGameInfoChanged : 1 = false;
};
