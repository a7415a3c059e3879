#include "EndToEnd/Tarrow.h"
#include "Scenes/Sounds.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr size_t kWaveHeader = kRecordingHeaderSize;
constexpr u32 kRate = 48000;

/// The courtyard's mix over that many frames with that controller input, as the samples of the
/// WAV file: stereo floats. What the run printed goes to `pOut` when it is given.
std::vector<float> Record(int iFrames, std::vector<std::string> arguments = {},
                          const std::string& input = {}, std::string* pOut = nullptr)
{
    const TempDir dir;
    arguments.insert(arguments.end(), {"--sound", dir.Path() / "mix.wav"});
    const RunResult run = PlayWithInput(iFrames, input, arguments);
    EXPECT_EQ(run.iStatus, 0) << run.err;
    if (pOut)
        *pOut = run.out;
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    if (bytes.size() < kWaveHeader)
        return {};
    std::vector<float> samples((bytes.size() - kWaveHeader) / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + kWaveHeader, samples.size() * sizeof(float));
    return samples;
}

/// Of both channels, from one time to another in seconds.
double Rms(const std::vector<float>& mix, double dFrom, double dTo)
{
    const auto uiFrom = static_cast<size_t>(2 * dFrom * kRate);
    const auto uiTo = std::min(mix.size(), static_cast<size_t>(2 * dTo * kRate));
    double dSum = 0.0;
    for (size_t i = uiFrom; i < uiTo; ++i)
        dSum += double{mix[i]} * mix[i];
    return uiTo > uiFrom ? std::sqrt(dSum / static_cast<double>(uiTo - uiFrom)) : 0.0;
}

/// Of both channels, over `uiCount` stereo frames from frame `uiFrom`.
double RmsOver(const std::vector<float>& mix, size_t uiFrom, size_t uiCount)
{
    return Rms(mix, static_cast<double>(uiFrom) / kRate,
               static_cast<double>(uiFrom + uiCount) / kRate);
}

} // namespace

TEST(CourtyardSound, RecordsTheSameMixEveryTimeWithTheLineInTheConsolesLanguage)
{
    // The greeting fills the first two seconds; the music goes on after it.
    const std::vector<float> english = Record(75);
    ASSERT_GT(english.size(), 2u * kRate * 2);
    EXPECT_GT(Rms(english, 0.3, 1.8), 0.05);
    EXPECT_GT(Rms(english, 2.2, 2.5), 0.005);
    EXPECT_TRUE(english == Record(75));

    // French has a line of its own; German hears the English one under its own subtitles, and
    // Spanish, which the disc does not have, falls back to the first language, English.
    const std::vector<float> french = Record(75, {"--language", "fr"});
    EXPECT_GT(Rms(french, 0.3, 1.8), 0.05);
    EXPECT_FALSE(french == english);
    EXPECT_TRUE(Record(75, {"--language", "de"}) == english);
    EXPECT_TRUE(Record(75, {"--language", "es"}) == english);
}

TEST(CourtyardSound, ACratesThudStartsInTheMixWithTheFrameOfItsFall)
{
    // The ball rolls into the stack of crates; the first to fall says in which frame.
    const std::string input = "0 0 stick 0 1\n";
    std::string out;
    const std::vector<float> mix = Record(80, {}, input, &out);
    const size_t uiSaid = out.find(" is knocked over in frame ");
    ASSERT_NE(uiSaid, std::string::npos) << out;
    const int iFall = std::stoi(out.substr(uiSaid + std::strlen(" is knocked over in frame ")));
    ASSERT_GT(iFall, 1);

    // Shorter runs are the start of the longer one, to the sample; where they end marks out the
    // frames about the fall in the mix.
    const std::vector<float> before = Record(iFall - 1, {}, input);
    const std::vector<float> after = Record(iFall + 1, {}, input);
    ASSERT_LT(after.size(), mix.size());
    ASSERT_LT(before.size(), after.size());
    EXPECT_TRUE(std::equal(after.begin(), after.end(), mix.begin()));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), mix.begin()));
    const size_t uiFrameBefore = before.size() / 2, uiFrameAfter = after.size() / 2;

    // The thud, near the ear and dying fast, stands well above the music, the voice and the
    // splash: its onset is the first window of 100 samples, from 1/60 s before the frame ahead of
    // the fall ends, that is twice as loud as any in the 1/60 s before that.
    constexpr size_t kWindow = 100, kBlock = kRate / 60;
    ASSERT_GT(uiFrameBefore, 2 * kBlock);
    double dBackground = 0.0;
    for (size_t f = uiFrameBefore - 2 * kBlock; f < uiFrameBefore - kBlock; f += kWindow)
        dBackground = std::max(dBackground, RmsOver(mix, f, kWindow));
    size_t uiOnset = uiFrameBefore - kBlock;
    while (2 * (uiOnset + kWindow) < mix.size() &&
           RmsOver(mix, uiOnset, kWindow) < 2.0 * dBackground)
        uiOnset += kWindow;
    EXPECT_GT(RmsOver(mix, uiOnset, kWindow), 2.0 * dBackground) << "the thud is heard";
    // Not before the frame ahead of the fall is over, and within the frame after it.
    EXPECT_GE(uiOnset, uiFrameBefore);
    EXPECT_LT(uiOnset, uiFrameAfter) << uiFrameBefore << " " << uiFrameAfter;
}

