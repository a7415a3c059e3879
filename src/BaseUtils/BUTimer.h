#pragma once

#include "Platform/OS/OSTime.h"

/// The state of a BUTimer, in ticks of the time base.
class BUTimerBC {
public:
    static constexpr float sfFrequency = static_cast<float>(kOSTimerClock); ///< Ticks per second.
    static constexpr float sfInvFrequency = 1.0f / sfFrequency;

    enum Flags_e : u32 { kFlag_Running = 0x1, kFlag_Paused = 0x2 };

    u64 mui64Elapsed = 0; ///< Counted before the current start.
    u64 mui64StartTime = 0;
    u32 muiFlags = 0;
    u64 mui64MarkElapsed = 0; ///< Counted since the last mark, before the current start.
    u64 mui64MarkStartTime = 0;
    u64 mui64PauseTime = 0;
};

class BUTimerImp : public BUTimerBC {
public:
    static void ReadCounter(u64& ui64Ticks) { ui64Ticks = static_cast<u64>(OSGetTime()); }
};

/// A stopwatch with a lap counter. It does not lock.
class BUTimer : public BUTimerImp {
public:
    explicit BUTimer(bool bStart = false);

    /// Stops the timer and forgets the time it has counted.
    void Reset();

    /// Counts from now on, and begins a lap.
    void Start();

    [[nodiscard]] bool IsRunning() const { return muiFlags & kFlag_Running; }

    /// Seconds counted.
    [[nodiscard]] float GetTime() const;

    /// Seconds of the current lap.
    [[nodiscard]] float GetLapTime() const;

    /// Returns the seconds of the current lap, and begins the next.
    float Lap();

private:
    [[nodiscard]] u64 GetLapTicks(u64 ui64Now) const;
};
