/*
 * Plays streamed sounds through a whole engine and checks what comes out. The fixture writes the
 * disc first: banks that only name their media, and a streams file that holds the samples under
 * the same ids. Each test then starts the engine on that disc, runs a few frames, looks an event
 * up by its CRC, triggers it inside logic.Run and steps frames. Results are read from the recorded
 * mix, from the messages sent to "Tester", or from the counts of handles, voices, streams and
 * queued reads.
 */
#include "API/APIAudio2.h"
#include "API/APIHUD.h"
#include "API/APIResource.h"
#include "API/APITextTypes.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "DiscWriter/DWStreams.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Platform/Sound/SKKit.h"
#include "Support/LogicRig.h"
#include "Support/Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The node, the bank's media entry and the catalogue in the streams file all carry this id; it is
// what ties the event to its samples.
constexpr u32 kMusicMedia = 0x4D555349;
constexpr u32 kMusicFrames = 96000; ///< Two seconds: several reads of the largest size.

// Rises from 0.1 to just under 0.6 and starts again every 9973 frames, about 0.00005 a frame. That
// is more than one 16-bit step (1/32768), so neighbouring frames stay distinct after rounding, and
// only a shift by a multiple of 9973 frames would go unseen.
float Ramp(u32 uiFrame)
{
    // Distinct values with no silence, so that a sample out of place shows.
    return 0.1f + 0.5f * static_cast<float>(uiFrame % 9973) / 9973.0f;
}

// Returns the samples behind the header as floats, with the channels interleaved, so callers find
// frame f at index 2 * f. The bytes are copied rather than cast, since a char buffer promises no
// alignment for floats; a partial sample at the end is dropped by the division.
std::vector<float> ReadMix(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    constexpr size_t kHeader = kRecordingHeaderSize;
    // Without this check the unsigned subtraction below would wrap on a short file and ask for an
    // enormous vector.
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
        // A streamed entry carries no samples here; they come from the catalogue entry with the
        // same id in Streams2.dat.
        bank.media.push_back({.uiID = kMusicMedia, .bStreamed = true});
        // A voice line of a quarter second that names itself at its start and halfway through.
        bank.nodes.push_back({.uiID = 101, .uiBusID = 900, .uiMediaID = "Line"_crc});
        bank.events.push_back(
            {.uiID = "Say"_crc, .actions = {{.eType = kSKAction_Play, .uiTarget = 101}}});
        bank.media.push_back({.uiID = "Line"_crc, .bStreamed = true});
        // The event names must hash to the event ids given above, because the tests look the
        // resource up by that CRC and the bank finds its actions by it.
        disc.Main().Add(DWSoundBankResource("Music", {{.name = "Music"}, {.name = "Say"}},
                                            DWWriteSoundBank(bank)));

        DWSoundClip line;
        // 12000 frames at 48000 a second make the 0.25 seconds that the subtitle message must
        // report, and frame 6000 is the middle. The part of each label before the bracket is the
        // name of the line.
        line.samples.assign(12000, 0.25f);
        line.markers = {{0, "Line[a]"}, {6000, "Line[b]"}};
        DWStreamedSound voice{
            .uiCRC = "Line"_crc,
            .wave = DWWriteSoundPCM(line),
            .bHasExtras = true,
            .extras = {.uiAnimCRC = 0xABCD, .subtitles = {{{u"Hello", 0.0f, 0.2f}}}}};
        // The level streams the same music under an event of its own.
        DWSoundBank away{.uiID = "Away"_crc};
        // Bus 900 is declared in the "Music" bank and only referred to here, so this bank relies
        // on the main package being loaded.
        away.nodes.push_back({.uiID = 200, .uiBusID = 900, .uiMediaID = "Far"_crc});
        away.events.push_back(
            {.uiID = "Far"_crc, .actions = {{.eType = kSKAction_Play, .uiTarget = 200}}});
        away.media.push_back({.uiID = "Far"_crc, .bStreamed = true});
        level.Add(DWSoundBankResource("Away", {{.name = "Far"}}, DWWriteSoundBank(away)));

        DWStreams streams{.languages = {kLanguage_EnglishUS}};
        // The catalogue's package id decides when its sounds can be found: 1 goes with the main
        // package, kLevel with the level that one test loads and unloads.
        streams.catalogues.push_back(
            {.uiPakId = 1,
             .sounds = {{.uiCRC = kMusicMedia, .wave = DWWriteSoundPCM(clip)}, voice}});
        streams.catalogues.push_back(
            {.uiPakId = kLevel, .sounds = {{.uiCRC = "Far"_crc, .wave = DWWriteSoundPCM(clip)}}});
        disc.AddFile("Streams2.dat", DWStreamsFile(streams));
    }

    void TearDown() override
    {
        // The rig is torn down before the file is removed. Tests that record nothing have no such
        // file, which remove reports by returning false and not by throwing.
        LogicRig::TearDown();
        std::filesystem::remove(mixPath);
    }

    DWSoundClip clip;
    // One file for each test, since ctest runs the tests of this fixture side by side.
    std::string mixPath = testing::TempDir() + "streamed-sound-mix-" +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
};

} // namespace

