/*
 * Measures frames and derives four time steps from each, with or without clamping and time scale.
 * A second clock drives the interval scale, which rises quickly in slow frames and sinks slowly in
 * fast ones.
 */
#include "Engine/GEEngineTimer.h"

#include "Platform/OS/OSThread.h"

#include <algorithm>

namespace {

// The small margin keeps a steady 30 frames per second from counting as slow.
constexpr float kSlowFrameTime = 1.0f / 30.0f + 0.0001f;
// About five slow frames lift the scale from 1 to 1.5, and about fifty fast ones bring it back.
constexpr float kIntervalScaleRise = 0.1f;
constexpr float kIntervalScaleFall = 0.01f;
constexpr float kMaxIntervalScale = 1.5f;

} // namespace

GEEngineTimer::GEEngineTimer(float fMin, float fMax, float fCritical, float fDefault)
    : mfMinFrameTime(fMin), mfMaxFrameTime(fMax), mfCriticalFrameTime(fCritical),
      mfDefaultFrameTime(fDefault)
{
}

void GEEngineTimer::Reset()
{
    mfDelta = mfUnclampedDelta = mfUnclampedUnscaledDelta = mfUnscaledDelta = 0.0f;
    mfUpdateIntervalScale = 1.0f;
    mTimer.Start();
    mTimerIntervalScale.Start();
}

void GEEngineTimer::UpdateFrameTime(float fTimeScale)
{
    float fFrameTime = mTimer.Lap();
    if (fFrameTime <= 0.0f)
        fFrameTime = mfMinFrameTime;

    // The cast drops fractions of a millisecond. With a minimum of 0.016 and a frame of 0.0105,
    // 5.5 ms remain and it sleeps 5. The second lap adds the time really slept, and the clamp
    // below lifts what is still short.
    if (const s64 iSleep = static_cast<s64>((mfMinFrameTime - fFrameTime) * 1000.0f); iSleep > 0) {
        OSSleepMilliseconds(iSleep);
        fFrameTime += mTimer.Lap();
    }

    mfUnclampedUnscaledDelta = fFrameTime;
    mfUnclampedDelta = fFrameTime * fTimeScale;
    // std::clamp needs mfMinFrameTime to be no greater than mfMaxFrameTime.
    mfUnscaledDelta = std::clamp(fFrameTime, mfMinFrameTime, mfMaxFrameTime);
    mfDelta = mfUnscaledDelta * fTimeScale;
}

void GEEngineTimer::UpdateIntervalScale()
{
    const bool bSlow = mTimerIntervalScale.Lap() > kSlowFrameTime;
    mfUpdateIntervalScale += bSlow ? kIntervalScaleRise : -kIntervalScaleFall;
    mfUpdateIntervalScale = std::clamp(mfUpdateIntervalScale, 1.0f, kMaxIntervalScale);
}
