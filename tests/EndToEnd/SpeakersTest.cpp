#include "EndToEnd/Tarrow.h"
#include "Support/Recording.h"
#include "Support/TempDir.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kRate = 48000;

struct Loudness {
    double dLeft = 0.0, dRight = 0.0;
};

/// The root mean square of each channel over the seconds [fFrom, fTo) of the recording.
Loudness Measure(const std::vector<float>& mix, float fFrom, float fTo)
{
    Loudness loudness;
    const size_t uiFrom = size_t(fFrom * kRate), uiTo = size_t(fTo * kRate);
    for (size_t f = uiFrom; f < uiTo && 2 * f + 1 < mix.size(); ++f) {
        loudness.dLeft += double(mix[2 * f]) * mix[2 * f];
        loudness.dRight += double(mix[2 * f + 1]) * mix[2 * f + 1];
    }
    loudness.dLeft = std::sqrt(loudness.dLeft / double(uiTo - uiFrom));
    loudness.dRight = std::sqrt(loudness.dRight / double(uiTo - uiFrom));
    return loudness;
}

} // namespace

// One run of the effects scene: the cross swaps the speakers at 4 s, so that the fountain, right of
// the camera, is heard on the left; then turns the yard down a step at 8 s and tries to turn it up
// past where it began. Each change is said once.
TEST(Speakers, TheCrossSwapsTheSidesAndTurnsTheYardDown)
{
    const TempDir dir;
    const RunResult run = PlayWithInput(360,
                                        "0 0 stick 0 0\n"
                                        "120 0 press right\n122 0 release right\n"
                                        "240 0 press down\n242 0 release down\n"
                                        "300 0 press up\n302 0 release up\n"
                                        "304 0 press up\n306 0 release up\n",
                                        {"-Scene", "effects", "--sound", dir.Path() / "mix.wav"});
    ASSERT_EQ(run.iStatus, 0) << run.err;
    EXPECT_NE(run.out.find("The speakers are swapped.\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("The speakers are as they stand."), std::string::npos) << run.out;
    const size_t uiDown = run.out.find("The yard sounds at -6 dB.\n");
    ASSERT_NE(uiDown, std::string::npos) << run.out;
    const size_t uiUp = run.out.find("The yard sounds at +0 dB.\n");
    ASSERT_NE(uiUp, std::string::npos) << run.out;
    EXPECT_LT(uiDown, uiUp);
    EXPECT_EQ(run.out.find("The yard sounds at +6 dB."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("The yard sounds at", uiUp + 1), std::string::npos) << run.out;

    // 48 kHz stereo floats after its header.
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    ASSERT_GT(bytes.size(), kRecordingHeaderSize + 11 * kRate * 2 * sizeof(float));
    std::vector<float> mix((bytes.size() - kRecordingHeaderSize) / sizeof(float));
    std::memcpy(mix.data(), bytes.data() + kRecordingHeaderSize, mix.size() * sizeof(float));
    const Loudness before = Measure(mix, 1.0f, 4.0f);
    const Loudness swapped = Measure(mix, 4.3f, 8.0f);
    const Loudness down = Measure(mix, 8.3f, 10.0f);
    const Loudness up = Measure(mix, 10.4f, 12.0f);
    EXPECT_GT(before.dRight, 1.15 * before.dLeft);
    EXPECT_GT(swapped.dLeft, 1.15 * swapped.dRight);
    // The fountain's steady rush, now on the left, falls with the step down and comes back up, and
    // the mix as a whole falls with it.
    EXPECT_LT(down.dLeft, 0.8 * swapped.dLeft);
    EXPECT_LT(down.dLeft * down.dLeft + down.dRight * down.dRight,
              0.8 * (swapped.dLeft * swapped.dLeft + swapped.dRight * swapped.dRight));
    EXPECT_GT(up.dLeft, 1.2 * down.dLeft);
}
