#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

/// 1 stills the materials scene at frame 300 and lets it go on at frame 345, a second and a half
/// later.
constexpr const char* kStill = "300 0 press 1\n303 0 release 1\n"
                               "345 0 press 1\n348 0 release 1\n";

struct Played {
    RunResult run;
    GXImage picture;
};

Played PlayOrrery(int iFrames)
{
    const TempDir dir;
    RunResult run = PlayWithInput(iFrames, kStill,
                                  {"-Scene", "materials", "--screenshot", dir.Path() / "last.png"});
    GXImage picture = run.iStatus == 0 ? ReadPNG(dir.Path() / "last.png") : GXImage{};
    return {std::move(run), std::move(picture)};
}

/// One run of the materials scene, past the comet's two crossings and the stillness, which the
/// tests share.
class Orrery : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        spPlayed = new Played(PlayOrrery(400));
        ASSERT_EQ(spPlayed->run.iStatus, 0) << spPlayed->run.err;
    }
    static void TearDownTestSuite()
    {
        delete spPlayed;
        spPlayed = nullptr;
    }
    static std::vector<std::string> Lines(const std::string& start)
    {
        return LinesStarting(spPlayed->run.out, start);
    }

    static inline Played* spPlayed = nullptr;
};

TEST_F(Orrery, TheEmberSwellsWithTheBreathingSunAndTheBluePlanetKeepsItsOrbit)
{
    ASSERT_EQ(Lines("The orrery's sun rides bone 1 of 2; the blue planet ignores the sun's size, "
                    "the ember follows it; the comet lights up within 2.5 m; the stand is not "
                    "paused by the scene's stillness.")
                  .size(),
              1u)
        << spPlayed->run.out;
    // The sun's scale is 1 + 0.25 sin(2πt / 4) on the orrery's clock; the ember hangs 0.45 m out
    // in the sun's scaled frame, the blue planet 0.65 m out in metres.
    const std::vector<std::string> reports = Lines("The orrery at ");
    ASSERT_GE(reports.size(), 5u) << spPlayed->run.out;
    for (const std::string& report : reports) {
        float fTime = 0, fScale = 0, fEmber = 0, fAzure = 0;
        ASSERT_EQ(std::sscanf(report.c_str(),
                              "The orrery at %f s: the sun at %fx, the ember %f m from it and the "
                              "blue planet %f m.",
                              &fTime, &fScale, &fEmber, &fAzure),
                  4)
            << report;
        const float fBreath = 1.0f + 0.25f * std::sin(2.0f * 3.14159265f * fTime / 4.0f);
        EXPECT_NEAR(fScale, fBreath, 0.011f) << report;
        EXPECT_NEAR(fEmber, 0.45f * fBreath, 0.006f) << report;
        EXPECT_NEAR(fAzure, 0.65f, 0.002f) << report;
    }
    // Reported at the breath's fullest and emptiest, by turns.
    EXPECT_NE(reports[0].find("the sun at 1.25x"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("the sun at 0.75x"), std::string::npos) << reports[1];
}

TEST_F(Orrery, TheCometShinesOnlyNearItFirstThenAllTheWayAndBurnsOutWithItsTail)
{
    const std::vector<std::string> lit = Lines("The comet ");
    ASSERT_EQ(lit.size(), 4u) << spPlayed->run.out;
    const struct {
        const char* pszWay;
        float fLow, fHigh; ///< Metres from the orrery's foot.
    } kExpected[] = {
        // Within its 2.5 m reach, by less than a frame's 6.7 cm of flight.
        {"lights up", 2.38f, 2.5f},
        {"goes dark", 2.5f, 2.62f},
        // Free of its reach, at the far end of its path: 4 m along, 0.95 m up and 1 m out.
        {"lights up", 4.1f, 4.3f},
    };
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        char szWay[16] = {};
        char szWord[16] = {};
        float fDistance = 0;
        ASSERT_EQ(std::sscanf(lit[i].c_str(), "The comet %15s %15s %f m from the orrery.", szWay,
                              szWord, &fDistance),
                  3)
            << lit[i];
        EXPECT_EQ(std::string(szWay) + " " + szWord, kExpected[i].pszWay) << lit[i];
        EXPECT_GE(fDistance, kExpected[i].fLow) << lit[i];
        EXPECT_LE(fDistance, kExpected[i].fHigh) << lit[i];
    }
    EXPECT_EQ(lit[3], "The comet has burnt out, and its tail with it.");
}

TEST_F(Orrery, TheKeyTicksFourTimesASecondAsIfFarFromTheCamera)
{
    // Some 7 m from the camera, it would update every eighth of a second by its distance; as if
    // 12 m off, it waits a quarter of a second, give or take a tenth, rounded up to whole frames
    // of 1/30 s: from 7 to 9 frames.
    const std::vector<std::string> told = Lines("The orrery's key has turned ");
    ASSERT_EQ(told.size(), 1u) << spPlayed->run.out;
    unsigned uiTicks = 0;
    float fTime = 0, fShortest = 0, fLongest = 0;
    ASSERT_EQ(std::sscanf(told[0].c_str(),
                          "The orrery's key has turned %u ticks in %f s, the shortest %f s and the "
                          "longest %f s.",
                          &uiTicks, &fTime, &fShortest, &fLongest),
              4)
        << told[0];
    EXPECT_EQ(uiTicks, 20u);
    EXPECT_GE(fShortest, 7.0f / 30.0f - 0.001f);
    EXPECT_LE(fLongest, 9.0f / 30.0f + 0.001f);
    // On average a quarter of a second, and half a frame over.
    EXPECT_NEAR(fTime / 20.0f, 0.25f + 0.5f / 30.0f, 0.025f);
}

TEST_F(Orrery, PressingOneStillsTheWholeSceneAndTheOrrerysClockUntilPressedAgain)
{
    std::vector<std::string> still = Lines("The scene stands still");
    for (const std::string& line : Lines("The scene moves again"))
        still.push_back(line);
    ASSERT_EQ(still.size(), 2u) << spPlayed->run.out;
    float fStopped = 0, fGoesOn = 0;
    ASSERT_EQ(std::sscanf(still[0].c_str(),
                          "The scene stands still; the orrery's clock stops at %f s.", &fStopped),
              1)
        << still[0];
    ASSERT_EQ(std::sscanf(still[1].c_str(),
                          "The scene moves again; the orrery's clock goes on at %f s.", &fGoesOn),
              1)
        << still[1];
    // Pressed at frame 300, ten seconds in, less the first moments before the clock started.
    EXPECT_GT(fStopped, 9.5f);
    EXPECT_LE(fStopped, 10.0f);
    EXPECT_FLOAT_EQ(fGoesOn, fStopped);

    // Everything in the picture holds, not the orrery alone: two thirds of a second apart, while
    // still, the pictures are the same; the scene has moved on by the end of the run.
    const Played early = PlayOrrery(320);
    const Played late = PlayOrrery(340);
    ASSERT_EQ(early.run.iStatus, 0) << early.run.err;
    ASSERT_EQ(late.run.iStatus, 0) << late.run.err;
    ASSERT_FALSE(early.picture.pixels.empty());
    EXPECT_TRUE(early.picture == late.picture);
    EXPECT_FALSE(late.picture == spPlayed->picture);
}

} // namespace
