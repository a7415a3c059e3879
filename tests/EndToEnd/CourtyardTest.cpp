#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

namespace {

GXImage PictureAfter(int iFrames, const std::string& input = "")
{
    const TempDir dir;
    const RunResult run = PlayWithInput(iFrames, input, {"--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

/// How many crates the sample says were knocked over in that many frames with that input.
size_t CratesKnockedOver(int iFrames, const std::string& input)
{
    const RunResult run = PlayWithInput(iFrames, input);
    EXPECT_EQ(run.iStatus, 0) << run.err;
    size_t uiCount = 0;
    for (size_t i = run.out.find(" is knocked over"); i != std::string::npos;
         i = run.out.find(" is knocked over", i + 1))
        ++uiCount;
    return uiCount;
}

float Share(const GXImage& image, bool (*isOfKind)(GXColor))
{
    return static_cast<float>(std::ranges::count_if(image.pixels, isOfKind)) / image.pixels.size();
}

bool IsSky(GXColor c)
{
    return c.b > 200 && c.b > c.r + 15;
}

bool IsBrick(GXColor c)
{
    return c.r > 1.3f * c.g && c.g > c.b;
}

bool IsLeaf(GXColor c)
{
    return c.g > 1.3f * c.r && c.g > 1.3f * c.b;
}

bool IsBallTeal(GXColor c)
{
    return c.r < 60 && c.g > 90 && std::abs(c.g - c.b) < 40;
}

/// A puff of dust in the sun: brighter and warmer than any flagstone.
bool IsDust(GXColor c)
{
    return c.r > 235 && c.g > 215 && c.b < 200 && c.r > c.b + 50;
}

/// The streak that follows the figure's right hand: a cyan that nothing else in the yard has.
bool IsStreak(GXColor c)
{
    return c.g > 170 && c.b > 190 && c.r < 150;
}

/// Of the pixels about the figure's feet, while the camera is still near its start.
u32 DustAboutTheFigure(const GXImage& image)
{
    u32 uiCount = 0;
    for (u32 y = 300; y < 440; ++y) {
        for (u32 x = 150; x < 320; ++x)
            uiCount += IsDust(image.At(x, y));
    }
    return uiCount;
}

} // namespace

TEST(Courtyard, ShowsWallsAndTreesUnderTheSkyAndAlikeEveryTime)
{
    const GXImage picture = PictureAfter(30);
    ASSERT_EQ(picture.uiWidth, 640u);
    EXPECT_TRUE(IsSky(picture.At(320, 20)));
    EXPECT_GT(Share(picture, IsBrick), 0.05f);
    EXPECT_GT(Share(picture, IsLeaf), 0.01f);
    EXPECT_TRUE(picture == PictureAfter(30));
}

TEST(Courtyard, TheCameraFollowsTheBallToTheFarWall)
{
    EXPECT_GT(Share(PictureAfter(150, "0 0 stick 0 1\n"), IsBrick),
              2.0f * Share(PictureAfter(30), IsBrick));
}

TEST(Courtyard, TheCameraKeepsTheBallInViewWhenTheMonumentComesBetween)
{
    // Past the crates and round to the monument's far side, where it stands between the ball and a
    // camera behind it at the boom's full length.
    const GXImage picture = PictureAfter(150, "0 0 stick 0 1\n44 0 stick 1 -0.6\n59 0 stick 0 0\n");
    EXPECT_GT(Share(picture, IsBallTeal), 0.005f);
}

TEST(Courtyard, TheFigureBeforeTheCratesWavesWhileTheStillPartsStayStill)
{
    // The camera has long caught up with the ball, which lies still.
    const GXImage before = PictureAfter(90), after = PictureAfter(100);
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    u32 uiFigureMoved = 0, uiStillMoved = 0;
    for (u32 y = 0; y < before.uiHeight; ++y) {
        for (u32 x = 0; x < before.uiWidth; ++x) {
            if (before.At(x, y) == after.At(x, y))
                continue;
            // The figure stands left of the middle, in front of the crates.
            uiFigureMoved += x >= 240 && x <= 320 && y >= 180 && y <= 300;
            // The sky over the crates, and the flagstones between the grass and the pool.
            uiStillMoved += (x >= 200 && x <= 380 && y < 60) || (x >= 290 && x <= 420 && y > 360);
        }
    }
    EXPECT_GT(uiFigureMoved, 50u);
    EXPECT_EQ(uiStillMoved, 0u);
}

TEST(Courtyard, TheFiguresHandDrawsAStreakWhenItWavesAndNoneWhenItHangs)
{
    // A pressed at frame 60 raises the arm; ten frames later the hand swings.
    const auto streak = [](const GXImage& image) {
        u32 uiCount = 0;
        for (u32 y = 100; y < 300; ++y) {
            for (u32 x = 200; x < 360; ++x)
                uiCount += IsStreak(image.At(x, y));
        }
        return uiCount;
    };
    EXPECT_GT(streak(PictureAfter(70, "60 0 press a\n62 0 release a\n")), 150u);
    EXPECT_LT(streak(PictureAfter(70)), 30u);
}

TEST(Courtyard, TheCameraSweepsTheYardAsTheSceneStartsAndSettlesBehindTheBall)
{
    const GXImage early = PictureAfter(8), settled = PictureAfter(60), later = PictureAfter(70);
    ASSERT_EQ(early.pixels.size(), settled.pixels.size());
    u32 uiMoved = 0, uiStillMoved = 0;
    for (u32 i = 0; i < early.pixels.size(); ++i) {
        uiMoved += !(early.pixels[i] == settled.pixels[i]);
        // The sky and the wall over the crates, once the sweep is over.
        const u32 x = i % early.uiWidth, y = i / early.uiWidth;
        uiStillMoved += x >= 200 && x <= 380 && y < 60 && !(settled.pixels[i] == later.pixels[i]);
    }
    EXPECT_GT(uiMoved, early.pixels.size() / 2) << "the view goes round the yard";
    EXPECT_EQ(uiStillMoved, 0u) << "and stays where it would follow the ball from";
}

TEST(Courtyard, TheFigureStepsOutWhenTheBallRollsAndRaisesDustWhereItSteps)
{
    // A gentle push: the ball rolls at a walking pace, and the figure sets off.
    const std::string push = "0 0 stick 0 0.4\n";
    EXPECT_EQ(DustAboutTheFigure(PictureAfter(60)), 0u) << "a figure that stands raises none";
    const GXImage early = PictureAfter(50, push), later = PictureAfter(60, push);
    EXPECT_GT(DustAboutTheFigure(early), 200u);
    EXPECT_GT(DustAboutTheFigure(later), DustAboutTheFigure(early)) << "each step adds a puff";
}

TEST(Courtyard, TheFountainSpraysAndThePoolRipples)
{
    const GXImage before = PictureAfter(90), after = PictureAfter(100);
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    const auto shareMoved = [&](u32 x0, u32 x1, u32 y0, u32 y1) {
        u32 uiMoved = 0;
        for (u32 y = y0; y < y1; ++y) {
            for (u32 x = x0; x < x1; ++x)
                uiMoved += !(before.At(x, y) == after.At(x, y));
        }
        return static_cast<float>(uiMoved) / static_cast<float>((x1 - x0) * (y1 - y0));
    };
    // The spray over the fountain, against a still sky and wall; and the strip of the pool that
    // shows between the door and the fountain's steps, whose waves turn its light.
    EXPECT_GT(shareMoved(400, 500, 60, 200), 0.5f);
    EXPECT_GT(shareMoved(602, 632, 225, 235), 0.5f);
    const GXColor water = after.At(615, 230);
    EXPECT_GT(water.b, water.r + 50);
}

TEST(Courtyard, TheBallKnocksTheCratesOverWhenItRollsIntoThemAndOnlyThen)
{
    // The stack stands ahead of the ball's start, in its lane.
    EXPECT_EQ(CratesKnockedOver(150, ""), 0u);
    EXPECT_EQ(CratesKnockedOver(150, "0 0 stick -1 0\n"), 0u);
    EXPECT_GE(CratesKnockedOver(150, "0 0 stick 0 1\n"), 2u);
}
