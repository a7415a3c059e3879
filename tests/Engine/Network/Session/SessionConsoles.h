#pragma once

#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"
#include "Platform/OS/OSKernel.h"
#include "Platform/OS/OSTime.h"
#include "Support/TestBallReplica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

/// One console of a test: its own network port, replica collection and game session, and a
/// record of what the session told the logic.
struct TestConsole : NWSessionOwner {
    struct LogicMessage {
        NWLogicManager eManager;
        u32 uiMessage;
        std::vector<ReplicaDataHandle> handles; ///< of messages 36 and 38
        u32 uiNetworkType = 0;                  ///< of message 41
        std::vector<u8> networkData;            ///< of message 41: the first bytes of the block
        const void* pFrom = nullptr;
        u32 uiMatchmade = 0; ///< of message 37
    };

    TestConsole();
    ~TestConsole() override;

    NWReplicaCollection& GetReplicaCollection() override { return collection; }
    [[nodiscard]] bool CanAcceptJoins() const override { return bCanAcceptJoins; }
    bool SendToLogic(NWLogicManager eManager, u32 uiMessage, void* pData) override;
    void ReportSessionError(u32 uiDetail) override { errors.push_back(uiDetail); }
    void SessionTerminated() override
    {
        session->SessionTerminated();
        collection.CleanCollection();
    }

    /// The session manager's message numbers, in order.
    [[nodiscard]] std::vector<u32> SessionMessages() const;
    /// The game this console hosts (its own address) or joins.
    [[nodiscard]] zrReference<NWGameInfo> Game() const;
    void Kill() { net.stop(); }

    zrNetImpl net;
    NWReplicaCollection collection;
    std::unique_ptr<NWSession> session;
    std::vector<LogicMessage> messages;
    std::vector<u32> errors;
    bool bCanAcceptJoins = true;
    bool bAlive = true;
};

/// A console that knows the game's key (it travels in every search result) but never joined:
/// its own network on a loopback address (127.0.0.1 unless told), linked to whom the test says.
struct Stranger {
    static constexpr u32 kLoopback = 0x7F000001;

    Stranger(const zrSecurityID& id, const zrSecurityKey& key, u32 uiAddress = kLoopback) : mID(id)
    {
        zrNetStartParams params;
        params.m_gamePort = 0;
        params.m_bindAddress = uiAddress;
        EXPECT_TRUE(net.start(params));
        net.pump();
        EXPECT_TRUE(net.getSocketRouter().getKeyMap().registerKey(id, key));
        net.getConnectionStore().registerDispatchInterceptor(&heard);
    }
    ~Stranger()
    {
        net.getConnectionStore().unregisterDispatchInterceptor(&heard);
        net.stop();
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    zrReference<zrConnection> Link(const TestConsole& console)
    {
        const zrReference<zrConnection> link =
            net.getConnectionStore().create(console.net.getLocalCommonAddr(), mID);
        EXPECT_TRUE(link->connect());
        return link;
    }
    void Pump()
    {
        (void)net.receiveAll();
        net.dispatchAll();
        (void)net.sendAll();
    }

    struct Heard : zrDispatchInterceptor {
        std::vector<u16> types;
        bool accept(const zrReceivedMessage& message) override
        {
            types.push_back(message.getMessage()->getType());
            return true;
        }
    } heard;
    zrNetImpl net;
    zrSecurityID mID;
};

/// Consoles on loopback under the virtual clock, run frame by frame in a fixed order, so that a
/// run repeats exactly.
class SessionConsoles : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    TestConsole& Add();
    /// Frames of 1/60 s: receive, dispatch, session step, send, on every console alive.
    void Run(int iFrames);
    /// Runs until `done()` or the frame limit; true when done.
    template <class Done>
    bool RunUntil(Done done, int iMaxFrames = 3000)
    {
        for (int i = 0; i < iMaxFrames; ++i) {
            if (done())
                return true;
            Run(1);
        }
        return done();
    }
    /// The first console hosts, every other joins it in turn; true when all are READY.
    bool FormSession(u32 uiCount);
    bool AllReady() const;

public:
    static constexpr u32 kBallClass = TestBallReplica::kClass;
    using Ball = TestBallReplica::Ball;
    static void RegisterBall();

protected:
    std::vector<std::unique_ptr<TestConsole>> consoles;
    zrSecurityID mGameID{{7, 7, 7, 1, 2, 3, 4, 5}};
    zrSecurityKey mGameKey{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
};
