#pragma once

#include "Platform/Types.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/// A UDP port of the loopback address that nobody holds at the moment.
inline u16 FreePort()
{
    const int iSocket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t uiLength = sizeof(address);
    getsockname(iSocket, reinterpret_cast<sockaddr*>(&address), &uiLength);
    close(iSocket);
    return ntohs(address.sin_port);
}
