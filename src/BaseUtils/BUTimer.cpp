/*
 * Keeps time in raw ticks and turns them into seconds only when asked. The total is the ticks
 * counted earlier plus the span since the start. The lap has its own pair of fields, so ending a
 * lap leaves the total alone.
 */
#include "BaseUtils/BUTimer.h"

namespace {

u64 Now()
{
    u64 ui64Now;
    BUTimer::ReadCounter(ui64Now);
    return ui64Now;
}

float ToSeconds(u64 ui64Ticks)
{
    return static_cast<float>(ui64Ticks) * BUTimer::sfInvFrequency;
}

} // namespace

BUTimer::BUTimer(bool bStart)
{
    if (bStart)
        Start();
}

void BUTimer::Reset()
{
    mui64Elapsed = 0;
    mui64MarkElapsed = 0;
    mui64PauseTime = 0;
    muiFlags &= ~(kFlag_Running | kFlag_Paused);
}

void BUTimer::Start()
{
    mui64StartTime = mui64MarkStartTime = Now();
    mui64MarkElapsed = 0;
    muiFlags |= kFlag_Running;
}

float BUTimer::GetTime() const
{
    u64 ui64Ticks = mui64Elapsed;
    if (muiFlags & kFlag_Paused)
        ui64Ticks += mui64PauseTime - mui64StartTime;
    else if (IsRunning())
        ui64Ticks += Now() - mui64StartTime;
    return ToSeconds(ui64Ticks);
}

float BUTimer::GetLapTime() const
{
    return ToSeconds(GetLapTicks(Now()));
}

float BUTimer::Lap()
{
    // One reading both ends this lap and starts the next, so no ticks are lost between them.
    const u64 ui64Now = Now();
    const u64 ui64Ticks = GetLapTicks(ui64Now);
    mui64MarkStartTime = ui64Now;
    mui64MarkElapsed = 0;
    return ToSeconds(ui64Ticks);
}

u64 BUTimer::GetLapTicks(u64 ui64Now) const
{
    return mui64MarkElapsed + (IsRunning() ? ui64Now - mui64MarkStartTime : 0);
}
