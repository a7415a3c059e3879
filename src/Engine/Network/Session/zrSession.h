#pragma once

#include "Platform/Online/zrGameInfo.h"
#include "Platform/Online/zrNetImpl.h"

#include <list>
#include <vector>

template <class T>
using zrArray = std::vector<T>;

enum zrSessionRole : u8 { ZR_SESSION_HOST = 0, ZR_SESSION_PEER = 1 };

enum zrSessionStatus : u8 {
    ZR_SESSION_NOT_CONNECTED = 0,
    ZR_SESSION_CONNECTING_TO_HOST = 1,
    ZR_SESSION_CONNECTED_TO_HOST = 2,
    ZR_SESSION_CONNECTING_TO_PEERS = 3,
    ZR_SESSION_NOT_READY = 4,
    ZR_SESSION_READY = 5,
    ZR_SESSION_CONNECTING_TO_HOST_FAILED = 6,
    ZR_SESSION_CONNECTING_TO_PEERS_FAILED = 7,
    ZR_SESSION_SHUTTING_DOWN = 8,
};

/// Kit message types of the peer layer.
enum zrSessionMessage : u16 {
    ZR_SESSION_MSG_JOIN_REQUEST = 10,
    ZR_SESSION_MSG_JOIN_REPLY = 11,
    ZR_SESSION_MSG_CONSISTENCY = 12,
    ZR_SESSION_MSG_PEER_LIST = 13,
};

/// Errors that the peer layer records (group of the engine, code 0).
enum zrSessionError : u32 {
    ZR_SESSION_ERROR_NO_LOCAL_ENTRY_TO_SEND = 1003,
    ZR_SESSION_ERROR_NO_LOCAL_ENTRY_TO_HASH = 1004,
    ZR_SESSION_ERROR_NO_JOIN_REQUEST = 1005,
    ZR_SESSION_ERROR_NO_JOIN_DATA = 1006,
    ZR_SESSION_ERROR_NO_HOST = 1007,
    ZR_SESSION_ERROR_CONNECTION_FAILED = 1008,
};

/// What one console of the session reports of itself, compared to decide when all agree. The
/// base keeps a hash of the peer addresses; the game replaces it. Counted; main thread only.
class zrSessionData : public zrReferencable {
public:
    virtual void serialize(zrBitBuffer* pBuffer);
    [[nodiscard]] virtual bool deserialize(zrBitBuffer* pBuffer);
    [[nodiscard]] virtual bool equals(zrReference<zrSessionData> other) const;
    /// Called on the local entry whenever the peer list changes.
    virtual void calculateLocalHash(zrArray<zrReference<zrSessionData>> peers);

    [[nodiscard]] const zrReference<zrConnection>& getConnection() const { return m_connection; }
    void setConnection(zrReference<zrConnection> connection)
    {
        m_connection = std::move(connection);
    }

    zrReference<zrConnection> m_connection;
    u32 m_hash = 0;
};

/// Told what the session does; every operation does nothing by default.
class zrSessionListener {
public:
    virtual ~zrSessionListener() = default;
    virtual void onSessionJoinAccepted(zrBitBuffer* /*reply*/) {}
    virtual void onSessionJoinRefused(zrBitBuffer* /*reply*/) {}
    virtual void onSessionConnectFail() {}
    virtual void onSessionConnectSuccess() {}
    virtual void onSessionConnect(zrReference<zrConnection>) {}
    virtual void onSessionDisconnect(zrReference<zrConnection>) {}
    virtual void onSessionStatusChange(zrSessionStatus /*old*/, zrSessionStatus /*new*/) {}
    virtual void onSessionRoleUpdate(zrSessionRole /*old*/, zrSessionRole /*new*/) {}
    virtual void onForceLeave() {}
};

/// Decides the join requests that reach a host; by default every one is accepted.
class zrSessionHandler {
public:
    virtual ~zrSessionHandler() = default;
    virtual bool onSessionConnectRequest(zrBitBuffer* /*request*/, zrBitBuffer* /*reply*/)
    {
        return true;
    }
};

/// Offered the messages of peers that the session itself does not handle.
class zrSessionInterceptor {
public:
    virtual ~zrSessionInterceptor() = default;
    virtual bool accept(const zrReceivedMessage& message) = 0;
};

/// A player of the session; adds nothing to the wire.
class zrPlayer : public zrReferencable {
public:
    virtual void serialize(zrReference<zrBitBuffer>) {}
    [[nodiscard]] virtual bool deserialize(zrReference<zrBitBuffer>) { return true; }

    u8 m_id = 0;
    zrReference<zrCommonAddr> m_addr;
};

