#pragma once

#include "Platform/Online/zrCommonAddr.h"
#include "Platform/Online/zrMessage.h"
#include "Platform/Online/zrSecurityKeyMap.h"

#include <vector>

struct _ENetPeer;
class zrNetImpl;
class zrConnection;
class zrReceivedMessage;

enum zrConnectionStatus : u8 {
    ZR_NOT_CONNECTED = 0,
    ZR_CONNECTING = 1,
    ZR_CONNECTED = 2,
    ZR_DISCONNECTING = 3,
    ZR_DISCONNECTED = 4,
};

/// Told what becomes of a connection; called only inside the kit's dispatch and pump passes.
class zrConnectionListener {
public:
    virtual ~zrConnectionListener() = default;
    virtual void onConnect(zrReference<zrConnection>) {}
    virtual void onConnectFailed(zrReference<zrConnection>) {}
    virtual void onDisconnect(zrReference<zrConnection>) {}
    virtual void onReconnect(zrReference<zrConnection>) {}
};

/// Offered every received message, in registration order, until one consumes it (true).
class zrDispatchInterceptor {
public:
    virtual ~zrDispatchInterceptor() = default;
    virtual bool accept(const zrReceivedMessage& message) = 0;
    /// A message that came through the path that keeps no order; by default as any other.
    virtual bool acceptOutOfOrder(const zrReceivedMessage& message) { return accept(message); }
};

/// A link to one console, under one security id: ordered reliable messages (of any size up to the
/// largest), unreliable ones, and for type 32 an unordered path. A link to this console's own
/// address needs no network: what it sends arrives as received from itself. Made by the
/// connection store; main thread only.
class zrConnection : public zrReferencable {
public:
    zrConnection(zrNetImpl& net, const zrCommonAddr& address, const zrSecurityID& id);

    /// Starts connecting (status CONNECTING); false when already started or when no key is
    /// registered under the connection's id. The outcome arrives as `onConnect` or
    /// `onConnectFailed`.
    [[nodiscard]] bool connect();
    /// Starts an orderly end; the status reaches DISCONNECTED within a second even when the
    /// other console stays silent.
    void disconnect();
    [[nodiscard]] zrConnectionStatus getStatus() const { return meStatus; }
    /// Queues a message for the next send pass; false when not connected or too large.
    [[nodiscard]] bool send(const zrReference<zrMessage>& message, bool bReliable);
    [[nodiscard]] zrReference<zrCommonAddr> getAddress() const { return mAddress; }
    [[nodiscard]] const zrSecurityID& getSecurityID() const { return mID; }
    [[nodiscard]] bool isLocal() const { return mbLocal; }

    void registerListener(zrConnectionListener* pListener);
    void unregisterListener(zrConnectionListener* pListener);
    [[nodiscard]] bool hasListener(const zrConnectionListener* pListener) const;

private:
    friend class zrNetImpl;
    enum class Event_e : u8 { kConnect, kConnectFailed, kDisconnect };

    void notify(Event_e eEvent);

    zrNetImpl& mNet;
    zrReference<zrCommonAddr> mAddress;
    zrSecurityID mID;
    std::vector<zrConnectionListener*> mListeners;
    _ENetPeer* mpPeer = nullptr;
    u32 muiDeadlineMs = 0; ///< when connecting or disconnecting gives up, on the kit's clock
    zrConnectionStatus meStatus = ZR_NOT_CONNECTED;
    bool mbLocal = false;
    bool mbLate = false; ///< the other console was waited for in vain: no more waits for it
    // Keeping step with the other console under the virtual clock (zrNetImpl.h).
    bool mbStepping = false;    ///< what the other console sends is held back to its step
    bool mbStepStarted = false; ///< this console's first step on the link is under way
    bool mbStepLate = false;    ///< a step of the other console was waited for in vain
    bool mbPeerGone = false;    ///< the other console has ended the link; the news is held
    u32 muiStep = 0;            ///< this console's current step on the link, from 0
    u32 muiStepsClosed = 0;     ///< step markers sent
    u32 muiStepsHeard = 0;      ///< step markers received
};

/// A message as it arrived, with the connection it came through.
class zrReceivedMessage {
public:
    zrReceivedMessage() = default;
    zrReceivedMessage(zrReference<zrMessage> message, zrReference<zrConnection> connection,
                      bool bOutOfOrder)
        : mMessage(std::move(message)), mConnection(std::move(connection)),
          mbOutOfOrder(bOutOfOrder)
    {
    }

    [[nodiscard]] const zrReference<zrMessage>& getMessage() const { return mMessage; }
    [[nodiscard]] const zrReference<zrConnection>& getConnection() const { return mConnection; }
    /// It came through the path that keeps no order (only type 32 does).
    [[nodiscard]] bool isOutOfOrder() const { return mbOutOfOrder; }

private:
    zrReference<zrMessage> mMessage;
    zrReference<zrConnection> mConnection;
    bool mbOutOfOrder = false;
};

/// Every connection of this console, made or accepted. Hands back a live connection to an address
/// rather than making a second one. Owned by the kit's network; main thread only.
class zrConnectionStore {
public:
    explicit zrConnectionStore(zrNetImpl& net) : mNet(net) {}

    /// The live (connecting or connected) connection to `address`, or a new one under `id` that is
    /// not yet connecting.
    [[nodiscard]] zrReference<zrConnection> create(const zrReference<zrCommonAddr>& address,
                                                   const zrSecurityID& id);
    [[nodiscard]] zrReference<zrConnection> find(const zrCommonAddr& address) const;
    void registerDispatchInterceptor(zrDispatchInterceptor* pInterceptor);
    void unregisterDispatchInterceptor(zrDispatchInterceptor* pInterceptor);
    [[nodiscard]] u32 getNumConnections() const { return u32(mConnections.size()); }

private:
    friend class zrNetImpl;

    zrNetImpl& mNet;
    std::vector<zrReference<zrConnection>> mConnections;
    std::vector<zrDispatchInterceptor*> mInterceptors;
};
