#include "Platform/Online/zrNetImpl.h"

#include "Platform/Assert.h"
#include "Platform/BigEndian.h"
#include "Platform/OS/OSTime.h"
#include "Platform/Online/zrWire.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

// Frames inside an ENet packet (docs/formats/online.md): a kind byte, then
//   hello    version, security id (8), security key (16), the sender's address record (37)
//   welcome  version, the acceptor's address record (37)
//   refuse   reason
//   message  u16 type, payload
//   step     nothing: the sender's step on the link has ended
//   loose    u16 type, payload: a message that may travel unordered, sent in order by a console
//            that keeps step
namespace {

enum FrameKind : u8 {
    kFrameHello = 1,
    kFrameWelcome = 2,
    kFrameRefuse = 3,
    kFrameMessage = 4,
    kFrameStep = 5,
    kFrameLooseMessage = 6,
};
enum RefuseReason : u8 { kRefuseUnknownKey = 1, kRefuseDuplicate = 2, kRefuseMalformed = 3 };
enum Channel : u8 { kChannelReliable = 0, kChannelUnreliable = 1, kChannelUnordered = 2 };

constexpr u8 kProtocolVersion = 1;
constexpr u32 kNumChannels = 3;
constexpr u32 kConnectMagic = 0x5A52'0001;
constexpr size_t kMaxPeers = 64;
constexpr u32 kHelloSize = 2 + 8 + 16 + zrCommonAddr::kRecordSize;
constexpr u32 kWelcomeSize = 2 + zrCommonAddr::kRecordSize;
constexpr u32 kMessageHeaderSize = 3;
constexpr u32 kConnectTimeoutMs = 10'000;
constexpr u32 kDisconnectTimeoutMs = 1'000;
/// Real milliseconds that a host that has opened its game waits for its first guest: long enough
/// for the other process to start, sign in and find the game.
constexpr u32 kMeetingBoundMs = 30'000;
constexpr u16 kOutOfOrderType = 32;
/// Real milliseconds that a console which has kept step is waited for in one pump: it may have
/// spent a bound of its own on a stranger's hello and another on a console that keeps no step
/// before it could end its step.
constexpr u32 kKeptStepBoundMs = 3 * zrWire::kBoundMs;

bool Before(u32 uiNow, u32 uiDeadline)
{
    return s32(uiNow - uiDeadline) < 0;
}

ENetAddress ToENet(u32 uiIP, u16 uiPort)
{
    ENetAddress address{};
    address.host = SwapBytes(uiIP); // ENet keeps addresses in network order
    address.port = uiPort;
    return address;
}

/// Where the others reach a socket bound to this address, in host order. One that listens on every
/// address is reached at the first IPv4 address of an interface that is up and not loopback (and
/// at loopback when there is none): "any address" names no console, and datagrams sent to it come
/// back from loopback, which the sender's connection does not recognise.
u32 ReachableAddress(u32 uiBound)
{
    constexpr u32 kLoopback = 0x7F000001;
    ifaddrs* pAll = nullptr;
    if (uiBound != INADDR_ANY || getifaddrs(&pAll) != 0)
        return uiBound != INADDR_ANY ? uiBound : kLoopback;
    u32 uiFound = kLoopback;
    for (const ifaddrs* p = pAll; p; p = p->ifa_next) {
        if (p->ifa_addr && p->ifa_addr->sa_family == AF_INET && (p->ifa_flags & IFF_UP) &&
            !(p->ifa_flags & IFF_LOOPBACK)) {
            uiFound = ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeifaddrs(pAll);
    return uiFound;
}

// A 32-bit xorshift of the seed: the loss stage draws from it, so a seeded run drops the same
// datagrams every time.
u32 NextRandom(u32& uiState)
{
    uiState ^= uiState << 13;
    uiState ^= uiState >> 17;
    uiState ^= uiState << 5;
    return uiState;
}

struct HostOwner {
    ENetHost* pHost;
    zrNetImpl* pNet;
};
std::vector<HostOwner>& HostOwners()
{
    // Never destroyed: the kit's own instance is a static too, and may stop only as the process
    // ends, after a list of this kind would have gone.
    static auto* const spOwners = new std::vector<HostOwner>;
    return *spOwners;
}

bool gbENetReady = false;

} // namespace

zrNetImpl::zrNetImpl() : mStore(*this), mRouter(*this) {}

zrNetImpl::~zrNetImpl()
{
    stop();
}

zrNetImpl& zrNetImpl::getInstance()
{
    static zrNetImpl net;
    return net;
}

u32 zrNetImpl::nowMs()
{
    return u32(OSTicksToMilliseconds(OSPeekTime()));
}

bool zrNetImpl::start(const zrNetStartParams& params)
{
    if (meStatus == ZR_NET_PENDING || meStatus == ZR_NET_DONE)
        return false;
    if (!gbENetReady) {
        if (enet_initialize() != 0)
            return false;
        gbENetReady = true;
    }
    mParams = params;
    meStatus = ZR_NET_PENDING;
    return true;
}

void zrNetImpl::pump()
{
    if (meStatus != ZR_NET_PENDING)
        return;
    ENetAddress address = ToENet(mParams.m_bindAddress, mParams.m_gamePort);
    enet_time_set(zrWire::nowMs());
    mpHost = enet_host_create(&address, kMaxPeers, kNumChannels, 0, 0);
    if (!mpHost) {
        meStatus = ZR_NET_ERROR_BIND;
        return;
    }
    ENetAddress bound{};
    if (enet_socket_get_address(mpHost->socket, &bound) != 0) {
        enet_host_destroy(std::exchange(mpHost, nullptr));
        meStatus = ZR_NET_ERROR_SOCKET;
        return;
    }
    mpHost->intercept = intercept;
    HostOwners().push_back({mpHost, this});
    zrWire::consoleStarted();
    zrWire::addHost(mpHost);
    // Consoles here reach each other directly, so every address counts as open: only an open
    // console may take over as host.
    mLocal = zrReference<zrCommonAddr>(
        new zrCommonAddr(ReachableAddress(mParams.m_bindAddress), bound.port, ZR_NAT_OPEN));
    meStatus = ZR_NET_DONE;
}

void zrNetImpl::stop()
{
    if (mpHost) {
        for (const auto& connection : mStore.mConnections) {
            if (connection->mpPeer)
                enet_peer_disconnect_now(connection->mpPeer, 0);
            connection->mpPeer = nullptr;
            if (connection->meStatus != ZR_NOT_CONNECTED)
                connection->meStatus = ZR_DISCONNECTED;
        }
        for (const Stranger& stranger : mStrangers)
            enet_peer_reset(stranger.pPeer);
        std::erase_if(HostOwners(), [this](const HostOwner& o) { return o.pHost == mpHost; });
        zrWire::consoleStopped();
        zrWire::removeHost(mpHost);
        enet_host_destroy(std::exchange(mpHost, nullptr));
    }
    for (const auto& connection : mStore.mConnections) {
        if (connection->meStatus != ZR_NOT_CONNECTED)
            connection->meStatus = ZR_DISCONNECTED;
    }
    mStore.mConnections.clear();
    mStrangers.clear();
    mInbound.clear();
    mStepped.clear();
    mHeld.clear();
    mbExpecting = false;
    mbMet = false;
    mLocal.release();
    meStatus = ZR_NET_STOPPED;
}

void zrNetImpl::setLossStage(u32 uiSeed, float fLoss, float fReorder)
{
    muiLossSeed = uiSeed == 0 ? 1 : uiSeed;
    mfLoss = fLoss;
    mfReorder = fReorder;
    mHeld.clear();
    if (mpHost) {
        for (size_t i = 0; i < mpHost->peerCount; ++i)
            bePatient(&mpHost->peers[i]);
    }
}

// Through a lossy stage a resent packet and its acknowledgement may both be lost many times in a
// row: the links then wait longer before they give up, as over a bad line.
void zrNetImpl::bePatient(ENetPeer* pPeer) const
{
    constexpr u32 kLossyTimeoutLimit = 1u << 16;
    constexpr u32 kLossyTimeoutMinMs = 30'000;
    constexpr u32 kLossyTimeoutMaxMs = 60'000;
    if (mfLoss > 0.0f || mfReorder > 0.0f)
        enet_peer_timeout(pPeer, kLossyTimeoutLimit, kLossyTimeoutMinMs, kLossyTimeoutMaxMs);
    else
        enet_peer_timeout(pPeer, 0, 0, 0);
}

float zrNetImpl::draw()
{
    return float(NextRandom(muiLossSeed) >> 8) / float(1u << 24);
}

// Returns 1 to drop the datagram ENet has just read. A datagram chosen to be held is kept back;
// when the next one from the same sender is chosen too, the two change places, so that the held
// one arrives after a later one.
int zrNetImpl::stage(ENetHost& host)
{
    if (mfLoss > 0.0f && draw() < mfLoss)
        return 1;
    if (mfReorder <= 0.0f || draw() >= mfReorder)
        return 0;
    const u64 uiFrom = u64(host.receivedAddress.host) << 16 | host.receivedAddress.port;
    const std::span<const u8> arrived(host.receivedData, host.receivedDataLength);
    const auto it =
        std::ranges::find_if(mHeld, [uiFrom](const Held& h) { return h.uiFrom == uiFrom; });
    if (it == mHeld.end()) {
        mHeld.push_back({uiFrom, {arrived.begin(), arrived.end()}});
        return 1;
    }
    mReleased.swap(it->bytes);
    it->bytes.assign(arrived.begin(), arrived.end());
    host.receivedData = mReleased.data();
    host.receivedDataLength = mReleased.size();
    return 0;
}

// Every datagram passes here before ENet reads it: the loss stage may drop it, and the prober
// takes its own.
int zrNetImpl::intercept(ENetHost* pHost, ENetEvent*)
{
    for (const HostOwner& owner : HostOwners()) {
        if (owner.pHost != pHost)
            continue;
        zrNetImpl& net = *owner.pNet;
        if (net.stage(*pHost) != 0)
            return 1;
        const std::span<const u8> datagram(pHost->receivedData, pHost->receivedDataLength);
        return net.mRouter.getQoSProbe()->onDatagram(SwapBytes(pHost->receivedAddress.host),
                                                     pHost->receivedAddress.port, datagram)
                   ? 1
                   : 0;
    }
    return 0;
}

bool zrNetImpl::sendDatagram(u32 uiIP, u16 uiPort, std::span<const u8> datagram)
{
    if (!mpHost)
        return false;
    const ENetAddress address = ToENet(uiIP, uiPort);
    ENetBuffer buffer;
    buffer.data = const_cast<u8*>(datagram.data());
    buffer.dataLength = datagram.size();
    return enet_socket_send(mpHost->socket, &address, &buffer, 1) == int(datagram.size());
}

bool zrNetImpl::receiveAll()
{
    if (!mpHost)
        return false;
    beginSteps();
    const bool bOk = service() && awaitWire() && awaitSteps();
    checkDeadlines();
    return bOk;
}

// A connection on its way up or down waits for the other console's answer; so does a stranger
// that has connected but not yet said who it is.
bool zrNetImpl::isAwaiting() const
{
    const bool bStranger =
        std::ranges::any_of(mStrangers, [](const Stranger& s) { return !s.bLate; });
    return bStranger || std::ranges::any_of(mStore.mConnections, [](const auto& connection) {
               return connection->mpPeer && !connection->mbLate &&
                      (connection->meStatus == ZR_CONNECTING ||
                       connection->meStatus == ZR_DISCONNECTING);
           });
}

bool zrNetImpl::awaitWire()
{
    bool bOk = true;
    if (!zrWire::await(
            mpHost->socket, zrWire::kBoundMs, [this, &bOk] { return bOk && isAwaiting(); },
            [this, &bOk] { bOk = service(); })) {
        for (Stranger& stranger : mStrangers)
            stranger.bLate = true;
        for (const auto& connection : mStore.mConnections)
            connection->mbLate |=
                connection->meStatus == ZR_CONNECTING || connection->meStatus == ZR_DISCONNECTING;
    }
    if (bOk && std::exchange(mbExpecting, false) && !mbMet) {
        (void)zrWire::await(
            mpHost->socket, kMeetingBoundMs, [this, &bOk] { return bOk && !mbMet; },
            [this, &bOk] { bOk = service(); });
        mbMet = true; // in vain or not, the console waits for a guest only once
    }
    return bOk;
}

// Keeping step ---------------------------------------------------------------------------------
//
// A link's step n is what a console does from its nth pump on the link to the next; the pump in
// which the link is made begins step 0. Each step ends with a `step` frame on the reliable
// channel, behind all that the step sent, so the other console, counting them, knows the step in
// which each message was sent. In its own step n it hands over what was sent in steps 0 to n − 1,
// first waiting for the end of step n − 1 if that has not come.

void zrNetImpl::startStepping(zrConnection& connection)
{
    connection.mbStepping = zrWire::waits();
    connection.mbStepStarted = false;
    connection.mbStepLate = false;
    connection.mbPeerGone = false;
    connection.muiStep = 0;
    connection.muiStepsClosed = 0;
    connection.muiStepsHeard = 0;
}

void zrNetImpl::beginSteps()
{
    for (const auto& connection : mStore.mConnections) {
        if (!connection->mbStepping || !connection->mbStepStarted)
            continue;
        closeStep(*connection);
        ++connection->muiStep;
    }
}

void zrNetImpl::closeStep(zrConnection& connection)
{
    if (!connection.mbStepping || !connection.mbStepStarted ||
        connection.muiStepsClosed > connection.muiStep)
        return;
    connection.muiStepsClosed = connection.muiStep + 1;
    if (!connection.mpPeer || connection.meStatus != ZR_CONNECTED)
        return;
    const u8 frame[1] = {kFrameStep};
    enet_peer_send(connection.mpPeer, kChannelReliable,
                   enet_packet_create(frame, sizeof frame, ENET_PACKET_FLAG_RELIABLE));
}

bool zrNetImpl::isStepAwaited(const zrConnection& connection) const
{
    return connection.mbStepping && connection.mbStepStarted && !connection.mbStepLate &&
           !connection.mbPeerGone && connection.meStatus == ZR_CONNECTED &&
           connection.muiStepsHeard < connection.muiStep;
}

bool zrNetImpl::awaitSteps()
{
    BUAssert(mpHost);
    bool bOk = true;
    const auto Awaited = [this] {
        return std::ranges::any_of(mStore.mConnections,
                                   [this](const auto& c) { return isStepAwaited(*c); });
    };
    const auto Drain = [this, &bOk] { bOk = service(); };
    if (!zrWire::await(
            mpHost->socket, zrWire::kBoundMs, [&] { return bOk && Awaited(); }, Drain)) {
        // A console that has never ended a step does not keep step (one on the real clock): it is
        // taken as it comes.
        for (const auto& connection : mStore.mConnections)
            connection->mbStepLate |= isStepAwaited(*connection) && connection->muiStepsHeard == 0;
        // One that has may be held up in its own pump, its step not yet ended, waiting out a
        // bound of its own that began after this one, for a console that never ends a step: it is
        // waited for longer.
        if (!zrWire::await(
                mpHost->socket, kKeptStepBoundMs - zrWire::kBoundMs,
                [&] { return bOk && Awaited(); }, Drain)) {
            for (const auto& connection : mStore.mConnections)
                connection->mbStepLate |= isStepAwaited(*connection);
        }
    }
    releaseSteps();
    for (const auto& connection : mStore.mConnections) {
        if (connection->mbStepping && connection->meStatus == ZR_CONNECTED)
            connection->mbStepStarted = true;
    }
    return bOk;
}

void zrNetImpl::releaseSteps()
{
    for (auto it = mStepped.begin(); it != mStepped.end();) {
        zrConnection& connection = *it->item.connection;
        if (!connection.mbStepStarted ||
            (!connection.mbStepLate && it->uiStep >= connection.muiStep)) {
            ++it;
            continue;
        }
        if (it->bEnds) {
            connection.mbStepping = false;
            connection.meStatus = ZR_DISCONNECTED;
        }
        mInbound.push_back(std::move(it->item));
        it = mStepped.erase(it);
    }
}

void zrNetImpl::hold(zrConnection& connection, Inbound item, bool bEnds)
{
    mStepped.push_back({std::move(item), connection.muiStepsHeard, bEnds});
}

bool zrNetImpl::sendAll()
{
    if (!mpHost)
        return false;
    for (const auto& connection : mStore.mConnections)
        closeStep(*connection);
    enet_time_set(zrWire::nowMs());
    enet_host_flush(mpHost);
    return service();
}

// ENet fails a service call for a datagram it could not take whole (one larger than its buffer),
// as it does when its socket fails. What anyone can send is junk to drop, never a failure of this
// console's network: the datagram is gone, and the call is made again while the socket itself
// still stands. A pass takes at most a few hundred such failures, so that no stream of them can
// hold it.
bool zrNetImpl::service()
{
    constexpr u32 kMaxFailuresPerPass = 256;
    ENetEvent event;
    u32 uiFailures = 0;
    for (;;) {
        enet_time_set(zrWire::nowMs());
        const int iResult = enet_host_service(mpHost, &event, 0);
        if (iResult < 0) {
            if (!isSocketSound())
                return false;
            if (++uiFailures >= kMaxFailuresPerPass)
                return true;
            continue;
        }
        if (iResult == 0)
            return true;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: onConnectEvent(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: onDisconnectEvent(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            onPacket(event.peer, *event.packet, event.channelID);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

bool zrNetImpl::isSocketSound() const
{
    // A socket that has been closed or is no socket fails every query; an error that a datagram
    // left behind (an unreachable sender) is taken and cleared.
    int iError = 0;
    socklen_t uiSize = sizeof iError;
    return getsockopt(mpHost->socket, SOL_SOCKET, SO_ERROR, &iError, &uiSize) == 0;
}

zrConnection* zrNetImpl::findByPeer(const ENetPeer* pPeer) const
{
    for (const auto& connection : mStore.mConnections) {
        if (connection->mpPeer == pPeer)
            return connection.get();
    }
    return nullptr;
}

void zrNetImpl::onConnectEvent(ENetPeer* pPeer)
{
    zrConnection* pConnection = findByPeer(pPeer);
    bePatient(pPeer);
    if (!pConnection) {
        // Someone connected to us: they have a few seconds to say who they are.
        mStrangers.push_back({pPeer, nowMs() + kConnectTimeoutMs});
        return;
    }
    const zrSecurityKey* pKey = mRouter.getKeyMap().find(pConnection->mID);
    u8 hello[1 + kHelloSize]{};
    hello[0] = kFrameHello;
    hello[1] = kProtocolVersion;
    std::memcpy(&hello[2], pConnection->mID.m_bytes.data(), 8);
    if (pKey)
        std::memcpy(&hello[10], pKey->m_bytes.data(), 16);
    const auto record = mLocal->toRecord();
    std::memcpy(&hello[26], record.data(), record.size());
    enet_peer_send(pPeer, kChannelReliable,
                   enet_packet_create(hello, sizeof hello, ENET_PACKET_FLAG_RELIABLE));
}

void zrNetImpl::onDisconnectEvent(ENetPeer* pPeer)
{
    std::erase_if(mStrangers, [pPeer](const Stranger& s) { return s.pPeer == pPeer; });
    zrConnection* pConnection = findByPeer(pPeer);
    if (!pConnection)
        return;
    pConnection->mpPeer = nullptr;
    if (pConnection->mbStepping && !pConnection->mbStepLate &&
        pConnection->meStatus == ZR_CONNECTED) {
        // The other console's end comes after all it sent, and is told in the step it ended in.
        pConnection->mbPeerGone = true;
        hold(*pConnection,
             {zrReference<zrConnection>(pConnection), nullptr, zrConnection::Event_e::kDisconnect,
              false},
             true);
        return;
    }
    finish(*pConnection, pConnection->meStatus == ZR_CONNECTING
                             ? zrConnection::Event_e::kConnectFailed
                             : zrConnection::Event_e::kDisconnect);
}

void zrNetImpl::refuse(ENetPeer* pPeer, u8 uiReason)
{
    const u8 frame[2] = {kFrameRefuse, uiReason};
    enet_peer_send(pPeer, kChannelReliable,
                   enet_packet_create(frame, sizeof frame, ENET_PACKET_FLAG_RELIABLE));
    enet_peer_disconnect_later(pPeer, 0);
    std::erase_if(mStrangers, [pPeer](const Stranger& s) { return s.pPeer == pPeer; });
}

void zrNetImpl::onHello(ENetPeer* pPeer, std::span<const u8> frame)
{
    zrSecurityID id;
    zrSecurityKey key;
    zrCommonAddr address;
    if (frame.size() != 1 + kHelloSize || frame[1] != kProtocolVersion ||
        !address.fromRecord(frame.subspan<26, zrCommonAddr::kRecordSize>()))
        return refuse(pPeer, kRefuseMalformed);
    std::memcpy(id.m_bytes.data(), &frame[2], 8);
    std::memcpy(key.m_bytes.data(), &frame[10], 16);
    // The mesh's only gate: a stranger must know a registered id and its key, and must speak from
    // the address it claims.
    if (!mRouter.getKeyMap().accepts(id, key))
        return refuse(pPeer, kRefuseUnknownKey);
    if (SwapBytes(pPeer->address.host) != address.getPublicIP() ||
        pPeer->address.port != address.getPublicPort())
        return refuse(pPeer, kRefuseMalformed);
    zrReference<zrConnection> connection = mStore.find(address);
    if (connection && (connection->mpPeer || connection->meStatus == ZR_CONNECTED))
        return refuse(pPeer, kRefuseDuplicate);
    if (!connection) {
        connection = zrReference<zrConnection>(new zrConnection(*this, address, id));
        mStore.mConnections.push_back(connection);
    }
    std::erase_if(mStrangers, [pPeer](const Stranger& s) { return s.pPeer == pPeer; });
    connection->mpPeer = pPeer;
    const bool bWasConnecting = connection->meStatus == ZR_CONNECTING;
    connection->meStatus = ZR_CONNECTED;
    startStepping(*connection);
    mbMet = true;
    u8 welcome[1 + kWelcomeSize]{};
    welcome[0] = kFrameWelcome;
    welcome[1] = kProtocolVersion;
    const auto record = mLocal->toRecord();
    std::memcpy(&welcome[2], record.data(), record.size());
    enet_peer_send(pPeer, kChannelReliable,
                   enet_packet_create(welcome, sizeof welcome, ENET_PACKET_FLAG_RELIABLE));
    if (bWasConnecting)
        post(*connection, zrConnection::Event_e::kConnect);
}

void zrNetImpl::onPacket(ENetPeer* pPeer, const ENetPacket& packet, u8 uiChannel)
{
    const std::span<const u8> frame(packet.data, packet.dataLength);
    if (frame.empty())
        return;
    zrConnection* pConnection = findByPeer(pPeer);
    if (!pConnection) {
        if (frame[0] == kFrameHello)
            onHello(pPeer, frame);
        return;
    }
    switch (frame[0]) {
    case kFrameWelcome:
        if (pConnection->meStatus == ZR_CONNECTING && frame.size() == 1 + kWelcomeSize) {
            pConnection->meStatus = ZR_CONNECTED;
            startStepping(*pConnection);
            post(*pConnection, zrConnection::Event_e::kConnect);
        }
        break;
    case kFrameRefuse:
        if (pConnection->meStatus == ZR_CONNECTING) {
            enet_peer_reset(pPeer);
            pConnection->mpPeer = nullptr;
            finish(*pConnection, zrConnection::Event_e::kConnectFailed);
        }
        break;
    case kFrameMessage:
    case kFrameLooseMessage:
        if (pConnection->meStatus == ZR_CONNECTED && frame.size() >= kMessageHeaderSize &&
            frame.size() - kMessageHeaderSize <= zrMessage::kMaxPayloadSize) {
            const zrReference<zrMessage> message(
                new zrMessage(LoadBigEndian<u16>(&frame[1]), frame.data() + kMessageHeaderSize,
                              u32(frame.size() - kMessageHeaderSize)));
            deliver(*pConnection, message,
                    uiChannel == kChannelUnordered || frame[0] == kFrameLooseMessage);
        }
        break;
    case kFrameStep:
        // Only the reliable channel keeps a step's end behind all that the step sent.
        if (pConnection->meStatus == ZR_CONNECTED && uiChannel == kChannelReliable)
            ++pConnection->muiStepsHeard;
        break;
    default: break;
    }
}

void zrNetImpl::checkDeadlines()
{
    const u32 uiNow = nowMs();
    std::erase_if(mStrangers, [uiNow](const Stranger& s) {
        if (Before(uiNow, s.uiDeadlineMs))
            return false;
        enet_peer_reset(s.pPeer);
        return true;
    });
    for (size_t i = 0; i < mStore.mConnections.size(); ++i) {
        zrConnection& connection = *mStore.mConnections[i];
        const bool bWaiting =
            connection.meStatus == ZR_CONNECTING || connection.meStatus == ZR_DISCONNECTING;
        if (!bWaiting || connection.mbLocal || Before(uiNow, connection.muiDeadlineMs))
            continue;
        // A console that stays silent does not hold up the end.
        if (connection.mpPeer)
            enet_peer_reset(connection.mpPeer);
        connection.mpPeer = nullptr;
        finish(connection, connection.meStatus == ZR_CONNECTING
                               ? zrConnection::Event_e::kConnectFailed
                               : zrConnection::Event_e::kDisconnect);
    }
}

void zrNetImpl::post(zrConnection& connection, zrConnection::Event_e eEvent)
{
    mInbound.push_back({zrReference<zrConnection>(&connection), nullptr, eEvent, false});
}

void zrNetImpl::finish(zrConnection& connection, zrConnection::Event_e eEvent)
{
    connection.meStatus = ZR_DISCONNECTED;
    post(connection, eEvent);
}

void zrNetImpl::deliver(zrConnection& connection, const zrReference<zrMessage>& message,
                        bool bOutOfOrder)
{
    Inbound item{zrReference<zrConnection>(&connection), message, zrConnection::Event_e::kConnect,
                 bOutOfOrder};
    if (connection.mbStepping && !connection.mbStepLate)
        hold(connection, std::move(item), false);
    else
        mInbound.push_back(std::move(item));
}

bool zrNetImpl::connect(zrConnection& connection)
{
    if (meStatus != ZR_NET_DONE)
        return false;
    connection.meStatus = ZR_CONNECTING;
    connection.mbLate = false;
    if (connection.mbLocal) {
        // Nothing to wait for, but the news still arrives in the next dispatch, as any would.
        post(connection, zrConnection::Event_e::kConnect);
        return true;
    }
    BUAssert(mpHost); // A started kit has its host until stop.
    const zrCommonAddr& address = *connection.mAddress;
    const bool bSameSite = address.getPublicIP() == mLocal->getPublicIP();
    ENetAddress remote = bSameSite ? ToENet(address.getPrivateIP(), address.getPrivatePort())
                                   : ToENet(address.getPublicIP(), address.getPublicPort());
    enet_time_set(zrWire::nowMs());
    connection.mpPeer = enet_host_connect(mpHost, &remote, kNumChannels, kConnectMagic);
    if (!connection.mpPeer) {
        connection.meStatus = ZR_NOT_CONNECTED;
        return false;
    }
    connection.muiDeadlineMs = nowMs() + kConnectTimeoutMs;
    return true;
}

void zrNetImpl::disconnect(zrConnection& connection)
{
    switch (connection.meStatus) {
    case ZR_NOT_CONNECTED:
    case ZR_DISCONNECTING:
    case ZR_DISCONNECTED: return;
    case ZR_CONNECTING:
    case ZR_CONNECTED: break;
    }
    // What the other console sent in the steps still to come is no news once this one has gone.
    std::erase_if(mStepped,
                  [&](const Stepped& s) { return s.item.connection.get() == &connection; });
    connection.mbStepping = false;
    if (!connection.mpPeer) {
        finish(connection, zrConnection::Event_e::kDisconnect);
        return;
    }
    enet_peer_disconnect_later(connection.mpPeer, 0);
    connection.meStatus = ZR_DISCONNECTING;
    connection.mbLate = false;
    connection.muiDeadlineMs = nowMs() + kDisconnectTimeoutMs;
}

bool zrNetImpl::send(zrConnection& connection, const zrMessage& message, bool bReliable)
{
    if (connection.meStatus != ZR_CONNECTED)
        return false;
    if (connection.mbLocal) {
        deliver(connection, zrReference<zrMessage>(new zrMessage(message)),
                !bReliable && mParams.m_acceptOutOfOrder && message.getType() == kOutOfOrderType);
        return true;
    }
    if (!connection.mpPeer) {
        // The other console has gone, which this one learns in a later step: until then what it
        // sends is lost on the way, as over a line that has just been cut.
        return connection.mbPeerGone;
    }
    const bool bUnordered =
        !bReliable && mParams.m_acceptOutOfOrder && message.getType() == kOutOfOrderType;
    // A console that keeps step sends everything in order behind its steps' ends, so that each
    // message is told in the step it was sent in.
    const bool bInStep = connection.mbStepping;
    const u8 uiChannel = bReliable || bInStep ? kChannelReliable
                         : bUnordered         ? kChannelUnordered
                                              : kChannelUnreliable;
    const enet_uint32 uiFlags = bReliable || bInStep ? ENET_PACKET_FLAG_RELIABLE
                                : bUnordered         ? ENET_PACKET_FLAG_UNSEQUENCED
                                                     : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* pPacket =
        enet_packet_create(nullptr, kMessageHeaderSize + message.getPayloadSize(), uiFlags);
    if (!pPacket)
        return false;
    pPacket->data[0] = bInStep && bUnordered ? kFrameLooseMessage : kFrameMessage;
    StoreBigEndian<u16>(&pPacket->data[1], message.getType());
    if (message.getPayloadSize() > 0)
        std::memcpy(pPacket->data + kMessageHeaderSize, message.getPayload(),
                    message.getPayloadSize());
    if (enet_peer_send(connection.mpPeer, uiChannel, pPacket) != 0) {
        enet_packet_destroy(pPacket);
        return false;
    }
    return true;
}

void zrNetImpl::dispatchAll()
{
    // What a callback queues waits for the next dispatch, so that an echo cannot loop.
    size_t uiCount = mInbound.size();
    while (uiCount-- > 0 && !mInbound.empty()) {
        Inbound item = std::move(mInbound.front());
        mInbound.pop_front();
        if (!item.message) {
            zrConnection& connection = *item.connection;
            if (connection.mbLocal && item.eEvent == zrConnection::Event_e::kConnect) {
                if (connection.meStatus != ZR_CONNECTING)
                    continue;
                connection.meStatus = ZR_CONNECTED;
            }
            connection.notify(item.eEvent);
            continue;
        }
        const zrReceivedMessage received(item.message, item.connection, item.bOutOfOrder);
        const std::vector<zrDispatchInterceptor*> interceptors = mStore.mInterceptors;
        for (zrDispatchInterceptor* pInterceptor : interceptors) {
            if (std::ranges::find(mStore.mInterceptors, pInterceptor) == mStore.mInterceptors.end())
                continue;
            if (item.bOutOfOrder ? pInterceptor->acceptOutOfOrder(received)
                                 : pInterceptor->accept(received))
                break;
        }
    }
    // A live link that nothing here holds, under an id this console no longer accepts, belongs to
    // a session that has ended since the other console linked to it: it ends too, or the other
    // console would wait on it for ever.
    for (const zrReference<zrConnection>& connection : mStore.mConnections) {
        if (connection->getRefCount() == 1 && !connection->mbLocal &&
            connection->meStatus == ZR_CONNECTED && !mRouter.getKeyMap().find(connection->mID))
            disconnect(*connection);
    }
    // A finished connection that nobody holds any more leaves the store.
    std::erase_if(mStore.mConnections, [](const zrReference<zrConnection>& c) {
        return c->getRefCount() == 1 &&
               (c->meStatus == ZR_DISCONNECTED || c->meStatus == ZR_NOT_CONNECTED);
    });
}
