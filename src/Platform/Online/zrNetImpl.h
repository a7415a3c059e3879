#pragma once

#include "Platform/Online/zrConnection.h"
#include "Platform/Online/zrQoSProbe.h"

#include <deque>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;
struct _ENetEvent;

enum zrNetStatus : s32 {
    ZR_NET_STOPPED = 0,
    ZR_NET_PENDING = 1,
    ZR_NET_DONE = 2, ///< running
    ZR_NET_ERROR_BIND = -1,
    ZR_NET_ERROR_HOST = -2,
    ZR_NET_ERROR_SOCKET = -3,
    ZR_NET_ERROR_PARAMS = -4,
};

/// Routes the kit's datagrams: holds the key map and the prober that shares the game port.
class zrSocketRouter {
public:
    explicit zrSocketRouter(zrNetImpl& net) : mQoSProbe(net) {}
    [[nodiscard]] zrSecurityKeyMap& getKeyMap() { return mKeyMap; }
    [[nodiscard]] zrQoSProbe* getQoSProbe() { return &mQoSProbe; }

private:
    zrSecurityKeyMap mKeyMap;
    zrQoSProbe mQoSProbe;
};

struct zrNetStartParams {
    u16 m_gamePort = 3078;             ///< 0: any free port
    u32 m_bindAddress = 0x7F000001;    ///< host order; loopback unless told otherwise
    bool m_acceptOutOfOrder = false;   ///< type 32 sent unreliably travels unordered
    std::vector<u32> m_localAddresses; ///< unused on this host: the bound address is the local one
    u32 m_threadStackSize = 32768;
    bool m_online = true;
    s32 m_socket = -1; ///< the console's socket handle; this host keeps its own
};

/// The kit's network: one UDP port carrying every connection. `receiveAll` takes what has
/// arrived, `dispatchAll` hands it to listeners and interceptors, `sendAll` sends what was queued.
/// Its deadlines are on the console's clock (milliseconds of `OSPeekTime`). On the real clock
/// nothing blocks. Under the virtual clock a console alone in its process waits in `receiveAll`, a
/// few real seconds at most, while a connection is being made or ended (zrWire.h says why);
/// consoles that share a process never wait, and a run of them repeats. One per console
/// (`getInstance`); tests may make more. Main thread only.
///
/// Consoles in processes of their own that both run on the virtual clock keep step: each pump
/// (`receiveAll`, then `sendAll`) is a step of every connection, and what the other console sent
/// in its step n is handed over in this console's step n + 1, never sooner or later, whatever the
/// speed of the two processes. `receiveAll` waits for it, bounded in real time like the other
/// waits; a console that sends no steps (one on the real clock) is then taken as it comes, while
/// one that has sent steps before, and may itself be waiting for another, is waited for longer. So
/// two runs of the same pair see the same messages in the same frames, the other console's leaving
/// included.
class zrNetImpl {
public:
    zrNetImpl();
    ~zrNetImpl();
    zrNetImpl(const zrNetImpl&) = delete;
    zrNetImpl& operator=(const zrNetImpl&) = delete;

    [[nodiscard]] static zrNetImpl& getInstance();

    /// False when not stopped or when the parameters are unusable; otherwise PENDING until `pump`
    /// has opened the port (DONE) or failed (a negative status).
    [[nodiscard]] bool start(const zrNetStartParams& params);
    void pump();
    [[nodiscard]] zrNetStatus getStatus() const { return meStatus; }
    /// Ends every connection at once and closes the port; needs no pumping afterwards.
    void stop();
    /// Under the virtual clock, the next pump waits, up to half a minute of real time, until a
    /// console has connected, unless one has already: a host that has just opened its game so
    /// meets its first guest in a frame of its own run, not in one set by when the other process
    /// was started. Once only; does nothing on the real clock.
    void expectConnection() { mbExpecting = !mbMet; }
    [[nodiscard]] bool receiveAll();
    [[nodiscard]] bool sendAll();
    void dispatchAll();

