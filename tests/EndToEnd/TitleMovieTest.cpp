#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

constexpr size_t kWaveHeader = kRecordingHeaderSize;
constexpr u32 kRate = 48000;

struct Recording {
    GXImage picture;
    std::vector<float> mix; ///< Stereo floats.
};

/// Skipped at once, watched, or with the input that these lines of an input file give.
Recording Record(int iFrames, bool bSkip, const std::string& input = {})
{
    const TempDir dir;
    std::vector<std::string> arguments = {"--screenshot", dir.Path() / "last.png", "--sound",
                                          dir.Path() / "mix.wav"};
    if (!input.empty()) {
        std::ofstream(dir.Path() / "input") << input;
        arguments.insert(arguments.end(), {"--input", dir.Path() / "input"});
    }
    const RunResult run =
        bSkip ? PlayWithInput(iFrames, "", arguments) : PlayUntouched(iFrames, arguments);
    EXPECT_EQ(run.iStatus, 0) << run.err;
    Recording out{ReadPNG(dir.Path() / "last.png"), {}};
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    if (bytes.size() > kWaveHeader) {
        out.mix.resize((bytes.size() - kWaveHeader) / sizeof(float));
        std::memcpy(out.mix.data(), bytes.data() + kWaveHeader, out.mix.size() * sizeof(float));
    }
    return out;
}

/// The title's sky is a deep blue at the top of the picture; the courtyard's is pale.
bool IsTitleSky(const GXColor& c)
{
    return c.b > 150 && c.r < 60 && c.g < 60;
}

/// The subtitles' warm white.
bool IsSubtitleInk(const GXColor& c)
{
    return c.r > 240 && c.g >= 220 && c.g <= 252 && c.b >= 165 && c.b <= 215;
}

/// The subtitle's ink, in the band along the bottom where its window lies.
size_t SubtitleInk(const GXImage& picture)
{
    size_t uiInk = 0;
    for (u32 y = 384; y < 456; ++y)
        for (u32 x = 32; x < 608; ++x)
            uiInk += IsSubtitleInk(picture.At(x, y));
    return uiInk;
}

/// The pixels in that band that are subtitle in one picture and not in the other.
size_t SubtitleDifference(const GXImage& a, const GXImage& b)
{
    size_t uiDiffering = 0;
    for (u32 y = 384; y < 456; ++y)
        for (u32 x = 32; x < 608; ++x)
            uiDiffering += IsSubtitleInk(a.At(x, y)) != IsSubtitleInk(b.At(x, y));
    return uiDiffering;
}

/// Of both channels, between two times in seconds.
double Rms(const std::vector<float>& mix, double dFrom, double dTo)
{
    const auto uiFrom = static_cast<size_t>(2 * dFrom * kRate);
    const auto uiTo = std::min(mix.size(), static_cast<size_t>(2 * dTo * kRate));
    double dSum = 0.0;
    for (size_t i = uiFrom; i < uiTo; ++i)
        dSum += double{mix[i]} * mix[i];
    return uiTo > uiFrom ? std::sqrt(dSum / static_cast<double>(uiTo - uiFrom)) : 0.0;
}

} // namespace

TEST(TitleMovie, PlaysFullScreenWithItsSoundAndASkipsIt)
{
    const Recording early = Record(60, false), later = Record(200, false),
                    skipped = Record(200, true);
    ASSERT_EQ(early.picture.uiWidth, 640u);
    ASSERT_EQ(later.picture.uiWidth, 640u);
    ASSERT_EQ(skipped.picture.uiWidth, 640u);
    EXPECT_TRUE(IsTitleSky(early.picture.At(320, 20)));
    EXPECT_TRUE(IsTitleSky(later.picture.At(320, 20)));
    EXPECT_FALSE(IsTitleSky(skipped.picture.At(320, 20)));
    // The display's corners wait for the courtyard: none lies over the movie.
    for (const u32 x : {100u, 450u}) {
        EXPECT_TRUE(IsTitleSky(early.picture.At(x, 20))) << x;
        EXPECT_TRUE(IsTitleSky(later.picture.At(x, 20))) << x;
        EXPECT_FALSE(IsTitleSky(skipped.picture.At(x, 20))) << x;
    }

    // The sun rises: the picture changes with time, beyond the encoder's noise.
    u32 uiChanged = 0;
    for (u32 y = 150; y < 400; y += 5)
        uiChanged += std::abs(early.picture.At(320, y).r - later.picture.At(320, y).r) > 60;
    EXPECT_GT(uiChanged, 10u);

    // Its subtitle shows from its first second on, and goes with the movie.
    EXPECT_GT(SubtitleInk(later.picture), 300u);
    EXPECT_LT(SubtitleInk(skipped.picture), 10u);

    // Its chord is heard over the courtyard's sound: about 0.16 RMS more than without it.
    ASSERT_EQ(later.mix.size(), skipped.mix.size());
    double dSum = 0.0;
    const size_t uiFrom = 2 * 2 * kRate, uiTo = 2 * 3 * kRate;
    ASSERT_GT(later.mix.size(), uiTo);
    for (size_t i = uiFrom; i < uiTo; ++i) {
        const double d = later.mix[i] - skipped.mix[i];
        dSum += d * d;
    }
    EXPECT_NEAR(std::sqrt(dSum / static_cast<double>(uiTo - uiFrom)), 0.163, 0.03);

    // The chord alone, the difference of the two, runs on without a click where its pitch steps
    // up each second. Its three partials, of 0.4 / 3 each, at 1, 1.25 and 1.5 times the root,
    // move by at most 2π·A·Σf / rate from one sample to the next, and most at the highest root
    // heard here, that of the movie's sixth second; a jump of phase would step far above that.
    const double dRoot = 220.0 * std::pow(2.0, 6.0 / 12.0);
    const double dSteepest = 2.0 * std::numbers::pi * (0.4 / 3.0) * dRoot * 3.75 / kRate;
    double dLargestStep = 0.0;
    for (size_t i = uiFrom + 2; i < 2 * static_cast<size_t>(6.6 * kRate); i += 2) {
        const double dStep =
            (later.mix[i] - skipped.mix[i]) - (later.mix[i - 2] - skipped.mix[i - 2]);
        dLargestStep = std::max(dLargestStep, std::abs(dStep));
    }
    EXPECT_LT(dLargestStep, 1.02 * dSteepest);
}

TEST(TitleMovie, TheFigureGreetsOnceTheYardIsOnScreenWhetherTheMovieIsWatchedOrSkippedLate)
{
    // The first half of the line, as it shows when the movie is skipped at once.
    const Recording greeted = Record(14, true);
    ASSERT_GT(SubtitleInk(greeted.picture), 200u);

    // Watched whole, the movie ends some 8.3 s in; skipped late, 4 s in. Half a second later the
    // yard shows, under the first half of the line alone, and the voice is loud over the music.
    struct Case {
        const char* pszHow;
        Recording seen;
        double dYardShows; ///< Seconds.
    };
    const Case cases[] = {
        {"watched", Record(262, false), 8.35},
        {"skipped late", Record(135, false, "120 0 press a\n122 0 release a\n"), 4.05},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.seen.picture.uiWidth, 640u) << c.pszHow;
        EXPECT_FALSE(IsTitleSky(c.seen.picture.At(320, 20))) << c.pszHow;
        EXPECT_LT(SubtitleDifference(greeted.picture, c.seen.picture), 50u) << c.pszHow;
        EXPECT_GT(Rms(c.seen.mix, c.dYardShows, c.dYardShows + 0.35), 0.06) << c.pszHow;
    }
}
