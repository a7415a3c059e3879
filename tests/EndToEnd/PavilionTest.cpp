#include "EndToEnd/Tarrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

struct Arrival {
    unsigned uiPost, uiFrame, uiVisit;
    float fRest;
};

/// The lamp's arrivals, in order, and the frames of the keeper's lines that begin so.
struct PavilionRun {
    std::vector<Arrival> arrivals;
    std::string out;

    [[nodiscard]] unsigned FrameOf(const std::string& start) const
    {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            unsigned uiFrame = 0;
            if (line.rfind(start, 0) == 0 &&
                std::sscanf(line.c_str() + start.size(), " in frame %u", &uiFrame) == 1)
                return uiFrame;
        }
        return 0;
    }
};

PavilionRun Parse(const std::string& out)
{
    PavilionRun run{.out = out};
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        Arrival a{};
        if (std::sscanf(
                line.c_str(),
                "The pavilion's lamp reaches post %u in frame %u (visit %u) and rests %f s.",
                &a.uiPost, &a.uiFrame, &a.uiVisit, &a.fRest) == 4)
            run.arrivals.push_back(a);
    }
    return run;
}

constexpr float kFramesPerSecond = 30.0f;
// The posts stand at the corners of a square turned on its edge, 0.9 m from its middle, so each
// leg is 0.9·√2 m; the legs from even posts go at 2 m/s, the others at 1 m/s.
const float kLeg = 0.9f * std::sqrt(2.0f);
constexpr float kRests[] = {0.5f, 0.25f, 0.5f, 0.25f};

/// Frames from arriving at this post to arriving at the next, at a time scale of one.
float Frames(unsigned uiPost)
{
    return kFramesPerSecond * (kRests[uiPost] + kLeg / (uiPost % 2 == 0 ? 2.0f : 1.0f));
}

TEST(Pavilion, ComesWalksItsRouteSlowsGoesAndComesBackFresh)
{
    const RunResult result = Play(300, {"-Scene", "physics"});
    ASSERT_EQ(result.iStatus, 0) << result.err;
    const PavilionRun run = Parse(result.out);

    // Loaded, then active a frame or two later, at its own time scale of one, twice over: the
    // reload gives a fresh package.
    size_t uiCame = 0;
    for (size_t uiAt = run.out.find(": active yes, time scale 1.00.\n"); uiAt != std::string::npos;
         uiAt = run.out.find(": active yes, time scale 1.00.\n", uiAt + 1))
        ++uiCame;
    EXPECT_EQ(uiCame, 2u) << run.out;
    EXPECT_GT(run.FrameOf("The pavilion has come"), run.FrameOf("The pavilion is asked for"));
    EXPECT_NE(run.out.find("The pavilion's lamp walks 4 posts on 4 links (4 leaving them) from "
                           "post 0; the first link goes from post 0 to post 1.\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("The pavilion goes to come back in frame "), std::string::npos);
    EXPECT_NE(run.out.find(": unloading.\n"), std::string::npos);

    // Each visit starts at post 0 and goes round in order, each post visited once so far, since
    // the graph's counts start from nothing with each load; the rests are the tree's.
    ASSERT_EQ(run.arrivals.size(), 7u) << run.out;
    const unsigned kPosts[] = {0, 1, 2, 3, 0, 1, 2};
    for (size_t i = 0; i < run.arrivals.size(); ++i) {
        EXPECT_EQ(run.arrivals[i].uiPost, kPosts[i]) << i;
        EXPECT_EQ(run.arrivals[i].uiVisit, 1u) << i;
        EXPECT_FLOAT_EQ(run.arrivals[i].fRest, kRests[kPosts[i]]) << i;
    }

    // At full speed each leg takes its rest and its length at its pace, give or take the frame
    // in which a rest or a leg ends.
    for (const size_t i : {0u, 1u, 4u, 5u}) {
        const float fTaken =
            static_cast<float>(run.arrivals[i + 1].uiFrame - run.arrivals[i].uiFrame);
        EXPECT_NEAR(fTaken, Frames(run.arrivals[i].uiPost), 2.5f) << i;
    }

    // Halving the package's time doubles what is left of the leg under way when it slows.
    const unsigned uiSlow = run.FrameOf("The pavilion slows to 0.50");
    ASSERT_GT(uiSlow, run.arrivals[2].uiFrame);
    const float fLeft = Frames(2) - static_cast<float>(uiSlow - run.arrivals[2].uiFrame);
    EXPECT_NEAR(static_cast<float>(run.arrivals[3].uiFrame - uiSlow), 2.0f * fLeft, 4.0f);

    // The second time its package draws for no camera a moment, and then goes for good.
    const size_t uiHidden = run.out.find("The pavilion lamp in frame ");
    ASSERT_NE(uiHidden, std::string::npos);
    EXPECT_NE(run.out.find(": hidden.\n", uiHidden), std::string::npos);
    EXPECT_NE(run.out.find(": drawn.\n", uiHidden), std::string::npos);
    EXPECT_LT(run.out.find(": hidden.\n", uiHidden), run.out.find(": drawn.\n", uiHidden));
    EXPECT_NE(run.out.find(": gone.\n"), std::string::npos);
}

} // namespace
