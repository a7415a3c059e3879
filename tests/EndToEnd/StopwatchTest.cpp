#include "EndToEnd/Tarrow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Press(int iFrame, const char* pszButton)
{
    return std::to_string(iFrame) + " 0 press " + pszButton + "\n" + std::to_string(iFrame + 2) +
           " 0 release " + pszButton + "\n";
}

TEST(Stopwatch, ChangesHowThePhysicsStepsAndStopsItOnTheCross)
{
    // The sample shows 30 frames a second: two seconds in each way of stepping, then one stopped.
    const RunResult run =
        PlayWithInput(260,
                      Press(60, "right") + Press(120, "left") + Press(180, "right") +
                          Press(200, "down") + Press(230, "up"),
                      {"-Scene", "physics", "--mute"});
    ASSERT_EQ(run.iStatus, 0) << run.err;
    EXPECT_NE(run.out.find("The stopwatch counts the physics' steps, which are fixed: yes.\n"),
              std::string::npos)
        << run.out;

    // Fixed steps of 1/60 s make 60 a second; steps of 1/30 s, and one step for each frame of
    // 1/30 s, half as many. The first count starts with the scene, a little after the run.
    const std::vector<std::string> changes = LinesStarting(run.out, "The physics took ");
    ASSERT_EQ(changes.size(), 3u) << run.out;
    const struct {
        float fRate;
        const char* pszNow;
    } kChanges[] = {{60.0f, "fixed steps of 1/30 s (fixed: yes)"},
                    {30.0f, "one step a frame (fixed: no)"},
                    {30.0f, "fixed steps of 1/60 s (fixed: yes)"}};
    for (size_t i = 0; i < changes.size(); ++i) {
        unsigned uiSteps = 0;
        float fSeconds = 0.0f, fRate = 0.0f;
        ASSERT_EQ(std::sscanf(changes[i].c_str(), "The physics took %u steps in %f s, %f a second",
                              &uiSteps, &fSeconds, &fRate),
                  3)
            << changes[i];
        EXPECT_NEAR(fRate, kChanges[i].fRate, 1.5f) << changes[i];
        EXPECT_NE(changes[i].find("now it takes " + std::string(kChanges[i].pszNow) + "."),
                  std::string::npos)
            << changes[i];
        if (i > 0) {
            EXPECT_NEAR(fSeconds, 2.0f, 0.05f) << changes[i];
        }
    }

    // Not a step is taken while it is stopped.
    unsigned uiStopped = 0, uiGoes = 0;
    float fFor = 0.0f;
    const size_t uiStop = run.out.find("The stopwatch stops the physics at step ");
    const size_t uiGo = run.out.find("The stopwatch lets the physics go on at step ");
    ASSERT_NE(uiStop, std::string::npos) << run.out;
    ASSERT_NE(uiGo, std::string::npos) << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + uiStop, "The stopwatch stops the physics at step %u.",
                          &uiStopped),
              1);
    ASSERT_EQ(std::sscanf(run.out.c_str() + uiGo,
                          "The stopwatch lets the physics go on at step %u, after %f s.", &uiGoes,
                          &fFor),
              2);
    EXPECT_EQ(uiGoes, uiStopped);
    EXPECT_NEAR(fFor, 1.0f, 0.05f);
    EXPECT_LT(uiStop, uiGo);
}

} // namespace
