// Messages of every type that one console may send another, fed to a game session as if they had
// come from a peer: three consoles on loopback form a session, each with a replica of its own, and
// then the input's messages reach the joined console (or the host) from the host, from the other
// member or from a stranger, each followed by a few frames of the three. The session may take or
// drop each message; whatever it holds, nothing may be read out of bounds, nothing may grow past
// its cap, and the consoles must still tear down cleanly.
//
// An input is a run of messages: u8 sender, receiver and order, u8 type, u16 size, then that many
// bytes.

#include "FuzzEngine.h"

#include "Engine/Network/NWMatchMakingStateMachine.h"
#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"
#include "Platform/OS/OSKernel.h"
#include "Platform/OS/OSTime.h"
#include "Support/TestBallReplica.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFormingFrames = 3000;
constexpr int kFramesAfterMessage = 3;
constexpr int kFramesAfterInput = 30;
constexpr size_t kMaxMessages = 64;

/// Every type that the session, its peers and the matchmaking groups send.
constexpr std::array<u16, 20> kTypes = {
    ZR_SESSION_MSG_JOIN_REQUEST,
    ZR_SESSION_MSG_JOIN_REPLY,
    ZR_SESSION_MSG_CONSISTENCY,
    ZR_SESSION_MSG_PEER_LIST,
    kNWKitMsg_Logic,
    kNWKitMsg_FullReplicaFrame,
    kNWKitMsg_CreationPending,
    kNWKitMsg_DirtyNonReliable,
    kNWKitMsg_DirtyReliable,
    kNWKitMsg_DestructionPending,
    kNWKitMsg_GameInfoChanged,
    kNWKitMsg_ReplicaRequest,
    kNWGroupMessage_Handshake,
    kNWGroupMessage_HandshakeRefused,
    kNWGroupMessage_HandshakeAccepted,
    kNWGroupMessage_SessionInvite,
    kNWGroupMessage_CommitmentRequest,
    kNWGroupMessage_CommitmentAccepted,
    kNWGroupMessage_CommitmentRefused,
    kNWGroupMessage_HandshakeAck,
};

constexpr u32 kBallClass = TestBallReplica::kClass;
using Ball = TestBallReplica::Ball;

const zrSecurityID kGameID{{7, 7, 7, 1, 2, 3, 4, 5}};
const zrSecurityKey kGameKey{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};

/// A console of the session: its own port, replica collection and game session. It forgets what
/// the session tells its logic.
struct Console : NWSessionOwner {
    Console() : session(std::make_unique<NWSession>(this, net))
    {
        zrNetStartParams params;
        params.m_gamePort = 0;
        params.m_acceptOutOfOrder = true;
        if (!net.start(params))
            Fuzz::Fault("a console's network does not start");
        net.pump();
        session->Init();
    }
    ~Console() override
    {
        session.reset();
        net.stop();
    }

    NWReplicaCollection& GetReplicaCollection() override { return collection; }
    [[nodiscard]] bool CanAcceptJoins() const override { return true; }
    bool SendToLogic(NWLogicManager, u32, void*) override { return true; }
    void ReportSessionError(u32) override {}
    void SessionTerminated() override
    {
        session->SessionTerminated();
        collection.CleanCollection();
    }

    [[nodiscard]] zrReference<NWGameInfo> Game() const
    {
        zrReference<NWGameInfo> game(new NWGameInfo);
        game->m_secID = kGameID;
        game->m_secKey = kGameKey;
        game->m_hostAddress = *net.getLocalCommonAddr();
        return game;
    }

    zrNetImpl net;
    NWReplicaCollection collection;
    std::unique_ptr<NWSession> session;
};

void SetUpOnce()
{
    static const bool sbDone = [] {
        OSKernel::UseVirtualClock(true);
        zrSessionDataFactoryImpl::getInstance().setClass(
            new zrCreator<zrSessionData, NWSessionData>);
        TestBallReplica::Register();
        return true;
    }();
    (void)sbDone;
}

