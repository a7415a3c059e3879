#pragma once

#include "Platform/Types.h"

#include <fstream>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace FreePortDetail {

/// Whether a UDP socket could be bound to the loopback address at this port now.
inline bool Bindable(u16 uiPort)
{
    const int iSocket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uiPort);
    const bool bBound = bind(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(iSocket);
    return bBound;
}

/// The first port that the host hands out to sockets bound to no port of their own.
inline u32 FirstEphemeralPort()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    u32 uiFirst = 0;
    range >> uiFirst;
    return uiFirst >= 2048 ? uiFirst : 32768;
}

} // namespace FreePortDetail

/// A UDP port of the loopback address that nobody holds at the moment, and that this process has
/// not handed out before. It lies below the range from which the host picks the ports of sockets
/// that bind none of their own, so that the hundreds of sockets that tests running beside this one
/// open cannot take it before its user binds it.
inline u16 FreePort()
{
    constexpr u32 kSpan = 8192;
    static std::set<u16> given;
    static std::minstd_rand generator(static_cast<u32>(getpid()) * 2654435761u);
    const u32 uiEnd = FreePortDetail::FirstEphemeralPort();
    const u32 uiFirst = uiEnd > kSpan + 1024 ? uiEnd - kSpan : 1024;
    for (;;) {
        const u16 uiPort = static_cast<u16>(uiFirst + generator() % (uiEnd - uiFirst));
        if (given.insert(uiPort).second && FreePortDetail::Bindable(uiPort))
            return uiPort;
    }
}