/// Make the game's player and session-data classes; one of each for the process, set once.
class zrPlayerFactoryImpl : public zrFactory<zrPlayer> {
public:
    [[nodiscard]] static zrPlayerFactoryImpl& getInstance();
    void setClass(zrCreatorBase<zrPlayer>* pCreator);
};
class zrSessionDataFactoryImpl : public zrFactory<zrSessionData> {
public:
    [[nodiscard]] static zrSessionDataFactoryImpl& getInstance();
    void setClass(zrCreatorBase<zrSessionData>* pCreator);
};

/// A full mesh of up to eight consoles over the kit's connections: one hosts and admits joiners,
/// a joiner then connects to everybody, and the session is READY when every console's session
/// data agrees. Runs on the kit's network given at construction (the console's own by default).
/// Main thread only: the kit calls in from its dispatch pass, and the owner pumps `update`.
class zrSession : public zrDispatchInterceptor, public zrConnectionListener {
public:
    static constexpr u32 kMaxPeers = 8;
    /// A newcomer that has not made the session whole by then is let go: sooner than the
    /// session's own limit on being inconsistent, which takes the network down.
    static constexpr u32 kJoinTimeoutMs = 10'000;
    /// A joiner whose host has not answered its request by then asks again: a host whose queue
    /// was full dropped it without a word.
    static constexpr u32 kJoinAskAgainMs = 2'000;
    /// A joiner that has had no answer this long after its first request gives up, as when the
    /// host cannot be reached at all: time enough for the host to let go of a newcomer ahead of
    /// it that never finishes, and then to answer.
    static constexpr u32 kJoinGiveUpMs = 2 * kJoinTimeoutMs;
    /// Join requests that one IPv4 address, whatever its ports, may have waiting at the host: half
    /// the queue, so that a console which asks from many connections holds back only itself.
    static constexpr u32 kMaxRequestsPerAddress = kMaxPeers / 2;
    /// A newcomer announces itself again, this often, to each member that has not yet answered
    /// it: that member may have dropped its first word before the host named it.
    static constexpr u32 kAnnounceAgainMs = 1'000;

    explicit zrSession(zrSessionHandler* pHandler, zrNetImpl& net = zrNetImpl::getInstance());
    ~zrSession() override;
    zrSession(const zrSession&) = delete;
    zrSession& operator=(const zrSession&) = delete;

    /// Hosts when `hostAddr` is this console's own address, else asks that host to join. False
    /// unless NOT_CONNECTED, or when a connection cannot start.
    bool join(const zrReference<zrCommonAddr>& hostAddr, const zrSecurityID& id,
              const zrSecurityKey& key, zrBitBuffer* pJoinData = nullptr);
    void leaveGraceful();
    /// Every frame while SHUTTING_DOWN: ends the session once every connection has closed.
    void pumpShutdown();
    /// Every frame: lets go of a newcomer that has not made the session whole in time, forgets
    /// the newcomers named and the announcements held for longer than that, asks the host again
    /// when it has not answered the join request, and announces this console again to members
    /// that have not answered it.
    void update();

    void registerListener(zrSessionListener* pListener);
    void registerInterceptor(zrSessionInterceptor* pInterceptor);

    [[nodiscard]] zrSessionStatus getStatus() const { return m_status; }
    [[nodiscard]] zrSessionRole getRole() const { return m_role; }
    [[nodiscard]] u32 getNumPeers() const { return u32(m_peers.size()); }
    [[nodiscard]] zrReference<zrConnection> getConnection(u32 uiIndex) const;
    [[nodiscard]] const zrReference<zrConnection>& getHost() const { return m_hostConnection; }
    [[nodiscard]] const zrReference<zrConnection>& getLocalConnection() const
    {
        return m_localConnection;
    }
    [[nodiscard]] const zrArray<zrReference<zrSessionData>>& getSessionData() const
    {
        return m_peers;
    }
    [[nodiscard]] bool getPeerIndex(const zrConnection* pConnection, u32& uiIndex) const;
    [[nodiscard]] bool isPeer(const zrConnection* pConnection) const
    {
        u32 uiIndex;
        return getPeerIndex(pConnection, uiIndex);
    }
    [[nodiscard]] u32 getLocalPeerIndex() const { return m_localPeerIndex; }
    [[nodiscard]] bool readyToConnect() const { return m_status == ZR_SESSION_NOT_CONNECTED; }
    [[nodiscard]] zrNetImpl& getNet() const { return m_net; }

    void setHost(u32 uiIndex);
    /// To every listed connection, going on after a failure; true when every send succeeded.
    bool send(const zrArray<zrReference<zrConnection>>& connections,
              const zrReference<zrMessage>& message, bool bReliable);
    bool sendHost(const zrReference<zrMessage>& message, bool bReliable);

