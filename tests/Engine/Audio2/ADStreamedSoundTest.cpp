#include "API/APIAudio2.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "DiscWriter/DWStreams.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Support/LogicRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr u32 kMusicMedia = 0x4D555349;
constexpr u32 kMusicFrames = 96000; ///< Two seconds: several reads of the largest size.

float Ramp(u32 uiFrame)
{
    // Distinct values with no silence, so that a sample out of place shows.
    return 0.1f + 0.5f * static_cast<float>(uiFrame % 9973) / 9973.0f;
}

std::vector<float> ReadMix(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    constexpr size_t kHeader = 44;
    if (bytes.size() < kHeader)
        return {};
    std::vector<float> samples((bytes.size() - kHeader) / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + kHeader, samples.size() * sizeof(float));
    return samples;
}

/// A main package whose bank plays one streamed sound, and the streams file that holds it.
class StreamedSound : public LogicRig {
protected:
    void SetUp() override
    {
        for (u32 f = 0; f < kMusicFrames; ++f)
            clip.samples.push_back(Ramp(f));
        DWSoundBank bank{.uiID = "Music"_crc};
        bank.buses.push_back({.uiID = 900});
        bank.nodes.push_back({.uiID = 100, .uiBusID = 900, .uiMediaID = kMusicMedia});
        bank.events.push_back(
            {.uiID = "Music"_crc, .actions = {{.eType = kSKAction_Play, .uiTarget = 100}}});
        bank.media.push_back({.uiID = kMusicMedia, .bStreamed = true});
        disc.Main().Add(DWSoundBankResource("Music", {{.name = "Music"}}, DWWriteSoundBank(bank)));

        DWStreams streams{.languages = {kLanguage_EnglishUS}};
        streams.catalogues.push_back(
            {.uiPakId = 1, .sounds = {{.uiCRC = kMusicMedia, .wave = DWWriteSoundPCM(clip)}}});
        disc.AddFile("Streams2.dat", DWStreamsFile(streams));
    }

    void TearDown() override
    {
        LogicRig::TearDown();
        std::filesystem::remove(mixPath);
    }

    DWSoundClip clip;
    std::string mixPath = testing::TempDir() + "streamed-sound-mix.wav";
};

} // namespace

TEST_F(StreamedSound, PlaysFromTheStreamsFileThroughTheFileReader)
{
    HostOptions options;
    options.soundFile = mixPath;
    options.bMute = true;
    engine.emplace(disc, options);
    engine->RunFrames(4);
    ASSERT_NE(gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(kMusicMedia), nullptr);

    const ResourceHandle hMusic =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Music"_crc);
    ASSERT_NE(hMusic, kResourceHandleInvalid);
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] {
        hHandle = gpAPIAudio2->TriggerEventAtPos(BUVector3(0.0f), BUVector3(0.0f, 0.0f, 1.0f),
                                                 hMusic, kGameObjHandleCurrent, nullptr, 0);
    });
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    engine->RunFrames(60 * 3);
    EXPECT_EQ(gpAudio2MgrPtr->GetFileReader().GetDeviceData(), 0u) << "no read is left queued";
    engine.reset();

    // Each sample of the file, in order and none missing, at one gain that the mix gives it.
    const std::vector<float> mix = ReadMix(mixPath);
    u32 uiStart = 0;
    while (2 * uiStart < mix.size() && mix[2 * uiStart] == 0.0f)
        ++uiStart;
    ASSERT_GE(mix.size() / 2, uiStart + kMusicFrames);
    const float fGain = mix[2 * uiStart] / (std::lround(Ramp(0) * 32767.0f) / 32768.0f);
    ASSERT_GT(fGain, 0.0f);
    u32 uiWrong = 0;
    for (u32 f = 0; f < kMusicFrames; ++f) {
        const float fExpected = fGain * (std::lround(Ramp(f) * 32767.0f) / 32768.0f);
        uiWrong += std::abs(mix[2 * (uiStart + f)] - fExpected) > 1e-5f;
    }
    EXPECT_EQ(uiWrong, 0u);
    EXPECT_EQ(mix[2 * (uiStart + kMusicFrames)], 0.0f) << "the sound ends with its file";
}
