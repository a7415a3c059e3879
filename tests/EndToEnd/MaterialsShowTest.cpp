#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

/// The lines of a run's output that begin so.
std::vector<std::string> Lines(const RunResult& run, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

/// The materials scene played for that many frames, and its last picture.
Shown MaterialsAfter(int iFrames)
{
    Shown shown = PlayAndShow(iFrames, {"-Scene", "materials"});
    EXPECT_EQ(shown.run.iStatus, 0) << shown.run.err;
    return shown;
}

/// The chameleon's dark purple spots, at the front left.
u32 Spots(const GXImage& picture)
{
    return CountIn(picture, 40, 130, 270, 360,
                   [](GXColor c) { return c.b > c.g + 30 && c.r > c.g + 20; });
}

/// The amber of the word that the noticeboard picks out, over the row, left of the HUD board's
/// chips.
u32 Amber(const GXImage& picture)
{
    return CountIn(picture, 110, 335, 145, 180,
                   [](GXColor c) { return c.r > 200 && c.g > 90 && c.g < 190 && c.b < 90; });
}

/// The wisps' gold, in the sky at the upper left, above the HUD board's marker over the first ball.
u32 Gold(const GXImage& picture)
{
    return CountIn(picture, 40, 220, 90, 178,
                   [](GXColor c) { return c.r > 230 && c.g > 180 && c.b < 140; });
}

/// Eleven seconds: two rounds of the board's lines and most of a round of the chameleon's moods.
class MaterialsShow : public testing::Test {
protected:
    static void SetUpTestSuite() { spShown = new Shown(MaterialsAfter(330)); }
    static void TearDownTestSuite()
    {
        delete spShown;
        spShown = nullptr;
    }
    static inline Shown* spShown = nullptr;
};

TEST_F(MaterialsShow, TheChameleonGoesThroughItsMoodsOnTime)
{
    const RunResult& run = spShown->run;
    const std::vector<std::string> moods = Lines(run, "The chameleon");
    // Its skin blushes for 4.5 s, its tail's stripes come round in 1.6 s. The blush runs at 1x for
    // 3 s, 3x for 2 s and 1x for 1 s: 10 s, or 1 s into its third time round. The tail runs 3 s,
    // then 4x for 2 s, then 1 s: 12 s, or 0.8 s into its eighth.
    const std::vector<std::string> expected = {
        "The chameleon has 4 materials, its skin named and 2 animations, its tail 1 and 1.",
        // The flush is kept in bytes: 230, 64, 51 and 89 of 255.
        "The chameleon takes fright: flushed (0.90, 0.25, 0.20, 0.35), its blush at 3.0x and its "
        "tail at 4.0x, its spots out.",
        "The chameleon calms down: its tail at 1.0x, its spots hidden.",
        "The chameleon freezes 1.00 s into its 4.5 s blush (1.00 by its slot), its tail 0.80 s "
        "into 1.6 s.",
        "The chameleon thaws, its blush back at 0.00 s.",
        // Lit by the stage's sky alone, the light of bit 0x1.
        "The chameleon blanches for 1.2 s, lit by lights 0x1 alone.",
        // Blanching at 8 s, for 1.2 s.
        "The chameleon's pallor passes 9.2 s into its round."};
    EXPECT_EQ(moods, expected) << run.out;
}

TEST_F(MaterialsShow, TheNoticeboardCountsTheSecondsAndShowsItsLinesInTurn)
{
    const RunResult& run = spShown->run;
    EXPECT_EQ(Lines(run, "The noticeboard's clock reads "),
              (std::vector<std::string>{"The noticeboard's clock reads 00:00.",
                                        "The noticeboard's clock reads 00:05.",
                                        "The noticeboard's clock reads 00:10."}))
        << run.out;
    const std::vector<std::string> shown = Lines(run, "The noticeboard shows line ");
    ASSERT_EQ(shown.size(), 3u) << run.out; // A line each four seconds.
    for (u32 i = 0; i < shown.size(); ++i) {
        u32 uiLine = 0, uiUnits = 0;
        char szLetters[8] = {};
        float fWidth = 0, fHeight = 0, r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(shown[i].c_str(),
                              "The noticeboard shows line %u (%u units) in %7s letters, %f of its "
                              "width and %f of its height, picking words out in (%f, %f, %f).",
                              &uiLine, &uiUnits, szLetters, &fWidth, &fHeight, &r, &g, &b),
                  8)
            << shown[i];
        EXPECT_EQ(uiLine, i + 1);
        EXPECT_GT(uiUnits, 10u) << shown[i];
        // Every line fits its banner in the large letters, the voice line's second half on two
        // lines, twice as high as one.
        EXPECT_STREQ(szLetters, "large") << shown[i];
        EXPECT_TRUE(fWidth > 0.3f && fWidth <= 1.0f) << shown[i];
        EXPECT_TRUE(fHeight > 0.2f && fHeight <= 1.0f) << shown[i];
        // Amber is kept in bytes: 242, 140 and 13 of 255.
        EXPECT_FLOAT_EQ(r, 0.95f);
        EXPECT_FLOAT_EQ(g, 0.55f);
        EXPECT_FLOAT_EQ(b, 0.05f);
    }
    u32 uiSecond = 0;
    std::sscanf(shown[2].c_str(), "The noticeboard shows line 3 (%u", &uiSecond);
    EXPECT_EQ(uiSecond, 30u); // "Ten balls and one chameleon" and its two tags of two units.
    float fOneLine = 0, fTwoLines = 0;
    std::sscanf(shown[0].c_str(), "%*[^,], %*f of its width and %f", &fOneLine);
    std::sscanf(shown[1].c_str(), "%*[^,], %*f of its width and %f", &fTwoLines);
    EXPECT_NEAR(fTwoLines, 2.0f * fOneLine, 0.02f) << shown[0] << "\n" << shown[1];
}

