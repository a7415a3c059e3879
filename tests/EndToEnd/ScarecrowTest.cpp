#include "EndToEnd/SharedRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

/// One run of the effects scene for twenty seconds, which the tests share: the firefly, the
/// scarecrow and the crow beside the circling ball.
class Scarecrow : public SharedRun<600, kEffects> {};

// The ball circles (-2, -3.6) at 2.2 m, 1.3 radians a second: 2.86 m/s, under 0.1 m a frame.
constexpr float kBallStep = 2.2f * 1.3f / 30.0f;

TEST_F(Scarecrow, TheFireflysLoopBreathesGainsAndLosesItsBulgeAndOpensAfterFourLaps)
{
    // Four quarter arcs of a circle of 1 m about (1.1, 1.1, -3.4), twice the four samples asked.
    const std::vector<std::string> made = Lines("The firefly's loop has ");
    ASSERT_EQ(made.size(), 1u) << spRun->out;
    unsigned uiNodes = 0, uiSamples = 0;
    float fLength = 0, fReach = 0, fX = 0, fY = 0, fZ = 0;
    ASSERT_EQ(std::sscanf(made[0].c_str(),
                          "The firefly's loop has %u nodes, %u samples between two, and is %f m "
                          "long; it reaches %f m from (%f, %f, %f).",
                          &uiNodes, &uiSamples, &fLength, &fReach, &fX, &fY, &fZ),
              7)
        << made[0];
    EXPECT_EQ(uiNodes, 4u);
    EXPECT_EQ(uiSamples, 8u);
    EXPECT_NEAR(fLength, 2.0f * std::numbers::pi_v<float>, 0.02f);
    EXPECT_NEAR(fReach, 1.0f, 0.02f);
    EXPECT_NEAR(fX, 1.1f, 0.01f);
    EXPECT_NEAR(fY, 1.1f, 0.01f);
    EXPECT_NEAR(fZ, -3.4f, 0.01f);

    // The bulge goes in before the first lap and comes out and in by turns while it is closed.
    const std::vector<std::string> laps = Lines("The firefly ends lap ");
    ASSERT_GE(laps.size(), 5u) << spRun->out;
    for (size_t i = 0; i < laps.size(); ++i) {
        unsigned uiLap = 0;
        char szState[16] = {};
        ASSERT_EQ(std::sscanf(laps[i].c_str(),
                              "The firefly ends lap %u; its loop has %u nodes and is %15[a-z].",
                              &uiLap, &uiNodes, szState),
                  3)
            << laps[i];
        EXPECT_EQ(uiLap, i + 1);
        EXPECT_STREQ(szState, uiLap < 4 ? "closed" : "open") << laps[i];
        if (uiLap < 4)
            EXPECT_EQ(uiNodes, uiLap % 2 == 1 ? 4u : 5u) << laps[i];
        else
            EXPECT_EQ(uiNodes, 4u) << laps[i];
    }
    EXPECT_FALSE(Lines("The ball brushes the firefly's loop ").empty()) << spRun->out;
}

TEST_F(Scarecrow, TheScarecrowTakesFrightAsTheBallComesNearAndSettlesAsItGoes)
{
    EXPECT_NE(spRun->out.find("The scarecrow's tree"), std::string::npos);
    EXPECT_NE(spRun->out.find("has 2 blenders over 5 leaves; its mood pairs 2 of them.\n"),
              std::string::npos)
        << spRun->out;
    // A beat of 0.8 s with its event a quarter in; the head at the chest's 1.35 m and the neck's
    // 0.3.
    EXPECT_NE(spRun->out.find("The scarecrow's beat takes 0.80 s with its arms up at 0.20 s, its "
                              "head 1.65 m high; its clips are its own, and its sway carries it "
                              "0.00 m.\n"),
              std::string::npos)
        << spRun->out;

    const std::vector<std::string> frights = Lines("The scarecrow takes fright ");
    const std::vector<std::string> calms = Lines("The scarecrow settles after ");
    // Once a lap of 4.8 s: four times in twenty seconds.
    ASSERT_GE(frights.size(), 3u) << spRun->out;
    ASSERT_GE(calms.size(), frights.size() - 1) << spRun->out;
    for (const std::string& line : frights) {
        float fBall = 0;
        ASSERT_EQ(
            std::sscanf(line.c_str(), "The scarecrow takes fright with the ball %f m off", &fBall),
            1)
            << line;
        EXPECT_LE(fBall, 3.3f) << line;
        EXPECT_GT(fBall, 3.3f - kBallStep - 0.01f) << line;
        EXPECT_NE(line.find("it beats its 0.80 s beat from 0.20 s, over and over."),
                  std::string::npos)
            << line;
    }
    // Nearest, the ball passes 4.56 − 2.2 = 2.36 m off, where the beat goes at 1 + 0.8 · 0.94.
    const float fNearest = std::hypot(3.6f, 2.8f) - 2.2f;
    for (const std::string& line : calms) {
        unsigned uiBeats = 0;
        float fAt = -1, fFastest = 0;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "The scarecrow settles after %u beats of its arms, at %f s into the "
                              "last, having beaten them up to %f times",
                              &uiBeats, &fAt, &fFastest),
                  3)
            << line;
        // The ball is within 3.8 m for about two seconds, at 0.8 s a beat and faster.
        EXPECT_GE(uiBeats, 2u) << line;
        EXPECT_LE(uiBeats, 5u) << line;
        EXPECT_GE(fAt, 0.0f);
        EXPECT_LT(fAt, 0.8f);
        EXPECT_NEAR(fFastest, 1.0f + 0.8f * (3.3f - fNearest), 0.01f) << line;
    }
    // A gust every three seconds of sway, the third the last.
    EXPECT_NE(spRun->out.find("The wind drops after 3 gusts.\n"), std::string::npos) << spRun->out;
}

