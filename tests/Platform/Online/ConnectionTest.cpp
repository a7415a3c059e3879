#include "Platform/OS/OSKernel.h"
#include "Platform/Online/zrNetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const zrSecurityID kGameID{{1, 2, 3, 4, 5, 6, 7, 8}};
const zrSecurityKey kGameKey{{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}};

/// What reached one console: connection news and messages, in order.
struct Recorder : zrConnectionListener, zrDispatchInterceptor {
    std::vector<std::string> log;
    std::vector<zrReceivedMessage> received;
    std::function<void()> onEvent;
    bool bConsume = true;
    std::string name = "first";

    void onConnect(zrReference<zrConnection>) override { Note("connect"); }
    void onConnectFailed(zrReference<zrConnection>) override { Note("connect failed"); }
    void onDisconnect(zrReference<zrConnection>) override { Note("disconnect"); }
    bool accept(const zrReceivedMessage& message) override
    {
        received.push_back(message);
        Note(name + " " + std::to_string(message.getMessage()->getType()));
        return bConsume;
    }
    bool acceptOutOfOrder(const zrReceivedMessage& message) override
    {
        received.push_back(message);
        Note("unordered " + std::to_string(message.getMessage()->getType()));
        return true;
    }
    void Note(const std::string& text)
    {
        log.push_back(text);
        if (onEvent)
            onEvent();
    }
};

/// Two consoles on loopback, each on a free port, under the virtual clock.
class Consoles : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSKernel::UseVirtualClock(true);
        for (zrNetImpl* pNet : {&a, &b}) {
            zrNetStartParams params;
            params.m_gamePort = 0;
            params.m_acceptOutOfOrder = true;
            ASSERT_TRUE(pNet->start(params));
            EXPECT_EQ(pNet->getStatus(), ZR_NET_PENDING);
            pNet->pump();
            ASSERT_EQ(pNet->getStatus(), ZR_NET_DONE);
        }
        a.getConnectionStore().registerDispatchInterceptor(&ra);
        b.getConnectionStore().registerDispatchInterceptor(&rb);
    }
    void TearDown() override
    {
        a.stop();
        b.stop();
        OSKernel::UseVirtualClock(false);
    }

    /// Frames of 10 ms: receive, dispatch, send on each console that is still answering.
    void Run(int iFrames, bool bAnswerB = true)
    {
        for (int i = 0; i < iFrames; ++i) {
            OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(10));
            for (zrNetImpl* pNet : {&a, &b}) {
                if (pNet == &b && !bAnswerB)
                    continue;
                EXPECT_TRUE(pNet->receiveAll());
                pNet->dispatchAll();
                pNet->getSocketRouter().getQoSProbe()->pump();
                EXPECT_TRUE(pNet->sendAll());
            }
        }
    }

    zrReference<zrConnection> Connect(bool bRegisterOnB = true)
    {
        EXPECT_TRUE(a.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey));
        if (bRegisterOnB) {
            EXPECT_TRUE(b.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey));
        }
        zrReference<zrConnection> connection =
            a.getConnectionStore().create(b.getLocalCommonAddr(), kGameID);
        connection->registerListener(&ra);
        EXPECT_TRUE(connection->connect());
        EXPECT_EQ(connection->getStatus(), ZR_CONNECTING);
        Run(10);
        return connection;
    }

    zrNetImpl a, b;
    Recorder ra, rb;
};

} // namespace