TEST_F(MaterialsShow, TheMetronomeBeatsSlowerAsItsWeightClimbs)
{
    const RunResult& run = spShown->run;
    // At rest it stands 0.12 + 0.85 m to the tip, whose flag reaches 0.065 m higher, on the
    // floor at (2.6, 0, -6.2); its bounds hold its foot and its flag.
    float fRadius = 0, x = 0, y = 0, z = 0;
    const std::vector<std::string> about = Lines(run, "The metronome has ");
    ASSERT_EQ(about.size(), 1u) << run.out;
    ASSERT_EQ(
        std::sscanf(about[0].c_str(),
                    "The metronome has a hierarchy and 7 bones, the weight rides the rod, its tip "
                    "0.85 m up "
                    "the rod; it is free to move, within %f m of (%f, %f, %f) by its bones; 1 "
                    "trail of 1.0 s, fading from 0.05 m; it casts all its shadows.",
                    &fRadius, &x, &y, &z),
        4)
        << about[0];
    EXPECT_LE(std::hypot(x - 2.6f, y, z + 6.2f), fRadius + 0.01f) << about[0];
    EXPECT_LE(std::hypot(x - 2.6f, y - 1.035f, z + 6.2f), fRadius + 0.01f) << about[0];
    EXPECT_LT(fRadius, 0.7f);

    // A swing takes 0.4 s with the weight 0.2 m up, and 0.4 s more for each 0.1 m higher; the
    // trail runs as much slower than normal as the swing is longer than 0.4 s.
    const std::vector<std::string> beats = Lines(run, "The metronome beats ");
    ASSERT_GE(beats.size(), 2u) << run.out;
    float fSlowest = 1000.0f;
    for (const std::string& beat : beats) {
        float fPerMinute = 0, fHeight = 0, fTrail = 0;
        ASSERT_EQ(std::sscanf(beat.c_str(),
                              "The metronome beats %f a minute with its weight %f m up; its trail "
                              "runs at %fx.",
                              &fPerMinute, &fHeight, &fTrail),
                  3)
            << beat;
        const float fFast = 60.0f / (0.4f + 4.0f * (fHeight - 0.205f));
        const float fSlow = 60.0f / (0.4f + 4.0f * (fHeight - 0.195f));
        EXPECT_TRUE(fPerMinute >= fSlow - 0.5f && fPerMinute <= fFast + 0.5f) << beat;
        EXPECT_NEAR(fTrail, 0.4f * fPerMinute / 60.0f, 0.01f) << beat;
        fSlowest = std::min(fSlowest, fPerMinute);
    }
    // The weight is at its highest, 0.7 m, after eight seconds: a swing of 2.4 s.
    EXPECT_NEAR(fSlowest, 25.0f, 1.0f) << run.out;
}

TEST_F(MaterialsShow, TheWispsFlyOutOfSightAndComeBackChanged)
{
    const RunResult& run = spShown->run;
    const std::vector<std::string> wisps = Lines(run, "The wisp");
    ASSERT_EQ(wisps.size(), 3u) << run.out;
    EXPECT_EQ(wisps[0], "The wisps gather: the first a source with 2 and 2 looks, the second an "
                        "instance, 1.0 opaque; they fade from 18 m and vanish at 24 m.");
    // Out beyond the distance at which it is no longer drawn, though the camera still looks its
    // way; back from there at the far turn, as a moon now.
    EXPECT_EQ(wisps[1], "The wisp passes 24 m from the camera, still in its view, and is drawn no "
                        "more.");
    // At the far turn the second stops sharing the first's look.
    EXPECT_EQ(Lines(run, "The second wisp "),
              std::vector<std::string>{"The second wisp is on its own now."});
    float fBack = 0;
    ASSERT_EQ(std::sscanf(wisps[2].c_str(),
                          "The wisp comes back as a moon within 24 m, %f m from the camera that "
                          "sees it.",
                          &fBack),
              1)
        << wisps[2];
    EXPECT_TRUE(fBack > 23.0f && fBack <= 24.0f) << wisps[2];
}

TEST_F(MaterialsShow, SpotsShowOnlyInFrightAndTheOwnLineHasOneAmberWord)
{
    // At 11 s the chameleon blushes yellow again, spotless, and the board shows its own line.
    const GXImage& calm = spShown->picture;
    EXPECT_EQ(Spots(calm), 0u);
    const GXColor skin = calm.At(85, 300);
    EXPECT_TRUE(skin.r > 100 && skin.g > 80 && skin.b < 60) << int(skin.r) << " " << int(skin.g);
    EXPECT_GT(Amber(calm), 20u);
    // The wisps are near, in gold, the first as a moon and a star.
    EXPECT_GT(Gold(calm), 400u);

    // At 3.3 s it has taken fright: red, and spotted; the board shows the voice line.
    const Shown fright = MaterialsAfter(100);
    EXPECT_GT(Spots(fright.picture), 200u);
    const GXColor flushed = fright.picture.At(85, 300);
    EXPECT_GT(flushed.r, flushed.g + 60) << int(flushed.r) << " " << int(flushed.g);
    EXPECT_EQ(Amber(fright.picture), 0u);
    // The wisps are far off, and have faded from sight.
    EXPECT_LT(Gold(fright.picture), 20u);
}

} // namespace
