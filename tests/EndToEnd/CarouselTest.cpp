#include "EndToEnd/SharedRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

/// One run of the physics scene for eleven seconds, which the tests share; the organ shows its
/// tune's stack once.
class Carousel : public SharedRun<330, kPhysics> {
protected:
    static void SetUpTestSuite()
    {
        spRun = new RunResult(Play(330, {"-Scene", kPhysics, "-OrganTrace"}));
        ASSERT_EQ(spRun->iStatus, 0) << spRun->err;
    }

    /// Where the first line that begins so stands in the output; npos if none.
    static size_t Where(const std::string& start)
    {
        if (spRun->out.rfind(start, 0) == 0)
            return 0;
        const size_t uiAt = spRun->out.find("\n" + start);
        return uiAt == std::string::npos ? uiAt : uiAt + 1;
    }
};

TEST_F(Carousel, SeatsCopiesOfItsRiderAndTakesThemThroughItsTimetable)
{
    // Six seats: the rider on the disc and five copies, each of which answers no name of its own
    // but its source's. The lift grows by a quarter of the first's, 0.12 m, a seat: 0.12 · 2.25.
    const size_t uiSeated =
        Where("The carousel seats 6 riders on a ring of 0.80 m: 5 copies of the first, all 5 of "
              "them copied from it, 5 through the copy hook; their lift is 0.12 m to 0.27 m, 1 "
              "variable and 1 resource each.\n");
    // Seats 1, 3 and 5 from 0 are the odd half. The last seat is odd, and so 0.8 of a rider's size:
    // leaving its parent drops only the parent's scale, which is 1.
    const size_t uiRest = Where("The carousel's 3 odd riders rest: 3 paused.\n");
    const size_t uiHurry =
        Where("The carousel's odd riders wake and hurry at 2.0 times their pace; 0 paused.\n");
    const size_t uiHop = Where("A rider hops off the carousel: 5 left on it, the runaway at scale "
                               "0.80 with a body, to be stopped 3.0 m away.\n");
    const size_t uiStopped = Where("The runaway rider has rolled ");
    const size_t uiReplaced =
        Where("The runaway is taken away (1 kill through the hook) and a fresh rider takes its "
              "seat: 6 riders on the carousel, 6 new since it began.\n");
    for (const size_t uiAt : {uiSeated, uiRest, uiHurry, uiHop, uiStopped, uiReplaced})
        ASSERT_NE(uiAt, std::string::npos) << spRun->out;
    EXPECT_LT(uiSeated, uiRest);
    EXPECT_LT(uiRest, uiHurry);
    EXPECT_LT(uiHurry, uiHop);
    EXPECT_LT(uiHop, uiStopped);
    EXPECT_LT(uiStopped, uiReplaced);

    // It is switched off once it is 3 m from the carousel's middle, within a frame's roll.
    float fDistance = 0.0f;
    char szActive[4] = {};
    ASSERT_EQ(std::sscanf(spRun->out.c_str() + uiStopped,
                          "The runaway rider has rolled %f m from the carousel and is switched "
                          "off; active and in the world: %3[a-z].",
                          &fDistance, szActive),
              2);
    EXPECT_GE(fDistance, 2.95f);
    EXPECT_LT(fDistance, 3.3f);
    EXPECT_STREQ(szActive, "no");
}

TEST_F(Carousel, TheOrgansTunePlaysItsBarsInTurnAndHurriesWhileARiderIsAway)
{
    EXPECT_NE(Where("The organ's tune is wound: ready, 2 verses in bars of 3 beats of 0.50 s; it "
                    "keeps its own time (engine: ignores, package: ignores).\n"),
              std::string::npos)
        << spRun->out;
    // Bars of 1.5 s, their paces 1, 1.5, 0.6 and 1.2 with bells 1, 2, 1 and 3. While five of six
    // riders are seated the pace is (2 + 6) / (2 + 5) of the bar's.
    constexpr float kPaces[] = {1.0f, 1.5f, 0.6f, 1.2f};
    constexpr int kBells[] = {1, 2, 1, 3};
    const std::vector<std::string> bars = Lines("The organ plays bar ");
    ASSERT_GE(bars.size(), 6u) << spRun->out;
    ASSERT_LE(bars.size(), 8u) << spRun->out;
    const size_t uiHop = Where("A rider hops off");
    const size_t uiBack = Where("The runaway is taken away");
    int iHurried = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        unsigned uiBar = 0;
        float fPace = 0.0f;
        int iBell = 0;
        ASSERT_EQ(std::sscanf(bars[i].c_str(),
                              "The organ plays bar %u at %f times the carousel's pace, bell %d",
                              &uiBar, &fPace, &iBell),
                  3)
            << bars[i];
        EXPECT_EQ(uiBar, i + 1);
        EXPECT_EQ(iBell, kBells[i % 4]) << bars[i];
        const size_t uiAt = spRun->out.find(bars[i]);
        const bool bAway = uiAt > uiHop && uiAt < uiBack;
        iHurried += bAway;
        EXPECT_NEAR(fPace, kPaces[i % 4] * (bAway ? 8.0f / 7.0f : 1.0f), 0.006f) << bars[i];
        EXPECT_NE(bars[i].find(", the riders bobbing."), std::string::npos) << bars[i];
    }
    EXPECT_EQ(iHurried, 1) << spRun->out;
}

TEST_F(Carousel, TheOrganShowsWhereItsTuneStandsAsTheFirstBarBegins)
{
    const size_t uiAt = Where("The organ's tune, as the first bar begins:\n");
    ASSERT_NE(uiAt, std::string::npos) << spRun->out;
    const size_t uiEnd = spRun->out.find("===== LUA stack end =====\n", uiAt);
    ASSERT_NE(uiEnd, std::string::npos) << spRun->out;
    EXPECT_EQ(Lines("===== LUA stack begin =====").size(), 1u) << "shown once";
    const std::string trace = spRun->out.substr(uiAt, uiEnd - uiAt);
    // Innermost first: the organ's own function, its five arguments as the tune passed them...
    EXPECT_NE(trace.find("=[C] @ OrganSay [line -1]\n"
                         "  - (*temporary) = 'bar'\n"
                         "  - (*temporary) = 1.000000\n"
                         "  - (*temporary) = 1.000000\n"
                         "  - (*temporary) = true\n"
                         "  - (*temporary) = 1.000000\n"),
              std::string::npos)
        << trace;
    // ... then the tune, on the 16th line of its text, in its first bar with all six riders
    // seated: the first bar's pace, 1, unchanged by (2 + 6) / (2 + 6).
    const size_t uiTune = trace.find("[line 16]\n");
    ASSERT_NE(uiTune, std::string::npos) << trace;
    EXPECT_NE(trace.find("  - riders = 6.000000\n"
                         "  - seated = true\n"
                         "  - n = 0.000000\n"
                         "  - i = 1.000000\n"
                         "  - pace = 1.000000\n"
                         "  - first = {} [length=0]\n",
                         uiTune),
              std::string::npos)
        << trace;
    EXPECT_LT(uiEnd, Where("The organ plays bar 1 "));
}

} // namespace
