/*
 * Carries numbered requests to the lobby over one ENet peer and settles a task for each. `request`
 * stores the whole frame under its number and sends it at once if the link is open; otherwise the
 * connect event sends it. `pump` drains the host's events, may wait for outstanding replies, then
 * removes requests that are overdue or already settled. Replies are matched by number and kind,
 * and losing or closing the link fails whatever is still stored.
 */
#include "Platform/Online/zrLobbyLink.h"

#include "Platform/Assert.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrNetImpl.h"
#include "Platform/Online/zrWire.h"

#include <enet/enet.h>

#include <algorithm>

namespace {

constexpr u32 kReplyTimeoutMs = 10'000;
constexpr u32 kLinkTimeoutMinMs = 5'000;
constexpr u32 kLinkTimeoutMaxMs = 10'000;

void Send(ENetPeer* pPeer, std::span<const u8> frame)
{
    enet_peer_send(pPeer, 0,
                   enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
}

} // namespace

// The first outcome stands: once a task has left pending, later calls to this or `fail` change
// nothing. The reader runs only on an OK result and takes up the reply just after the result code.
void zrRemoteTask::complete(s32 iResult, zrByteBuffer& reply)
{
    if (meStatus != ZR_TASK_PENDING)
        return;
    miErrorCode = iResult;
    if (iResult != zrLobbyProtocol::kResultOk) {
        meStatus = ZR_TASK_FAILED;
        return;
    }
    u32 uiNumResults = 0;
    if (mReader && !mReader(reply, uiNumResults)) {
        miErrorCode = zrLobbyProtocol::kResultMalformed;
        meStatus = ZR_TASK_FAILED;
        return;
    }
    // The count is published only after the reader has succeeded, so a malformed reply leaves the
    // old one in place.
    muiNumResults = uiNumResults;
    meStatus = ZR_TASK_DONE;
}

void zrRemoteTask::fail(zrTaskStatus eStatus, s32 iErrorCode)
{
    if (meStatus != ZR_TASK_PENDING)
        return;
    meStatus = eStatus;
    miErrorCode = iErrorCode;
}

bool zrLobbyLink::open(const zrCommonAddr& lobby)
{
    close();
    if (!lobby.isValid() || enet_initialize() != 0)
        return false;
    enet_time_set(zrWire::nowMs());
    // A lobby on this machine is reached from loopback, so that nothing else can answer.
    ENetAddress local{};
    constexpr u32 kLoopback = 0x7F000001;
    local.host = (lobby.getPublicIP() >> 24) == 127 ? SwapBytes(kLoopback) : ENET_HOST_ANY;
    local.port = 0;
    mpHost = enet_host_create(&local, 1, zrLobbyProtocol::kNumChannels, 0, 0);
    if (!mpHost)
        return false;
    zrWire::addHost(mpHost);
    ENetAddress address{};
    // ENet wants the host in network byte order but the port in the machine's own, so only the
    // address is swapped.
    address.host = SwapBytes(lobby.getPublicIP());
    address.port = lobby.getPublicPort();
    mpPeer = enet_host_connect(mpHost, &address, zrLobbyProtocol::kNumChannels,
                               zrLobbyProtocol::kConnectMagic);
    if (!mpPeer) {
        close();
        return false;
    }
    // The 0 keeps ENet's default for the retry limit; the other two values bound the silence, in
    // milliseconds, after which the peer counts as lost.
    enet_peer_timeout(mpPeer, 0, kLinkTimeoutMinMs, kLinkTimeoutMaxMs);
    meState = State_e::kConnecting;
    mbOpeningLate = false;
    return true;
}

void zrLobbyLink::close()
{
    if (mpHost) {
        if (mpPeer)
            enet_peer_disconnect_now(mpPeer, 0);
        // The wire must forget the host before it is destroyed, or it would keep a dangling
        // pointer. The peer lives inside the host, so it needs no freeing of its own.
        zrWire::removeHost(mpHost);
        enet_host_destroy(mpHost);
        enet_deinitialize();
    }
    mpHost = nullptr;
    mpPeer = nullptr;
    failAll(ZR_TASK_FAILED);
    meState = State_e::kClosed;
}

void zrLobbyLink::failAll(zrTaskStatus eStatus)
{
    // The map is emptied before any task is failed. A moved-from map has no promised contents,
    // hence the explicit clear.
    auto pending = std::move(mPending);
    mPending.clear();
    for (auto& [uiNumber, request] : pending)
        request.task->fail(eStatus, zrLobbyProtocol::kResultRefused);
}

void zrLobbyLink::request(u32 uiKind, const zrByteBuffer& body,
                          const zrReference<zrRemoteTask>& task)
{
    if (meState == State_e::kClosed || meState == State_e::kLost) {
        task->fail(ZR_TASK_FAILED, zrLobbyProtocol::kResultRefused);
        return;
    }
    // Numbers run on across `close` and `open`, so a new link does not start again at 1.
    const u32 uiNumber = muiNextRequest++;
    zrByteBuffer frame;
    frame.writeUInt32(uiKind);
    frame.writeUInt32(uiNumber);
    Pending pending{uiKind, {}, task};
    pending.frame.assign(frame.getData().begin(), frame.getData().end());
    pending.frame.insert(pending.frame.end(), body.getData().begin(), body.getData().end());
    // The ten seconds start here, even if the frame still has to wait for the link to open.
    task->setDeadlineMs(zrNetImpl::nowMs() + kReplyTimeoutMs);
    // A link is open only while its peer is there: the peer's loss makes it lost.
    BUAssert(meState != State_e::kOpen || mpPeer != nullptr);
    if (meState == State_e::kOpen)
        Send(mpPeer, pending.frame);
    mPending.emplace(uiNumber, std::move(pending));
}

void zrLobbyLink::pump()
{
    if (!mpHost)
        return;
    drain();
    if (mpHost && !zrWire::await(
                      mpHost->socket, zrWire::kBoundMs, [this] { return isAwaiting(); },
                      [this] { drain(); })) {
        // The wait ran out, so what was outstanding is marked late and later pumps do not stall on
        // it again. Late requests can still be answered until their deadline.
        mbOpeningLate = true;
        for (auto& [uiNumber, pending] : mPending)
            pending.bLate = true;
    }
    const u32 uiNow = zrNetImpl::nowMs();
    std::erase_if(mPending, [uiNow](auto& entry) {
        // An entry stays only while its task is pending and its deadline lies ahead; the signed
        // difference allows for clock wrap. For a task settled elsewhere, the `fail` below does
        // nothing and the entry just goes.
        if (s32(uiNow - entry.second.task->getDeadlineMs()) < 0 &&
            entry.second.task->getStatus() == ZR_TASK_PENDING)
            return false;
        entry.second.task->fail(ZR_TASK_TIMED_OUT, zrLobbyProtocol::kResultRefused);
        return true;
    });
}

bool zrLobbyLink::isAwaiting() const
{
    if (!mpPeer)
        return false;
    if (meState == State_e::kConnecting)
        return !mbOpeningLate;
    return meState == State_e::kOpen && std::ranges::any_of(mPending, [](const auto& entry) {
               return !entry.second.bLate && entry.second.task->getStatus() == ZR_TASK_PENDING;
           });
}

void zrLobbyLink::drain()
{
    BUAssert(mpHost != nullptr);
    ENetEvent event;
    for (;;) {
        // ENet's clock is set again before each service call, so its resends and timeouts follow
        // the wire's clock rather than its own.
        enet_time_set(zrWire::nowMs());
        if (enet_host_service(mpHost, &event, 0) <= 0)
            break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            meState = State_e::kOpen;
            // Everything stored so far was queued while connecting and has not been sent yet.
            for (auto& [uiNumber, pending] : mPending)
                Send(mpPeer, pending.frame);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // ENet has already reset the peer by the time this event arrives, so the pointer is
            // dropped, which also ends the loop below.
            mpPeer = nullptr;
            meState = State_e::kLost;
            failAll(ZR_TASK_FAILED);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            onReply({event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
        if (!mpPeer)
            break;
    }
}

void zrLobbyLink::onReply(std::span<const u8> frame)
{
    zrByteBuffer reply(frame);
    const u32 uiKind = reply.readUInt32();
    const u32 uiNumber = reply.readUInt32();
    const s32 iResult = reply.readInt32();
    const auto it = mPending.find(uiNumber);
    // A short, unknown or mismatched reply is ignored; a request with that number stays pending
    // until a proper reply or its deadline.
    if (!reply.ok() || it == mPending.end() || it->second.uiKind != uiKind)
        return;
    // This takes a reference of its own, because erasing the entry releases the map's and could
    // otherwise destroy the task before it completes.
    const zrReference<zrRemoteTask> task = it->second.task;
    mPending.erase(it);
    task->complete(iResult, reply);
}
