/*
 * Builds a gate from one futex word, 1 when open and 0 when shut: passing takes the 1 away, so
 * several opens before a pass let the waiter through once.
 */
#include "Platform/OS/OSGate.h"

#include <cerrno>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void Futex(std::atomic<u32>& word, int iOperation, u32 uiValue, const timespec* pTimeout = nullptr)
{
    const int iErrno = errno;
    syscall(SYS_futex, &word, iOperation, uiValue, pTimeout);
    errno = iErrno;
}

} // namespace

void OSGate::Open()
{
    if (muiOpen.exchange(1) == 0)
        Futex(muiOpen, FUTEX_WAKE_PRIVATE, 1);
}

void OSGate::Pass()
{
    // The kernel sleeps only if the word is still 0, so an Open just after the exchange is not
    // missed.
    while (muiOpen.exchange(0) == 0)
        Futex(muiOpen, FUTEX_WAIT_PRIVATE, 0);
}

void OSGate::PassOrTimeOut(OSTime iTicks)
{
    if (iTicks > 0) {
        const timespec timeout = {iTicks / kOSTimerClock,
                                  iTicks % kOSTimerClock * 1'000'000'000 / kOSTimerClock};
        Futex(muiOpen, FUTEX_WAIT_PRIVATE, 0, &timeout);
    }
    muiOpen.exchange(0);
}