TEST_F(Consoles, ConnectUnderARegisteredKeyAndCarryEveryKindOfMessage)
{
    const zrReference<zrConnection> ab = Connect();
    ASSERT_EQ(ab->getStatus(), ZR_CONNECTED);
    EXPECT_EQ(ra.log, (std::vector<std::string>{"connect"}));
    // The store hands back the live connection rather than a second one.
    EXPECT_EQ(a.getConnectionStore().create(b.getLocalCommonAddr(), kGameID), ab);

    std::vector<u8> big(60'000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = u8(i * 7 + i / 251);
    ASSERT_TRUE(
        ab->send(zrReference<zrMessage>(new zrMessage(40, big.data(), u32(big.size()))), true));
    ASSERT_TRUE(ab->send(zrReference<zrMessage>(new zrMessage(41, "x", 1)), false));
    ASSERT_TRUE(ab->send(zrReference<zrMessage>(new zrMessage(32, "y", 1)), false));
    EXPECT_FALSE(ab->send(nullptr, true));
    Run(5);

    ASSERT_EQ(rb.received.size(), 3u);
    EXPECT_EQ(rb.received[0].getMessage()->getType(), 40);
    const auto bytes = rb.received[0].getMessage()->getBytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), big.begin(), big.end()));
    EXPECT_FALSE(rb.received[0].isOutOfOrder());
    int iUnordered = 0;
    for (const auto& message : rb.received)
        iUnordered += message.isOutOfOrder() ? message.getMessage()->getType() : 0;
    EXPECT_EQ(iUnordered, 32);
    // B's side of the link names A.
    EXPECT_EQ(*rb.received[0].getConnection()->getAddress(), *a.getLocalCommonAddr());
}

// "Any address" names no console: datagrams sent there are answered from loopback, which the
// sender does not know for its peer.
TEST_F(Consoles, ConsolesThatListenOnEveryAddressAreReachedAtTheAddressesThatTheyGive)
{
    for (zrNetImpl* pNet : {&a, &b}) {
        pNet->stop();
        zrNetStartParams params;
        params.m_gamePort = 0;
        params.m_bindAddress = INADDR_ANY;
        ASSERT_TRUE(pNet->start(params));
        pNet->pump();
        ASSERT_EQ(pNet->getStatus(), ZR_NET_DONE);
        EXPECT_NE(pNet->getLocalCommonAddr()->getPublicIP(), u32{INADDR_ANY});
    }
    EXPECT_EQ(Connect()->getStatus(), ZR_CONNECTED);
}

TEST_F(Consoles, AConsoleWithoutTheKeyIsRefused)
{
    const zrReference<zrConnection> ab = Connect(false);
    EXPECT_EQ(ab->getStatus(), ZR_DISCONNECTED);
    EXPECT_EQ(ra.log, (std::vector<std::string>{"connect failed"}));
    EXPECT_TRUE(rb.received.empty());
}

TEST_F(Consoles, KeyRegistrationsAreCounted)
{
    zrSecurityKeyMap& keys = b.getSocketRouter().getKeyMap();
    EXPECT_TRUE(keys.registerKey(kGameID, kGameKey));
    EXPECT_FALSE(keys.registerKey(kGameID, zrSecurityKey{}));
    keys.unregisterKey(kGameID);
    EXPECT_FALSE(keys.accepts(kGameID, kGameKey));
    // A second registration keeps the id through one unregistration: B still admits A.
    const zrReference<zrConnection> ab = Connect();
    EXPECT_TRUE(b.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey));
    b.getSocketRouter().getKeyMap().unregisterKey(kGameID);
    EXPECT_TRUE(keys.accepts(kGameID, kGameKey));
    EXPECT_EQ(ab->getStatus(), ZR_CONNECTED);
}

TEST_F(Consoles, InterceptorsAreAskedInTurnAndMayLeaveWhileAsked)
{
    const zrReference<zrConnection> ab = Connect();
    Recorder second;
    second.name = "second";
    b.getConnectionStore().registerDispatchInterceptor(&second);
    rb.bConsume = false;
    ASSERT_TRUE(ab->send(zrReference<zrMessage>(new zrMessage(50, false)), true));
    Run(3);
    EXPECT_EQ(rb.log, (std::vector<std::string>{"first 50"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"second 50"}));

    // The first leaves while being asked, taking the second with it: nobody else is asked.
    rb.onEvent = [&] {
        b.getConnectionStore().unregisterDispatchInterceptor(&rb);
        b.getConnectionStore().unregisterDispatchInterceptor(&second);
    };
    ASSERT_TRUE(ab->send(zrReference<zrMessage>(new zrMessage(51, false)), true));
    Run(3);
    EXPECT_EQ(second.log.size(), 1u);
}

