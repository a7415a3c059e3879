#include "EndToEnd/Tarrow.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kWaveHeader = 44;
constexpr u32 kRate = 48000;

/// The courtyard's mix over that many frames, as the samples of the WAV file: stereo floats.
std::vector<float> Record(int iFrames, std::vector<std::string> arguments = {})
{
    const TempDir dir;
    arguments.insert(arguments.end(), {"--sound", dir.Path() / "mix.wav"});
    const RunResult run = Play(iFrames, arguments);
    EXPECT_EQ(run.iStatus, 0) << run.err;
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

} // namespace

TEST(CourtyardSound, RecordsTheSameMixEveryTimeWithTheLineInTheConsolesLanguage)
{
    // The greeting fills the first two seconds; the music goes on after it.
    const std::vector<float> english = Record(75);
    ASSERT_GT(english.size(), 2u * kRate * 2);
    EXPECT_GT(Rms(english, 0.3, 1.8), 0.05);
    EXPECT_GT(Rms(english, 2.2, 2.5), 0.005);
    EXPECT_TRUE(english == Record(75));

    // French has a line of its own, German falls back to the first language, English.
    const std::vector<float> french = Record(75, {"--language", "fr"});
    EXPECT_GT(Rms(french, 0.3, 1.8), 0.05);
    EXPECT_FALSE(french == english);
    EXPECT_TRUE(Record(75, {"--language", "de"}) == english);
}
