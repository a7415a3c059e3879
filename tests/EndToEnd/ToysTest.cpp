#include "EndToEnd/SharedRun.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

/// One run of the physics scene for a little over eight seconds, which the tests share.
class Toys : public SharedRun<260, kPhysics> {
protected:
    static bool Said(const std::string& line)
    {
        return spRun->out.find(line + "\n") != std::string::npos;
    }
};

TEST_F(Toys, TheWeebleIsBuiltAsItsBodySaysAndWeightedLow)
{
    // A belly of 6 kg at 0 and a hat of 1.5 kg at 0.52 m above it put the worked-out centre at
    // 0.104 m above the belly's centre, 0.504 m above the floor; three quarters of the radius below
    // the centre is 0.1 m above the floor. Standing, it is 0.4 + 0.52 + 0.16 = 1.08 m tall and its
    // box is a little larger.
    EXPECT_TRUE(Said("The weeble has 2 primitives: a belly that is a sphere of 0.40 m and its key, "
                     "and a hat that is a hull on no bone, 0.52 m above the belly's centre."))
        << spRun->out;
    const std::vector<std::string> weighs = Lines("The weeble weighs ");
    ASSERT_EQ(weighs.size(), 1u) << spRun->out;
    float fMass = 0, fTall = 0, fBefore = 0, fAfter = 0;
    ASSERT_EQ(std::sscanf(weighs[0].c_str(),
                          "The weeble weighs %f kg and stands %f m tall; its centre of mass goes "
                          "down from %f m to %f m above the floor.",
                          &fMass, &fTall, &fBefore, &fAfter),
              4)
        << weighs[0];
    EXPECT_NEAR(fMass, 7.5f, 0.05f);
    EXPECT_GE(fTall, 1.07f);
    EXPECT_LT(fTall, 1.2f);
    EXPECT_NEAR(fBefore, 0.504f, 0.01f);
    EXPECT_NEAR(fAfter, 0.1f, 0.01f);

    // Its own type 0x10 beside the world's, ghosts 0x20 never met, feathers 0x40 passed through.
    EXPECT_TRUE(Said("The weeble's belly is of types 0x11, meets 0x51, never 0x20, and lets 0x40 "
                     "through; it hears of the floor."))
        << spRun->out;
    EXPECT_TRUE(Said("The weeble moves, turns freely, is always tested for tunnelling, wakes when "
                     "its floor changes: yes; it sleeps 40 m from a camera that sees it, 20 m from "
                     "one that does not."))
        << spRun->out;
    // A ball on a flat floor touches it at one point, and the floor there is level; the stage's
    // floor is of the world's type.
    EXPECT_EQ(
        Lines("The weeble stands on the floor at 1 point, 1 of them its belly's; the floor is "
              "of types 0x1, ")
            .size(),
        1u)
        << spRun->out;
    const std::vector<std::string> floor = Lines("The weeble's belly has touched the floor; ");
    ASSERT_EQ(floor.size(), 1u) << spRun->out;
    unsigned uiCached = 0, uiLevel = 0;
    ASSERT_EQ(std::sscanf(floor[0].c_str(),
                          "The weeble's belly has touched the floor; it keeps %u triangles of it "
                          "about it, %u of them level",
                          &uiCached, &uiLevel),
              2)
        << floor[0];
    EXPECT_GE(uiCached, 1u);
    EXPECT_EQ(uiLevel, uiCached);
}

TEST_F(Toys, TheWeebleRightsItselfAfterEachKnockAndSlowMotionTakesMoreSteps)
{
    const std::vector<std::string> knocks = Lines("Knocked over by ");
    ASSERT_EQ(knocks.size(), 2u) << spRun->out;
    unsigned uiSteps[2] = {};
    for (size_t i = 0; i < knocks.size(); ++i) {
        float fTilt = 0, fAfter = 0, fHat = 0;
        const bool bSlow = i == 1;
        const int iRead =
            bSlow ? std::sscanf(knocks[i].c_str(),
                                "Knocked over by %f degrees in slow motion, the weeble is upright "
                                "again after %f s (%u steps), its hat %f m up.",
                                &fTilt, &fAfter, &uiSteps[i], &fHat)
                  : std::sscanf(knocks[i].c_str(),
                                "Knocked over by %f degrees, the weeble is upright again after %f "
                                "s (%u steps), its hat %f m up.",
                                &fTilt, &fAfter, &uiSteps[i], &fHat);
        ASSERT_EQ(iRead, 4) << knocks[i];
        // Well over, but never onto its side, and up again within a few seconds.
        EXPECT_GT(fTilt, 20.0f) << knocks[i];
        EXPECT_LT(fTilt, 85.0f) << knocks[i];
        EXPECT_GT(fAfter, 0.3f) << knocks[i];
        EXPECT_LT(fAfter, 3.5f) << knocks[i];
        // The hat's centre stands 0.4 + 0.52 m up when the weeble is upright.
        EXPECT_NEAR(fHat, 0.92f, 0.03f) << knocks[i];
    }
    // 60 steps a second: each step of the slowed body is half as long as the world's.
    EXPECT_GT(uiSteps[0], 30u);
    EXPECT_GT(uiSteps[1], uiSteps[0]);
}