TEST_F(Consoles, ASelfConnectionStartsConnectingAndDeliversToItself)
{
    a.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey);
    const zrReference<zrConnection> self =
        a.getConnectionStore().create(a.getLocalCommonAddr(), kGameID);
    self->registerListener(&ra);
    ASSERT_TRUE(self->connect());
    EXPECT_EQ(self->getStatus(), ZR_CONNECTING);
    EXPECT_TRUE(ra.log.empty()); // news comes only inside dispatch
    a.dispatchAll();
    EXPECT_EQ(self->getStatus(), ZR_CONNECTED);
    ASSERT_TRUE(self->send(zrReference<zrMessage>(new zrMessage(12, "h", 1)), true));
    a.dispatchAll();
    EXPECT_EQ(ra.log, (std::vector<std::string>{"connect", "first 12"}));
    EXPECT_EQ(ra.received.at(0).getConnection(), self);
}

TEST_F(Consoles, DisconnectingEndsEvenWhenThePeerIsSilent)
{
    const zrReference<zrConnection> ab = Connect();
    ASSERT_EQ(ab->getStatus(), ZR_CONNECTED);
    ab->disconnect();
    EXPECT_EQ(ab->getStatus(), ZR_DISCONNECTING);
    Run(50, false);
    EXPECT_EQ(ab->getStatus(), ZR_DISCONNECTING);
    Run(60, false);
    EXPECT_EQ(ab->getStatus(), ZR_DISCONNECTED);
    EXPECT_EQ(ra.log.back(), "disconnect");
}

TEST_F(Consoles, StoppingEndsEveryConnectionAtOnce)
{
    const zrReference<zrConnection> ab = Connect();
    a.stop();
    EXPECT_EQ(a.getStatus(), ZR_NET_STOPPED);
    EXPECT_EQ(ab->getStatus(), ZR_DISCONNECTED);
    EXPECT_FALSE(ab->send(zrReference<zrMessage>(new zrMessage(40, false)), true));
}

namespace {

struct QoSResults : zrQoSListener {
    struct Result {
        u32 uiLatencyMs;
        std::string data;
        bool bDisabled;
    };
    std::vector<Result> results;
    void onQoSResult(const zrCommonAddr&, u32 uiLatencyMs, std::span<const u8> data,
                     bool bDisabled) override
    {
        results.push_back({uiLatencyMs, std::string(data.begin(), data.end()), bDisabled});
    }
};

} // namespace

TEST_F(Consoles, ProbesMeasureTheWayAndOnlyTheirOwnSessionsKeyLearnsTheListenersData)
{
    constexpr u64 kSession = 7;
    const zrSecurityKey key{{1, 2, 3}};
    const zrSecurityKey otherKey{{1, 2, 4}};
    QoSResults listener;
    zrQoSProbe& prober = *a.getSocketRouter().getQoSProbe();
    ASSERT_TRUE(prober.probe(*b.getLocalCommonAddr(), kSession, key, &listener));
    Run(2);
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_TRUE(listener.results[0].bDisabled); // B does not answer probes yet

    b.getSocketRouter().getKeyMap().registerKey(zrSecurityID::fromSessionId(kSession), key);
    b.getSocketRouter().getQoSProbe()->listen(kSession, "room", 4);
    struct Case {
        u64 uiSession;
        const zrSecurityKey* pKey;
        bool bAnswered;
    };
    // Another session's probe, or one with a wrong key, hears only that B does not answer it.
    for (const Case c : {Case{kSession, &key, true}, Case{kSession + 1, &key, false},
                         Case{kSession, &otherKey, false}}) {
        listener.results.clear();
        ASSERT_TRUE(prober.probe(*b.getLocalCommonAddr(), c.uiSession, *c.pKey, &listener, 3));
        Run(2);
        ASSERT_EQ(listener.results.size(), 1u) << c.uiSession;
        EXPECT_EQ(listener.results[0].bDisabled, !c.bAnswered) << c.uiSession;
        EXPECT_EQ(listener.results[0].data, c.bAnswered ? "room" : "") << c.uiSession;
        EXPECT_LE(listener.results[0].uiLatencyMs, 20u);
        Run(100); // B answers one address a few times a second
    }

    // A console that has gone gives no answer: after the timeout the probe counts as disabled.
    const zrCommonAddr gone = *b.getLocalCommonAddr();
    b.stop();
    listener.results.clear();
    ASSERT_TRUE(prober.probe(gone, kSession, key, &listener));
    Run(150, false);
    EXPECT_EQ(listener.results.size(), 0u);
    Run(60, false);
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_TRUE(listener.results[0].bDisabled);
    EXPECT_EQ(listener.results[0].uiLatencyMs, zrQoSProbe::kTimeoutMs);
}

