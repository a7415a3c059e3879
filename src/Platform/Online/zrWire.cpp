#include "Platform/Online/zrWire.h"

#include "Platform/OS/OSTime.h"

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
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
    pollfd socket{iSocket, POLLIN, 0};
    (void)poll(&socket, 1, int(uiMs));
    suiWaitedMs +=
        u32(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}