// Records the mix to a file, finds where the sound starts in it, works out the gain from the first
// sample and then holds every frame of the clip against that gain. A block that is missing,
// repeated or out of order makes many frames differ.
TEST_F(StreamedSound, PlaysFromTheStreamsFileThroughTheFileReader)
{
    HostOptions options;
    options.soundFile = mixPath;
    // Muting does not empty the recording: the checks below need samples above zero in it.
    options.bMute = true;
    engine.emplace(disc, options);
    engine->RunFrames(4);
    ASSERT_NE(gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(kMusicMedia), nullptr);

    const ResourceHandle hMusic =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Music"_crc);
    ASSERT_NE(hMusic, kResourceHandleInvalid);
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] {
        hHandle =
            gpAPIAudio2->TriggerEventAtPos(BUVector3(0.0f), BUVector3(0.0f, 0.0f, 1.0f), hMusic,
                                           kGameObjHandleCurrent, nullptr, kADTrigger_None);
    });
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    // Three seconds for a sound of two, which leaves room for its start and for silence after it.
    engine->RunFrames(60 * 3);
    EXPECT_EQ(gpAudio2MgrPtr->GetFileReader().GetDeviceData(), 0u) << "no read is left queued";
    // The engine goes before the recording is read, since ReadMix takes the file once as it
    // stands. Anything asked of the audio manager has to come before this line.
    engine.reset();

    // Each sample of the file, in order and none missing, at one gain that the mix gives it.
    const std::vector<float> mix = ReadMix(mixPath);
    u32 uiStart = 0;
    // Ramp(0) is 0.1, so the first sample that is not zero is frame 0 of the clip. The bound stops
    // the search in a silent or empty mix, and the next assertion then fails.
    while (2 * uiStart < mix.size() && mix[2 * uiStart] == 0.0f)
        ++uiStart;
    ASSERT_GE(mix.size() / 2, uiStart + kMusicFrames);
    // The expected value goes through the same 16-bit rounding as the clip: 0.1 * 32767 = 3276.7
    // becomes 3277, and 3277 / 32768 is about 0.100006. Dividing by the unrounded 0.1 would put a
    // small error into the gain and so into every frame.
    const float fGain = mix[2 * uiStart] / (std::lround(Ramp(0) * 32767.0f) / 32768.0f);
    ASSERT_GT(fGain, 0.0f);
    u32 uiWrong = 0;
    for (u32 f = 0; f < kMusicFrames; ++f) {
        const float fExpected = fGain * (std::lround(Ramp(f) * 32767.0f) / 32768.0f);
        // Adds one for each frame that is off, so a broken stream gives one failure with a count
        // instead of up to 96000.
        uiWrong += std::abs(mix[2 * (uiStart + f)] - fExpected) > 1e-5f;
    }
    EXPECT_EQ(uiWrong, 0u);
    EXPECT_EQ(mix[2 * (uiStart + kMusicFrames)], 0.0f) << "the sound ends with its file";
}