TEST_F(Toys, TheHammockIsSlungRockedAndHeldStill)
{
    // 9 columns of 5 rows; the weave's mass is the engine's own for a cloth.
    const std::vector<std::string> made = Lines("The hammock has ");
    ASSERT_EQ(made.size(), 1u) << spRun->out;
    EXPECT_NE(made[0].find("45 particles"), std::string::npos) << made[0];
    EXPECT_NE(
        made[0].find("it gives way to bodies of types 0x1, gathers the ground of types 0x1 "
                     "about it, never meets 0x20, keeps 0.03 m off them, and is always awake."),
        std::string::npos)
        << made[0];

    // Hung with 0.25 m of sag, and lower still under the ball.
    const std::vector<std::string> rocks = Lines("The hammock rocks with the ball tied into it, ");
    ASSERT_EQ(rocks.size(), 1u) << spRun->out;
    float fBelow = 0, fSpeed = 0;
    ASSERT_EQ(std::sscanf(rocks[0].c_str(),
                          "The hammock rocks with the ball tied into it, %f m below its posts at "
                          "the lowest, its middle at %f m/s.",
                          &fBelow, &fSpeed),
              2)
        << rocks[0];
    EXPECT_GT(fBelow, 0.25f);
    EXPECT_LT(fBelow, 0.8f);
    EXPECT_GT(fSpeed, 0.05f);

    // Untied over a weave that no longer meets it, the ball drops out.
    const std::vector<std::string> untied =
        Lines("Untied, the ball has rolled out of the hammock, ");
    ASSERT_EQ(untied.size(), 1u) << spRun->out;
    EXPECT_NE(untied[0].find("the weave meets bodies of types 0."), std::string::npos) << untied[0];

    // While every soft body is paused, nothing of them moves at all.
    EXPECT_TRUE(Said("Everything soft held still for 1.0 s: the hammock's middle moved 0.000 m."))
        << spRun->out;
    // The gusts stop and start in turn every 1.5 s, and each start raises the most by 0.5 from 1.5:
    // after four changes, two starts.
    EXPECT_TRUE(Said("The towel flaps in gusts that now blow up to 2.5.")) << spRun->out;
}

TEST_F(Toys, ThePebblesAreTossedOntoTheBoardAndSleepThere)
{
    EXPECT_TRUE(Said("The hammock tosses three pebbles out onto the board.")) << spRun->out;
    const std::vector<std::string> still = Lines("The pebbles lie still on the board, ");
    ASSERT_EQ(still.size(), 1u) << spRun->out;
    float fHighest = 0;
    ASSERT_EQ(std::sscanf(still[0].c_str(),
                          "The pebbles lie still on the board, %f m up at the most", &fHighest),
              1)
        << still[0];
    // The board's top is 0.06 m up, and a pebble keeps its radius of 0.07 m off it.
    EXPECT_GT(fHighest, 0.1f);
    EXPECT_LT(fHighest, 0.25f);
    EXPECT_NE(still[0].find("and sleep."), std::string::npos) << still[0];
}

TEST_F(Toys, TheWeebleLooksAboutItself)
{
    const std::vector<std::string> looks = Lines("Looking about, the weeble feels ");
    ASSERT_EQ(looks.size(), 1u) << spRun->out;
    unsigned uiNear = 0, uiTold = 0, uiPatch = 0;
    float fReach = 0, fBall = 0;
    ASSERT_EQ(std::sscanf(looks[0].c_str(),
                          "Looking about, the weeble feels %u bodies within %f m (%u told), sees "
                          "the hammock's ball %f m off, finds nothing in the arc before it, and %u "
                          "triangles of floor in a patch of its own.",
                          &uiNear, &fReach, &uiTold, &fBall, &uiPatch),
              5)
        << looks[0];
    // At least the hammock's board lies within reach, and every body felt is told.
    EXPECT_GE(uiNear, 1u);
    EXPECT_EQ(uiTold, uiNear);
    // The ball lies on the board or the floor beside the hammock, 2 to 3 m from the weeble's hat,
    // less its radius.
    EXPECT_GT(fBall, 1.0f);
    EXPECT_LT(fBall, 3.5f);
    EXPECT_GE(uiPatch, 1u);

    // The hat's centre is 0.4 + 0.52 m up while the weeble stands.
    const std::vector<std::string> below = Lines("The weeble's hat is ");
    ASSERT_EQ(below.size(), 1u) << spRun->out;
    float fUp = 0;
    ASSERT_EQ(std::sscanf(below[0].c_str(), "The weeble's hat is %f m above the floor.", &fUp), 1)
        << below[0];
    EXPECT_NEAR(fUp, 0.92f, 0.05f);
}

} // namespace
