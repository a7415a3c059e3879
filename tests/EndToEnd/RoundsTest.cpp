#include "EndToEnd/SharedRun.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

struct Place {
    float x, z;
};

/// The posts of the effects scene's round, from 1, and its paths, both ways.
constexpr Place kPosts[] = {{-4.6f, -9.0f}, {-2.4f, -9.6f}, {-0.8f, -8.2f}, {-3.0f, -7.6f}};
bool Joined(int a, int b)
{
    const int iPaths[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 4}};
    for (const auto& path : iPaths) {
        if ((path[0] == a && path[1] == b) || (path[0] == b && path[1] == a))
            return true;
    }
    return false;
}

/// One run of the effects scene for eleven seconds, which the tests share.
class Rounds : public SharedRun<330, kEffects> {};

TEST_F(Rounds, TheWatchmanWalksFromPostToPostAlongThePathsAndSeesThemAllInARound)
{
    // Two seconds a leg and half a second's rest: he reaches a post at 2.5, 5, 7.5 and 10 s.
    // Brisk at first and slow at the end: y = 1 − (1 − u)² through nine samples reaches a half
    // between u = 0.25 (0.4375) and 0.375 (0.609375), at 0.25 + 0.125 · 0.0625 / 0.171875.
    EXPECT_NE(spRun->out.find("The patroller keeps a round of 4 posts and 10 paths; a leg takes "
                              "2.0 s, half its way gone at 30% of the time, and it rests 0.5 s at "
                              "each post.\n"),
              std::string::npos)
        << spRun->out;
    const std::vector<std::string> reached = Lines("The patroller has reached post ");
    ASSERT_EQ(reached.size(), 4u) << spRun->out;
    int iAt = 1;
    bool bSeen[5] = {false, true, false, false, false};
    for (size_t i = 0; i < reached.size(); ++i) {
        int iPost = 0;
        float fX = 0, fZ = 0;
        ASSERT_EQ(std::sscanf(reached[i].c_str(), "The patroller has reached post %d at (%f, %f).",
                              &iPost, &fX, &fZ),
                  3)
            << reached[i];
        ASSERT_TRUE(iPost >= 1 && iPost <= 4) << reached[i];
        EXPECT_TRUE(Joined(iAt, iPost)) << iAt << " to " << iPost;
        EXPECT_NEAR(fX, kPosts[iPost - 1].x, 0.01f) << reached[i];
        EXPECT_NEAR(fZ, kPosts[iPost - 1].z, 0.01f) << reached[i];
        // The first three legs each go to a post not yet seen: every post has an unseen
        // neighbour until all are seen.
        if (i < 3) {
            EXPECT_FALSE(bSeen[iPost]) << reached[i];
        }
        bSeen[iPost] = true;
        iAt = iPost;
    }
    // The new round begins on reaching the third.
    const std::vector<std::string> news = Lines("The patroller ");
    ASSERT_EQ(news.size(), 1u + reached.size() + 1u) << spRun->out;
    EXPECT_EQ(news[3], reached[2]);
    EXPECT_EQ(news[4], "The patroller has seen every post and begins a new round.");
}

TEST_F(Rounds, TheMatFeelsTheBallRollOnAndOff)
{
    // A square of 1.2 m, 1.5 m tall: its bounding sphere reaches its corners top and bottom,
    // √(0.6² + 0.6² + 0.75²) = 1.13 m from its middle, half way up. The lamp hangs 1.2 m up.
    EXPECT_NE(spRun->out.find("The mat has 4 corners, its longest side 1.20 m, and stands 1.50 m "
                              "tall within 1.13 m of (-2.75, 0.75, -5.65); its lamp hangs inside "
                              "it.\n"),
              std::string::npos)
        << spRun->out;
    // The ball goes round a circle of 2.2 m about (-2, -3.6) every 2π / 1.3 = 4.8 s: twice over
    // the mat in eleven seconds, each time just inside its sides (a frame's step is 0.1 m).
    std::istringstream out(spRun->out);
    std::vector<std::string> events;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("The ball rolls o", 0) == 0)
            events.push_back(line);
    }
    ASSERT_EQ(events.size(), 4u) << spRun->out;
    for (size_t i = 0; i < events.size(); ++i) {
        char szWay[5] = {};
        float fX = 0, fZ = 0;
        ASSERT_EQ(std::sscanf(events[i].c_str(), "The ball rolls %4s the mat at (%f, %f).", szWay,
                              &fX, &fZ),
                  3)
            << events[i];
        EXPECT_STREQ(szWay, i % 2 == 0 ? "onto" : "off") << events[i];
        EXPECT_NEAR(std::hypot(fX + 2.0f, fZ + 3.6f), 2.2f, 0.01f) << events[i];
        const float fOut = std::max(std::abs(fX + 2.75f), std::abs(fZ + 5.65f));
        if (i % 2 == 0)
            EXPECT_TRUE(fOut <= 0.6f && fOut > 0.45f) << events[i];
        else
            EXPECT_TRUE(fOut > 0.6f && fOut < 0.75f) << events[i];
    }
}

TEST_F(Rounds, TheYardScreenHoldsItsMovieWhileTheBallIsOnTheMat)
{
    // The ball takes 0.4 s to cross the mat, in which the movie's clock moves no more than the
    // frame that the hold waits for.
    const std::vector<std::string> held = Lines("The yard screen holds its ");
    const std::vector<std::string> freed =
        Lines("The yard screen lets go on with its movie after ");
    ASSERT_EQ(held.size(), 2u) << spRun->out;
    ASSERT_EQ(freed.size(), 2u) << spRun->out;
    for (size_t i = 0; i < 2; ++i) {
        float fLength = 0, fHeld = 0, fFreed = 0;
        ASSERT_EQ(std::sscanf(held[i].c_str(),
                              "The yard screen holds its %f s movie after %f s of playing.",
                              &fLength, &fHeld),
                  2)
            << held[i];
        ASSERT_EQ(std::sscanf(freed[i].c_str(),
                              "The yard screen lets go on with its movie after %f s of playing.",
                              &fFreed),
                  1)
            << freed[i];
        EXPECT_EQ(fLength, 3.0f); // The disc's three seconds of sunrise.
        EXPECT_GE(fFreed, fHeld);
        EXPECT_LT(fFreed, fHeld + 0.05f) << held[i] << freed[i];
    }
}

TEST(BallMat, ItsLampGlowsWhileTheBallIsOnIt)
{
    // At 1.33 s the ball is on the far side of its circle, out of the lamp's reach; at 3.37 s it
    // is over the mat, and the lamp lights the mat's near stripes, clear of the watchman.
    const auto Brightness = [](int iFrames) {
        const TempDir dir;
        const RunResult run =
            PlayWithInput(iFrames, "0 0 stick 0 0\n",
                          {"-Scene", "effects", "--screenshot", dir.Path() / "a.png"});
        EXPECT_EQ(run.iStatus, 0) << run.err;
        const GXImage image = ReadPNG(dir.Path() / "a.png");
        u64 uiSum = 0;
        for (u32 y = 316; y < 340; ++y) {
            for (u32 x = 240; x < 285; ++x) {
                const GXColor c = image.At(x, y);
                uiSum += c.r + c.g + c.b;
            }
        }
        return static_cast<double>(uiSum) / (3.0 * 24 * 45);
    };
    const double dDark = Brightness(40);
    const double dLit = Brightness(101);
    EXPECT_GT(dLit, dDark + 15.0) << dDark << " " << dLit;
}

} // namespace