TEST_F(StreamedSound, EachMarkerOfAVoiceLineStartsItsMessageAndItsSubtitle)
{
    engine.emplace(disc);
    // Holds copies of the message data, because the handler's pointer is read only during the
    // call. Just the part that fits uiMessage is filled; the others stay zero.
    struct Heard {
        u32 uiMessage;
        SoundStart_MsgData start;
        AudioSubTitle_MsgData subtitle;
        u32 uiMarkerCRC;
    };
    std::vector<Heard> heard;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) {
        if (name != "Tester")
            return 0u;
        Heard one{uiMessage, {}, {}, 0};
        // The message id alone tells what pData points to, so each cast stands behind its own
        // check.
        if (uiMessage == kMessage_SoundMarker)
            one.uiMarkerCRC = static_cast<const AudioRawMarker_MsgData*>(pData)->uiMarkerCRC;
        else if (uiMessage == kMessage_SoundStart)
            one.start = *static_cast<const SoundStart_MsgData*>(pData);
        else if (uiMessage == kMessage_SubTitle)
            one.subtitle = *static_cast<const AudioSubTitle_MsgData*>(pData);
        else
            return 0u;
        heard.push_back(one);
        return 0u;
    };
    engine->RunFrames(4);
    const ResourceHandle hSay =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Say"_crc);
    ASSERT_NE(hSay, kResourceHandleInvalid);
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] {
        // Makes the calling object the subtitle manager, so that the subtitle messages reach
        // "Tester" along with the start messages.
        gpAPIHUD->SubTitleSetManager(kGameObjHandleCurrent, nullptr);
        hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hSay,
                                            kGameObjHandleCurrent, nullptr,
                                            kADTrigger_StartMessageAtMarkers);
    });
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    // The line lasts about 15 frames; the limit of 120 turns a handle that never ends into a
    // failure instead of a hang.
    ASSERT_TRUE(engine->RunUntil([&] { return !gpAPIAudio2->IsHandleActive(hHandle); }, 120));
    engine->RunFrames(2);

    // Two markers, each a start message naming the line and its speaker's animation, then the
    // subtitle with its count and the line's length.
    ASSERT_EQ(heard.size(), 4u);
    // Messages come in pairs: marker 0 gives entries 0 and 1, marker 1 gives entries 2 and 3.
    for (u32 i = 0; i < 2; ++i) {
        const Heard& start = heard[2 * i];
        const Heard& subtitle = heard[2 * i + 1];
        ASSERT_EQ(start.uiMessage, kMessage_SoundStart) << i;
        EXPECT_EQ(start.start.uiHandle, hHandle);
        EXPECT_EQ(start.start.hResEvent, hSay);
        EXPECT_EQ(start.start.uiWaveCRC, "Line"_crc);
        EXPECT_EQ(start.start.uiAnimCRC, 0xABCDu);
        ASSERT_EQ(subtitle.uiMessage, kMessage_SubTitle) << i;
        EXPECT_EQ(subtitle.subtitle.hAudioHandle, hHandle);
        EXPECT_EQ(subtitle.subtitle.uiSubTitleSubStringCount, 1u);
        EXPECT_FLOAT_EQ(subtitle.subtitle.fFirstSubStringEndTime, 0.2f);
        EXPECT_FLOAT_EQ(subtitle.subtitle.fTotalDuration, 0.25f);
        // Counts the markers and not the audio frames: the second message says 1, although its
        // marker lies at frame 6000.
        EXPECT_EQ(subtitle.subtitle.uiSamplePlayed, i);
    }

    // Raw markers reach the object as they are, whole labels, and start nothing else.
    heard.clear();
    logic.Run([&] {
        hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hSay,
                                            kGameObjHandleCurrent, nullptr, kADTrigger_RawMarkers);
    });
    ASSERT_TRUE(engine->RunUntil([&] { return !gpAPIAudio2->IsHandleActive(hHandle); }, 120));
    engine->RunFrames(2);
    // Exactly two, even though the line still has its subtitle and the subtitle manager is still
    // set: the trigger flag alone decides which messages are sent.
    ASSERT_EQ(heard.size(), 2u);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(heard[i].uiMessage, kMessage_SoundMarker) << i;
    // The CRC covers the label with its brackets, unlike uiWaveCRC above, which is that of "Line"
    // alone.
    EXPECT_EQ(heard[0].uiMarkerCRC, "Line[a]"_crc);
    EXPECT_EQ(heard[1].uiMarkerCRC, "Line[b]"_crc);
}