class Session {
public:
    /// The listeners, if any, hear all that reaches the host and the joined console, before their
    /// sessions do.
    explicit Session(zrDispatchInterceptor* pToHost = nullptr,
                     zrDispatchInterceptor* pToJoined = nullptr)
    {
        for (auto& pConsole : mConsoles)
            pConsole = std::make_unique<Console>();
        // Before the session, which takes what it reads.
        for (const auto& [pConsole, pListener] :
             {std::pair{&Host(), pToHost}, std::pair{&Joined(), pToJoined}}) {
            if (!pListener)
                continue;
            zrConnectionStore& store = pConsole->net.getConnectionStore();
            zrSession* pSession = pConsole->session.get();
            store.unregisterDispatchInterceptor(pSession);
            store.registerDispatchInterceptor(pListener);
            store.registerDispatchInterceptor(pSession);
        }
        if (!Form())
            Fuzz::Fault("three consoles never form a session");
        const Ball ball{{1, 2, 3}, 4, 5};
        for (auto& pConsole : mConsoles)
            pConsole->collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
        Run(kFramesAfterInput);
    }

    Console& Host() { return *mConsoles[0]; }
    Console& Member() { return *mConsoles[1]; }
    Console& Joined() { return *mConsoles[2]; }

    void Run(int iFrames)
    {
        for (int i = 0; i < iFrames; ++i) {
            OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(16));
            for (auto& pConsole : mConsoles) {
                (void)pConsole->net.receiveAll();
                pConsole->net.dispatchAll();
                pConsole->session->Update(kFrame);
                (void)pConsole->net.sendAll();
            }
        }
    }

    /// The index among the senders of the input (host, member, stranger) of a connection's console.
    u8 SenderIndex(const zrConnection& connection)
    {
        const u16 uiPort = connection.getAddress()->getPublicPort();
        for (u8 i = 0; i < 2; ++i) {
            if (mConsoles[i]->net.getLocalCommonAddr()->getPublicPort() == uiPort)
                return i;
        }
        return 2;
    }

    /// `receiver`'s connection to the console `sender`, or to a stranger of no session. A sender
    /// that is no peer of the receiver's session any more speaks through a connection of its own,
    /// as the network would give it one: what arrives always comes through some connection.
    zrReference<zrConnection> From(Console& receiver, Console* pSender)
    {
        zrConnectionStore& store = receiver.net.getConnectionStore();
        if (!pSender)
            return store.create(zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 9)),
                                kGameID);
        const zrReference<zrCommonAddr> address = pSender->net.getLocalCommonAddr();
        for (u32 i = 0; i < receiver.session->getNumPeers(); ++i) {
            zrReference<zrConnection> connection = receiver.session->getConnection(i);
            if (connection && connection->getAddress()->getPublicPort() == address->getPublicPort())
                return connection;
        }
        return store.create(address, kGameID);
    }

private:
    bool Ready(u32 uiUpTo)
    {
        for (u32 i = 0; i <= uiUpTo; ++i) {
            const NWSession& session = *mConsoles[i]->session;
            if (session.getStatus() != ZR_SESSION_READY || session.getNumPeers() != uiUpTo + 1)
                return false;
        }
        return true;
    }

    bool Form()
    {
        for (u32 i = 0; i < mConsoles.size(); ++i) {
            if (!mConsoles[i]->session->Join(Host().Game()))
                return false;
            int iFrames = 0;
            while (!Ready(i) && iFrames++ < kMaxFormingFrames)
                Run(1);
            if (!Ready(i))
                return false;
        }
        return true;
    }

    std::array<std::unique_ptr<Console>, 3> mConsoles;
};

/// Notes what the host or the joined console hears, each message as an input of its own.
struct Recorder : zrDispatchInterceptor {
    Recorder(bool bHost, std::vector<std::vector<u8>>& seeds) : bHost(bHost), seeds(seeds) {}

    bool accept(const zrReceivedMessage& received) override { return Note(received, false); }
    bool acceptOutOfOrder(const zrReceivedMessage& received) override
    {
        return Note(received, true);
    }

