/*
 * Runs several game consoles in one process, frame by frame. Each frame moves the virtual clock
 * on, then lets every living console, in the order it was added, receive, dispatch, update its
 * session and send. What a session tells its logic is copied into a list that tests read
 * afterwards. FormSession builds on this loop: the first console hosts, and the next one joins
 * only when those before it agree on the number of peers.
 */
#include "SessionConsoles.h"

#include <algorithm>
#include <cstring>

TestConsole::TestConsole() : session(std::make_unique<NWSession>(this, net))
{
    zrNetStartParams params;
    params.m_gamePort = 0;
    params.m_acceptOutOfOrder = true;
    EXPECT_TRUE(net.start(params));
    net.pump();
    EXPECT_EQ(net.getStatus(), ZR_NET_DONE);
    session->Init();
}

TestConsole::~TestConsole()
{
    // The session was built on net, so it goes first; left to the member destructors it would
    // still exist when net stops.
    session.reset();
    net.stop();
}

bool TestConsole::SendToLogic(NWLogicManager eManager, u32 uiMessage, void* pData)
{
    // The message number decides what pData is cast to. The contents are copied, because tests
    // read the record after the call has returned. For other numbers pData is not touched.
    LogicMessage message{eManager, uiMessage, {}};
    if (uiMessage == kNWMsg_ReplicasCreated || uiMessage == kNWMsg_ReplicasDestroyed) {
        const auto& data = *static_cast<const NetReplicaCreate_MsgData*>(pData);
        message.handles.assign(data.phReplicaHandles, data.phReplicaHandles + data.uiNumReplicas);
    }
    if (uiMessage == kNWMsg_ConnectedToPeers)
        message.uiMatchmade = *static_cast<const u32*>(pData);
    if (uiMessage == kNWMsg_NetworkData) {
        const auto& data = *static_cast<const NWNetworkData*>(pData);
        message.uiNetworkType = data.uiMessageType;
        message.pFrom = data.hFrom;
        const auto* pBytes = static_cast<const u8*>(data.pRawData);
        // Copies a fixed number of bytes, so pRawData must hold at least that many.
        message.networkData.assign(pBytes, pBytes + kNetworkDataBlockSize);
    }
    messages.push_back(std::move(message));
    return true;
}

std::vector<u32> TestConsole::SessionMessages() const
{
    std::vector<u32> numbers;
    for (const LogicMessage& message : messages) {
        if (message.eManager == NWLogicManager::Session)
            numbers.push_back(message.uiMessage);
    }
    return numbers;
}

void SessionConsoles::SetUp()
{
    OSKernel::UseVirtualClock(true);
    // The static's initialiser runs once per process, however many tests call SetUp.
    static const bool sbFactory = [] {
        zrSessionDataFactoryImpl::getInstance().setClass(
            new zrCreator<zrSessionData, NWSessionData>);
        return true;
    }();
    (void)sbFactory;
    RegisterBall();
}

void SessionConsoles::TearDown()
{
    // Consoles go while their replica classes are still registered and the clock is still virtual.
    consoles.clear();
    NWReplicaClass::UnregisterAll();
    OSKernel::UseVirtualClock(false);
}

TestConsole& SessionConsoles::Add()
{
    consoles.push_back(std::make_unique<TestConsole>());
    return *consoles.back();
}

void SessionConsoles::Run(int iFrames)
{
    for (int i = 0; i < iFrames; ++i) {
        // Takes the time to reach, not a step. The clock gains 16 ms a frame while the session is
        // told 1/60 s, so 3000 frames are 48 s on the clock.
        OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(16));
        for (const auto& pConsole : consoles) {
            if (!pConsole->bAlive)
                continue;
            (void)pConsole->net.receiveAll();
            pConsole->net.dispatchAll();
            pConsole->session->Update(kFrame);
            (void)pConsole->net.sendAll();
        }
    }
}

zrReference<NWGameInfo> TestConsole::Game() const
{
    zrReference<NWGameInfo> game(new NWGameInfo);
    // The same ID and key as the fixture's mGameID and mGameKey; change them together.
    game->m_secID = {{7, 7, 7, 1, 2, 3, 4, 5}};
    game->m_secKey = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    game->m_hostAddress = *net.getLocalCommonAddr();
    return game;
}

bool SessionConsoles::AllReady() const
{
    return std::ranges::all_of(consoles, [](const auto& p) {
        return !p->bAlive || p->session->getStatus() == ZR_SESSION_READY;
    });
}

bool SessionConsoles::FormSession(u32 uiCount)
{
    if (consoles.empty())
        Add();
    if (!consoles[0]->session->Join(consoles[0]->Game()) || !RunUntil([&] { return AllReady(); }))
        return false;
    for (u32 i = 1; i < uiCount; ++i) {
        if (consoles.size() <= i)
            Add();
        if (!consoles[i]->session->Join(consoles[0]->Game()))
            return false;
        // A console counts itself: when the third joins, i is 2 and all three must report 3.
        const u32 uiPeers = i + 1;
        if (!RunUntil([&] {
                for (u32 j = 0; j <= i; ++j) {
                    if (consoles[j]->bAlive &&
                        (consoles[j]->session->getStatus() != ZR_SESSION_READY ||
                         consoles[j]->session->getNumPeers() != uiPeers))
                        return false;
                }
                return true;
            }))
            return false;
    }
    return true;
}

void SessionConsoles::RegisterBall()
{
    ASSERT_TRUE(NWReplicaClass::IsValidDesc(TestBallReplica::Desc()));
    TestBallReplica::Register();
}
