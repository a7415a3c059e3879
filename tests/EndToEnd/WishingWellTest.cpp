#include "EndToEnd/SharedRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

namespace {

/// Two rounds of the wishing well in the physics scene: twelve seconds.
class WishingWell : public SharedRun<720, kPhysics> {
protected:
    /// Where that line stands in the output; npos if it is not there.
    static size_t Where(const std::string& line) { return spRun->out.find(line + "\n"); }
};

TEST_F(WishingWell, OpensItsLidForTheBallAloneThenForEverythingAndShutsItOnceTheBallIsGone)
{
    const size_t uiFound = Where("The wishing well's lid is collision material 0 of its "
                                 "environment; the world ends 4.0 m below the floor.");
    // The lid is one two-sided quad: two triangles, of both types while it is shut.
    const size_t uiRound1 = Where(
        "Round 1 at the wishing well: the lid has a rebound of 0.70 and a hardness of 0.50; a view "
        "down the shaft finds 2 of its triangles of the ball's type and 2 of the world's.");
    // Without the well's type (0x100) the view finds the lid for the world's type alone.
    const size_t uiOpen1 =
        Where("The wishing well's lid opens for the ball alone: its collision types are 0x1; a "
              "view down the shaft finds 0 of its triangles of the ball's type and 2 of the "
              "world's.");
    const size_t uiRound2 = Where(
        "Round 2 at the wishing well: the lid has a rebound of 0.35 and a hardness of 0.50; a view "
        "down the shaft finds 2 of its triangles of the ball's type and 2 of the world's.");
    // Switched off, it keeps both of its types, which are all that the view goes by.
    const size_t uiOpen2 =
        Where("The wishing well's lid opens for everything: its collision types are 0x101; a "
              "view down the shaft finds 2 of its triangles of the ball's type and 2 of the "
              "world's.");
    const std::vector<std::string> drops = Lines("The ball drops down the wishing well");
    ASSERT_GE(drops.size(), 2u) << spRun->out;
    const size_t uiDrop1 = spRun->out.find(drops[0]), uiDrop2 = spRun->out.find(drops[1]);
    for (const size_t uiAt : {uiFound, uiRound1, uiOpen1, uiRound2, uiOpen2})
        ASSERT_NE(uiAt, std::string::npos) << spRun->out;
    EXPECT_LT(uiFound, uiRound1);
    EXPECT_LT(uiRound1, uiOpen1);
    EXPECT_LT(uiOpen1, uiDrop1);
    EXPECT_LT(uiDrop1, uiRound2);
    EXPECT_LT(uiRound2, uiOpen2);
    EXPECT_LT(uiOpen2, uiDrop2);

    // The second round's ball lies still on the lid when it goes, its centre 0.92 m up: to 4 m
    // below the floor takes t = sqrt(2 · 4.92 / 9.81) = 1.00 s. The first round's is still
    // bouncing.
    for (const auto& [uiDrop, fLeast, fMost] : {std::tuple(0u, 0.7f, 1.4f), {1u, 0.97f, 1.04f}}) {
        float fSeconds = 0.0f;
        ASSERT_EQ(std::sscanf(drops[uiDrop].c_str(),
                              "The ball drops down the wishing well and passes the end of the "
                              "world %f s after the lid opened; the lid shuts.",
                              &fSeconds),
                  1)
            << drops[uiDrop];
        EXPECT_GT(fSeconds, fLeast) << drops[uiDrop];
        EXPECT_LT(fSeconds, fMost) << drops[uiDrop];
    }
}

TEST_F(WishingWell, TheBallBouncesAsHighAsTheLidsReboundAllows)
{
    // The ball neither gives nor bounces itself, so the lid's rebound e is the bounce's:
    // it rises e² of the height that it fell.
    const std::vector<std::string> bounces = Lines("The ball falls ");
    ASSERT_GE(bounces.size(), 2u) << spRun->out;
    for (const auto& [uiRound, fRebound] : {std::pair(0u, 0.7f), {1u, 0.35f}}) {
        float fFell = 0.0f, fRose = 0.0f;
        ASSERT_EQ(std::sscanf(bounces[uiRound].c_str(),
                              "The ball falls %f m onto the well's lid and bounces %f m back up.",
                              &fFell, &fRose),
                  2)
            << bounces[uiRound];
        EXPECT_NEAR(fFell, 1.6f, 0.05f) << bounces[uiRound];
        EXPECT_NEAR(fRose, fFell * fRebound * fRebound, 0.08f) << bounces[uiRound];
    }
}

} // namespace
