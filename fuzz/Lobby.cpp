// Every reply that the lobby service sends, fed to the online kit's lobby client as if the lobby
// had sent it: a lobby of the target's own, on loopback, answers the client's request of the
// chosen kind with the input. The client is signed in once for the process; the sign-in and the
// log-in themselves are fed through clients of their own. A reply may be refused; whatever it
// holds, nothing may be read or written out of bounds, no result may exceed the room it was given,
// and the request must end.
//
// An input is u8 kind, u8 whether the reply keeps the request's kind and number (even) or brings
// its own (odd), then the reply: its result and fields, or, when odd, all of it.

#include "FuzzEngine.h"

#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrLobbyService.h"
#include "Platform/Online/zrNetImpl.h"

#include <enet/enet.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zrLobbyProtocol;

constexpr u32 kLoopback = 0x7F000001;
/// Pumps of both ends; a loopback exchange takes a few, and a reply that matches no request is
/// dropped, so that its request would wait out its ten seconds.
constexpr int kMaxPumps = 2000;
constexpr u32 kTitle = 0x54415252;
constexpr u32 kCapacity = 4;
constexpr u32 kFileLimit = 1024;

/// The far end of the link: takes the client's one connection and hands each request to the
/// target.
class Lobby {
public:
    Lobby()
    {
        if (enet_initialize() != 0)
            Fuzz::Fault("ENet does not start");
        ENetAddress address{};
        address.host = SwapBytes(kLoopback);
        address.port = 0;
        mpHost = enet_host_create(&address, 8, kNumChannels, 0, 0);
        ENetAddress bound{};
        if (!mpHost || enet_socket_get_address(mpHost->socket, &bound) != 0)
            Fuzz::Fault("the lobby's port does not open");
        mAddress = zrCommonAddr(kLoopback, bound.port);
    }
    ~Lobby()
    {
        enet_host_destroy(mpHost);
        enet_deinitialize();
    }

    [[nodiscard]] const zrCommonAddr& Address() const { return mAddress; }

    /// The next request's frame, if one has come; answers connections as they come.
    bool Take(std::vector<u8>& frame)
    {
        ENetEvent event;
        enet_time_set(zrNetImpl::nowMs());
        while (enet_host_service(mpHost, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                mpPeer = event.peer;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == mpPeer)
                mpPeer = nullptr;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                frame.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                mpPeer = event.peer;
                return true;
            }
        }
        return false;
    }

    void Send(std::span<const u8> frame)
    {
        if (!mpPeer)
            return;
        enet_peer_send(mpPeer, 0,
                       enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(mpHost);
    }

private:
    ENetHost* mpHost = nullptr;
    ENetPeer* mpPeer = nullptr;
    zrCommonAddr mAddress;
};

/// Pumps the client and the lobby until `done`; each request that reaches the lobby gets
/// `answer`'s reply. False when `done` never comes.
template <class Pump, class Answer, class Done>
bool Exchange(Lobby& lobby, Pump pump, Answer answer, Done done)
{
    std::vector<u8> frame;
    for (int i = 0; i < kMaxPumps; ++i) {
        pump();
        if (done())
            return true;
        if (lobby.Take(frame))
            lobby.Send(answer(frame));
    }
    return false;
}