    /// This console's address; null until running.
    [[nodiscard]] zrReference<zrCommonAddr> getLocalCommonAddr() const { return mLocal; }
    [[nodiscard]] zrConnectionStore& getConnectionStore() { return mStore; }
    [[nodiscard]] zrSocketRouter& getSocketRouter() { return mRouter; }
    [[nodiscard]] const zrNetStartParams& getStartParams() const { return mParams; }

    /// Drops `fLoss` of the arriving datagrams and holds back `fReorder` of them until the next
    /// one from the same sender has passed, chosen by a generator seeded with `uiSeed` (a stage
    /// for tests; nothing is dropped or held by default).
    void setLossStage(u32 uiSeed, float fLoss, float fReorder = 0.0f);

    /// Milliseconds of the console's clock, as the kit counts them.
    [[nodiscard]] static u32 nowMs();
    /// Sends one datagram from the game port, outside any connection; false when not running.
    bool sendDatagram(u32 uiIP, u16 uiPort, std::span<const u8> datagram);

private:
    friend class zrConnection;

    struct Inbound {
        zrReference<zrConnection> connection;
        zrReference<zrMessage> message; ///< null for a connection event
        zrConnection::Event_e eEvent = zrConnection::Event_e::kConnect;
        bool bOutOfOrder = false;
    };
    struct Stranger {
        _ENetPeer* pPeer = nullptr;
        u32 uiDeadlineMs = 0;
        bool bLate = false; ///< waited for in vain once
    };

    bool service();
    [[nodiscard]] bool isSocketSound() const;
    [[nodiscard]] bool awaitWire();
    [[nodiscard]] bool isAwaiting() const;
    void onConnectEvent(_ENetPeer* pPeer);
    void onDisconnectEvent(_ENetPeer* pPeer);
    void onPacket(_ENetPeer* pPeer, const _ENetPacket& packet, u8 uiChannel);
    void onHello(_ENetPeer* pPeer, std::span<const u8> frame);
    void refuse(_ENetPeer* pPeer, u8 uiReason);
    void checkDeadlines();
    void post(zrConnection& connection, zrConnection::Event_e eEvent);
    void finish(zrConnection& connection, zrConnection::Event_e eEvent);
    [[nodiscard]] zrConnection* findByPeer(const _ENetPeer* pPeer) const;
    bool connect(zrConnection& connection);
    void disconnect(zrConnection& connection);
    bool send(zrConnection& connection, const zrMessage& message, bool bReliable);
    void deliver(zrConnection& connection, const zrReference<zrMessage>& message, bool bOutOfOrder);
    static int intercept(_ENetHost* pHost, _ENetEvent* pEvent);
    [[nodiscard]] int stage(_ENetHost& host);
    [[nodiscard]] float draw();
    void bePatient(_ENetPeer* pPeer) const;
    void startStepping(zrConnection& connection);
    void beginSteps();
    [[nodiscard]] bool awaitSteps();
    [[nodiscard]] bool isStepAwaited(const zrConnection& connection) const;
    void releaseSteps();
    void closeStep(zrConnection& connection);
    void hold(zrConnection& connection, Inbound item, bool bEnds);

    zrNetStartParams mParams;
    zrConnectionStore mStore;
    zrSocketRouter mRouter;
    zrReference<zrCommonAddr> mLocal;
    std::deque<Inbound> mInbound;
    /// What stepping connections brought, in the order it came, with the other console's step.
    struct Stepped {
        Inbound item;
        u32 uiStep = 0;
        bool bEnds = false; ///< the other console ended the link
    };
    std::deque<Stepped> mStepped;
    std::vector<Stranger> mStrangers;
    _ENetHost* mpHost = nullptr;
    struct Held {
        u64 uiFrom = 0;
        std::vector<u8> bytes;
    };
    std::vector<Held> mHeld;
    std::vector<u8> mReleased; ///< a held datagram while ENet reads it
    u32 muiLossSeed = 0;
    float mfLoss = 0.0f;
    float mfReorder = 0.0f;
    zrNetStatus meStatus = ZR_NET_STOPPED;
    bool mbExpecting = false; ///< the next pump waits for a console to connect
    bool mbMet = false;       ///< a console has connected, or was waited for in vain
};
