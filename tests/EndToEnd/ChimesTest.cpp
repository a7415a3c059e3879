#include "BaseUtils/BUCRC.h"
#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TempDir.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <regex>

namespace {

constexpr u32 kRate = 48000;

/// How strongly the tone of that frequency sounds in the frames [uiFrom, uiTo) of both channels
/// together, by Goertzel's recurrence: s = x + 2 cos ω · s₁ − s₂.
double Strength(const std::vector<float>& mix, size_t uiFrom, size_t uiTo, double dHertz)
{
    const double dCos = 2.0 * std::cos(2.0 * std::numbers::pi * dHertz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t f = uiFrom; f < uiTo && 2 * f + 1 < mix.size(); ++f) {
        const double s = 0.5 * (mix[2 * f] + mix[2 * f + 1]) + dCos * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - dCos * s1 * s2)) / double(uiTo - uiFrom);
}

} // namespace

// One run of the effects scene for five seconds, its picture and its sound: the chimes say what
// they ring, play their tune, hold its last note and hang where the picture shows them.
TEST(Chimes, RingTheirTuneHoldItsLastNoteAndHangUnderTheBeam)
{
    const TempDir dir;
    const RunResult run = PlayWithInput(300, "0 0 stick 0 0\n",
                                        {"-Scene", "effects", "--sound", dir.Path() / "mix.wav",
                                         "--screenshot", dir.Path() / "last.png"});
    ASSERT_EQ(run.iStatus, 0) << run.err;
    char szBus[16];
    std::snprintf(szBus, sizeof szBus, "%08X", "Chimes"_crc);
    EXPECT_NE(run.out.find("The chimes ring 5 notes on bus " + std::string(szBus) +
                           ", heard to 30 m; their echo has priority 2."),
              std::string::npos)
        << run.out;

    // Struck at 3.5 s into the tune, held from 3.75 s over a 0.3 s fade, let go a second later:
    // its sound has played a little over half a second, as long as its handle, of its 2 s.
    const std::regex held(
        R"(The chimes hold their last note at ([0-9.]+) s of its ([0-9.]+) s, ([0-9.]+) s after)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.out, match, held)) << run.out;
    const float fTime = std::stof(match[1]);
    EXPECT_FLOAT_EQ(std::stof(match[2]), 2.0f);
    EXPECT_NEAR(std::stof(match[3]), fTime, 0.02f);
    EXPECT_GT(fTime, 0.25f);
    EXPECT_LT(fTime, 0.75f) << "the clock ran on through the hold";

    // G E A G E D E C, a note each half second, from when the scene first sounds: each note is
    // much louder in the half second after its strike than in the one before.
    constexpr std::array<double, 8> kTune = {783.99, 659.25, 880.0,  783.99,
                                             659.25, 587.33, 659.25, 523.25};
    // 48 kHz stereo floats after its header.
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    ASSERT_GT(bytes.size(), kRecordingHeaderSize + 4 * kRate * 2 * sizeof(float));
    std::vector<float> mix((bytes.size() - kRecordingHeaderSize) / sizeof(float));
    std::memcpy(mix.data(), bytes.data() + kRecordingHeaderSize, mix.size() * sizeof(float));
    size_t uiOnset = 0;
    while (2 * uiOnset < mix.size() && std::abs(mix[2 * uiOnset]) < 0.005f)
        ++uiOnset;
    ASSERT_LT(uiOnset, size_t(kRate)) << "nothing sounds in the first second";
    constexpr size_t kBeat = kRate / 2;
    for (size_t k = 1; k < kTune.size(); ++k) {
        const size_t uiStrike = uiOnset + k * kBeat;
        EXPECT_GT(Strength(mix, uiStrike + kBeat / 10, uiStrike + kBeat * 9 / 10, kTune[k]),
                  2.0 * Strength(mix, uiStrike - kBeat * 8 / 10, uiStrike, kTune[k]))
            << "note " << k;
    }
    float fPeak = 0.0f;
    for (const float f : mix)
        fPeak = std::max(fPeak, std::abs(f));
    EXPECT_LT(fPeak, 0.95f);

    // The beam stands left of the lantern; its bells are the brass below it, and none shows in
    // the sky above the beam.
    const GXImage picture = ReadPNG(dir.Path() / "last.png");
    ASSERT_GT(picture.uiWidth, 0u);
    const auto IsBrass = [](GXColor c) {
        return c.r > 120 && c.g * 100 > 55 * c.r && c.g < c.r && c.b * 100 < 60 * c.r;
    };
    u32 uiUnder = 0, uiElsewhere = 0;
    for (u32 y = 150; y < 215; ++y) {
        for (u32 x = 0; x < 300; ++x) {
            const bool bUnder = x > 110 && x < 215 && y > 180 && y < 215;
            (bUnder ? uiUnder : uiElsewhere) += IsBrass(picture.At(x, y));
        }
    }
    EXPECT_GT(uiUnder, 100u);
    EXPECT_LT(uiElsewhere, uiUnder / 4);
}

// The HOME menu, opened while the last note is held and closed again, lets the game's sounds go
// on but leaves the held one held until the chimes let it go.
TEST(Chimes, ANoteHeldWhenTheHomeMenuOpensStaysHeldAfterItCloses)
{
    const RunResult run = PlayWithInput(300,
                                        "0 0 stick 0 0\n125 0 press home\n126 0 release home\n"
                                        "165 0 press a\n166 0 release a\n",
                                        {"-Scene", "effects"});
    ASSERT_EQ(run.iStatus, 0) << run.err;
    EXPECT_NE(run.out.find("The HOME menu has closed."), std::string::npos) << run.out;
    const std::regex held(R"(The chimes hold their last note at ([0-9.]+) s)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.out, match, held)) << run.out;
    EXPECT_LT(std::stof(match[1]), 0.75f) << "the note sounded on after the menu closed";
}
