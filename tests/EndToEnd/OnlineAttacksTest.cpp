// The sample's pair plays on while a stranger on the same machine throws at its game ports what
// anyone may send them.

#include "EndToEnd/PairRun.h"
#include "Platform/Online/zrConnection.h"
#include "Platform/Online/zrGameInfo.h"
#include "Platform/Online/zrLANDiscovery.h"
#include "Platform/Online/zrMessage.h"
#include "Platform/Online/zrNetImpl.h"

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

/// Sends, every 10 ms until told to stop, a datagram too large for the wire and a quality probe
/// of a session nobody has to each port given, from a socket of its own; keeps the sizes of what
/// comes back.
class Flood {
public:
    explicit Flood(std::vector<u16> ports) : mPorts(std::move(ports))
    {
        miSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        mThread = std::thread([this] { Run(); });
    }
    ~Flood() { Stop(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void Stop()
    {
        mbStop = true;
        if (mThread.joinable())
            mThread.join();
        if (miSocket >= 0)
            close(miSocket);
        miSocket = -1;
    }
    [[nodiscard]] u32 Sent() const { return muiSent; }
    [[nodiscard]] const std::vector<size_t>& Answers() const { return mAnswers; }

    static constexpr size_t kTooLarge = 4097;
    static constexpr size_t kProbeSize = 33;

private:
    void Run()
    {
        const std::vector<u8> junk(kTooLarge, 0xA5);
        // "ZRQS", kind 1, a sequence, a session id and a key that nobody holds.
        std::vector<u8> probe = {'Z', 'R', 'Q', 'S', 1};
        probe.resize(kProbeSize, 0x5A);
        const std::vector<const std::vector<u8>*> datagrams = {&junk, &probe};
        u8 answer[2048];
        while (!mbStop) {
            for (const u16 uiPort : mPorts) {
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(uiPort);
                for (const std::vector<u8>* pDatagram : datagrams) {
                    if (sendto(miSocket, pDatagram->data(), pDatagram->size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                        ++muiSent;
                }
            }
            for (ssize_t iSize; (iSize = recv(miSocket, answer, sizeof answer, 0)) >= 0;)
                mAnswers.push_back(size_t(iSize));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::vector<u16> mPorts;
    int miSocket = -1;
    std::atomic<bool> mbStop = false;
    std::atomic<u32> muiSent = 0;
    std::vector<size_t> mAnswers;
    std::thread mThread;
};

/// A stranger on an address of its own (127.0.0.2) that has learnt the game's key from the host's
/// answer to a LAN search, as anyone on the network can. It keeps nine connections asking the host
/// to join, again every second, and never finishes a join: each connection that the host lets go
/// is replaced at once by a new one.
class Squatter {
public:
    static constexpr u32 kLoopback = 0x7F000001, kOwnAddress = 0x7F000002;
    static constexpr size_t kConnections = 9;

    bool LearnTheKey(u16 uiLanPort)
    {
        mGame = FindGameOnLan(uiLanPort);
        if (!mGame)
            return false;
        return true;
    }
    /// One round: replaces the connections let go, asks again where a second has passed.
    void Pump(u16 uiHostPort)
    {
        for (Slot& slot : mSlots) {
            if (!slot.net || slot.link->getStatus() == ZR_DISCONNECTED) {
                muiReplaced += slot.net != nullptr;
                slot = {};
                slot.net = std::make_unique<zrNetImpl>();
                zrNetStartParams params;
                params.m_gamePort = 0;
                params.m_bindAddress = kOwnAddress;
                if (!slot.net->start(params))
                    continue;
                slot.net->pump();
                (void)slot.net->getSocketRouter().getKeyMap().registerKey(mGame->m_secID,
                                                                          mGame->m_secKey);
                slot.link = slot.net->getConnectionStore().create(
                    zrReference<zrCommonAddr>(new zrCommonAddr(kLoopback, uiHostPort)),
                    mGame->m_secID);
                (void)slot.link->connect();
            }
            (void)slot.net->receiveAll();
            slot.net->dispatchAll();
            const auto now = std::chrono::steady_clock::now();
            if (slot.link->getStatus() == ZR_CONNECTED && now >= slot.nextAsk) {
                (void)slot.link->send(zrReference<zrMessage>(new zrMessage(10, false)), true);
                ++muiAsked;
                slot.nextAsk = now + std::chrono::seconds(1);
            }
            (void)slot.net->sendAll();
        }
    }
    [[nodiscard]] u32 Asked() const { return muiAsked; }
    [[nodiscard]] u32 Replaced() const { return muiReplaced; }

private:
    struct Slot {
        std::unique_ptr<zrNetImpl> net;
        zrReference<zrConnection> link;
        std::chrono::steady_clock::time_point nextAsk;
    };
    zrReference<zrGameInfo> mGame;
    std::array<Slot, kConnections> mSlots;
    u32 muiAsked = 0, muiReplaced = 0;
};

/// One engine of a pair on the local network, on the real clock, playing this many frames.
std::unique_ptr<Tarrow> OnTheRealClock(const TempDir& dir, const std::string& who, int iFrames,
                                       u16 uiLanPort, u16 uiGamePort)
{
    const std::filesystem::path input = dir.Path() / (who + ".input");
    std::ofstream(input) << "0 0 press a\n10 0 release a\n";
    std::vector<std::string> arguments = {"--headless",
                                          "--mute",
                                          "--frames",
                                          std::to_string(iFrames),
                                          "--input",
                                          input,
                                          "--net-port",
                                          std::to_string(uiGamePort),
                                          "--lan",
                                          "--lan-port",
                                          std::to_string(uiLanPort),
                                          "-Lan",
                                          who == "host" ? "-Host" : "-Join"};
    if (who != "host")
        arguments.insert(arguments.end(), {"-HostAddress", "127.0.0.1"});
    return std::make_unique<Tarrow>(arguments);
}

} // namespace

// From the moment the host lists its game (its port is in every search answer) until both have
// ended, a stranger sends each console of a pair a datagram too large for the wire and a probe,
// every 10 ms. Nobody goes off line for it: the pair plays the same game, frame for frame, as a
// pair that nobody disturbs, and what it answers the stranger is never larger than what it was
// sent.
TEST(OnlineAttacks, APairPlaysOnUnderAFloodOfOversizedDatagramsAndProbes)
{
    PairRun quiet, attacked;
    ASSERT_TRUE(quiet.Join()) << quiet.HostOut();
    std::optional<Flood> flood;
    flood.emplace(std::vector<u16>{attacked.GamePort(true), attacked.GamePort(false)});
    ASSERT_TRUE(attacked.Join()) << attacked.HostOut();
    quiet.Wait();
    attacked.Wait();
    flood->Stop();

    EXPECT_GT(flood->Sent(), 400u);
    for (const RunResult* pRun : {&attacked.host, &attacked.guest})
        EXPECT_THAT(pRun->out, testing::Not(testing::HasSubstr("cannot be reached"))) << pRun->out;
    EXPECT_THAT(attacked.host.out, testing::HasSubstr("The other player has left"));
    ExpectJoinedBeforeItsInput(attacked.guest);
    ExpectTheSameRun(quiet, attacked);
    EXPECT_FALSE(flood->Answers().empty());
    for (const size_t uiSize : flood->Answers())
        EXPECT_LE(uiSize, Flood::kProbeSize);
}

// A stranger keeps nine connections asking a host to join and never finishes, each one that the
// host lets go replaced at once. A guest from another address that asks once the stranger is
// there still joins, within the time that the host gives one joiner that never finishes (10 s),
// and plays. On the real clock, as consoles play.
TEST(OnlineAttacks, AGuestJoinsAHostWhoseJoinQueueAStrangerKeepsFull)
{
    TempDir dir;
    const u16 uiLanPort = FreePort(), uiHostPort = FreePort(), uiGuestPort = FreePort();
    const std::unique_ptr<Tarrow> host =
        OnTheRealClock(dir, "host", 60 * 20, uiLanPort, uiHostPort);
    ASSERT_TRUE(Prints(*host, "Hosting the courtyard; waiting for a second player."))
        << host->Out();
    Squatter squatter;
    ASSERT_TRUE(squatter.LearnTheKey(uiLanPort));
    const auto pumpFor = [&](std::chrono::milliseconds time, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until && !done()) {
            squatter.Pump(uiHostPort);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    pumpFor(std::chrono::seconds(2), [] { return false; });
    ASSERT_GE(squatter.Asked(), Squatter::kConnections);

    const auto asked = std::chrono::steady_clock::now();
    const std::unique_ptr<Tarrow> guest =
        OnTheRealClock(dir, "guest", 60 * 14, uiLanPort, uiGuestPort);
    pumpFor(std::chrono::seconds(20),
            [&] { return guest->Out().find("Joined the host's game") != std::string::npos; });
    const double fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const RunResult guestRun = guest->Wait();
    squatter.Pump(uiHostPort);
    const RunResult hostRun = host->Wait();
    ASSERT_EQ(guestRun.iStatus, 0) << guestRun.err;
    ASSERT_EQ(hostRun.iStatus, 0) << hostRun.err;
    EXPECT_THAT(guestRun.out, testing::HasSubstr("Joined the host's game")) << guestRun.out;
    EXPECT_LT(fSeconds, 15.0);
    EXPECT_THAT(guestRun.out,
                testing::HasSubstr("The host welcomes this console: 6 crates stand."));
    EXPECT_THAT(hostRun.out, testing::HasSubstr("Player 2 plays on the other console."));
    std::printf("%s %.1f s; the stranger asked %u times and came back %u times.\n",
                guestRun.out.find("Joined") != std::string::npos ? "The guest joined after"
                                                                 : "The guest did not join in",
                fSeconds, squatter.Asked(), squatter.Replaced());
}