    bool Note(const zrReceivedMessage& received, bool bOutOfOrder)
    {
        if (!pSession || !received.getMessage() || !received.getConnection())
            return false;
        const zrMessage& message = *received.getMessage();
        const auto type = std::ranges::find(kTypes, message.getType());
        const std::span<const u8> bytes = message.getBytes();
        if (type == kTypes.end() || bytes.size() > 0xFFFF)
            return false;
        const u8 uiSender = pSession->SenderIndex(*received.getConnection());
        std::vector<u8> input = {u8(uiSender | (bHost ? 4 : 0) | (bOutOfOrder ? 8 : 0)),
                                 u8(type - kTypes.begin()), u8(bytes.size() >> 8),
                                 u8(bytes.size())};
        input.insert(input.end(), bytes.begin(), bytes.end());
        seeds.push_back(std::move(input));
        return false;
    }

    bool bHost;
    std::vector<std::vector<u8>>& seeds;
    Session* pSession = nullptr;
};

} // namespace

std::vector<std::vector<u8>> FuzzSessionSeeds()
{
    SetUpOnce();
    std::vector<std::vector<u8>> seeds;
    Recorder toHost(true, seeds);
    Recorder toJoined(false, seeds);
    Session session(&toHost, &toJoined);
    toHost.pSession = toJoined.pSession = &session;
    // Some play: the member moves a ball of its own, says something to all, and drops the ball.
    NWReplicaCollection& replicas = session.Member().collection;
    Ball ball{{0, 2, 3}, 4, 5};
    const ReplicaDataHandle hBall =
        replicas.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    CompressibleFieldDesc field{};
    field.uiType = kCompressibleField_UInt32;
    for (u32 i = 0; i < 10; ++i) {
        ball = {{float(i), 2, 3}, 4 + i, 5 + i};
        replicas.SetLocalReplicaField(hBall, 0, ball.afPos);
        replicas.SetLocalReplicaField(hBall, 1, &ball.uiColour);
        replicas.SetLocalReplicaField(hBall, 2, &ball.uiCounter);
        session.Member().session->Send(5, &field, 1, &i, true);
        session.Run(10);
    }
    replicas.DestroyLocalReplica(hBall);
    session.Run(kFramesAfterInput);
    return seeds;
}

void FuzzSession(std::span<const u8> input)
{
    SetUpOnce();
    Session session;
    size_t uiAt = 0;
    for (size_t uiMessage = 0; uiMessage < kMaxMessages && input.size() - uiAt >= 4; ++uiMessage) {
        const u8 uiWho = input[uiAt];
        const u16 uiType = kTypes[input[uiAt + 1] % kTypes.size()];
        const size_t uiSize =
            std::min<size_t>(input.size() - uiAt - 4, u16(input[uiAt + 2] << 8 | input[uiAt + 3]));
        const std::span<const u8> body = input.subspan(uiAt + 4, uiSize);
        uiAt += 4 + uiSize;

        // Bit 3: out of order; bit 2: to the host rather than the joined console; the low bits:
        // who sends it.
        Console& receiver = uiWho & 4 ? session.Host() : session.Joined();
        Console* const senders[3] = {&session.Host(), &session.Member(), nullptr};
        Console* pSender = senders[(uiWho & 3) % 3];
        if (pSender == &receiver)
            pSender = &session.Member();
        const zrReference<zrConnection> from = session.From(receiver, pSender);
        const zrReference<zrMessage> message(new zrMessage(uiType, body.data(), u32(body.size())));
        const bool bOutOfOrder = uiWho & 8;
        const zrReceivedMessage received(message, from, bOutOfOrder);
        (void)(bOutOfOrder ? receiver.session->acceptOutOfOrder(received)
                           : receiver.session->accept(received));
        session.Run(kFramesAfterMessage);
    }
    session.Run(kFramesAfterInput);
    for (Console* pConsole : {&session.Host(), &session.Member(), &session.Joined()}) {
        if (pConsole->session->getNumPeers() > NWSession::kMaxPlayers)
            Fuzz::Fault("a session holds more peers than it has room for");
    }
}
