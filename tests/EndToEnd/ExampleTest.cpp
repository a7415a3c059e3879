#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gtest/gtest.h>

// The example of docs/logic-modules.md, played on its own disc.

namespace {

/// Button A goes down in frame 20 and up again two frames later.
constexpr char kDropInput[] = "20 0 press a\n22 0 release a\n";

} // namespace

TEST(Example, TheBoxSpinsAtItsSpeedAndSaysSoInPlainSight)
{
    // Half a turn a second at 30 frames a second: a turn each 60 frames, counted once the box has
    // moved, so the third comes in frame 181. The lamp's timer ticks every two seconds.
    const TempDir dir;
    const RunResult run =
        Play(150, {"--disc", EXAMPLE_DISC, "--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "The box starts to spin.\n"
                       "The box has turned 1 time.\n"
                       "The lamp turns cool.\n"
                       "The box has turned 2 times.\n"
                       "The lamp turns warm.\n");

    // The camera looks at the box's middle, which is painted in 0xE08020 and lit by nothing, over
    // the floor, against the black of an empty world.
    const GXImage picture = ReadPNG(dir.Path() / "last.png");
    ASSERT_EQ(picture.uiWidth, 640u);
    EXPECT_THAT(picture.At(320, 240), IsRGB(0xE0, 0x80, 0x20, 2));
    EXPECT_THAT(picture.At(10, 10), IsRGB(0, 0, 0));
}

TEST(Example, ButtonADropsTheCrateWhichLandsAndIsLiftedBackByItsOwnDelayedMessage)
{
    const RunResult run = PlayWithInput(150, kDropInput, {"--disc", EXAMPLE_DISC});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    // It falls 1.4 - 0.3 - (-0.5) = 1.4 m, which takes sqrt(2 * 1.4 / 10) = 0.53 s, and is lifted
    // two seconds after it landed, at about 2.5 s.
    EXPECT_EQ(run.out, "The box starts to spin.\n"
                       "The crate drops.\n"
                       "The crate lands on the floor.\n"
                       "The box has turned 1 time.\n"
                       "The lamp turns cool.\n"
                       "The crate is back up.\n"
                       "The box has turned 2 times.\n"
                       "The lamp turns warm.\n");
}

TEST(Example, TheLampsColourShowsOnTheLitCrateButNotOnTheUnlitBox)
{
    // The crate lies on the floor from about frame 36 to 95; the lamp turns cool in frame 60.
    const auto pictureAt = [](int iFrame) {
        const TempDir dir;
        PlayWithInput(iFrame, kDropInput,
                      {"--disc", EXAMPLE_DISC, "--screenshot", dir.Path() / "last.png"});
        return ReadPNG(dir.Path() / "last.png");
    };
    const GXImage warm = pictureAt(50), cool = pictureAt(80);
    ASSERT_EQ(warm.uiWidth, 640u);
    ASSERT_EQ(cool.uiWidth, 640u);

    // The crate's face towards the lamp: its blue paint under a warm light, then a cool one.
    const GXColor warmCrate = warm.At(190, 275), coolCrate = cool.At(190, 275);
    EXPECT_GT(warmCrate.r, coolCrate.r + 10);
    EXPECT_GT(coolCrate.b, warmCrate.b + 40);
    // The box is unlit, so it keeps its colour whatever the lamp does.
    EXPECT_THAT(warm.At(320, 240), IsRGB(0xE0, 0x80, 0x20, 2));
    EXPECT_THAT(cool.At(320, 240), IsRGB(0xE0, 0x80, 0x20, 2));
}
