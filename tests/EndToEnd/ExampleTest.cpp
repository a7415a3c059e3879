#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

// The example of docs/logic-modules.md, played on its own disc.

namespace {

/// Button A goes down in frame 20 and up again two frames later.
constexpr char kDropInput[] = "20 0 press a\n22 0 release a\n";

/// The loudest sample between two times, in seconds.
float PeakBetween(const std::vector<float>& mix, float fFrom, float fTo)
{
    constexpr float kRate = 48000.0f;
    float fPeak = 0.0f;
    for (size_t i = size_t(fFrom * kRate) * 2; i < size_t(fTo * kRate) * 2 && i < mix.size(); ++i)
        fPeak = std::max(fPeak, std::abs(mix[i]));
    return fPeak;
}

struct Centre {
    float x = 0.0f, y = 0.0f;
    u32 uiCount = 0;
};

/// Where the pixels of a kind lie in a part of the picture, on average.
Centre Find(const GXImage& picture, const std::function<bool(GXColor)>& isOfKind, u32 uiLeft = 0,
            u32 uiTop = 0, u32 uiRight = 640, u32 uiBottom = 480)
{
    Centre centre;
    for (u32 y = uiTop; y < uiBottom; ++y) {
        for (u32 x = uiLeft; x < uiRight; ++x) {
            if (isOfKind(picture.At(x, y))) {
                centre.x += static_cast<float>(x);
                centre.y += static_cast<float>(y);
                ++centre.uiCount;
            }
        }
    }
    if (centre.uiCount) {
        centre.x /= static_cast<float>(centre.uiCount);
        centre.y /= static_cast<float>(centre.uiCount);
    }
    return centre;
}

bool IsBallRed(GXColor c)
{
    return c.r > 150 && c.g < 80 && c.b < 80;
}

/// The counter's yellow, 0xFFD040, or an edge of it over the black.
bool IsCounterYellow(GXColor c)
{
    return c.r > 120 && c.g * 100 > 70 * c.r && c.b * 100 < 45 * c.r;
}

} // namespace

TEST(Example, TheBoxSpinsAtItsSpeedAndSaysSoInPlainSight)
{
    // Half a turn a second at 30 frames a second: a turn each 60 frames, counted once the box has
    // moved, so the third comes in frame 181. The lamp's timer ticks every two seconds.
    const TempDir dir;
    const RunResult run = Play(150, {"--disc", EXAMPLE_DISC, "--screenshot",
                                     dir.Path() / "last.png", "--sound", dir.Path() / "mix.wav"});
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

    // The counter stands in the top right corner, in its own yellow, in the font's strokes: some
    // of its box but far from all.
    const Centre counter = Find(picture, IsCounterYellow, 448, 19, 621, 67);
    EXPECT_GT(counter.uiCount, 100u);
    EXPECT_LT(counter.uiCount, (621u - 448u) * (67u - 19u) / 3);
    EXPECT_EQ(Find(picture, IsCounterYellow, 0, 0, 640, 19).uiCount, 0u);

    // The chime rings at each turn, at frames 61 and 121, and is silent before the first; it dies
    // away to a fraction in a second.
    const std::vector<float> mix = ReadRecording(dir.Path() / "mix.wav");
    ASSERT_GT(mix.size(), 2u * 48000u * 4u);
    EXPECT_EQ(PeakBetween(mix, 0.0f, 2.0f), 0.0f);
    EXPECT_GT(PeakBetween(mix, 2.0f, 2.2f), 0.2f);
    EXPECT_LT(PeakBetween(mix, 3.5f, 3.9f), 0.05f);
    EXPECT_GT(PeakBetween(mix, 4.0f, 4.2f), 0.2f);
}

TEST(Example, TheStickRollsTheBallTheWayThatItPointsOnTheScreen)
{
    const auto ballAfter = [](const std::string& input) {
        const TempDir dir;
        const RunResult run = PlayWithInput(
            45, input, {"--disc", EXAMPLE_DISC, "--screenshot", dir.Path() / "last.png"});
        EXPECT_EQ(run.iStatus, 0) << run.err;
        return Find(ReadPNG(dir.Path() / "last.png"), IsBallRed);
    };
    const Centre still = ballAfter("");
    ASSERT_GT(still.uiCount, 500u);

    // Input files give the stick's y as +1 up, away from the camera, so the ball goes up the
    // screen as it goes further off.
    const struct {
        const char* pszStick;
        float fRight, fDown; ///< The way that the ball must have gone, in pixels.
    } cases[] = {{"1 0", 1.0f, 0.0f}, {"-1 0", -1.0f, 0.0f}, {"0 1", 0.0f, -1.0f}};
    for (const auto& [pszStick, fRight, fDown] : cases) {
        const Centre moved = ballAfter("5 0 stick " + std::string(pszStick) + "\n25 0 stick 0 0\n");
        ASSERT_GT(moved.uiCount, 100u) << pszStick;
        const float fAcross = moved.x - still.x, fUp = moved.y - still.y;
        EXPECT_GT(fAcross * fRight + fUp * fDown, 40.0f) << pszStick;
        EXPECT_LT(std::abs(fAcross * fDown - fUp * fRight), 40.0f) << pszStick;
    }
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