namespace {

/// A plain UDP socket on loopback, as anyone on the machine may open: it sends what it is told
/// to a console's game port and reads what comes back.
class Outsider {
public:
    Outsider()
    {
        miSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(miSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~Outsider() { close(miSocket); }
    Outsider(const Outsider&) = delete;
    Outsider& operator=(const Outsider&) = delete;

    void Send(const zrNetImpl& to, const std::vector<u8>& datagram) const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(to.getLocalCommonAddr()->getPublicPort());
        EXPECT_EQ(sendto(miSocket, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  ssize_t(datagram.size()));
    }
    /// The sizes of the datagrams that have come back.
    std::vector<size_t> Answers() const
    {
        std::vector<size_t> sizes;
        u8 buffer[2048];
        for (ssize_t iSize; (iSize = recv(miSocket, buffer, sizeof buffer, 0)) >= 0;)
            sizes.push_back(size_t(iSize));
        return sizes;
    }

private:
    int miSocket = -1;
};

} // namespace

// ENet cannot take a datagram larger than 4096 bytes and fails the call that reads one, as it
// would fail for a broken socket. A stream of them from anyone is junk: every pass still
// succeeds, and the link goes on carrying messages both ways.
TEST_F(Consoles, DatagramsTooLargeForTheWireAreDroppedAndTheLinkGoesOn)
{
    const zrReference<zrConnection> ab = Connect();
    ASSERT_EQ(ab->getStatus(), ZR_CONNECTED);
    Outsider outsider;
    for (const size_t uiSize : {size_t(4097), size_t(4096), size_t(9000), size_t(65000)}) {
        for (int i = 0; i < 59; ++i) {
            outsider.Send(b, std::vector<u8>(uiSize, u8(i)));
            outsider.Send(a, std::vector<u8>(uiSize, u8(i)));
        }
        Run(3); // every pass must succeed
        ASSERT_TRUE(ab->send(zrReference<zrMessage>(new zrMessage(50, "z", 1)), true)) << uiSize;
        rb.received.clear();
        Run(3);
        ASSERT_EQ(rb.received.size(), 1u) << uiSize;
        EXPECT_EQ(rb.received[0].getMessage()->getType(), 50) << uiSize;
    }
    EXPECT_EQ(ab->getStatus(), ZR_CONNECTED);
    EXPECT_EQ(ra.log, (std::vector<std::string>{"connect"}));
}

// Anyone may probe a console that listens, with or without the key: the answers to one address
// come a few a second at most, and none is larger than its probe, however much data the listener
// offers.
TEST_F(Consoles, ProbesFromOneAddressGetAFewAnswersASecondNoneLargerThanTheProbe)
{
    constexpr u64 kSession = 9;
    const zrSecurityKey key{{4, 5, 6}};
    b.getSocketRouter().getKeyMap().registerKey(zrSecurityID::fromSessionId(kSession), key);
    const std::string offered(100, 'd');
    b.getSocketRouter().getQoSProbe()->listen(kSession, offered.data(), u32(offered.size()));

    // A probe written from its layout: "ZRQS", kind 1, sequence, session id, key.
    std::vector<u8> probe = {'Z', 'R', 'Q', 'S', 1, 0, 0, 0, 1};
    for (int i = 7; i >= 0; --i)
        probe.push_back(u8(kSession >> (8 * i)));
    probe.insert(probe.end(), key.m_bytes.begin(), key.m_bytes.end());
    ASSERT_EQ(probe.size(), 33u);
    Outsider outsider;
    const auto answersTo = [&](int iProbes) {
        for (int i = 0; i < iProbes; ++i)
            outsider.Send(b, probe);
        Run(2);
        return outsider.Answers();
    };
    const std::vector<size_t> burst = answersTo(40);
    EXPECT_EQ(burst.size(), 4u);
    for (const size_t uiSize : burst)
        EXPECT_EQ(uiSize, 33u); // 12 bytes of answer and the first 21 of the data
    EXPECT_TRUE(answersTo(40).empty());
    Run(50); // half a second: two more answers
    EXPECT_EQ(answersTo(40).size(), 2u);

    // The console's own prober is told the data that fits.
    QoSResults listener;
    Run(100);
    ASSERT_TRUE(a.getSocketRouter().getQoSProbe()->probe(*b.getLocalCommonAddr(), kSession, key,
                                                         &listener));
    Run(2);
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_FALSE(listener.results[0].bDisabled);
    EXPECT_EQ(listener.results[0].data, offered.substr(0, 21));
}

TEST_F(Consoles, ReliableMessagesArriveWholeAndInOrderDespiteLossAndReordering)
{
    const zrReference<zrConnection> ab = Connect();
    ASSERT_EQ(ab->getStatus(), ZR_CONNECTED);
    a.setLossStage(11, 0.2f, 0.2f);
    b.setLossStage(12, 0.2f, 0.2f);
    constexpr u32 kCount = 120;
    for (u32 i = 0; i < kCount; ++i) {
        std::vector<u8> payload(1 + (i * 37) % 3000, u8(i));
        ASSERT_TRUE(ab->send(
            zrReference<zrMessage>(new zrMessage(40, payload.data(), u32(payload.size()))), true));
        ASSERT_TRUE(ab->send(zrReference<zrMessage>(new zrMessage(32, &i, 4)), false));
        Run(1);
    }
    Run(1000);
    std::vector<u32> reliable;
    std::vector<u32> unordered;
    for (const auto& received : rb.received) {
        const zrMessage& message = *received.getMessage();
        if (message.getType() == 40) {
            EXPECT_EQ(message.getPayloadSize(), 1 + (reliable.size() * 37) % 3000);
            reliable.push_back(message.getPayload()[0]);
        } else {
            u32 v = 0;
            std::memcpy(&v, message.getPayload(), 4);
            unordered.push_back(v);
        }
    }
    ASSERT_EQ(reliable.size(), kCount);
    for (u32 i = 0; i < kCount; ++i)
        EXPECT_EQ(reliable[i], u8(i));
    // Unreliable messages may be lost and may overtake each other.
    EXPECT_LT(unordered.size(), kCount);
    EXPECT_FALSE(std::is_sorted(unordered.begin(), unordered.end()));
    EXPECT_EQ(ab->getStatus(), ZR_CONNECTED);
}

namespace {

/// A console in a child process, which `serve` runs there, writing the console's port to the pipe
/// that it is given. Killed at the end.
class ChildConsole {
public:
    explicit ChildConsole(void (*serve)(int iPipe))
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        miPid = fork();
        if (miPid == 0) {
            close(pipeFds[0]);
            serve(pipeFds[1]);
            _exit(0);
        }
        close(pipeFds[1]);
        if (read(pipeFds[0], &muiPort, sizeof muiPort) != sizeof muiPort)
            muiPort = 0;
        close(pipeFds[0]);
    }
    ~ChildConsole()
    {
        if (miPid > 0) {
            kill(miPid, SIGKILL);
            waitpid(miPid, nullptr, 0);
        }
    }
    ChildConsole(const ChildConsole&) = delete;
    ChildConsole& operator=(const ChildConsole&) = delete;

