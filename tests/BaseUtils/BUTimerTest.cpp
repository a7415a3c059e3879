/*
 * Checks that a timer stands still before Start and after Reset, and that laps add up to its
 * total.
 */
#include "BaseUtils/BUTimer.h"

#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSThread.h"

#include <gtest/gtest.h>

TEST(BUTimer, CountsSecondsAndLapsOnlyWhileItRuns)
{
    constexpr float kfTolerance = 1e-4f;
    HostSwitchOn();
    BUTimer timer;
    OSSleepMilliseconds(100);
    EXPECT_EQ(timer.GetTime(), 0.0f);

    timer.Start();
    OSSleepMilliseconds(250);
    EXPECT_NEAR(timer.GetLapTime(), 0.25f, kfTolerance);
    EXPECT_NEAR(timer.Lap(), 0.25f, kfTolerance);
    OSSleepMilliseconds(500);
    // Lap began a new lap where GetLapTime had only read it, so this is 0.5 and not 0.75.
    EXPECT_NEAR(timer.Lap(), 0.5f, kfTolerance);
    EXPECT_NEAR(timer.GetTime(), 0.75f, kfTolerance);

    timer.Reset();
    OSSleepMilliseconds(100);
    EXPECT_EQ(timer.GetTime(), 0.0f);
    EXPECT_EQ(timer.Lap(), 0.0f);
}