TEST_F(Scarecrow, TheCrowFliesOffFromTheBallFasterTheNearerItIsAndLandsOnItsPostAgain)
{
    // The landing starts 11 m over the perch at (-4.7, 1.12, -1.6), 4 m to its right and 8 m
    // further off; the camera at (-1, 3.4, -13.5) looks at (-1.5, 1.2, -2.5).
    const std::vector<std::string> sits = Lines("The crow sits on its post; ");
    ASSERT_EQ(sits.size(), 1u) << spRun->out;
    float fUp = 0, fAhead = 0;
    ASSERT_EQ(std::sscanf(sits[0].c_str(),
                          "The crow sits on its post; it lands in 3.0 s from %f m up and %f m "
                          "ahead of the camera,",
                          &fUp, &fAhead),
              2)
        << sits[0];
    const float fLook[3] = {-0.5f, -2.2f, 11.0f};
    const float fToStart[3] = {-4.7f + 4.0f + 1.0f, 1.12f + 11.0f - 3.4f, -1.6f + 8.0f + 13.5f};
    const float fExpected =
        (fLook[0] * fToStart[0] + fLook[1] * fToStart[1] + fLook[2] * fToStart[2]) /
        std::hypot(fLook[0], fLook[1], fLook[2]);
    EXPECT_NEAR(fUp, 11.0f, 0.05f);
    EXPECT_NEAR(fAhead, fExpected, 0.1f);
    EXPECT_NE(sits[0].find(", out of the picture, and takes off in 2.4 s."), std::string::npos)
        << sits[0];
    const std::vector<std::string> offs = Lines("The crow takes off ");
    ASSERT_GE(offs.size(), 2u) << spRun->out;
    for (const std::string& line : offs) {
        float fBall = 0, fPace = 0;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "The crow takes off with the ball %f m away, at %f times its pace.",
                              &fBall, &fPace),
                  2)
            << line;
        EXPECT_LT(fBall, 2.5f) << line;
        EXPECT_NEAR(fPace, 1.0f + (2.5f - fBall), 0.011f) << line;
    }
    const std::vector<std::string> landed = Lines("The crow has landed on its post at ");
    ASSERT_FALSE(landed.empty()) << spRun->out;
    // It begins as a landing leaves it, and has flown at least one landing since; the run may end
    // during another.
    const size_t uiFlown = Lines("The crow comes in to land.").size();
    EXPECT_GE(landed.size(), 2u) << spRun->out;
    EXPECT_GE(uiFlown + 1, landed.size()) << spRun->out;
    EXPECT_LE(uiFlown, landed.size()) << spRun->out;
    for (const std::string& line : landed) {
        float fX = 0, fY = 0, fZ = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "The crow has landed on its post at (%f, %f, %f).", &fX,
                              &fY, &fZ),
                  3)
            << line;
        // The top of its post: 1.05 m, and the crow's feet a little above.
        EXPECT_NEAR(fX, -4.7f, 0.01f);
        EXPECT_NEAR(fY, 1.12f, 0.01f);
        EXPECT_NEAR(fZ, -1.6f, 0.01f);
    }
}

} // namespace
