#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using testing::HasSubstr;
using testing::Not;

/// A run's last picture, the mix it recorded (stereo floats) and what it printed.
struct Played {
    GXImage picture;
    std::vector<float> mix;
    std::string out;
};

Played PlayWith(int iFrames, const std::string& input)
{
    const TempDir dir;
    const RunResult run =
        PlayWithInput(iFrames, input,
                      {"--screenshot", dir.Path() / "last.png", "--sound", dir.Path() / "mix.wav"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    constexpr size_t kWaveHeader = 44;
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    std::vector<float> mix(bytes.size() > kWaveHeader ? (bytes.size() - kWaveHeader) / 4 : 0);
    std::memcpy(mix.data(), bytes.data() + kWaveHeader, mix.size() * sizeof(float));
    return {ReadPNG(dir.Path() / "last.png"), std::move(mix), run.out};
}

/// Of both channels, between two times in seconds.
double Rms(const std::vector<float>& mix, double dFrom, double dTo)
{
    constexpr double kRate = 48000.0;
    const auto uiFrom = static_cast<size_t>(2 * dFrom * kRate);
    const auto uiTo = std::min(mix.size(), static_cast<size_t>(2 * dTo * kRate));
    double dSum = 0.0;
    for (size_t i = uiFrom; i < uiTo; ++i)
        dSum += double{mix[i]} * mix[i];
    return uiTo > uiFrom ? std::sqrt(dSum / static_cast<double>(uiTo - uiFrom)) : 0.0;
}

// HOME, pressed two seconds into the courtyard, after its greeting.
const std::string kOpen = "60 0 press home\n61 0 release home\n";
// A, down in one frame and up by the next: the quickest tap that the game sees.
const std::string kTapA = "100 0 press a\n101 0 release a\n";

// Where the menu's "Close" lies on a 4:3 picture, under the cross when the menu opens.
constexpr u32 kCloseX = 600, kCloseY = 30;
constexpr GXColor kFocused = {120, 200, 255, 255};

/// The pixels that differ in the lower half of the display's clock, top right, which the menu's
/// bar leaves in view.
size_t ClockChange(const GXImage& a, const GXImage& b)
{
    size_t uiChanged = 0;
    for (u32 y = 64; y < 82; ++y)
        for (u32 x = 360; x < 620; ++x)
            uiChanged += a.At(x, y) != b.At(x, y);
    return uiChanged;
}

} // namespace

TEST(HomeMenu, EscapeOpensTheMenuAndOneQuickTapOfAClosesIt)
{
    const Played open = PlayWith(100, kOpen);
    EXPECT_THAT(open.picture.At(kCloseX, kCloseY), IsColorNear(kFocused, 2));
    EXPECT_THAT(open.out, HasSubstr("The HOME menu has opened."));

    const Played closed = PlayWith(140, kOpen + kTapA);
    EXPECT_THAT(closed.out, HasSubstr("The HOME menu has closed."));
    EXPECT_THAT(closed.picture.At(kCloseX, kCloseY), Not(IsColorNear(kFocused, 40)));
}

TEST(HomeMenu, TheGameWaitsUnderTheMenuWithItsClockAndItsSound)
{
    // Two seconds apart under the open menu, the display's clock shows the same time, which
    // would have gone from 0:02 to 0:04, and the game is silent.
    const Played early = PlayWith(95, kOpen), late = PlayWith(155, kOpen);
    EXPECT_EQ(ClockChange(early.picture, late.picture), 0u);
    EXPECT_GT(Rms(late.mix, 0.5, 1.5), 0.02) << "the courtyard sounds before the menu";
    EXPECT_LT(Rms(late.mix, 3.0, 5.1), 0.001);

    // Once the menu has closed, the game goes on, and its sound with it.
    const Played closed = PlayWith(200, kOpen + kTapA);
    EXPECT_GT(Rms(closed.mix, 5.0, 6.6), 0.02);
    EXPECT_GT(ClockChange(closed.picture, PlayWith(260, kOpen + kTapA).picture), 0u);
}
