#include "Lobby/LobbyServer.h"

#include "Platform/Assert.h"
#include "Platform/Online/zrLobbyProtocol.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <tuple>

using namespace zrLobbyProtocol;

namespace {

// ENet keeps a few slots beyond the links served, so that a console can still complete its
// connect when every link is taken, and be let in in place of an idle one.
constexpr size_t kSpareSlots = 64;
// A console may run on a simulated clock and pump its link only every thirty frames, which on a
// busy machine can be seconds apart: it counts as gone only after a long silence.
constexpr u32 kClientTimeoutMinMs = 30'000;
constexpr u32 kClientTimeoutMaxMs = 60'000;
// The largest request is an event: its deflated JSON and a few words.
constexpr size_t kMaxRequestBytes = kMaxEventSize + 64;
// What a link may have on its way in, whole or in part, before the network library takes in no
// new request of it (it asks for it again later): a link then holds at most this and the largest
// request, however many it begins and never ends. Requests other than events are a few bytes.
constexpr size_t kMaxWaitingBytes = 16u << 10;
constexpr size_t kMaxPacketBytes = kMaxFileSize + 64;

u64 NowMs()
{
    using namespace std::chrono;
    return u64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

LobbyServer::LobbyServer(LobbyOptions options)
    : mOptions(std::move(options)),
      mCore({.publisherFiles = mOptions.publisherFiles,
             .eventLine =
                 [this](std::string_view line) {
                     if (!mpEventLog)
                         return;
                     std::fprintf(mpEventLog, "%.*s\n", int(line.size()), line.data());
                     std::fflush(mpEventLog);
                 },
             .random = {}})
{
}

LobbyServer::~LobbyServer()
{
    // Destroying the host frees the packets still queued, which count down their links.
    if (mpHost)
        enet_host_destroy(mpHost);
    if (mpEventLog)
        std::fclose(mpEventLog);
}

bool LobbyServer::Open(std::string& error)
{
    if (enet_initialize() != 0) {
        error = "the network library did not start";
        return false;
    }
    ENetAddress address{};
    address.host = SwapBytes(mOptions.uiBindAddress);
    address.port = mOptions.uiPort;
    mpHost = enet_host_create(&address, kMaxLinks + kSpareSlots, kNumChannels, 0, 0);
    if (!mpHost) {
        error = "port " + std::to_string(mOptions.uiPort) + " cannot be opened";
        return false;
    }
    // The network library holds a packet whole as its fragments arrive, up to this size: a
    // request larger than the largest must be refused by its first fragment, not once it is in.
    mpHost->maximumPacketSize = kMaxRequestBytes;
    mpHost->maximumWaitingData = kMaxWaitingBytes;
    ENetAddress bound{};
    enet_socket_get_address(mpHost->socket, &bound);
    muiBoundPort = bound.port;
    if (!mOptions.eventLog.empty()) {
        mpEventLog = std::fopen(mOptions.eventLog.c_str(), "a");
        if (!mpEventLog) {
            error = mOptions.eventLog.string() + " cannot be written";
            return false;
        }
    }
    return true;
}

void LobbyServer::Serve(u32 uiWaitMs)
{
    ENetEvent event;
    int iResult = enet_host_service(mpHost, &event, uiWaitMs);
    while (iResult > 0) {
        const u64 uiNowMs = NowMs();
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (event.data != kConnectMagic)
                enet_peer_reset(event.peer);
            else
                OnConnect(event.peer, uiNowMs);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (const auto it = mLinks.find(event.peer); it != mLinks.end()) {
                mCore.Forget(it->second.id);
                mLinks.erase(it);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnRequest(event.peer, {event.packet->data, event.packet->dataLength}, uiNowMs);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
        // Requests still coming in, fragment by fragment, hold memory too.
        MakeRoom(0, nullptr);
        iResult = enet_host_service(mpHost, &event, 0);
    }
    const u64 uiNowMs = NowMs();
    ServeHeld(uiNowMs);
    DropStrangers(uiNowMs);
    DropHalfOpen(uiNowMs);
    enet_host_flush(mpHost);
}

void LobbyServer::OnConnect(ENetPeer* pPeer, u64 uiNowMs)
{
    const u32 uiAddress = SwapBytes(pPeer->address.host);
    const size_t uiFromThere = size_t(std::ranges::count_if(
        mLinks, [uiAddress](const auto& entry) { return entry.second.uiAddress == uiAddress; }));
    // A newcomer always gets in. A full house, or an address at its own limit, makes room by its
    // idlest stranger; when all have signed in, a house full makes room at the address that holds
    // the most, so that a few addresses cannot keep out the rest, and else, as does an address at
    // its limit, by the link that has been silent longest.
    for (const u32 uiWithin : {uiAddress, 0u}) {
        const bool bFull =
            uiWithin ? uiFromThere >= kMaxLinksPerAddress : mLinks.size() >= kMaxLinks;
        if (!bFull)
            continue;
        ENetPeer* pIdlest = Idlest(uiWithin, true);
        if (!pIdlest && !uiWithin)
            pIdlest = IdlestOfTheMostCrowded(uiFromThere + 1);
        if (!pIdlest)
            pIdlest = Idlest(uiWithin, false);
        BUAssert(pIdlest != nullptr); // the house or the address is full, so it holds a link
        Drop(pIdlest);
    }
    // Room was made above, so the links served stay within their number.
    BUAssert(mLinks.size() < kMaxLinks && !mLinks.contains(pPeer));
    enet_peer_timeout(pPeer, 0, kClientTimeoutMinMs, kClientTimeoutMaxMs);
    const LobbyCore::LinkId id = muiNextLink++;
    mLinks[pPeer] =
        Link{.id = id, .uiAddress = uiAddress, .uiHeardMs = uiNowMs, .uiTookMs = uiNowMs};
    mCore.Admit(id, uiAddress);
}

ENetPeer* LobbyServer::Idlest(u32 uiAddress, bool bStrangersOnly) const
{
    ENetPeer* pIdlest = nullptr;
    u64 uiHeardMs = 0;
    for (const auto& [pPeer, link] : mLinks) {
        if ((uiAddress && link.uiAddress != uiAddress) ||
            (bStrangersOnly && mCore.IsSignedIn(link.id)))
            continue;
        if (!pIdlest || link.uiHeardMs < uiHeardMs)
            std::tie(pIdlest, uiHeardMs) = std::tuple(pPeer, link.uiHeardMs);
    }
    return pIdlest;
}

ENetPeer* LobbyServer::IdlestOfTheMostCrowded(size_t uiNewcomersShare) const
{
    std::map<u32, size_t> links;
    for (const auto& entry : mLinks)
        ++links[entry.second.uiAddress];
    const auto crowded = std::ranges::max_element(
        links, [](const auto& a, const auto& b) { return a.second < b.second; });
    if (crowded == links.end() || crowded->second <= uiNewcomersShare)
        return nullptr;
    return Idlest(crowded->first, false);
}

void LobbyServer::Drop(ENetPeer* pPeer)
{
    const auto it = mLinks.find(pPeer);
    // The reset frees what was queued for the peer, which counts its link down first.
    enet_peer_disconnect_now(pPeer, 0);
    if (it != mLinks.end()) {
        mCore.Forget(it->second.id);
        mLinks.erase(it);
    }
}

void LobbyServer::DropStrangers(u64 uiNowMs)
{
    std::vector<ENetPeer*> silent;
    for (const auto& [pPeer, link] : mLinks) {
        if (!mCore.IsSignedIn(link.id) && uiNowMs - link.uiHeardMs > kStrangerSilenceMs)
            silent.push_back(pPeer);
    }
    for (ENetPeer* pPeer : silent)
        Drop(pPeer);
}

void LobbyServer::DropHalfOpen(u64 uiNowMs)
{
    size_t uiFree = 0;
    std::vector<std::pair<u64, ENetPeer*>> stale;
    for (ENetPeer* pPeer = mpHost->peers; pPeer < mpHost->peers + mpHost->peerCount; ++pPeer) {
        if (pPeer->state == ENET_PEER_STATE_DISCONNECTED)
            ++uiFree;
        if (pPeer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            mHandshakes.erase(pPeer);
            continue;
        }
        auto [it, bNew] = mHandshakes.try_emplace(pPeer, pPeer->connectID, uiNowMs);
        if (!bNew && it->second.first != pPeer->connectID)
            it->second = {pPeer->connectID, uiNowMs}; // the slot serves another handshake now
        if (uiNowMs - it->second.second > kHalfOpenGraceMs)
            stale.emplace_back(it->second.second, pPeer);
    }
    std::ranges::sort(stale);
    for (auto it = stale.begin(); uiFree < kMinFreeSlots && it != stale.end(); ++it, ++uiFree) {
        enet_peer_reset(it->second);
        mHandshakes.erase(it->second);
    }
}

void LobbyServer::OnRequest(ENetPeer* pPeer, std::span<const u8> frame, u64 uiNowMs)
{
    const auto it = mLinks.find(pPeer);
    if (it == mLinks.end())
        return;
    Link& link = it->second;
    link.uiHeardMs = uiNowMs;
    if (frame.size() > kMaxRequestBytes)
        return Drop(pPeer);
    // A link that does not take its replies gets no more until it has; one that keeps asking
    // meanwhile is dropped.
    if (!link.held.empty() || link.uiUnread > kMaxUnreadBytes) {
        if (link.held.size() >= kMaxHeldRequests)
            return Drop(pPeer);
        MakeRoom(frame.size(), pPeer);
        link.held.emplace_back(frame.begin(), frame.end());
        link.uiHeldBytes += frame.size();
        return;
    }
    Reply(pPeer, link, frame, uiNowMs);
}

void LobbyServer::ServeHeld(u64 uiNowMs)
{
    for (auto& [pPeer, link] : mLinks) {
        while (!link.held.empty() && link.uiUnread <= kMaxUnreadBytes) {
            const std::vector<u8> frame = std::move(link.held.front());
            link.held.pop_front();
            link.uiHeldBytes -= frame.size();
            Reply(pPeer, link, frame, uiNowMs);
        }
    }
}

void LobbyServer::Reply(ENetPeer* pPeer, Link& link, std::span<const u8> frame, u64 uiNowMs)
{
    const std::vector<u8> reply = mCore.Answer(link.id, frame, uiNowMs);
    if (reply.empty())
        return;
    ENetPacket* pPacket = enet_packet_create(reply.data(), reply.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!pPacket)
        return;
    MakeRoom(reply.size(), pPeer);
    // ENet frees a reliable packet once the other end has acknowledged all of it.
    pPacket->userData = &link;
    pPacket->freeCallback = &LobbyServer::OnPacketFreed;
    link.uiUnread += reply.size();
    // The library's one size bounds what goes out as well: only a reply may be as large as a file.
    mpHost->maximumPacketSize = kMaxPacketBytes;
    const int iSent = enet_peer_send(pPeer, 0, pPacket);
    mpHost->maximumPacketSize = kMaxRequestBytes;
    if (iSent != 0)
        enet_packet_destroy(pPacket);
}

void LobbyServer::OnPacketFreed(ENetPacket* pPacket)
{
    Link& link = *static_cast<Link*>(pPacket->userData);
    link.uiUnread -= pPacket->dataLength;
    link.uiTookMs = NowMs();
}

void LobbyServer::MakeRoom(size_t uiMore, const ENetPeer* pKeep)
{
    // What the network library holds of a link's requests, complete or in part, until they are
    // received, counts as well.
    const auto held = [](const ENetPeer* pPeer, const Link& link) {
        return link.uiUnread + link.uiHeldBytes + pPeer->totalWaitingData;
    };
    const auto inAll = [&] {
        size_t uiBytes = 0;
        for (const auto& [pPeer, link] : mLinks)
            uiBytes += held(pPeer, link);
        return uiBytes;
    };
    while (inAll() + uiMore > kMaxBytesInAll) {
        ENetPeer* pStalest = nullptr;
        u64 uiTookMs = 0;
        for (const auto& [pPeer, link] : mLinks) {
            if (pPeer == pKeep || held(pPeer, link) == 0)
                continue;
            if (!pStalest || link.uiTookMs < uiTookMs)
                std::tie(pStalest, uiTookMs) = std::tuple(pPeer, link.uiTookMs);
        }
        if (!pStalest)
            return;
        Drop(pStalest);
    }
}