TEST_F(StreamedSound, APackageUnloadedMidStreamLeavesNoVoiceNoStreamAndNoHandle)
{
    engine.emplace(disc);
    engine->RunFrames(4);
    // The level must be loaded before the lookups below, as both the event and the catalogue entry
    // of "Far" belong to it.
    ASSERT_TRUE(engine->LoadPackage(kLevel));
    ASSERT_NE(gpAudioBankMgrPtr->GetStreamingFileOffsetFromID("Far"_crc), nullptr);
    const ResourceHandle hFar =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Far"_crc);
    ASSERT_NE(hFar, kResourceHandleInvalid);
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] {
        hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hFar,
                                            kGameObjHandleCurrent, nullptr, kADTrigger_None);
    });
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    // Half a second into its two.
    engine->RunFrames(30);
    ASSERT_TRUE(gpAPIAudio2->IsHandleActive(hHandle));
    EXPECT_EQ(SKGetKit().uiStreams, 1u);
    (void)logic.TakeTrace("Tester");

    ASSERT_TRUE(engine->UnloadPackage(kLevel));
    engine->RunFrames(4);
    EXPECT_FALSE(gpAPIAudio2->IsHandleActive(hHandle));
    // The trace was emptied just before the unload, so this holds only what the unload caused; a
    // second notice would make the string longer.
    EXPECT_EQ(logic.TakeTrace("Tester"), "152") << "its end is told once";
    // Compares with the size of the whole pool, so a handle leaked by any sound shows, not only
    // the one held here.
    EXPECT_EQ(gpAudio2MgrPtr->GetAudioHandles().GetNbFree(), ADAudio2Mgr::kMaxAudioHandles);
    EXPECT_TRUE(SKGetKit().voices.empty());
    EXPECT_EQ(SKGetKit().uiStreams, 0u);
    EXPECT_EQ(gpAudio2MgrPtr->GetFileReader().GetDeviceData(), 0u) << "no read is left queued";
}

TEST_F(StreamedSound, ANewNumberOfStreamsEndsEveryStreamedSoundBeforeTheDeviceIsRemade)
{
    engine.emplace(disc);
    engine->RunFrames(4);
    const ResourceHandle hMusic =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Music"_crc);
    // Returns 20 frames after the trigger, a third of a second into a clip of two, so a handle
    // found inactive then was ended by something other than the clip's end.
    const auto Play = [&] {
        AudioHandle hHandle = kAudioHandleInvalid;
        logic.Run([&] {
            hHandle =
                gpAPIAudio2->TriggerEventAtPos(BUVector3(0.0f), BUVector3(0.0f, 0.0f, 1.0f), hMusic,
                                               kGameObjHandleCurrent, nullptr, kADTrigger_None);
        });
        engine->RunFrames(20);
        return hHandle;
    };
    const AudioHandle hFirst = Play();
    ASSERT_TRUE(gpAPIAudio2->IsHandleActive(hFirst));

    // The number that the device has already changes nothing.
    gpAPIAudio2->SetMaxConcurrentStreams(gpAudio2MgrPtr->GetMaxConcurrentStreams());
    EXPECT_TRUE(gpAPIAudio2->IsHandleActive(hFirst));

    gpAPIAudio2->SetMaxConcurrentStreams(2);
    // No frame runs between the call and this check, so the sound has to end within the call
    // itself.
    EXPECT_FALSE(gpAPIAudio2->IsHandleActive(hFirst)) << "ended before the device went";
    EXPECT_EQ(gpAudio2MgrPtr->GetMaxConcurrentStreams(), 2u);
    {
        // The lock is held only in this block, so it is released before Play runs frames again.
        const SKLock lock;
        // The device's memory grows with the number of streams, 0x18000 bytes for each: 0x30000
        // for two.
        EXPECT_EQ(SKGetKit().device.uIOMemorySize, 2u * 0x18000);
    }
    // The new device streams as the old one did.
    const AudioHandle hSecond = Play();
    EXPECT_TRUE(gpAPIAudio2->IsHandleActive(hSecond));
    // Play has used 20 of the clip's 120 frames, so about 100 remain and the limit of 120 leaves
    // some to spare.
    EXPECT_TRUE(engine->RunUntil([&] { return !gpAPIAudio2->IsHandleActive(hSecond); }, 120));
}
