// The sample's pair plays on while a stranger on the same machine throws at its game ports what
// anyone may send them.

#include "EndToEnd/PairRun.h"

#include <gmock/gmock.h>

#include <atomic>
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