namespace {

/// Of one channel's first differences, over `uiCount` stereo frames that end where the mix ends.
/// Differencing keeps the splash's hiss and takes the music, pure tones below 400 Hz, 25 dB down.
double HissRms(const std::vector<float>& mix, u32 uiChannel, size_t uiCount)
{
    const size_t uiFrames = mix.size() / 2;
    double dSum = 0.0;
    for (size_t f = uiFrames - uiCount; f < uiFrames; ++f) {
        const double d = double{mix[2 * f + uiChannel]} - mix[2 * (f - 1) + uiChannel];
        dSum += d * d;
    }
    return std::sqrt(dSum / static_cast<double>(uiCount));
}

} // namespace

TEST(CourtyardSound, TheFountainFollowsItsCurveWithDistanceAndSideInEachChannel)
{
    // Off to the right of the monument, where the ball stops with the fountain in clear view of the
    // camera that trails it; a save says where it stopped.
    std::string out;
    const std::vector<float> mix =
        Record(260, {}, "0 0 stick 1 0.6\n45 0 stick 0 0\n150 0 press 1\n152 0 release 1\n", &out);
    BUVector3 vBall{};
    const size_t uiSaid = out.find("Saved the ball at (");
    ASSERT_NE(uiSaid, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + uiSaid, "Saved the ball at (%f, %f, %f)", &vBall.x,
                          &vBall.y, &vBall.z),
              3);

    // The camera rests on its boom behind and above the ball, facing +z with +y up: its right is
    // +x, as in the pictures. The bank's fall-off is 0 dB out to the near distance, then down a dB
    // a unit; the pan law keeps the power: cos and sin of (pan + 1) pi / 4.
    const BUVector3 vEar = vBall + BUVector3(0.0f, 2.6f, -6.0f);
    const BUVector3 vToSplash = kSplashPlace - vEar;
    const double dDistance = vToSplash.Length();
    const double dFalloff = -std::clamp(dDistance - kSplashNear, 0.0, double{kSplashFar});
    const double dTheta = (1.0 + vToSplash.x / dDistance) * std::numbers::pi / 4.0;
    const double dGains[2] = {std::cos(dTheta), std::sin(dTheta)};

    // The loop's own hiss, around its seam as a loop plays it.
    const std::vector<float> loop = SplashSamples();
    double dSum = 0.0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const double d = double{loop[i]} - loop[(i + loop.size() - 1) % loop.size()];
        dSum += d * d;
    }
    const double dLoopHiss = std::sqrt(dSum / static_cast<double>(loop.size()));

    // One whole loop at the end of the run, long after the ball has stopped.
    ASSERT_GT(mix.size(), 2 * loop.size() + 2);
    for (u32 uiChannel = 0; uiChannel < 2; ++uiChannel) {
        const double dHeard = 20.0 * std::log10(HissRms(mix, uiChannel, loop.size()));
        const double dWorked = 20.0 * std::log10(dLoopHiss * dGains[uiChannel]) + dFalloff;
        EXPECT_NEAR(dHeard, dWorked, 0.5) << "channel " << uiChannel << " at " << dDistance;
    }
}

namespace {

/// Of one channel, the energy at the notes of the music's four chords (C, A minor, F and G major
/// about middle C), over `dSeconds` from `dFrom`. The other sounds spread theirs over the whole
/// band, so what falls on these few frequencies is nearly all the music's.
double ChordEnergy(const std::vector<float>& mix, u32 uiChannel, double dFrom, double dSeconds)
{
    constexpr double kNotes[] = {174.61, 196.00, 220.00, 246.94, 261.63, 293.66, 329.63, 392.00};
    const auto uiFrom = static_cast<size_t>(dFrom * kRate);
    const auto uiCount = static_cast<size_t>(dSeconds * kRate);
    double dEnergy = 0.0;
    for (const double dNote : kNotes) {
        // Goertzel's recurrence: s[n] = x[n] + 2 cos(w) s[n-1] - s[n-2].
        const double dCoeff = 2.0 * std::cos(2.0 * std::numbers::pi * dNote / kRate);
        double s1 = 0.0, s2 = 0.0;
        for (size_t f = uiFrom; f < uiFrom + uiCount && 2 * f + 1 < mix.size(); ++f) {
            const double s0 = mix[2 * f + uiChannel] + dCoeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        dEnergy += s1 * s1 + s2 * s2 - dCoeff * s1 * s2;
    }
    return dEnergy;
}

} // namespace

TEST(CourtyardSound, TheMusicDropsByTheGardensStateWhileTheBallIsOutThere)
{
    // The ball waits out the greeting, then goes out through the far gate and on into the garden;
    // B cuts short the cutscene of that first visit, whose soundtrack would cover the music.
    // Frames are 1/30 s.
    std::string out;
    const std::vector<float> mix = Record(500, {},
                                          "150 0 stick 0 1\n"
                                          "168 0 stick 1 0\n"
                                          "180 0 stick 0 1\n"
                                          "216 0 stick 1 0\n"
                                          "226 0 stick 0 1\n"
                                          "330 0 stick 0 0\n"
                                          "360 0 press b\n"
                                          "362 0 release b\n",
                                          &out);
    EXPECT_THAT(out, testing::HasSubstr("The garden's cutscene ends in frame 36")) << out;
    ASSERT_GE(mix.size(), 2u * kRate * 33 / 2);

    // The music loops every four seconds, so two stretches twelve seconds apart hold the same
    // music: one in the yard, before the ball moves, and one with the ball at rest in the garden.
    // The bank lowers the music by 9 dB in the state "Garden".
    for (u32 uiChannel = 0; uiChannel < 2; ++uiChannel) {
        const double dYard = ChordEnergy(mix, uiChannel, 2.5, 2.0);
        const double dGarden = ChordEnergy(mix, uiChannel, 14.5, 2.0);
        ASSERT_GT(dYard, 0.0);
        EXPECT_NEAR(10.0 * std::log10(dGarden / dYard), -9.0, 1.0) << "channel " << uiChannel;
    }
}
