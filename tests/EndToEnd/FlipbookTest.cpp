#include "EndToEnd/Tarrow.h"
#include "Support/Recording.h"
#include "Support/TempDir.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr u32 kRate = 48000;
constexpr float kWindow = 0.5f; ///< Seconds of the mix in each measure.

/// The mix's strength between 2.7 and 4.1 kHz, where the bird's chirps lie and the scene's other
/// sounds hardly reach, in each half second: the sum of a few Goertzel bins of the mono mix.
std::vector<double> BirdBand(const std::vector<float>& mix)
{
    const size_t uiWindow = size_t(kWindow * kRate);
    std::vector<double> levels;
    for (size_t uiFirst = 0; 2 * (uiFirst + uiWindow) <= mix.size(); uiFirst += uiWindow) {
        double dEnergy = 0.0;
        for (double dHertz = 2700.0; dHertz < 4200.0; dHertz += 200.0) {
            const double c = 2.0 * std::cos(2.0 * std::numbers::pi * dHertz / kRate);
            double s1 = 0.0, s2 = 0.0;
            for (size_t f = uiFirst; f < uiFirst + uiWindow; ++f) {
                const double s0 = double(mix[2 * f]) + mix[2 * f + 1] + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            dEnergy += s1 * s1 + s2 * s2 - c * s1 * s2;
        }
        levels.push_back(std::sqrt(dEnergy) / double(uiWindow));
    }
    return levels;
}

} // namespace

// One run of the effects scene, 20 s with its sound recorded, for the flipbook on its easel and
// the birdhouse beside it.
class FlipbookAndBirdhouse : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        spDir = new TempDir;
        spRun =
            new RunResult(Play(600, {"-Scene", "effects", "--sound", spDir->Path() / "mix.wav"}));
        ASSERT_EQ(spRun->iStatus, 0) << spRun->err;
    }
    static void TearDownTestSuite()
    {
        delete spRun;
        delete spDir;
    }

    static inline TempDir* spDir = nullptr;
    static inline RunResult* spRun = nullptr;
};

// The reel packed in memory has 30 pages at 15 a second over a three-second arpeggio; the reel on
// the disc has as many pages and as long a sound. They take turns, memory first.
TEST_F(FlipbookAndBirdhouse, TheFlipbookTakesTurnsBetweenItsReelAndTheDiscs)
{
    EXPECT_NE(spRun->out.find("The flipbook finds the reel \"Data/FlipbookBack\" on the disc.\n"),
              std::string::npos)
        << spRun->out;
    EXPECT_EQ(spRun->out.find("The flipbook cannot play"), std::string::npos) << spRun->out;
    const std::vector<std::string> reels = LinesStarting(spRun->out, "The flipbook shows reel");
    // Each reel waits for the last to have played out, its sound too: 3 s and 2 s in turn, from
    // about 6 s in.
    ASSERT_GE(reels.size(), 5u) << spRun->out;
    EXPECT_LE(reels.size(), 7u) << spRun->out;
    for (size_t i = 0; i < reels.size(); ++i) {
        const std::string expected =
            "The flipbook shows reel " + std::to_string(i + 1) +
            (i % 2 == 0 ? ", from memory: 2.00 s of pages, 3.00 s of sound."
                        : ", from the disc: 2.00 s of pages, 2.00 s of sound.");
        EXPECT_EQ(reels[i], expected);
    }
}

// The hatch is the second of the house's two sound materials. It first opens after 5 s, then
// moves every 3 s, and its material's flags say where it is: 1, the flag that lets sound through,
// while open. The bird sings from its first opening on; the walls let nothing through, so the
// song is heard only while the hatch stands open.
TEST_F(FlipbookAndBirdhouse, TheBirdIsHeardOnlyWhileTheHatchIsOpen)
{
    EXPECT_NE(spRun->out.find("The birdhouse's hatch is sound material 1.\n"), std::string::npos)
        << spRun->out;
    const std::vector<std::string> moves = LinesStarting(spRun->out, "The birdhouse's hatch ");
    ASSERT_GE(moves.size(), 5u) << spRun->out;
    for (size_t i = 1; i < moves.size(); ++i) {
        const std::string expected =
            "The birdhouse's hatch " + std::string(i % 2 == 1 ? "opens" : "shuts") + " (move " +
            std::to_string(i) + "); its flags are " + (i % 2 == 1 ? "1." : "0.");
        EXPECT_EQ(moves[i], expected);
    }

    // 48 kHz stereo floats after its header.
    const std::vector<u8> bytes = ReadBytes(spDir->Path() / "mix.wav");
    ASSERT_GT(bytes.size(), kRecordingHeaderSize + 18 * kRate * 2 * sizeof(float));
    std::vector<float> mix((bytes.size() - kRecordingHeaderSize) / sizeof(float));
    std::memcpy(mix.data(), bytes.data() + kRecordingHeaderSize, mix.size() * sizeof(float));
    const std::vector<double> levels = BirdBand(mix);
    const double dLoud = *std::max_element(levels.begin(), levels.end());
    const auto Window = [](float fSeconds) { return size_t(fSeconds / kWindow); };
    // The song rests half a second in every two, so a quiet window alone says nothing; an open
    // hatch lets at least one chirp through in any two seconds.
    const size_t uiOpen = size_t(std::find_if(levels.begin() + Window(1.0f), levels.end(),
                                              [&](double d) { return d > 0.1 * dLoud; }) -
                                 levels.begin());
    ASSERT_LT(uiOpen + Window(8.0f), levels.size());
    // Not before its first five seconds, wherever the scene's start falls.
    EXPECT_GE(uiOpen, Window(4.5f));
    // Shut again from three seconds after it opened, for three seconds, with the song still going
    // behind it: the scene's other sounds leave a little in the band.
    for (size_t w = uiOpen + Window(3.5f); w < uiOpen + Window(5.5f); ++w)
        EXPECT_LT(levels[w], 0.1 * dLoud) << "shut, at " << w * kWindow << " s";
    // And open again.
    EXPECT_GT(*std::max_element(levels.begin() + uiOpen + Window(6.0f),
                                levels.begin() + uiOpen + Window(8.0f)),
              0.3 * dLoud);
}
