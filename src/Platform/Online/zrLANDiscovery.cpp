/*
 * Finds games on the local network with one UDP question and one answer per host. The server
 * checks each question, serializes its current game info and sends it back to the asker; the
 * client sends a padded question, then turns each answer into a game info made by the factory.
 * Both read their sockets through the same non-blocking loop, and both treat a socket of -1 as
 * stopped. Starting a server or a search first stops the previous one, which also drops its
 * results.
 */
#include "Platform/Online/zrLANDiscovery.h"

#include "Platform/Online/zrNetImpl.h"
#include "Platform/Online/zrWire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

// A question is "ZRLQ" padded with zeros to the largest answer; the answer is "ZRLA" and the game
// info as a bit buffer. A question shorter than its answer is not answered, so that nobody can
// make a host send more than was sent to it, and one address gets a few answers a second at most.
namespace {

constexpr u8 kQuestion[4] = {'Z', 'R', 'L', 'Q'};
constexpr u8 kAnswer[4] = {'Z', 'R', 'L', 'A'};
// Sets the question's length, the largest answer and the receive buffer alike. Since a question
// always has the full 1400 bytes, an answer that fits the limit also passes the server's length
// check.
constexpr size_t kMaxDatagram = 1400;

int OpenSocket(u32 uiAddress, u16 uiPort, bool bBroadcast)
{
    const int iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (iSocket < 0)
        return -1;
    const int iOn = 1;
    if (bBroadcast)
        setsockopt(iSocket, SOL_SOCKET, SO_BROADCAST, &iOn, sizeof iOn);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(uiAddress);
    address.sin_port = htons(uiPort);
    if (bind(iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(iSocket);
        return -1;
    }
    return iSocket;
}

/// Hands every datagram waiting on the socket to `take(bytes, from)`, without waiting.
template <class Take>
void ReadDatagrams(int iSocket, Take&& take)
{
    if (iSocket < 0)
        return;
    u8 datagram[kMaxDatagram];
    for (;;) {
        sockaddr_in from{};
        socklen_t uiFromSize = sizeof from;
        const ssize_t iSize = recvfrom(iSocket, datagram, sizeof datagram, 0,
                                       reinterpret_cast<sockaddr*>(&from), &uiFromSize);
        // A negative size ends the loop, normally because nothing is waiting. An empty datagram
        // gives 0 and is still handed on, so `take` must check the length before it looks at the
        // bytes.
        if (iSize < 0)
            return;
        take(std::span<const u8>(datagram, size_t(iSize)), from);
    }
}

} // namespace

bool zrLANDiscoveryServer::start(const zrReference<zrGameInfo>& gameInfo, u32 uiAddress, u16 uiPort)
{
    stop();
    miSocket = OpenSocket(uiAddress, uiPort, false);
    mGameInfo = gameInfo;
    if (miSocket < 0)
        return false;
    // The callback holds a bare `this`, so the socket must be unregistered before the server goes;
    // `stop`, called by the destructor, does that.
    zrWire::addServedSocket(miSocket, [this] { pump(); });
    return true;
}

void zrLANDiscoveryServer::pump()
{
    ReadDatagrams(miSocket, [this](std::span<const u8> datagram, const sockaddr_in& from) {
        if (datagram.size() < sizeof kQuestion || std::memcmp(datagram.data(), kQuestion, 4) != 0 ||
            !mGameInfo)
            return;
        zrBitBuffer info;
        mGameInfo->serialize(&info);
        const auto bits = info.getData();
        // The budget is asked last, so a question refused for its size does not use up one of the
        // address's answers. An info of 200 bytes, for example, needs a question of at least 204.
        if (bits.size() + 4 > kMaxDatagram || datagram.size() < bits.size() + 4 ||
            !mAnswers.take(ntohl(from.sin_addr.s_addr)))
            return;
        std::vector<u8> answer(kAnswer, kAnswer + 4);
        answer.insert(answer.end(), bits.begin(), bits.end());
        sendto(miSocket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from),
               sizeof from);
    });
}

void zrLANDiscoveryServer::stop()
{
    if (miSocket >= 0) {
        // Unregistering comes before closing, because the system may give the same descriptor
        // number to the next socket opened.
        zrWire::removeServedSocket(miSocket);
        close(miSocket);
    }
    miSocket = -1;
    mGameInfo.release();
    mAnswers.clear();
}

bool zrLANDiscoveryClient::parseAddress(const char* szText, u32& uiAddress)
{
    in_addr address{};
    // `uiAddress` is written only when the text parses; otherwise the caller's value stays.
    if (inet_pton(AF_INET, szText, &address) != 1)
        return false;
    uiAddress = ntohl(address.s_addr);
    return true;
}

bool zrLANDiscoveryClient::search(u32 uiAddress, u16 uiPort, bool bAwaitAnswer)
{
    stop();
    // Answers to a search of this machine come back on loopback.
    miSocket = OpenSocket((uiAddress >> 24) == 127 ? INADDR_LOOPBACK : INADDR_ANY, 0, true);
    if (miSocket < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(uiAddress);
    to.sin_port = htons(uiPort);
    u8 question[kMaxDatagram] = {};
    std::memcpy(question, kQuestion, sizeof kQuestion);
    const bool bSent = sendto(miSocket, question, sizeof question, 0,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to) == sizeof question;
    mbAwaiting = bSent && bAwaitAnswer;
    return bSent;
}

void zrLANDiscoveryClient::pump()
{
    // The flag is cleared as it is read, so a search waits in one pump at most. The wait goes on
    // while nothing is found; if it ends in vain, later pumps still collect answers but no longer
    // wait.
    if (std::exchange(mbAwaiting, false) &&
        !zrWire::await(
            miSocket, zrWire::kBoundMs, [this] { return mFound.empty(); }, [this] { take(); }))
        mbLate = true;
    take();
}

void zrLANDiscoveryClient::take()
{
    ReadDatagrams(miSocket, [this](std::span<const u8> datagram, const sockaddr_in& from) {
        if (datagram.size() < 4 || std::memcmp(datagram.data(), kAnswer, 4) != 0)
            return;
        // A game info that does not read is no game.
        zrBitBuffer bits(datagram.subspan(4));
        zrReference<zrGameInfo> gameInfo = zrGameInfoFactoryImpl::getInstance().create();
        if (!bits.ok() ||
            !gameInfo->deserialize(zrNetImpl::getInstance().getLocalCommonAddr(), &bits))
            return;
        // The sender's address identifies a game: a second answer from the same address is dropped
        // and the first info kept.
        const u32 uiFrom = ntohl(from.sin_addr.s_addr);
        if (std::ranges::none_of(mFound,
                                 [uiFrom](const Found& f) { return f.uiAddress == uiFrom; }))
            mFound.push_back({gameInfo, uiFrom});
    });
}

void zrLANDiscoveryClient::stop()
{
    if (miSocket >= 0)
        close(miSocket);
    miSocket = -1;
    mFound.clear();
    mbAwaiting = false;
    mbLate = false;
}
