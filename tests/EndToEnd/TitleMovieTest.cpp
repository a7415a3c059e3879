#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kWaveHeader = kRecordingHeaderSize;
constexpr u32 kRate = 48000;

struct Recording {
    GXImage picture;
    std::vector<float> mix; ///< Stereo floats.
};

Recording Record(int iFrames, bool bSkip)
{
    const TempDir dir;
    const std::vector<std::string> arguments = {"--screenshot", dir.Path() / "last.png", "--sound",
                                                dir.Path() / "mix.wav"};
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

/// The subtitle's warm white, in the band along the bottom where its window lies.
size_t SubtitleInk(const GXImage& picture)
{
    size_t uiInk = 0;
    for (u32 y = 384; y < 456; ++y)
        for (u32 x = 32; x < 608; ++x) {
            const GXColor c = picture.At(x, y);
            uiInk += c.r > 240 && c.g >= 220 && c.g <= 252 && c.b >= 165 && c.b <= 215;
        }
    return uiInk;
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
}
