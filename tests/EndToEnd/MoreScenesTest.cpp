#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

GXImage SceneAfter(const std::string& scene, int iFrames)
{
    const TempDir dir;
    const RunResult run = PlayWithInput(iFrames, "0 0 stick 0 0\n",
                                        {"-Scene", scene, "--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

int Blueness(GXColor c)
{
    return c.b - c.r;
}

} // namespace

TEST(MoreScenes, TheYardScreenShowsTheYardFromTheFarSideAsItMoves)
{
    const GXImage before = SceneAfter("effects", 40);
    const GXImage after = SceneAfter("effects", 50);
    // The screen, right of the fountain: the flagstones seen from above fill it, where its texture
    // would be a dark blue-grey had the second camera not drawn into it, with no more dark than
    // the lantern's post; and the circling ball moves across it.
    const auto IsStone = [](GXColor c, u32, u32) { return c.r > c.b + 20 && c.r > 120; };
    const auto IsDark = [](GXColor c, u32, u32) { return c.r < 40 && c.g < 40 && c.b < 50; };
    EXPECT_GT(CountIn(after, 515, 600, 160, 212, IsStone), 3000u);
    EXPECT_LT(CountIn(after, 515, 600, 160, 212, IsDark), 200u);
    const auto Moved = [&](GXColor c, u32 x, u32 y) { return !(c == before.At(x, y)); };
    EXPECT_GT(CountIn(after, 515, 600, 160, 212, Moved), 500u);
    // The corner that the second camera draws in first is the sky's again in the finished frame,
    // but for the scene's caption, which lies over it.
    const auto UnderCaption = [](u32 x, u32 y) { return x >= 17 && y >= 12 && y < 84; };
    const auto IsSky = [&](GXColor c, u32 x, u32 y) {
        return !UnderCaption(x, y) && c.b > 200 && c.b > c.r + 40;
    };
    const auto Uncovered = [&](GXColor, u32 x, u32 y) { return !UnderCaption(x, y); };
    EXPECT_EQ(CountIn(after, 0, 160, 0, 120, IsSky), CountIn(after, 0, 160, 0, 120, Uncovered));
}

TEST(MoreScenes, TheYardScreensMovieIsHeardWhereTheCameraStands)
{
    const TempDir dir;
    const RunResult run = PlayWithInput(90, "0 0 stick 0 0\n",
                                        {"-Scene", "effects", "--sound", dir.Path() / "mix.wav"});
    ASSERT_EQ(run.iStatus, 0) << run.err;
    // 48 kHz stereo floats after its header. Nothing else in the scene sounds.
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    ASSERT_GT(bytes.size(), kRecordingHeaderSize + 2 * 48000 * 2 * sizeof(float));
    std::vector<float> mix((bytes.size() - kRecordingHeaderSize) / sizeof(float));
    std::memcpy(mix.data(), bytes.data() + kRecordingHeaderSize, mix.size() * sizeof(float));
    // Its chord, about 0.1 in each channel from the second second on, where it was silent while
    // the movie found no owner and the scene no listener.
    double dLeft = 0.0, dRight = 0.0;
    for (size_t i = 2 * 48000; i < 2 * 2 * 48000; i += 2) {
        dLeft += mix[i] * mix[i];
        dRight += mix[i + 1] * mix[i + 1];
    }
    EXPECT_GT(std::sqrt(dLeft / 48000), 0.04);
    EXPECT_GT(std::sqrt(dRight / 48000), 0.04);
}

TEST(MoreScenes, TheCometFliesItsLoopWithItsTrailBehindIt)
{
    struct Seen {
        u32 uiComet = 0, uiTrail = 0;
        u64 uiCometX = 0, uiTrailX = 0;
    };
    // The comet is the white in the sky; its trail is bluer than the sky of its row.
    const auto Look = [](const GXImage& image) {
        Seen seen;
        for (u32 y = 90; y < 140; ++y) {
            const int iSky = Blueness(image.At(20, y));
            for (u32 x = 0; x < image.uiWidth; ++x) {
                const GXColor c = image.At(x, y);
                if (c.r > 235 && c.g > 235 && c.b > 235) {
                    ++seen.uiComet;
                    seen.uiCometX += x;
                } else if (Blueness(c) > iSky + 25) {
                    ++seen.uiTrail;
                    seen.uiTrailX += x;
                }
            }
        }
        return seen;
    };
    const Seen before = Look(SceneAfter("effects", 40));
    const Seen after = Look(SceneAfter("effects", 50));
    for (const Seen* pSeen : {&before, &after}) {
        ASSERT_GT(pSeen->uiComet, 10u);
        ASSERT_GT(pSeen->uiTrail, 150u);
        // It flies to the left here, so its trail lies to its right.
        EXPECT_GT(pSeen->uiTrailX / pSeen->uiTrail, pSeen->uiCometX / pSeen->uiComet + 10);
    }
    EXPECT_GT(before.uiCometX / before.uiComet, after.uiCometX / after.uiComet + 15)
        << "it has gone on along its loop";
}

TEST(MoreScenes, TheLampWinksOnItsTimerAndItsShadowFadesWithIt)
{
    // At 1.33 seconds it shines; from 1.5 to 2 it has dimmed, the fourth tick of its half-second
    // timer.
    const GXImage lit = SceneAfter("physics", 40);
    const GXImage dimmed = SceneAfter("physics", 50);
    const auto IsWhite = [](GXColor c, u32, u32) { return c.r == 255 && c.g == 255 && c.b == 255; };
    const auto IsDark = [](GXColor c, u32, u32) { return c.r < 110 && c.g < 110 && c.b < 110; };
    // The top of the table under it, and the floor beneath the table where the spot throws its
    // shadow.
    EXPECT_GT(CountIn(lit, 230, 270, 358, 372, IsWhite), 400u);
    EXPECT_EQ(CountIn(dimmed, 230, 270, 358, 372, IsWhite), 0u);
    EXPECT_GT(CountIn(lit, 230, 290, 386, 402, IsDark), 700u);
    EXPECT_LT(CountIn(dimmed, 230, 290, 386, 402, IsDark), 100u);
}

TEST(MoreScenes, TheTortoiseFindsItsWayRoundTheHedgeToTheFarCornerAndBack)
{
    // The straight way crosses the hedge, where the walkable ground has a hole: it gets there only
    // over the ground round it.
    const RunResult run = Play(300, {"-Scene", "physics"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    const size_t there = run.out.find("The wanderer has reached (8.10, -3.30).\n");
    ASSERT_NE(there, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("The wanderer has reached (5.10, -6.30).\n", there), std::string::npos)
        << run.out;
}
