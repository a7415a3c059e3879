#include "Platform/Sound/SKOutput.h"

#include <gtest/gtest.h>

#include <vector>

// The ring between the mixer and the host's audio device.

TEST(SoundRing, CountsAGapOnlyWhenTheDeviceAsksForMoreThanHasComeSinceTheFirstFrames)
{
    SKRing ring;
    std::vector<float> out(2 * 256, 1.0f);

    // Before the mixer's first frames the device hears the silence of starting, not a gap.
    ring.Pop(out.data(), 256);
    EXPECT_EQ(ring.Underruns(), 0u);
    EXPECT_EQ(out[0], 0.0f);

    const std::vector<float> frames(2 * 300, 0.5f);
    ring.Push(frames.data(), 300);
    ring.Pop(out.data(), 256); // 44 frames stay in the ring.
    EXPECT_EQ(ring.Underruns(), 0u);
    EXPECT_EQ(out[2 * 255 + 1], 0.5f);

    ring.Pop(out.data(), 256); // Runs dry after 44: one gap, filled with silence.
    EXPECT_EQ(ring.Underruns(), 1u);
    EXPECT_EQ(out[2 * 43], 0.5f);
    EXPECT_EQ(out[2 * 44], 0.0f);

    ring.Pop(out.data(), 256); // Still dry: another.
    EXPECT_EQ(ring.Underruns(), 2u);
    EXPECT_EQ(ring.Room(), SKRing::kFrames);
}