    bool accept(const zrReceivedMessage& message) override;
    void onConnect(zrReference<zrConnection> connection) override;
    void onConnectFailed(zrReference<zrConnection> connection) override;
    void onDisconnect(zrReference<zrConnection> connection) override;

protected:
    /// Records a network error of the engine's group; the base records nothing.
    virtual void recordError(zrSessionError) {}
    /// After the local entry has been rehashed.
    virtual void onLocalHashed(zrSessionData&) {}
    /// After this console has announced itself again to these members, which had not answered:
    /// they may have dropped, with its first word, all else it sent them then.
    virtual void onAnnouncedAgain(const zrArray<zrReference<zrConnection>>& /*members*/) {}

    void doLocalHash();
    void sendConsistencyUpdates();
    void checkSessionConsistency();
    [[nodiscard]] zrSessionData* getLocalData() const;

private:
    struct PendingRequest {
        zrReceivedMessage message;
    };

    bool startConnect(zrReference<zrConnection>& connection, const zrReference<zrCommonAddr>& addr,
                      const zrSecurityID& id);
    void onJoinRequest(const zrReceivedMessage& message);
    void processJoinRequest(const zrReceivedMessage& message);
    void processNextJoinRequest();
    [[nodiscard]] bool makeRoomForRequest(u32 uiIP);
    [[nodiscard]] u32 lastAdmission(u32 uiIP) const;
    void noteAdmission(u32 uiIP);
    void announceAgain(u32 uiNow);
    void onJoinReply(const zrReceivedMessage& message);
    /// Ends a join that came to nothing as a host that cannot be reached ends it.
    void failJoin();
    bool connectToPeers(zrBitBuffer& reply, u32 uiCount, const zrReference<zrCommonAddr>& local);
    void onConsistency(const zrReceivedMessage& message);
    void onPeerList(const zrReceivedMessage& message);
    void sendPeerList(const zrReference<zrConnection>& joiner);
    [[nodiscard]] bool isNamedNewcomer(const zrCommonAddr& addr) const;
    void holdAnnouncement(const zrReceivedMessage& message);
    void onHostConnected();
    void setStatus(zrSessionStatus eStatus);
    void setRole(zrSessionRole eRole);
    void cleanup();
    void releaseKeys();
    void dropConnection(zrReference<zrConnection>& connection);
    template <class Fn>
    void tell(Fn fn);

    zrNetImpl& m_net;
    zrReference<zrConnection> m_hostConnection;
    zrReference<zrConnection> m_localConnection;
    zrReference<zrConnection> m_joiningPeer;
    zrArray<zrReference<zrSessionData>> m_peers;
    std::vector<zrSessionInterceptor*> m_interceptors;
    std::vector<zrSessionListener*> m_listeners;
    zrSessionHandler* m_handler;
    zrSessionRole m_role = ZR_SESSION_PEER;
    zrSessionStatus m_status = ZR_SESSION_NOT_CONNECTED;
    u32 m_localPeerIndex = 0;
    zrArray<zrReference<zrConnection>> m_pendingConnections;
    std::list<zrReceivedMessage> m_pendingJoinRequests;
    zrSecurityID m_secID;
    zrSecurityKey m_secKey;
    zrReference<zrMessage> m_sessionJoinRequest;
    bool m_registeredKey = false;
    /// This console has been READY since its join: every member has counted it in.
    bool m_bIn = false;
    zrSecurityID m_gameSecID;
    zrSecurityKey m_gameSecKey;
    u32 m_joinDeadlineMs = 0; ///< when the host lets go of `m_joiningPeer`
    u32 m_joinAskedMs = 0;    ///< when the joiner last sent its join request
    u32 m_joinGiveUpMs = 0;   ///< when the joiner stops waiting for the host's answer
    /// On the host: the IPv4 addresses of the latest admissions, with the number of each; the next
    /// request served is the oldest of the address admitted least long ago.
    struct Admission {
        u32 uiIP;
        u32 uiNumber;
    };
    zrArray<Admission> m_admissions;
    u32 m_admissionCount = 0;
    /// On a newcomer: the members, the host aside, that have not yet answered its announcement,
    /// and when it next announces itself to them again.
    zrArray<zrReference<zrConnection>> m_unanswered;
    u32 m_announceAgainMs = 0;
    u32 m_announceUntilMs = 0; ///< it gives up then, as the host then lets it go

    /// Something a console keeps about a newcomer only until the join timeout.
    template <class T>
    struct Expiring {
        T value;
        u32 uiDeadlineMs;
    };
    /// On a peer: the newcomers that the host's last peer list named and that are not peers yet.
    /// A peer takes in no other.
    zrArray<Expiring<zrReference<zrCommonAddr>>> m_namedNewcomers;
    /// On a peer: the latest announcement of each unknown connection, kept until the host names
    /// it (its list may come after the newcomer's own word), at most `kMaxPeers`, oldest first;
    /// when full, the address that holds the most gives up its oldest (see `holdAnnouncement`).
    std::list<Expiring<zrReceivedMessage>> m_heldAnnouncements;
};
