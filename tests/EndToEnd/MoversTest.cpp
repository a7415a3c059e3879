#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

TEST(Movers, CapsulesAndHullsRestOnTheirSidesAndTheModulesMoveTheirBodies)
{
    // A capsule of radius 0.3 lies on its side, a block of half size 0.35 on a face. The lift's
    // way goes 1.5 up from 0.1 and back; the follower is driven to its place in one step, and the
    // rider along its rail to the rail's far end.
    const TempDir dir;
    const RunResult run = Play(240, {"-Scene", "physics", "--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("The capsule rests 0.30 above the floor.\n"));
    EXPECT_THAT(run.out, HasSubstr("The hull rests 0.35 above the floor.\n"));
    EXPECT_THAT(run.out, HasSubstr("The lift turns back at (-4.5, 1.6, -4.0).\n"));
    EXPECT_THAT(run.out, HasSubstr("The lift turns back at (-4.5, 0.1, -4.0).\n"));
    EXPECT_THAT(run.out, HasSubstr("The follower stands at (-6.00, 0.25, -4.00).\n"));
    EXPECT_THAT(run.out, HasSubstr("The rider stands at (-7.50, 1.00, -5.50).\n"));

    // The hull's ink, a pink that nothing else in the scene has, rims the block.
    const GXImage picture = ReadPNG(dir.Path() / "last.png");
    const auto IsInk = [](GXColor c) { return c.r > 200 && c.g < 120 && c.b > 140; };
    EXPECT_GT(CountIn(picture, 0, 160, 260, 360, IsInk), 60u);
    EXPECT_EQ(CountIn(picture, 160, 640, 0, 480, IsInk), 0u);
}

TEST(Movers, TheCameraInksTheEdgesThatThePlinthMarks)
{
    // Cyan, which nothing else in the scene has, along the top and the uprights of the plinth.
    const TempDir dir;
    const RunResult run = Play(6, {"-Scene", "physics", "--screenshot", dir.Path() / "first.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    const GXImage picture = ReadPNG(dir.Path() / "first.png");
    const auto IsInk = [](GXColor c) { return c.r < 60 && c.g > 200 && c.b > 200; };
    EXPECT_GT(CountIn(picture, 500, 620, 230, 320, IsInk), 80u);
    EXPECT_EQ(CountIn(picture, 0, 500, 0, 480, IsInk), 0u);
    EXPECT_EQ(CountIn(picture, 500, 640, 320, 480, IsInk), 0u);
}

TEST(Movers, TheWallsOccluderKeepsTheBallBehindItFromBeingDrawn)
{
    const RunResult run = Play(60, {"-Scene", "physics"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("The ball behind the wall is hidden.\n"));
}
