#include "Platform/Online/zrWire.h"

#include "Platform/OS/OSTime.h"

#include <poll.h>

namespace {

constinit u32 suiWaitedMs = 0;

} // namespace

u32 zrWire::nowMs()
{
    return u32(OSTicksToMilliseconds(OSPeekTime())) + suiWaitedMs;
}

bool zrWire::waits()
{
    return OSIsClockVirtual();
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
