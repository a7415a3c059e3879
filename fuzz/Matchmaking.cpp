// The matchmaking group's messages, fed to an engine whose network has started as if they had come
// from two other consoles: the engine listens for members of the group it would host, and each
// message reaches its matchmaking through a connection to one of the two, followed by a frame of
// all three. Whatever the messages hold, nothing may be read out of bounds, the group may not grow
// past its room, and between inputs the group is let go and listened for again.
//
// An input is a run of messages: u8 sender, u8 type, u16 size, then that many bytes.

#include "FuzzEngine.h"

#include "Engine/Network/NWMatchMakingStateMachine.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/Online/zrNetImpl.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr std::array<u16, 8> kTypes = {
    kNWGroupMessage_Handshake,         kNWGroupMessage_HandshakeRefused,
    kNWGroupMessage_HandshakeAccepted, kNWGroupMessage_SessionInvite,
    kNWGroupMessage_CommitmentRequest, kNWGroupMessage_CommitmentAccepted,
    kNWGroupMessage_CommitmentRefused, kNWGroupMessage_HandshakeAck,
};
constexpr size_t kMaxMessages = 32;
constexpr u32 kGroupRoom = 4;
const zrSecurityID kGroupID{{9, 9, 9, 1, 2, 3, 4, 5}};

NWMatchMakingStateMachineBC& Machine()
{
    return gpNetworkMgrPtr->mMatchMakingStateMachine;
}

/// The engine listens for the members of a group of its own.
void Listen()
{
    Machine().mAdvertisedMMSession.m_maxPlayers = kGroupRoom;
    Machine().mAdvertisedMMSession.m_numPlayers = 1;
    (void)Machine().StartTask(kNWMatchmakingTask_ListenForIncoming);
}

struct Consoles {
    Consoles()
    {
        for (auto& pNet : others) {
            pNet = std::make_unique<zrNetImpl>();
            zrNetStartParams params;
            params.m_gamePort = 0;
            if (!pNet->start(params))
                Fuzz::Fault("a console's network does not start");
            pNet->pump();
        }
    }
    void Frame(TestEngine& engine)
    {
        engine.RunFrames();
        const OSPlatformCall host;
        for (auto& pNet : others) {
            (void)pNet->receiveAll();
            pNet->dispatchAll();
            (void)pNet->sendAll();
        }
    }
    std::array<std::unique_ptr<zrNetImpl>, 2> others;
};

Consoles* gpConsoles = nullptr;

void WarmUp(TestEngine& engine)
{
    {
        // The other consoles are no part of the engine, and live on the host's heap.
        const OSPlatformCall host;
        gpConsoles = new Consoles;
    }
    gpNetworkMgrPtr->miDesiredMode = kNWConnectivityMode_AdHoc;
    gpNetworkMgrPtr->StartNetwork(false, false, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!engine.RunUntil([] {
            return gpNetworkMgrPtr->mConnectionStateMachine.mTask == kNWConnectionTask_Connected;
        }))
        Fuzz::Fault("the engine's network never starts");
    Listen();
    engine.RunFrames(2);
}

TestEngine& Engine()
{
    static TestEngine* spEngine = [] {
        HostOptions options;
        options.uiNetPort = 0;
        auto* pEngine = new TestEngine(options);
        pEngine->RunFrames(90);
        WarmUp(*pEngine);
        return pEngine;
    }();
    return *spEngine;
}

} // namespace

void FuzzMatchmaking(std::span<const u8> input)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Engine();
    NWMatchMakingStateMachineBC& machine = Machine();
    zrConnectionStore& store = zrNetImpl::getInstance().getConnectionStore();
    size_t uiAt = 0;
    for (size_t uiMessage = 0; uiMessage < kMaxMessages && input.size() - uiAt >= 4; ++uiMessage) {
        zrNetImpl& sender = *gpConsoles->others[input[uiAt] & 1];
        const u16 uiType = kTypes[input[uiAt + 1] % kTypes.size()];
        const size_t uiSize =
            std::min<size_t>(input.size() - uiAt - 4, u16(input[uiAt + 2] << 8 | input[uiAt + 3]));
        const std::span<const u8> body = input.subspan(uiAt + 4, uiSize);
        uiAt += 4 + uiSize;

        const zrReference<zrConnection> from = store.create(sender.getLocalCommonAddr(), kGroupID);
        const zrReference<zrMessage> message(new zrMessage(uiType, body.data(), u32(body.size())));
        (void)machine.accept(zrReceivedMessage(message, from, false));
        gpConsoles->Frame(engine);
        if (machine.mAdvertisedMMSession.m_numPlayers > kGroupRoom)
            Fuzz::Fault("the group holds more players than it has room for");
    }
    machine.Terminate();
    machine.Init();
    Listen();
    gpConsoles->Frame(engine);
}
