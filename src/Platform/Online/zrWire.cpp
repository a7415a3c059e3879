#include "Platform/Online/zrWire.h"

#include "Platform/OS/OSTime.h"

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <span>
#include <vector>

namespace {

constinit u32 suiConsoles = 0;
constinit u32 suiWaitedMs = 0;

/// Never destroyed: the kit's own static instance stops at exit, after the statics of this file may
/// already be gone, and takes its hosts out of this list then.
std::vector<_ENetHost*>& Hosts()
{
    static auto* const spHosts = new std::vector<_ENetHost*>;
    return *spHosts;
}

struct Served {
    int iSocket = -1;
    std::function<void()> serve;
};

/// Never destroyed, as the hosts' list is not.
std::vector<Served>& ServedSockets()
{
    static auto* const spServed = new std::vector<Served>;
    return *spServed;
}

bool IsShared()
{
    return suiConsoles > 1;
}

} // namespace

void zrWire::consoleStarted()
{
    ++suiConsoles;
}

void zrWire::consoleStopped()
{
    --suiConsoles;
}

void zrWire::addHost(_ENetHost* pHost)
{
    Hosts().push_back(pHost);
}

void zrWire::removeHost(_ENetHost* pHost)
{
    std::erase(Hosts(), pHost);
}

void zrWire::keepOthersAlive(int iSocket)
{
    for (ENetHost* pHost : Hosts()) {
        if (pHost->socket == iSocket)
            continue;
        enet_time_set(nowMs());
        // Without an event to fill, ENet answers and resends but keeps what came for later.
        (void)enet_host_service(pHost, nullptr, 0);
    }
}

void zrWire::addServedSocket(int iSocket, std::function<void()> serve)
{
    ServedSockets().push_back({iSocket, std::move(serve)});
}

void zrWire::removeServedSocket(int iSocket)
{
    std::erase_if(ServedSockets(), [iSocket](const Served& s) { return s.iSocket == iSocket; });
}

u32 zrWire::nowMs()
{
    return u32(OSTicksToMilliseconds(OSPeekTime())) + suiWaitedMs;
}

bool zrWire::waits()
{
    return OSIsClockVirtual() && !IsShared();
}

void zrWire::waitForSocket(int iSocket, u32 uiMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::vector<pollfd> sockets{{iSocket, POLLIN, 0}};
    for (const Served& served : ServedSockets())
        sockets.push_back({served.iSocket, POLLIN, 0});
    (void)poll(sockets.data(), nfds_t(sockets.size()), int(uiMs));
    suiWaitedMs +=
        u32(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    // By socket, not by place: serving one may add or remove another.
    for (const pollfd& socket : std::span(sockets).subspan(1)) {
        if (!(socket.revents & POLLIN))
            continue;
        const auto it = std::ranges::find(ServedSockets(), socket.fd, &Served::iSocket);
        if (it != ServedSockets().end())
            std::function<void()>(it->serve)();
    }
}
