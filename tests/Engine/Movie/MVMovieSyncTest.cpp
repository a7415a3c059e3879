/*
 * Plays a minute of movie whose picture and sound both tell the time, and checks that they stay
 * together. NumberedMovie paints each frame's number as a colour, and FrameOf reads it back from
 * the texture that the movie is shown on. The test compares that picture with the movie's own
 * clock and with the sound counted by MixedSeconds, once every seven engine frames. The texture
 * has to be loaded before the movie starts and is released only after the movie has ended.
 */
#include "API/APIResourceTypes.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWMovie.h"
#include "DiscWriter/DWPackage.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Movie/MVMovie.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GXTexels.h"
#include "Platform/Sound/SKKit.h"
#include "Scenes/TitleMovie.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Sixty seconds at 30 frames make 1800 frame numbers, which fit in the 8 * 8 * 32 = 2048 that the
// colours can tell apart.
constexpr u32 kFps = 30, kRate = 48000, kSeconds = 60;
constexpr u32 kWidth = 64, kHeight = 32;

/// Frame i shows its number in red (i mod 8), green (i / 8 mod 8) and blue (i / 64 mod 32)
/// steps; its sound is a tone of 200 + 10 (i / 30) Hz, so that the pitch gives the second.
std::vector<u8> NumberedMovie()
{
    DWMovieDesc desc{.uiWidth = kWidth,
                     .uiHeight = kHeight,
                     .uiFrameRate = kFps * 1000,
                     .uiFrames = kFps * kSeconds,
                     .uiBitRate = 200'000};
    // The added 16 and 4 put each value in the middle of its step, so that small colour errors
    // from encoding do not change the number. Frame 1000 gives red 0 * 32 + 16 = 16, green 5 * 32
    // + 16 = 176 and blue 15 * 8 + 4 = 124.
    desc.draw = [](u32 uiFrame, std::span<u8> rgba) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = static_cast<u8>((uiFrame % 8) * 32 + 16);
            rgba[i + 1] = static_cast<u8>((uiFrame / 8 % 8) * 32 + 16);
            rgba[i + 2] = static_cast<u8>((uiFrame / 64 % 32) * 8 + 4);
            rgba[i + 3] = 255;
        }
    };
    desc.tracks = {{.uiSampleRate = kRate,
                    .uiChannels = 1,
                    .uiSamples = kRate * kSeconds,
                    .fill = [](u64 uiFirst, std::span<s16> samples) {
                        for (size_t i = 0; i < samples.size(); ++i) {
                            // Counting from the start of the track keeps the tone whole however
                            // the encoder cuts it into blocks.
                            const u64 n = uiFirst + i;
                            // The whole-number division makes the pitch step once a second: sample
                            // 96000 gives 2, hence 220 Hz. With whole frequencies each step falls
                            // at the end of a full cycle, so the wave has no jump there.
                            const double f = 200.0 + 10.0 * static_cast<double>(n / kRate);
                            samples[i] = static_cast<s16>(
                                8000.0 * std::sin(2.0 * std::numbers::pi * f * n / kRate));
                        }
                    }}};
    return DWEncodeMovie(desc);
}

// Undoes the colours of NumberedMovie, the divisions dropping the offset within a step: (16, 176,
// 124) gives 0 + 5 * 8 + 15 * 64 = 1000.
u32 FrameOf(const GXColor& c)
{
    return c.r / 32 + c.g / 32 * 8 + c.b / 8 * 64;
}

/// Seconds of sound that the mixer has rendered since it was set up.
double MixedSeconds()
{
    // The lock is held until the count has been read.
    const SKLock lock;
    return static_cast<double>(SKGetKit().uiMixedFrames) / kRate;
}

/// On the virtual clock and on the real one (which takes a minute).
class MovieSync : public testing::TestWithParam<bool> {};

} // namespace

TEST_P(MovieSync, NumberedFramesKeepWithTheirSoundForAMinute)
{
    DWDisc disc;
    disc.AddFile("Numbered.usm", NumberedMovie());
    AddMovieSounds(disc.Main());
    disc.AddPackage({.uiID = 2, .name = "Screens"}).Add(DWPlainTexture("Screen", {9, 9, 9, 255}));
    TestEngine engine(disc, {.bVirtualClock = GetParam(), .bMute = true});
    ASSERT_TRUE(engine.LoadPackage(2));
    const ResourceHandle hTexture =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Texture, DWNameCRC("Screen"));
    gpResourceMgrPtr->AcquireDiscardableData(hTexture, false, kResDiscardablePriority_High, true);
    ASSERT_TRUE(
        engine.RunUntil([&] { return gpResourceMgrPtr->GetRes(hTexture)->IsResLoaded(false); }));
    auto& texture = *static_cast<RZTexture*>(gpResourceMgrPtr->GetRes(hTexture));

    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    MovieParams params;
    std::strcpy(params.szPath, "Data/Numbered");
    params.hResTexture = hTexture;
    params.hAudioEvent = gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AudioEvent,
                                                                  DWNameCRC("PlayTitleMovie"));
    ASSERT_NE(params.hAudioEvent, kResourceHandleInvalid);
    movie.Play(params);
    // By now the texture shows the movie, so the first look below already decodes a numbered
    // frame.
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetMovieTime() > 0.5f; }, 300));

    // The picture is never more than 0.1 s from the movie's clock, which follows the sound. Nor
    // does it drift from the sound that the mixer has rendered, measured from where they stood
    // at the first look.
    std::vector<GXColor> pixels(kWidth * kHeight);
    double dWorst = 0.0, dWorstDrift = 0.0;
    double dFirstLead = 0.0;
    u32 uiChecked = 0;
    // Stopping a second short leaves room for the seven frames run inside the loop, so that each
    // look is at a movie still playing.
    while (movie.IsCurrentlyPlaying() && movie.GetMovieTime() < kSeconds - 1.0f) {
        engine.RunFrames(7);
        const GRTexture* pShown = texture.GetTexture();
        ASSERT_NE(pShown, nullptr);
        GXDecodeLevel(static_cast<const u8*>(pShown->mpvTextureData), kWidth, kHeight, GX_TF_RGBA8,
                      pixels.data());
        // The pixel is the centre of the 64 x 32 picture. Half a frame is added to compare with
        // the middle of the time that the frame stands for: frame 45 counts as 45.5 / 30 = 1.517
        // s.
        const double dShown = (FrameOf(pixels[kWidth * 16 + 32]) + 0.5) / kFps;
        dWorst = std::max(dWorst, std::fabs(dShown - movie.GetMovieTime()));
        // The mixer's count began before the movie did, so this difference has a constant part.
        // Only its change counts: a lead of -0.80 s at first and -0.83 s later is a drift of 0.03
        // s.
        const double dLead = dShown - MixedSeconds();
        if (uiChecked == 0)
            dFirstLead = dLead;
        dWorstDrift = std::max(dWorstDrift, std::fabs(dLead - dFirstLead));
        ++uiChecked;
    }
    EXPECT_LT(dWorst, 0.1);
    EXPECT_LT(dWorstDrift, 0.1);
    // Without enough looks the two bounds above would hold for want of anything to break them.
    EXPECT_GT(uiChecked, 200u);
    EXPECT_GE(movie.GetMovieTime(), kSeconds - 1.0f) << "the whole minute played";
    // Flags of 0 mean that the movie is over and done with; until then it may still be using the
    // texture.
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 300));
    texture.Release();
    texture.Release();
}

INSTANTIATE_TEST_SUITE_P(Clocks, MovieSync, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& clock) {
                             return clock.param ? "Virtual" : "Real";
                         });