    [[nodiscard]] u16 Port() const { return muiPort; }

private:
    int miPid = -1;
    u16 muiPort = 0;
};

/// A console in a child process, on the real clock, that answers only every 100 ms, as a busy
/// machine would.
class SlowConsole : public ChildConsole {
public:
    SlowConsole() : ChildConsole(Serve) {}

private:
    [[noreturn]] static void Serve(int iPipe)
    {
        zrNetImpl net;
        zrNetStartParams params;
        params.m_gamePort = 0;
        if (!net.start(params))
            _exit(1);
        net.pump();
        (void)net.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey);
        const u16 uiPort = net.getLocalCommonAddr()->getPublicPort();
        if (write(iPipe, &uiPort, sizeof uiPort) != sizeof uiPort)
            _exit(1);
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            (void)net.receiveAll();
            net.dispatchAll();
            (void)net.sendAll();
        }
        _exit(0);
    }
};

} // namespace

// On the virtual clock the console races ahead of the other, which answers in real time: alone in
// its process, it waits for the answer, so that the pass which sees the connection made, or
// ended, is the first one after the request went out, however slowly the other answers.
TEST(AloneOnTheVirtualClock, AConnectionIsMadeAndEndedInThePassAfterItsRequest)
{
    const SlowConsole other;
    ASSERT_NE(other.Port(), 0);
    OSKernel::UseVirtualClock(true);
    zrNetImpl net;
    zrNetStartParams params;
    params.m_gamePort = 0;
    ASSERT_TRUE(net.start(params));
    net.pump();
    ASSERT_TRUE(net.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey));
    const zrReference<zrConnection> connection = net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, other.Port())), kGameID);
    ASSERT_TRUE(connection->connect());
    EXPECT_TRUE(net.sendAll());
    EXPECT_TRUE(net.receiveAll());
    EXPECT_EQ(connection->getStatus(), ZR_CONNECTED);
    net.dispatchAll();

    connection->disconnect();
    EXPECT_TRUE(net.sendAll());
    EXPECT_TRUE(net.receiveAll());
    EXPECT_EQ(connection->getStatus(), ZR_DISCONNECTED);
    net.stop();
    OSKernel::UseVirtualClock(false);
}

