#pragma once

#include "Platform/Types.h"

/// Ticks of the time base, which starts near 0 when the console is switched on.
using OSTime = s64;

constexpr s64 kOSBusClock = 243'000'000;
constexpr s64 kOSTimerClock = kOSBusClock / 4; ///< Ticks per second.

constexpr OSTime OSSecondsToTicks(s64 iSeconds)
{
    return iSeconds * kOSTimerClock;
}

constexpr OSTime OSMillisecondsToTicks(s64 iMilliseconds)
{
    return iMilliseconds * (kOSTimerClock / 1000);
}

constexpr OSTime OSMicrosecondsToTicks(s64 iMicroseconds)
{
    return OSMillisecondsToTicks(iMicroseconds) / 1000;
}

constexpr s64 OSTicksToMilliseconds(OSTime iTicks)
{
    return iTicks / (kOSTimerClock / 1000);
}

constexpr s64 OSTicksToMicroseconds(OSTime iTicks)
{
    return OSTicksToMilliseconds(iTicks * 1000);
}

/// Polls the time base. This is a switch point, and it moves the virtual clock on by about a
/// microsecond, so that a loop which waits for a time comes to an end.
OSTime OSGetTime();

/// Reads the time base with no side effect. For the platform layers.
[[nodiscard]] OSTime OSPeekTime();

[[nodiscard]] bool OSIsClockVirtual();

/// Calendar time in seconds since 1970, UTC. The virtual clock always starts on the same date.
[[nodiscard]] s64 OSGetUnixTime();
