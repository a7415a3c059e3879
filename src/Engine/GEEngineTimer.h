#pragma once

#include "BaseUtils/BUTimer.h"

/// Paces the frames and gives each its time steps, all in seconds. Owned by the engine root; main
/// thread only.
class GEEngineTimer {
public:
    GEEngineTimer(float fMin, float fMax, float fCritical, float fDefault);

    /// Restarts both clocks, and makes the time steps 0.
    void Reset();

    /// Measures the last frame, and sleeps if it was shorter than the shortest allowed.
    void UpdateFrameTime(float fTimeScale);

    void UpdateIntervalScale();

    /// Seconds since the last Reset.
    [[nodiscard]] float GetCurrentTime() const { return mTimer.GetTime(); }

    float mfMinFrameTime;
    float mfMaxFrameTime;
    float mfCriticalFrameTime;
    float mfDefaultFrameTime;

    float mfDelta = 0.0f; ///< The step of the simulation: clamped, then scaled.
    float mfUnclampedDelta = 0.0f;
    float mfUnclampedUnscaledDelta = 0.0f; ///< The time that really passed.
    float mfUnscaledDelta = 0.0f;

    /// From 1 to 1.5. It grows while frames are slow, and stretches objects' update delays.
    float mfUpdateIntervalScale = 1.0f;

private:
    BUTimer mTimer;
    BUTimer mTimerIntervalScale;
};
