#include "Platform/Online/zrLANDiscovery.h"

#include "Platform/Online/zrNetImpl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// A question is "ZRLQ"; the answer is "ZRLA" and the game info as a bit buffer.
namespace {

constexpr u8 kQuestion[4] = {'Z', 'R', 'L', 'Q'};
constexpr u8 kAnswer[4] = {'Z', 'R', 'L', 'A'};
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

} // namespace

bool zrLANDiscoveryServer::start(const zrReference<zrGameInfo>& gameInfo, u32 uiAddress, u16 uiPort)
{
    stop();
    miSocket = OpenSocket(uiAddress, uiPort, false);
    mGameInfo = gameInfo;
    return miSocket >= 0;
}

void zrLANDiscoveryServer::pump()
{
    if (miSocket < 0)
        return;
    u8 datagram[kMaxDatagram];
    sockaddr_in from{};
    socklen_t uiFromSize = sizeof from;
    for (;;) {
        const ssize_t iSize = recvfrom(miSocket, datagram, sizeof datagram, 0,
                                       reinterpret_cast<sockaddr*>(&from), &uiFromSize);
        if (iSize < 0)
            return;
        if (iSize != sizeof kQuestion || std::memcmp(datagram, kQuestion, 4) != 0 || !mGameInfo)
            continue;
        zrBitBuffer info;
        mGameInfo->serialize(&info);
        const auto bits = info.getData();
        if (bits.size() + 4 > kMaxDatagram)
            continue;
        std::vector<u8> answer(kAnswer, kAnswer + 4);
        answer.insert(answer.end(), bits.begin(), bits.end());
        sendto(miSocket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
               uiFromSize);
    }
}

void zrLANDiscoveryServer::stop()
{
    if (miSocket >= 0)
        close(miSocket);
    miSocket = -1;
    mGameInfo.release();
}

bool zrLANDiscoveryClient::search(u32 uiAddress, u16 uiPort)
{
    stop();
    miSocket = OpenSocket(INADDR_ANY, 0, true);
    if (miSocket < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(uiAddress);
    to.sin_port = htons(uiPort);
    return sendto(miSocket, kQuestion, sizeof kQuestion, 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == sizeof kQuestion;
}

void zrLANDiscoveryClient::pump()
{
    if (miSocket < 0)
        return;
    u8 datagram[kMaxDatagram];
    sockaddr_in from{};
    socklen_t uiFromSize = sizeof from;
    for (;;) {
        const ssize_t iSize = recvfrom(miSocket, datagram, sizeof datagram, 0,
                                       reinterpret_cast<sockaddr*>(&from), &uiFromSize);
        if (iSize < 0)
            return;
        const u32 uiFrom = ntohl(from.sin_addr.s_addr);
        if (iSize < 4 || std::memcmp(datagram, kAnswer, 4) != 0)
            continue;
        // A game info that does not read is no game.
        zrBitBuffer bits(std::span<const u8>(datagram + 4, size_t(iSize) - 4));
        zrReference<zrGameInfo> gameInfo = zrGameInfoFactoryImpl::getInstance().create();
        if (!bits.ok() ||
            !gameInfo->deserialize(zrNetImpl::getInstance().getLocalCommonAddr(), &bits))
            continue;
        const auto same = [&](const Found& f) { return f.uiAddress == uiFrom; };
        if (std::ranges::none_of(mFound, same))
            mFound.push_back({gameInfo, uiFrom});
    }
}

void zrLANDiscoveryClient::stop()
{
    if (miSocket >= 0)
        close(miSocket);
    miSocket = -1;
    mFound.clear();
}
