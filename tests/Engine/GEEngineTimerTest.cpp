/*
 * Tests the frame timer and the profiler's frame rate with sleeps of known length. The fixture
 * switches the host on and resets the timer first, and RunFrame then sleeps, updates the frame
 * time and after it the interval scale.
 */
#include "Engine/GEEngineTimer.h"

#include "Engine/Profile/PFProfileMgr.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSThread.h"

#include <gtest/gtest.h>

namespace {

struct FrameTimer : testing::Test {
    FrameTimer()
    {
        HostSwitchOn();
        timer.Reset();
    }

    void RunFrame(s64 iMilliseconds, float fTimeScale = 1.0f)
    {
        OSSleepMilliseconds(iMilliseconds);
        timer.UpdateFrameTime(fTimeScale);
        timer.UpdateIntervalScale();
    }

    GEEngineTimer timer{1.0f / 60.0f, 0.1f, 5.0f, 1.0f / 60.0f};
};

} // namespace

TEST_F(FrameTimer, SleepsAwayTheWholeMillisecondsOfAShortFrame)
{
    // A frame of 5 ms is 11.67 ms short of 1/60 s, and the 11 whole milliseconds are slept. The
    // measured 16 ms are raised to 1/60 s, and the scale of 0.5 halves both steps.
    RunFrame(5, 0.5f);
    EXPECT_NEAR(timer.GetCurrentTime(), 0.005f + 0.011f, 1e-4f);
    EXPECT_NEAR(timer.mfUnclampedUnscaledDelta, 0.016f, 1e-4f);
    EXPECT_NEAR(timer.mfUnclampedDelta, 0.008f, 1e-4f);
    EXPECT_FLOAT_EQ(timer.mfUnscaledDelta, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(timer.mfDelta, 1.0f / 120.0f);
}

TEST_F(FrameTimer, ClampsTheStepOfALongFrame)
{
    RunFrame(250);
    EXPECT_NEAR(timer.mfUnclampedUnscaledDelta, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(timer.mfDelta, 0.1f);
}

TEST_F(FrameTimer, StretchesIntervalsQuicklyAndRelaxesSlowly)
{
    // Each frame of 34 ms adds 0.1 up to the limit of 1.5, while one of 33 ms takes off only 0.01.
    // From 1.49, 49 shorter frames lead back to 1, so 60 are enough.
    for (const float fExpected : {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.5f}) {
        RunFrame(34);
        EXPECT_NEAR(timer.mfUpdateIntervalScale, fExpected, 1e-5f);
    }
    RunFrame(33);
    EXPECT_NEAR(timer.mfUpdateIntervalScale, 1.49f, 1e-5f);
    for (int i = 0; i < 60; ++i)
        RunFrame(1);
    EXPECT_EQ(timer.mfUpdateIntervalScale, 1.0f);
}

TEST_F(FrameTimer, FramesPerSecondArePublishedEveryFifteenthFrame)
{
    PFProfileMgr profile;
    for (int i = 0; i < 15; ++i) {
        // The rate is still 0 before the fifteenth update, which publishes 15 frames in 0.6 s, or
        // 25 a second.
        EXPECT_EQ(profile.mfFPS, 0.0f);
        OSSleepMilliseconds(40);
        profile.Update();
    }
    EXPECT_NEAR(profile.mfFPS, 25.0f, 0.01f);
}
