#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

/// The materials scene played for that many frames, and its last picture.
Shown MaterialsAfter(int iFrames)
{
    Shown shown = PlayAndShow(iFrames, {"-Scene", "materials"});
    EXPECT_EQ(shown.run.iStatus, 0) << shown.run.err;
    return shown;
}

// The front left of the picture, where the candelabrum and the easel stand.
constexpr u32 kLeft = 130, kRight = 300, kTop = 280, kBottom = 450;

/// A flame is of its material's one unlit colour, 0xFFC860.
bool IsFlame(GXColor c)
{
    return c.r == 255 && c.g == 200 && c.b == 96;
}

/// The highest flame pixel of each run of columns that hold flame, from left to right.
std::vector<u32> FlameTops(const GXImage& picture)
{
    std::vector<u32> tops;
    bool bInFlame = false;
    for (u32 x = kLeft; x < kRight; ++x) {
        u32 uiTop = kBottom;
        for (u32 y = kBottom; y-- > kTop;) {
            if (IsFlame(picture.At(x, y)))
                uiTop = y;
        }
        if (uiTop == kBottom) {
            bInFlame = false;
            continue;
        }
        if (!bInFlame)
            tops.push_back(uiTop);
        tops.back() = std::min(tops.back(), uiTop);
        bInFlame = true;
    }
    return tops;
}

/// The mean red of the brass, which is much redder than it is blue.
double BrassRed(const GXImage& picture)
{
    double fSum = 0;
    u32 uiCount = 0;
    for (u32 y = kTop; y < kBottom; ++y) {
        for (u32 x = kLeft; x < kRight; ++x) {
            const GXColor c = picture.At(x, y);
            if (!IsFlame(c) && c.r > c.b + 60) {
                fSum += c.r;
                ++uiCount;
            }
        }
    }
    return uiCount ? fSum / uiCount : 0.0;
}

/// The pixels of the canvas that are bare: near white, with no colour of the sunset.
u32 BareCanvas(const GXImage& picture)
{
    return CountIn(picture, kLeft, 200, kTop, 340,
                   [](GXColor c) { return c.r > 225 && c.g > 225 && c.b > 225; });
}

/// The sunset's violet sky and its deep blue sea.
u32 Sunset(const GXImage& picture)
{
    return CountIn(picture, kLeft, 200, kTop, 340, [](GXColor c) { return c.b > c.g + 40; });
}

/// Runs of the scene, each played once when a test first needs it: under three seconds, with two
/// flames caught; five, with all of them alight and the easel's picture gone for a while; and
/// seven, with the picture back.
class Candelabrum : public testing::Test {
protected:
    static void TearDownTestSuite() { sRuns.clear(); }

    static const Shown& After(int iFrames)
    {
        auto [it, bNew] = sRuns.try_emplace(iFrames);
        if (bNew)
            it->second = MaterialsAfter(iFrames);
        return it->second;
    }
    static const Shown& Early() { return After(85); }
    static const Shown& Late() { return After(150); }

    static inline std::map<int, Shown> sRuns;
};

TEST_F(Candelabrum, StandsACandleInEachPlaceOfItsStandWithItsFlameOnItsOwnWick)
{
    const RunResult& run = Late().run;
    EXPECT_EQ(LinesStarting(run.out, "The candelabrum stands"),
              std::vector<std::string>{"The candelabrum stands 5 candles in its 5 places."})
        << run.out;
    // A cup's top is 0.85 m up, less 0.06 m on the inner arms and 0.12 m on the outer; the
    // candles there are 0.34, 0.26 and 0.16 m tall, and each rig has its wick 3 cm above the
    // candle. The cups are 0.18 m apart, and the flames catch from the left.
    const std::vector<std::string> expected = {
        "A candle flame catches 0.92 m up and -0.36 m along, glowing (1.00, 0.70, 0.30).",
        "A candle flame catches 1.08 m up and -0.18 m along, glowing (1.00, 0.70, 0.30).",
        "A candle flame catches 1.22 m up and +0.00 m along, glowing (1.00, 0.70, 0.30).",
        "A candle flame catches 1.08 m up and +0.18 m along, glowing (1.00, 0.70, 0.30).",
        "A candle flame catches 0.92 m up and +0.36 m along, glowing (1.00, 0.70, 0.30)."};
    EXPECT_EQ(LinesStarting(run.out, "A candle flame"), expected) << run.out;
    EXPECT_EQ(LinesStarting(Early().run.out, "A candle flame"),
              std::vector<std::string>(expected.begin(), expected.begin() + 2));
}

