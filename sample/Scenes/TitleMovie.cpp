#include "Scenes/TitleMovie.h"

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWMovie.h"
#include "DiscWriter/DWNameTable.h"
#include "DiscWriter/DWPackage.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundResources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr u32 kRate = 48000;
constexpr u32 kFps = 30;
constexpr const char* kBank = "MovieSounds";

u8 Byte(float f)
{
    return static_cast<u8>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// A sky that brightens from the bottom as the sun comes up, rooftops, and a sweeping bar.
void DrawTitle(u32 uiFrame, u32 uiFrames, std::span<u8> rgba, u32 uiWidth, u32 uiHeight)
{
    const float t = static_cast<float>(uiFrame) / static_cast<float>(uiFrames);
    const float fSunY = 0.9f - 0.6f * t;
    const float fBar = std::fmod(t * 3.0f, 1.0f);
    for (u32 y = 0; y < uiHeight; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(uiHeight);
        for (u32 x = 0; x < uiWidth; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(uiWidth);
            float r = 0.1f + 0.8f * t * v, g = 0.1f + 0.4f * t * v, b = 0.4f + 0.3f * (1.0f - v);
            const float dx = u - 0.5f, dy = (v - fSunY) * 0.75f;
            if (dx * dx + dy * dy < 0.006f)
                r = 1.0f, g = 0.85f, b = 0.3f;
            // Rooftops: a skyline of blocks along the bottom.
            const float fRoof = 0.78f + 0.06f * std::sin(std::floor(u * 12.0f) * 2.3f);
            if (v > fRoof)
                r = 0.15f, g = 0.1f, b = 0.12f;
            if (std::fabs(u - fBar) < 0.01f)
                r = g = b = 1.0f;
            u8* p = rgba.data() + (static_cast<size_t>(y) * uiWidth + x) * 4;
            p[0] = Byte(r), p[1] = Byte(g), p[2] = Byte(b), p[3] = 255;
        }
    }
}

/// A chord whose root rises a semitone each second, fading in and out. Each partial's phase is
/// the integral of its frequency, so that it runs on unbroken where the pitch steps up: in second
/// k the root is f·r^k with r = 2^(1/12), and its phase at t is
///     φ(t) = 2π·f·((r^k − 1)/(r − 1) + r^k·(t − k)),   k = ⌊t⌋.
DWMovieTrack Chord(u32 uiSamples, float fBase)
{
    DWMovieTrack track{.uiSampleRate = kRate, .uiChannels = 2, .uiSamples = uiSamples};
    track.fill = [uiSamples, fBase](u64 uiFirst, std::span<s16> samples) {
        const double r = std::pow(2.0, 1.0 / 12.0);
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = static_cast<double>(uiFirst + i) / kRate;
            const double k = std::floor(t);
            const double fStep = std::pow(r, k);
            const double fRootCycles = fBase * ((fStep - 1.0) / (r - 1.0) + fStep * (t - k));
            const double fEnvelope =
                std::min({1.0, t * 2.0, (static_cast<double>(uiSamples) / kRate - t) * 2.0});
            double s = 0.0;
            for (const double fRatio : {1.0, 1.25, 1.5})
                s += std::sin(2.0 * std::numbers::pi * std::fmod(fRootCycles * fRatio, 1.0));
            const auto value = static_cast<s16>(s / 3.0 * 0.4 * fEnvelope * 32767.0);
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
    };
    return track;
}

/// The sunrise, `uiSeconds` long at 30 frames a second, with the chord from `fBase` up.
void AddSunrise(DWDisc& disc, const char* pszFile, u32 uiSeconds, u32 uiWidth, u32 uiHeight,
                u32 uiBitRate, float fBase)
{
    const u32 uiFrames = uiSeconds * kFps;
    DWMovieDesc desc{.uiWidth = uiWidth,
                     .uiHeight = uiHeight,
                     .uiFrameRate = kFps * 1000,
                     .uiFrames = uiFrames,
                     .uiBitRate = uiBitRate};
    desc.draw = [=](u32 uiFrame, std::span<u8> rgba) {
        DrawTitle(uiFrame, uiFrames, rgba, uiWidth, uiHeight);
    };
    desc.tracks = {Chord(uiFrames * kRate / kFps, fBase)};
    disc.AddFile(pszFile, DWEncodeMovie(desc));
}

} // namespace

void AddTitleMovie(DWDisc& disc)
{
    AddSunrise(disc, "Title.usm", 8, 640, 480, 1'500'000, 220.0f);
}

void AddYardScreenMovie(DWDisc& disc)
{
    AddSunrise(disc, "YardScreen.usm", 3, 256, 128, 300'000, 330.0f);
}

void AddMovieSounds(DWPackage& package)
{
    enum : u32 { kNode_Title = 1, kNode_Screen };
    DWSoundBank bank{.uiID = DWNameCRC(kBank)};
    bank.nodes = {{.uiID = kNode_Title, .eType = kSKNode_AudioInput},
                  {.uiID = kNode_Screen, .eType = kSKNode_AudioInput, .bPositional = true}};
    const auto Play = [](const char* pszName, u32 uiNode) {
        return DWSoundEvent{DWNameCRC(pszName), {{.eType = kSKAction_Play, .uiTarget = uiNode}}};
    };
    bank.events = {Play("PlayTitleMovie", kNode_Title), Play("PlayScreenMovie", kNode_Screen)};
    const std::vector<u8> image = DWWriteSoundBank(bank);
    package.Add(DWSoundBankResource(
        kBank,
        {{.name = "PlayTitleMovie"},
         {.name = "PlayScreenMovie", .uiFlags = kRZAudioEvent_3D, .fMaxDistance = 40.0f}},
        image));
}
