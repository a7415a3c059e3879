#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gtest/gtest.h>

// The example of docs/logic-modules.md, played on its own disc.
TEST(Example, TheBoxSpinsAtItsSpeedAndSaysSoInPlainSight)
{
    // Half a turn a second at 30 frames a second: a turn each 60 frames, counted once the box has
    // moved, so the third comes in frame 181.
    const TempDir dir;
    const RunResult run =
        Play(150, {"--disc", EXAMPLE_DISC, "--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "The box starts to spin.\n"
                       "The box has turned 1 time.\n"
                       "The box has turned 2 times.\n");

    // The camera looks at the box's middle, which is painted in 0xE08020 and lit by nothing.
    const GXImage picture = ReadPNG(dir.Path() / "last.png");
    ASSERT_EQ(picture.uiWidth, 640u);
    EXPECT_THAT(picture.At(320, 240), IsRGB(0xE0, 0x80, 0x20, 2));
    EXPECT_THAT(picture.At(10, 10), IsRGB(0, 0, 0));
}