TEST_F(Candelabrum, ItsFlamesBurnHighestInTheMiddleAndCatchFromTheLeft)
{
    const std::vector<u32> tops = FlameTops(Late().picture);
    ASSERT_EQ(tops.size(), 5u);
    // The picture's y grows downwards.
    EXPECT_LT(tops[2], tops[1]);
    EXPECT_LT(tops[2], tops[3]);
    EXPECT_LT(tops[1], tops[0]);
    EXPECT_LT(tops[3], tops[4]);

    // Early on only the leftmost flames burn, none right of the middle.
    const std::vector<u32> early = FlameTops(Early().picture);
    ASSERT_FALSE(early.empty());
    EXPECT_LE(early.size(), 2u);
    u32 uiRightmost = 0;
    for (u32 x = kLeft; x < kRight; ++x) {
        for (u32 y = kTop; y < kBottom; ++y) {
            if (IsFlame(Early().picture.At(x, y)))
                uiRightmost = x;
        }
    }
    u32 uiMiddle = kRight;
    for (u32 x = kLeft; x < kRight && uiMiddle == kRight; ++x) {
        for (u32 y = kTop; y < kBottom; ++y) {
            if (IsFlame(Late().picture.At(x, y)) && y == tops[2])
                uiMiddle = x;
        }
    }
    EXPECT_LT(uiRightmost, uiMiddle);
}

TEST_F(Candelabrum, ItsBrassWarmsInTheCandlelightOnceAllBurn)
{
    EXPECT_TRUE(LinesStarting(Early().run.out, "The candelabrum's brass").empty());
    EXPECT_EQ(LinesStarting(Late().run.out, "The candelabrum's brass"),
              std::vector<std::string>{"The candelabrum's brass takes the candlelight about it."});
    // The candlelight adds to the lamps', and is mostly red.
    EXPECT_GT(BrassRed(Late().picture), BrassRed(Early().picture) + 20.0);
}

TEST_F(Candelabrum, TheEaselsCanvasStandsBareWhileItsPictureIsAway)
{
    // Shown for four seconds, then given back: it is gone by the next frame, and asked for again
    // a second and a half later.
    EXPECT_TRUE(LinesStarting(Early().run.out, "The easel's").empty());
    EXPECT_EQ(LinesStarting(Late().run.out, "The easel's"),
              std::vector<std::string>{"The easel's sunset goes after 1 frames (round 1)."});
    EXPECT_GT(Sunset(Early().picture), 200u);
    EXPECT_EQ(BareCanvas(Early().picture), 0u);
    EXPECT_EQ(Sunset(Late().picture), 0u);
    EXPECT_GT(BareCanvas(Late().picture), 500u);
}

TEST_F(Candelabrum, TheEaselsPictureComesBackOnceAskedForAgain)
{
    const Shown& back = After(210);
    EXPECT_EQ(LinesStarting(back.run.out, "The easel's"),
              (std::vector<std::string>{"The easel's sunset goes after 1 frames (round 1).",
                                        "The easel's sunset is back after 1 frames (round 1)."}));
    EXPECT_GT(Sunset(back.picture), 200u);
    EXPECT_EQ(BareCanvas(back.picture), 0u);
}

} // namespace