namespace {

/// A console in a child process of its own, forked before the test's console starts: on the
/// virtual clock it keeps step with whoever links to it, its frames take `kFrameMs` of real time,
/// and in each it sends the number of its pass on the first link that spoke to it.
class SteppingConsole : public ChildConsole {
public:
    static constexpr u16 kPassType = 2;
    static constexpr int kFrameMs = 250;

    SteppingConsole() : ChildConsole(Serve) {}

private:
    struct FirstSpeaker : zrDispatchInterceptor {
        zrReference<zrConnection> link;
        bool accept(const zrReceivedMessage& message) override
        {
            if (!link)
                link = message.getConnection();
            return true;
        }
    };

    [[noreturn]] static void Serve(int iPipe)
    {
        OSKernel::UseVirtualClock(true);
        zrNetImpl net;
        zrNetStartParams params;
        params.m_gamePort = 0;
        if (!net.start(params))
            _exit(1);
        net.pump();
        (void)net.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey);
        FirstSpeaker first;
        net.getConnectionStore().registerDispatchInterceptor(&first);
        const u16 uiPort = net.getLocalCommonAddr()->getPublicPort();
        if (write(iPipe, &uiPort, sizeof uiPort) != sizeof uiPort)
            _exit(1);
        for (u32 uiPass = 0; uiPass < 400; ++uiPass) {
            OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(16));
            (void)net.receiveAll();
            net.dispatchAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
            if (first.link)
                (void)first.link->send(
                    zrReference<zrMessage>(new zrMessage(kPassType, &uiPass, sizeof uiPass)), true);
            (void)net.sendAll();
        }
        _exit(0);
    }
};

