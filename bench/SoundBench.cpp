#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Sound/SKKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr u32 kVoices = 160;
constexpr u32 kPitch = 0x50;
constexpr u32 kBlock = AK_SAMPLE_RATE / 60;

/// 160 looping voices on objects around the listener, each at its own pitch, each sending to
/// the standard reverb if `bSends`. Under the virtual clock the kit's thread sleeps, and the
/// benchmark renders the blocks itself. False if the kit does not start.
bool StartVoices(bool bSends)
{
    HostSwitchOn({.bVirtualClock = true});
    AkMemSettings memory;
    AkInitSettings settings;
    AkPlatformInitSettings platform;
    if (AK::MemoryMgr::Init(&memory) != AK_Success ||
        AK::SoundEngine::Init(&settings, &platform) != AK_Success)
        return false;

    DWSoundBank bank{.uiID = 1};
    bank.buses.push_back({.uiID = 2, .uiEffect = AKPLUGINID_REVERB, .fDecaySeconds = 2.0f});
    bank.curves.push_back({.uiID = 3, .points = {{0.0f, 0.0f}, {50.0f, -30.0f}}});
    bank.curves.push_back({.uiID = 4, .points = {{-1200.0f, -1200.0f}, {1200.0f, 1200.0f}}});
    bank.attenuations.push_back({.uiID = 5, .uiVolumeCurve = 3, .fMaxDistance = 50.0f});
    bank.nodes.push_back({.uiID = 6,
                          .bPositional = true,
                          .uiAttenuationID = 5,
                          .uiLoopCount = 0,
                          .parameters = {{kPitch, kSKProperty_PitchCents, 4}},
                          .uiMediaID = 7});
    bank.events.push_back({.uiID = 8, .actions = {{.eType = kSKAction_Play, .uiTarget = 6}}});
    const std::vector<u8> image = DWWriteSoundBank(bank);
    AkBankID uiBank = 0;
    (void)AK::SoundEngine::LoadBank(image.data(), static_cast<u32>(image.size()), uiBank);

    DWSoundClip clip{.uiSampleRate = 32000};
    for (u32 f = 0; f < 64000; ++f)
        clip.samples.push_back(0.3f * std::sin(static_cast<float>(f) * 0.05f));
    const std::vector<u8> file = DWWriteSoundPCM(clip);
    void* pMedia = std::malloc(file.size());
    std::memcpy(pMedia, file.data(), file.size());
    (void)AK::SoundEngine::GEWwiseLoadSingleMedia(
        AKCODECID_WAVE, 1, 7, pMedia, static_cast<u32>(file.size()), false, false, false);

    for (AkGameObjectID i = 1; i <= kVoices; ++i) {
        (void)AK::SoundEngine::RegisterGameObj(i);
        const float fAngle = static_cast<float>(i) * 0.7f;
        (void)AK::SoundEngine::SetPosition(
            i, {.Position = {20.0f * std::cos(fAngle), 0.0f, 20.0f * std::sin(fAngle)}});
        const AkAuxSendValue send{.auxBusID = 2, .fControlValue = 0.4f};
        if (bSends)
            (void)AK::SoundEngine::SetGameObjectAuxSendValues(i, &send, 1);
        (void)AK::SoundEngine::SetRTPCValue(kPitch, -1200.0f + 15.0f * static_cast<float>(i), i);
        (void)AK::SoundEngine::PostEvent(8, i);
    }
    (void)AK::SoundEngine::RenderAudio();
    SKRenderFrames(SKGetKit(), kBlock);
    return SKGetKit().voices.size() == kVoices;
}

void MixBlocks(benchmark::State& state, bool bSends)
{
    // Each benchmark runs in a process of its own, so the first call's choice is the only one.
    static const bool bStarted = StartVoices(bSends);
    if (!bStarted) {
        state.SkipWithError("the voices do not start");
        return;
    }
    for (auto _ : state)
        SKRenderFrames(SKGetKit(), kBlock);
}

void MixBlock(benchmark::State& state)
{
    MixBlocks(state, true);
}
BENCHMARK(MixBlock)->Name("Audio/Mix/160")->Unit(benchmark::kMicrosecond);

// The same voices heard dry: no send, no reverb.
void MixDry(benchmark::State& state)
{
    MixBlocks(state, false);
}
BENCHMARK(MixDry)->Name("Audio/MixDry/160")->Unit(benchmark::kMicrosecond);

} // namespace
