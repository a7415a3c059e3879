#include "EndToEnd/SharedRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

/// One run of the effects scene for eleven seconds, which the tests share.
class BackYard : public SharedRun<330, kEffects> {
protected:
    /// The seconds that each of those lines gives after its start.
    static std::vector<float> Times(const std::string& start, const char* pszFormat)
    {
        std::vector<float> times;
        for (const std::string& line : Lines(start)) {
            float fTime = -1.0f;
            EXPECT_EQ(std::sscanf(line.c_str(), pszFormat, &fTime), 1) << line;
            times.push_back(fTime);
        }
        return times;
    }

    static bool Said(const std::string& line)
    {
        return spRun->out.find(line + "\n") != std::string::npos;
    }
};

TEST_F(BackYard, TheNoticeBoardFollowsTheBallOverItsGround)
{
    // Ten cells of 0.6 m each way, two triangles each; the mat's group gives 3, the rest 0.5.
    EXPECT_TRUE(Said("The notice yard has 5 materials, 5 of them found by index.")) << spRun->out;
    EXPECT_TRUE(Said("The board's clock is written larger than its line, highlighted in (1.00, "
                     "0.60, 0.15)."));
    EXPECT_TRUE(Said("The notice yard's ground spans 6.0 m by 6.0 m in 200 triangles, the mat's "
                     "6.0 times the pace of the flagstones; the stage has 0 grounds."));
    EXPECT_TRUE(Said("The notice lamp has 2 animations; its pulse lasts 1.00 s."));
    EXPECT_TRUE(Said("The notice lamp has blinked; the globe's light grid is off."));

    // It reads the flagstones first, then the mat each time the mat feels the ball, and the
    // flagstones again each time it rolls off.
    const std::vector<std::string> readings = Lines("The signboard reads ");
    const size_t uiOnMat = Lines("The ball rolls onto the mat").size();
    ASSERT_EQ(uiOnMat, 2u) << spRun->out;
    ASSERT_EQ(readings.size(), 1 + 2 * uiOnMat) << spRun->out;
    for (size_t i = 0; i < readings.size(); ++i) {
        const bool bMat = i % 2 == 1;
        EXPECT_NE(readings[i].find(bMat ? "\"Ball on the mat\"" : "\"Ball on flagstones\""),
                  std::string::npos)
            << readings[i];
        EXPECT_NE(readings[i].find(bMat ? "pulses at 3.0 times" : "pulses at 0.5 times"),
                  std::string::npos)
            << readings[i];
    }
}

TEST_F(BackYard, TheBallSnuffsTheBraziersSparksOnEachRound)
{
    // A spark's alpha is 0.9 at a fifth of its life and 0.6 at three fifths: 0.675 half way.
    EXPECT_TRUE(Said("The brazier has 2 emissions and fields of kinds 1, 2 and 5, and is not "
                     "drawn beyond 50 m; a spark is 68% opaque half way through its life, and "
                     "the twin shows the same fire."))
        << spRun->out;
    const std::vector<float> snuffed =
        Times("The ball snuffs the sparks at ", "The ball snuffs the sparks at %f s");
    const std::vector<float> relit =
        Times("The sparks burst up again at ", "The sparks burst up again at %f s");
    // The ball goes round in 2π / 1.3 = 4.83 s, so twice in eleven seconds.
    ASSERT_EQ(snuffed.size(), 2u) << spRun->out;
    ASSERT_EQ(relit.size(), 2u) << spRun->out;
    EXPECT_NEAR(snuffed[1] - snuffed[0], 4.83f, 0.1f);
    for (size_t i = 0; i < snuffed.size(); ++i) {
        // It waits until the ball has been out of the sparks for 0.6 s.
        EXPECT_GE(relit[i] - snuffed[i], 0.6f);
        EXPECT_LT(relit[i] - snuffed[i], 2.0f);
    }
    for (const std::string& line : Lines("The ball snuffs the sparks at "))
        EXPECT_NE(line.find("the fire smokes grey."), std::string::npos) << line;
}

TEST_F(BackYard, TheDarkroomDevelopsAPictureEveryFourSeconds)
{
    // Its step's top is 0.12 m up, and the card's middle 1.5 m above that.
    EXPECT_TRUE(Said("The screen is 640 by 480, 1.33 wide to high, one of 1; the card stands at "
                     "(-0.10, 1.62, 3.40) within 0.8 m, seen by cameras 0x1."))
        << spRun->out;
    EXPECT_TRUE(Said("Objects fade over 0.50 s, at distances set for a view 60 degrees wide."));
    EXPECT_NE(spRun->out.find("reach the card"), std::string::npos);
    EXPECT_NE(spRun->out.find(", its lamp among them;"), std::string::npos);
    EXPECT_TRUE(Said("The card of 64 by 48 texels shows pictures of 640 by 480."));
    EXPECT_TRUE(Said("The darkroom cannot keep its first picture."));
    const std::vector<float> taken =
        Times("The darkroom has taken picture ", "The darkroom has taken picture %*u at %f s");
    ASSERT_EQ(taken.size(), 3u) << spRun->out;
    EXPECT_NEAR(taken[0], 1.0f, 0.1f);
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_NEAR(taken[i] - taken[i - 1], 4.0f, 0.1f);
    EXPECT_TRUE(Said("The darkroom's lamp is back to (1.00, 0.85, 0.60), casting shadows."));
}

TEST_F(BackYard, ThePoolsTideAndTheWatchmansFootprints)
{
    // The water rests 0.32 m up; the swell of 0.07 m rises by 30 % and falls by as much, and the
    // ripples add 0.037 m.
    EXPECT_TRUE(Said("The pool's waves are 0.00 s on when the tide comes.")) << spRun->out;
    const std::vector<std::string> tides = Lines("The tide is ");
    ASSERT_GE(tides.size(), 2u) << spRun->out;
    EXPECT_EQ(tides[0], "The tide is high: the pool's waves reach down to 0.192 m, its box from "
                        "0.192 to 0.448 m high.");
    EXPECT_EQ(tides[1], "The tide is low: the pool's waves reach down to 0.234 m, its box from "
                        "0.234 to 0.406 m high.");
    EXPECT_TRUE(Said("The watchman has left 16 footprints."));
}

} // namespace