/// A console in a child process on the real clock, which keeps no step: once told through its
/// pipe, it links to the console at `uiPort` and then only answers the wire.
class SilentLinker {
public:
    explicit SilentLinker(u16 uiPort)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        miPid = fork();
        if (miPid == 0) {
            close(pipeFds[1]);
            Serve(pipeFds[0], uiPort);
        }
        close(pipeFds[0]);
        miPipe = pipeFds[1];
    }
    ~SilentLinker()
    {
        if (miPipe >= 0)
            close(miPipe);
        if (miPid > 0) {
            kill(miPid, SIGKILL);
            waitpid(miPid, nullptr, 0);
        }
    }
    SilentLinker(const SilentLinker&) = delete;
    SilentLinker& operator=(const SilentLinker&) = delete;

    void Link()
    {
        const u8 go = 1;
        EXPECT_EQ(write(miPipe, &go, 1), 1);
    }

private:
    [[noreturn]] static void Serve(int iPipe, u16 uiPort)
    {
        u8 go = 0;
        if (read(iPipe, &go, 1) != 1)
            _exit(0);
        zrNetImpl net;
        zrNetStartParams params;
        params.m_gamePort = 0;
        if (!net.start(params))
            _exit(1);
        net.pump();
        (void)net.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey);
        const zrReference<zrConnection> link = net.getConnectionStore().create(
            zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, uiPort)), kGameID);
        (void)link->connect();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            (void)net.receiveAll();
            net.dispatchAll();
            (void)net.sendAll();
        }
    }

    int miPid = -1;
    int miPipe = -1;
};

} // namespace

// Two consoles keep step while a third, which keeps none, links to one of them: that one waits
// out its bound for the newcomer's step, so its own step ends late, after a bound that the other
// console began a little later still. The other console still waits for it: every message comes in
// the same pass after the one it was sent in.
TEST(AloneOnTheVirtualClock, AConsoleHeldUpByOneThatKeepsNoStepIsStillWaitedFor)
{
    const SteppingConsole other;
    ASSERT_NE(other.Port(), 0);
    SilentLinker stranger(other.Port());
    OSKernel::UseVirtualClock(true);
    zrNetImpl net;
    zrNetStartParams params;
    params.m_gamePort = 0;
    ASSERT_TRUE(net.start(params));
    net.pump();
    ASSERT_TRUE(net.getSocketRouter().getKeyMap().registerKey(kGameID, kGameKey));
    Recorder recorder;
    net.getConnectionStore().registerDispatchInterceptor(&recorder);
    const zrReference<zrConnection> link = net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, other.Port())), kGameID);
    ASSERT_TRUE(link->connect());

    // (this console's pass, the other's pass in which the message was sent)
    std::vector<std::pair<u32, u32>> heard;
    u32 uiPass = 0;
    recorder.onEvent = [&] {
        if (recorder.received.empty())
            return;
        u32 uiTheirs = 0;
        std::memcpy(&uiTheirs, recorder.received.back().getMessage()->getPayload(), 4);
        recorder.received.clear();
        heard.emplace_back(uiPass, uiTheirs);
    };
    constexpr u32 kPassesBefore = 3, kPassesAfter = 4;
    bool bLinked = false, bSpoke = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (; std::chrono::steady_clock::now() < until; ++uiPass) {
        OSKernel::AdvanceVirtualClock(OSPeekTime() + OSMillisecondsToTicks(16));
        EXPECT_TRUE(net.receiveAll());
        net.dispatchAll();
        if (!bSpoke && link->getStatus() == ZR_CONNECTED)
            bSpoke = link->send(zrReference<zrMessage>(new zrMessage(1, "a", 1)), true);
        if (!bLinked && heard.size() >= kPassesBefore) {
            stranger.Link();
            bLinked = true;
        }
        EXPECT_TRUE(net.sendAll());
        if (bLinked && heard.back().second >= heard[kPassesBefore - 1].second + kPassesAfter + 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(bLinked);
    ASSERT_GE(heard.size(), kPassesBefore + kPassesAfter);
    for (const auto& [uiOurs, uiTheirs] : heard)
        EXPECT_EQ(uiOurs - uiTheirs, heard[0].first - heard[0].second)
            << "pass " << uiOurs << " heard the other's pass " << uiTheirs;
    net.stop();
    OSKernel::UseVirtualClock(false);
}
