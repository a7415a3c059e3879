/*
 * Serves time either from the host's steady clock, converted to ticks, or from a virtual counter
 * that moves only when it is stepped or advanced.
 */
#include "Platform/OS/OSKernel.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// 60'750 ticks a millisecond, divided by 1000 and cut to 60.
constexpr OSTime kVirtualPollTicks = OSMicrosecondsToTicks(1);
constexpr s64 kVirtualStartDate = 1'704'067'200; // 1 January 2024

constinit std::atomic<bool> sbVirtual = false;
OSTime siVirtualTime = 0;

OSTime ReadRealClock()
{
    using Clock = std::chrono::steady_clock;
    using Ticks = std::chrono::duration<OSTime, std::ratio<1, kOSTimerClock>>;
    // Set by the first call, so real time counts from about 0.
    static const Clock::time_point sStart = Clock::now();
    return std::chrono::duration_cast<Ticks>(Clock::now() - sStart).count();
}

} // namespace

void OSKernel::UseVirtualClock(bool bVirtual)
{
    sbVirtual = bVirtual;
}

void OSKernel::StepVirtualClock()
{
    if (!OSIsClockVirtual())
        return;
    siVirtualTime += kVirtualPollTicks;
    CheckAlarms(siVirtualTime);
}

void OSKernel::AdvanceVirtualClock(OSTime iTime)
{
    // A time already passed leaves the clock alone: it must not run backwards.
    siVirtualTime = std::max(siVirtualTime, iTime);
}

OSTime OSGetTime()
{
    OSKernel::StepVirtualClock();
    OSKernel::CheckAlarms(OSPeekTime());
    OSSwitchPoint();
    // Read afresh, since other threads may have run at the switch point.
    return OSPeekTime();
}

OSTime OSPeekTime()
{
    return OSIsClockVirtual() ? siVirtualTime : ReadRealClock();
}

bool OSIsClockVirtual()
{
    return sbVirtual;
}

s64 OSGetUnixTime()
{
    return OSIsClockVirtual() ? kVirtualStartDate + OSGetTime() / kOSTimerClock
                              : std::time(nullptr);
}