/// A reply to `request` whose result and fields are `body`, or, if `bOwn`, that is `body`.
std::vector<u8> Reply(std::span<const u8> request, std::span<const u8> body, bool bOwn)
{
    std::vector<u8> reply;
    if (!bOwn)
        reply.assign(request.begin(), request.begin() + std::min<size_t>(request.size(), 8));
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

std::vector<u8> Good(std::span<const u8> request)
{
    zrByteBuffer fields;
    fields.writeInt32(kResultOk);
    zrByteBuffer peek(request);
    if (peek.readUInt32() == kAuthenticate) {
        fields.writeInt32(kResultAuthNoError);
        fields.writeUInt64(42);
        fields.writeBlob(std::array<u8, kTicketSize>{});
    } else {
        fields.writeUInt32(7);
    }
    return Reply(request, fields.getData(), false);
}

struct Client {
    Lobby lobby;
    zrLobbyService service;
};

/// The lobby and a client signed in to it, for the process's life.
Client& SignedIn()
{
    static Client* spClient = [] {
        auto* pClient = new Client;
        zrAuthInfo auth;
        if (!pClient->service.connect(pClient->lobby.Address(), &auth, false) ||
            !Exchange(
                pClient->lobby, [&] { pClient->service.pump(); }, Good,
                [&] { return pClient->service.getStatus() == ZR_LOBBY_CONNECTED; }))
            Fuzz::Fault("the client never signs in to a lobby that says yes");
        return pClient;
    }();
    return *spClient;
}

/// Sends the request of `uiKind` and feeds it `body`: the task, ended.
zrReference<zrRemoteTask> Ask(Client& client, u32 uiKind, std::span<const u8> body, bool bOwn)
{
    static zrSessionSearchResult sResults[kCapacity];
    static zrFileInfo sFiles[kCapacity];
    static std::vector<u8> sFile;
    static zrTimeStamp sTime;
    static zrSessionID sSessionId;
    zrMatchMaking& matchMaking = *client.service.getMatchMaking();
    zrStorage& storage = *client.service.getStorage();
    const u8 record[] = {1, 2, 3};
    zrReference<zrRemoteTask> task;
    switch (uiKind) {
    case kServerTime: task = client.service.getTitleUtilities()->getServerTime(&sTime); break;
    case kCreateSession:
        sSessionId = 0;
        task = matchMaking.createSession(1, client.lobby.Address(), record, &sSessionId);
        break;
    case kUpdateSession: task = matchMaking.updateSessionPlayers(5, 2, record); break;
    case kDeleteSession: task = matchMaking.deleteSession(5); break;
    case kFindSessions: task = matchMaking.findSessions(1, sResults, kCapacity); break;
    case kLogEvent: task = client.service.getEventLog()->logEvent(3, record); break;
    case kListPublisherFiles: task = storage.listAllPublisherFiles(sFiles, kCapacity, 0, ""); break;
    default: task = storage.getPublisherFile("motd", &sFile, kFileLimit); break;
    }
    bool bAnswered = false;
    if (!Exchange(
            client.lobby, [&] { client.service.pump(); },
            [&](std::span<const u8> request) {
                bAnswered = true;
                return Reply(request, body, bOwn);
            },
            [&] { return bAnswered && task->getStatus() != ZR_TASK_PENDING; }))
        task->cancel();
    if (task->getStatus() == ZR_TASK_DONE && task->getNumResults() > kCapacity)
        Fuzz::Fault("a lobby's reply gives more results than there was room for");
    if (sFile.size() > kFileLimit)
        Fuzz::Fault("a publisher file is taken that is larger than asked for");
    return task;
}

/// Signs in or logs in a client of its own with the reply `body`.
void SignIn(Lobby& lobby, u32 uiKind, std::span<const u8> body, bool bOwn)
{
    const auto answer = [&](std::span<const u8> request) { return Reply(request, body, bOwn); };
    if (uiKind == kAuthenticate) {
        zrAuthService auth(kTitle, lobby.Address());
        if (!auth.authorizeNASToken("token", 1, 0, "fuzz"))
            Fuzz::Fault("the client cannot reach the lobby");
        s32 iStatus = 1;
        (void)Exchange(
            lobby, [&] { iStatus = auth.getStatus(); }, answer, [&] { return iStatus == 0; });
        if (iStatus == 0 && auth.getAuthInfo() && auth.getErrorCode() != kResultAuthNoError &&
            auth.getErrorCode() != kResultAuthNameExists)
            Fuzz::Fault("a sign-in that the lobby refused is taken");
        return;
    }
    zrLobbyService service;
    const zrAuthInfo info;
    if (!service.connect(lobby.Address(), &info, false))
        Fuzz::Fault("the client cannot reach the lobby");
    bool bAnswered = false;
    (void)Exchange(
        lobby, [&] { service.pump(); },
        [&](std::span<const u8> request) {
            bAnswered = true;
            return answer(request);
        },
        [&] { return bAnswered && service.getStatus() != ZR_LOBBY_CONNECTING; });
    service.disconnect();
}

} // namespace

void FuzzLobby(std::span<const u8> input)
{
    if (input.size() < 2)
        return;
    Client& client = SignedIn();
    const u32 uiKind = 1 + input[0] % kGetPublisherFile;
    const bool bOwn = input[1] & 1;
    const std::span<const u8> body = input.subspan(2);
    if (uiKind == kAuthenticate || uiKind == kLogin)
        SignIn(client.lobby, uiKind, body, bOwn);
    else
        (void)Ask(client, uiKind, body, bOwn);
    if (client.service.getStatus() != ZR_LOBBY_CONNECTED)
        Fuzz::Fault("a reply ends the client's link to the lobby");
}
