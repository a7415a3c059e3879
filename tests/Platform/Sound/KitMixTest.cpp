#include "KitRig.h"

#include "Platform/Sound/SKKit.h"
#include "Platform/Sound/SKPosition.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <SDL.h>

#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr u32 kRate = 48000;

float Sine440(u32 f)
{
    return 0.5f * static_cast<float>(std::sin(2.0 * kPi * 440.0 * f / kRate));
}
float Sine1000(u32 f)
{
    return 0.5f * static_cast<float>(std::sin(2.0 * kPi * 1000.0 * f / kRate));
}
float Dc(u32)
{
    return 0.5f;
}

/// Frequency from the upward zero crossings of one channel.
double Frequency(const std::vector<float>& mix, u32 uiFrom, u32 uiTo)
{
    double dFirst = -1.0, dLast = 0.0;
    u32 uiCrossings = 0;
    for (u32 f = uiFrom + 1; f < uiTo; ++f) {
        const float a = mix[2 * (f - 1)], b = mix[2 * f];
        if (a < 0.0f && b >= 0.0f) {
            const double dAt = f - 1 + a / (a - b);
            if (dFirst < 0.0)
                dFirst = dAt;
            dLast = dAt;
            ++uiCrossings;
        }
    }
    return (uiCrossings - 1) * kRate / (dLast - dFirst);
}

TEST(SoundKit, TheRecordingSaysPlainlyThatItHoldsStereoFloats)
{
    KitRig rig;
    rig.Run(0.1);
    const auto mix = rig.Finish();
    ASSERT_FALSE(mix.empty());
    const u32 uiFrames = static_cast<u32>(mix.size() / 2), uiData = uiFrames * 8;
    const auto le32 = [](u32 v) {
        return std::vector<u8>{u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
    };
    // RIFF, its size and WAVE; an extensible format of 40 bytes: two channels at 48 kHz, 8 bytes a
    // frame, 32 bits, 22 more bytes, all 32 valid, front left and right, then the GUID of IEEE
    // floats; a fact chunk with the frames; the data chunk with its size.
    std::vector<u8> expected = {'R', 'I', 'F', 'F'};
    for (const std::vector<u8>& part :
         {le32(72 + uiData), std::vector<u8>{'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, le32(40),
          std::vector<u8>{0xFE, 0xFF, 2, 0}, le32(48000), le32(48000 * 8),
          std::vector<u8>{8, 0, 32, 0, 22, 0, 32, 0}, le32(3),
          std::vector<u8>{0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71},
          std::vector<u8>{'f', 'a', 'c', 't'}, le32(4), le32(uiFrames),
          std::vector<u8>{'d', 'a', 't', 'a'}, le32(uiData)})
        expected.insert(expected.end(), part.begin(), part.end());
    const std::vector<u8> bytes = ReadBytes(KitRig::RecordingPath());
    ASSERT_EQ(expected.size(), kRecordingHeaderSize);
    ASSERT_EQ(bytes.size(), kRecordingHeaderSize + uiData);
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + kRecordingHeaderSize), expected);
}

TEST(SoundKit, ClipOfOneSecondReportsItsDurationThenEndsOnce)
{
    KitRig rig;
    rig.Load(KitBank());
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Sine440))), AK_Success);
    const AkPlayingID uiPlaying = rig.Post(10);
    ASSERT_NE(uiPlaying, AK_INVALID_PLAYING_ID);
    EXPECT_TRUE(rig.Calls().empty()) << "nothing is reported before the frame's render";
    rig.Run(1.5);
    const auto mix = rig.Finish();

    ASSERT_EQ(rig.Calls().size(), 2u);
    EXPECT_EQ(rig.Calls()[0].eType, AK_Duration);
    EXPECT_NEAR(rig.Calls()[0].fDuration, 1000.0f, 0.01f);
    EXPECT_EQ(rig.Calls()[1].eType, AK_EndOfEvent);
    EXPECT_EQ(rig.Calls()[1].uiPlaying, uiPlaying);

    // A 2D sound keeps its level: a sine of 0.5 has an RMS of 0.5/√2 in both channels.
    const u32 uiStart = FirstSound(mix);
    EXPECT_LT(uiStart, 512u);
    for (u32 c = 0; c < 2; ++c) {
        EXPECT_NEAR(Rms(mix, c, uiStart + 4800, uiStart + 43200), 0.5 / std::sqrt(2.0), 1e-3);
        EXPECT_EQ(Rms(mix, c, uiStart + kRate + 2, uiStart + kRate + 4800), 0.0) << "it ended";
    }
    EXPECT_NEAR(Frequency(mix, uiStart, uiStart + kRate), 440.0, 0.05);
}

/// A DC clip on a positional sound straight ahead, on a bus of −6 dB, with an attenuation of
/// 0 dB at 0 and −20 dB at 10 units (linear in dB, flat beyond).
TEST(SoundKit, LevelFollowsAttenuationBusAndOcclusion)
{
    struct Case {
        float fDistance;
        float fOcclusion;
        double dAttenuationDB;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 0.0}, Case{5.0f, 0.0f, -10.0}, Case{10.0f, 0.0f, -20.0},
                          Case{20.0f, 0.0f, -20.0}, Case{5.0f, 1.0f, -10.0 - 18.0}}) {
        KitRig rig;
        DWSoundBank bank = KitBank();
        bank.buses[0].fVolumeDB = -6.0f;
        bank.curves.push_back({.uiID = 1, .points = {{0.0f, 0.0f}, {10.0f, -20.0f}}});
        bank.attenuations.push_back({.uiID = 2, .uiVolumeCurve = 1, .fMaxDistance = 10.0f});
        bank.nodes[0].bPositional = true;
        bank.nodes[0].uiAttenuationID = 2;
        bank.nodes[0].uiLoopCount = 0;
        rig.Load(bank);
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Dc))), AK_Success);
        ASSERT_EQ(AK::SoundEngine::SetPosition(1, {.Position = {0, 0, c.fDistance}}), AK_Success);
        ASSERT_EQ(AK::SoundEngine::SetObjectObstructionAndOcclusion(1, 0, 0.0f, c.fOcclusion),
                  AK_Success);
        rig.Post(10);
        rig.Run(0.5);

        AK::SoundEngine::Query::AkRadiusList radii;
        ASSERT_EQ(AK::SoundEngine::Query::GetMaxRadius(radii), AK_Success);
        ASSERT_EQ(radii.Length(), 1u);
        EXPECT_EQ(radii[0].m_gameObjID, 1u);
        EXPECT_EQ(radii[0].m_dst, 10.0f);

        const auto mix = rig.Finish();
        // Straight ahead the pan gives cos(π/4) to each side.
        const double dExpected = (std::lround(0.5 * 32767.0) / 32768.0) *
                                 std::pow(10.0, (c.dAttenuationDB - 6.0) / 20.0) *
                                 std::cos(kPi / 4);
        for (u32 ch = 0; ch < 2; ++ch)
            EXPECT_NEAR(Rms(mix, ch, 12000, 20000), dExpected, dExpected * 1e-3)
                << c.fDistance << " " << c.fOcclusion;
    }
}

TEST(SoundKit, SourceOnTheRightIsLouderOnTheRightUnlessMirrored)
{
    for (const bool bMirrored : {false, true}) {
        KitRig rig;
        DWSoundBank bank = KitBank();
        bank.nodes[0].bPositional = true;
        bank.nodes[0].uiLoopCount = 0;
        rig.Load(bank);
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Dc))), AK_Success);
        // Facing +z with +y up, the side (up × front) and so the right hand is at +x, as the
        // pictures have it: the source is 45° to the front right.
        ASSERT_EQ(AK::SoundEngine::SetPosition(1, {.Position = {5, 0, 5}}), AK_Success);
        const float fSide = bMirrored ? -1.0f : 1.0f;
        AK::SoundEngine::SetListenerPosition({.OrientationFront = {0, 0, 1},
                                              .OrientationTop = {0, 1, 0},
                                              .Position = {},
                                              .OrientationSide = {fSide, 0, 0}});
        rig.Post(10);
        rig.Run(0.3);
        const auto mix = rig.Finish();

        // p = sin 45°, θ = (p + 1)·π/4: the near side gets sin θ, the far side cos θ.
        const double dTheta = (std::sqrt(0.5) + 1.0) * kPi / 4.0;
        const double dNear = (std::lround(0.5 * 32767.0) / 32768.0) * std::sin(dTheta);
        const double dFar = (std::lround(0.5 * 32767.0) / 32768.0) * std::cos(dTheta);
        const u32 uiNear = bMirrored ? 0 : 1;
        EXPECT_NEAR(Rms(mix, uiNear, 4800, 9600), dNear, 1e-5) << bMirrored;
        EXPECT_NEAR(Rms(mix, 1 - uiNear, 4800, 9600), dFar, 1e-5) << bMirrored;
    }
}

TEST(SoundKit, DopplerParameterRaisesThePitchInCents)
{
    // A source approaching at 33 units/s towards a listener at rest: f = 1 − (dir·(vL − vS))/330
    // with dir·vS = 33, and the pitch 1200·ln f / 0.30103 cents.
    const double dFactor = 1.0 - (0.0 - 33.0) / 330.0;
    const double dCents = 1200.0 * std::log(dFactor) / 0.30103;
    EXPECT_NEAR(dCents, 379.9, 0.05);

    KitRig rig;
    DWSoundBank bank = KitBank();
    constexpr u32 kDoppler = 0xD0;
    bank.curves.push_back({.uiID = 1, .points = {{-4800.0f, -4800.0f}, {4800.0f, 4800.0f}}});
    bank.nodes[0].parameters.push_back(
        {.uiParameterID = kDoppler, .eProperty = kSKProperty_PitchCents, .uiCurveID = 1});
    rig.Load(bank);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Sine1000))), AK_Success);
    ASSERT_EQ(AK::SoundEngine::SetRTPCValue(kDoppler, static_cast<float>(dCents), 1), AK_Success);
    rig.Post(10);
    rig.Run(1.0);
    const auto mix = rig.Finish();

    const double dRatio = std::exp2(dCents / 1200.0);
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_NEAR(rig.Calls()[0].fDuration, 1000.0 / dRatio, 0.05);
    const u32 uiStart = FirstSound(mix);
    EXPECT_NEAR(Frequency(mix, uiStart + 100, uiStart + 30000), 1000.0 * dRatio, 0.5);
}

float Cosine(u32 f)
{
    return 0.5f * static_cast<float>(std::cos(2.0 * kPi * 3.0 * f / 1024.0 + 0.3));
}

TEST(SoundKit, LoopingTrackWhoseBlockEndsOnItsLengthGoesOn)
{
    // The mixer renders in blocks of 256 frames: a track of 1024 frames ends on a block's end.
    KitRig rig;
    DWSoundBank bank = KitBank();
    bank.nodes[0].uiLoopCount = 0;
    rig.Load(bank);
    const DWSoundClip clip = KitClip(1024, Cosine);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(clip)), AK_Success);
    rig.Post(10);
    rig.Run(0.2);
    const auto mix = rig.Finish();

    const u32 uiStart = FirstSound(mix);
    ASSERT_EQ(uiStart % 256, 0u);
    ASSERT_GT(mix.size() / 2, uiStart + 8 * 1024);
    for (u32 f = 0; f < 8 * 1024; ++f) {
        const float fExpected = std::lround(clip.samples[f % 1024] * 32767.0f) / 32768.0f;
        ASSERT_EQ(mix[2 * (uiStart + f)], fExpected) << f;
    }
    EXPECT_TRUE(std::none_of(rig.Calls().begin(), rig.Calls().end(),
                             [](const KitCall& call) { return call.eType == AK_EndOfEvent; }));
}

TEST(SoundKit, VirtualClockMixesExactlyTheTimePassedAndRepeatsToTheSample)
{
    std::vector<float> runs[2];
    for (auto& mix : runs) {
        KitRig rig;
        DWSoundBank bank = KitBank();
        bank.buses.push_back(
            {.uiID = 901, .uiEffect = AKPLUGINID_REVERB, .fDecaySeconds = 1.5f, .fDamping = 0.3f});
        bank.nodes[0].bPositional = true;
        bank.nodes.push_back(
            {.uiID = 101, .eType = kSKNode_Random, .children = {{1, 100}, {3, 102}}});
        bank.nodes.push_back({.uiID = 102, .fPitchCents = 700.0f, .uiMediaID = 500});
        bank.events[0].actions[0].uiTarget = 101;
        rig.Load(bank);
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate / 4, Sine440))), AK_Success);
        // A second listener, somewhere else, that no object hears until late.
        (void)AK::SoundEngine::SetListenerPosition({.OrientationFront = {0.0f, 0.0f, 1.0f},
                                                    .OrientationTop = {0.0f, 1.0f, 0.0f},
                                                    .Position = {-6.0f, 0.0f, 4.0f},
                                                    .OrientationSide = {1.0f, 0.0f, 0.0f}},
                                                   1);
        const AkAuxSendValue send{.auxBusID = 901, .fControlValue = 0.5f};
        ASSERT_EQ(AK::SoundEngine::SetGameObjectAuxSendValues(1, &send, 1), AK_Success);
        for (int i = 0; i < 6; ++i) {
            AK::SoundEngine::SetPosition(1, {.Position = {static_cast<float>(i) - 3.0f, 0, 2}});
            rig.Post(10);
            rig.Run(0.1 + 0.01 * i);
        }
        mix = rig.Finish();
    }
    // 0.75 s passed: 36,000 frames, give or take the block that was due when the kit stopped.
    EXPECT_NEAR(static_cast<double>(runs[0].size() / 2), 0.75 * kRate, 256.0);
    EXPECT_EQ(runs[0], runs[1]);
    // The reverb's tail goes on after the last sound has ended.
    EXPECT_GT(Rms(runs[0], 0, 34000, 35500), 1e-4);
}

} // namespace

namespace {

TEST(SoundKit, WithoutAnAudioDeviceItStillRecordsAndSaysSoOnce)
{
    // A windowed console, with an audio driver that is not there.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    KitRig::SwitchOn({.bHeadless = false});
    testing::internal::CaptureStderr();
    for (u32 uiRun = 0; uiRun < 2; ++uiRun) {
        KitRig rig;
        rig.Load(KitBank());
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(4800, Dc))), AK_Success);
        rig.Post(10);
        rig.Run(0.2);
        const auto mix = rig.Finish();
        EXPECT_NE(FirstSound(mix), mix.size() / 2) << "the recording has the sound";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // The rig records the mix, so the sound is not muted: it goes to the file alone.
    EXPECT_THAT(said, testing::HasSubstr("the sound is only recorded"));
    EXPECT_EQ(said.find("no audio device"), said.rfind("no audio device")) << said;
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("muted")));
}

} // namespace

namespace {

TEST(SoundKit, ADeviceThatFallsBehindTheClockLeavesTheMixerAsleep)
{
    // A windowed console on the real clock, whose device then stops taking the mix for half a
    // second, as a sound server may: the ring fills, and the mix falls behind the clock.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    KitRig::SwitchOn({.bHeadless = false}, true);
    KitRig rig;
    const SKKit& kit = SKGetKit();
    ASSERT_TRUE(kit.output.HasDevice());
    // The kit's is the only device opened, and SDL numbers the first from 2.
    constexpr SDL_AudioDeviceID kDevice = 2;
    ASSERT_EQ(SDL_GetAudioDeviceStatus(kDevice), SDL_AUDIO_PLAYING);
    rig.Run(0.2);

    SDL_LockAudioDevice(kDevice);
    const u64 uiLooksBefore = kit.uiMixerLooks;
    const u64 uiMixedBefore = kit.uiMixedFrames;
    rig.Run(0.5);
    const u64 uiLooks = kit.uiMixerLooks - uiLooksBefore;
    const u64 uiMixed = kit.uiMixedFrames - uiMixedBefore;
    SDL_UnlockAudioDevice(kDevice);

    // Only what the ring could still take is mixed; then the mixer looks again every 256 frames
    // of time, about 94 times in half a second, and a few times more for its blocks.
    EXPECT_LE(uiMixed, 8192u);
    EXPECT_LT(uiLooks, 200u) << "the mixer looks again at once while the device takes nothing";
    rig.Run(0.1);
    EXPECT_GT(kit.uiMixedFrames - uiMixedBefore, uiMixed) << "the mix goes on once the device does";
}

} // namespace

/// A scene of voices at many pitches, pans and distances: mono and stereo, looping, two that
/// end within a block, one that starts late, one filtered, one sending to a reverb, one to a
/// reverb that was silent until then, and objects that move between blocks so that their gains
/// ramp, then the listener, obstruction, a pitch, a volume, the listeners heard and the volume
/// threshold changing in turn. The mix as it was recorded.
std::vector<float> MixScene(bool bPlainLoops)
{
    KitRig rig;
    SKGetKit().bPlainLoops = bPlainLoops;
    constexpr u32 kPitch = 0x50;
    DWSoundBank bank = KitBank();
    bank.buses.push_back({.uiID = 901, .uiEffect = AKPLUGINID_REVERB, .fDecaySeconds = 1.0f});
    bank.buses.push_back({.uiID = 902, .uiEffect = AKPLUGINID_ROOMVERB, .fDecaySeconds = 1.5f});
    bank.curves.push_back({.uiID = 1, .points = {{-4800.0f, -4800.0f}, {4800.0f, 4800.0f}}});
    bank.curves.push_back({.uiID = 2, .points = {{0.0f, 0.0f}, {40.0f, -36.0f}}});
    bank.attenuations.push_back({.uiID = 3, .uiVolumeCurve = 2, .fMaxDistance = 40.0f});
    constexpr u32 kVolume = 0x51;
    const std::vector<DWSoundParameterCurve> pitch = {
        {.uiParameterID = kPitch, .eProperty = kSKProperty_PitchCents, .uiCurveID = 1},
        {.uiParameterID = kVolume, .eProperty = kSKProperty_VolumeDB, .uiCurveID = 1}};
    const auto node = [&](u32 uiID, u32 uiMedia, u32 uiLoops, float fLowPass) {
        bank.nodes.push_back({.uiID = uiID,
                              .bPositional = true,
                              .uiBusID = 900,
                              .fLowPass = fLowPass,
                              .uiAttenuationID = 3,
                              .uiLoopCount = uiLoops,
                              .parameters = pitch,
                              .uiMediaID = uiMedia});
        bank.events.push_back(
            {.uiID = uiID, .actions = {{.eType = kSKAction_Play, .uiTarget = uiID}}});
    };
    node(101, 501, 0, 0.0f);  // mono, 32 kHz, looping
    node(102, 502, 0, 0.0f);  // stereo, 44.1 kHz, looping
    node(103, 503, 1, 0.0f);  // mono, 1,234 frames, once
    node(104, 501, 0, 30.0f); // filtered
    node(105, 503, 7, 0.0f);  // seven passes, ending where earlier frames still lie past the end
    rig.Load(bank);

    u32 uiSeed = 99;
    const auto noisy = [&](u32 uiRate, u32 uiChannels, u32 uiFrames) {
        DWSoundClip clip{.uiSampleRate = uiRate, .uiChannels = uiChannels};
        for (u32 i = 0; i < uiFrames * uiChannels; ++i) {
            uiSeed = uiSeed * 1103515245u + 12345u;
            clip.samples.push_back(0.4f * std::sin(static_cast<float>(i) * 0.031f) +
                                   0.1f * (static_cast<float>(uiSeed >> 16) / 65536.0f - 0.5f));
        }
        return DWWriteSoundPCM(clip);
    };
    EXPECT_EQ(rig.LoadMedia(501, noisy(32000, 1, 20011)), AK_Success);
    EXPECT_EQ(rig.LoadMedia(502, noisy(44100, 2, 17003)), AK_Success);
    EXPECT_EQ(rig.LoadMedia(503, noisy(48000, 1, 1234)), AK_Success);

    constexpr AkGameObjectID kObjects = 12;
    const auto place = [](AkGameObjectID i, float fTurn) {
        const float fAngle = static_cast<float>(i) * 1.1f + fTurn;
        const float fDistance = 1.0f + 3.3f * static_cast<float>(i);
        (void)AK::SoundEngine::SetPosition(
            i, {.Position = {fDistance * std::cos(fAngle), 0.5f, fDistance * std::sin(fAngle)}});
    };
    for (AkGameObjectID i = 1; i <= kObjects; ++i) {
        if (i > 4) {
            EXPECT_EQ(AK::SoundEngine::RegisterGameObj(i), AK_Success);
        }
        place(i, 0.0f);
        (void)AK::SoundEngine::SetRTPCValue(kPitch, -2400.0f + 437.0f * static_cast<float>(i), i);
    }
    // A second listener, somewhere else, that no object hears until late.
    (void)AK::SoundEngine::SetListenerPosition({.OrientationFront = {0.0f, 0.0f, 1.0f},
                                                .OrientationTop = {0.0f, 1.0f, 0.0f},
                                                .Position = {-6.0f, 0.0f, 4.0f},
                                                .OrientationSide = {1.0f, 0.0f, 0.0f}},
                                               1);
    const AkAuxSendValue send{.auxBusID = 901, .fControlValue = 0.5f};
    (void)AK::SoundEngine::SetGameObjectAuxSendValues(3, &send, 1);
    for (AkGameObjectID i = 1; i <= 8; ++i)
        rig.Post(i % 2 == 1 ? 101 : 102, i);
    rig.Post(103, 9);
    rig.Post(104, 10);
    rig.Post(105, 7);
    rig.Run(0.1013);
    // A reverb that has been silent since it was made hears its first send.
    const AkAuxSendValue lateSend{.auxBusID = 902, .fControlValue = 0.7f};
    (void)AK::SoundEngine::SetGameObjectAuxSendValues(6, &lateSend, 1);
    rig.Post(103, 11);
    rig.Post(101, 12);
    for (u32 uiStep = 1; uiStep <= 4; ++uiStep) {
        rig.Run(0.0517);
        for (AkGameObjectID i = 1; i <= kObjects; ++i)
            place(i, 0.2f * static_cast<float>(uiStep));
    }
    // Each of what a voice's gains, ratio and filter are worked out from changes in its turn,
    // the rest standing, so that a block that took them as they were would be heard. First the
    // late send stops, and its reverb rings on through silent blocks.
    (void)AK::SoundEngine::SetGameObjectAuxSendValues(6, nullptr, 0);
    rig.Run(0.0311);
    AkListenerPosition listener{.OrientationFront = {0.0f, 0.0f, 1.0f},
                                .OrientationTop = {0.0f, 1.0f, 0.0f},
                                .Position = {0.5f, 0.0f, -1.5f},
                                .OrientationSide = {1.0f, 0.0f, 0.0f}};
    (void)AK::SoundEngine::SetListenerPosition(listener);
    rig.Run(0.0311);
    listener.OrientationFront = {-0.6f, 0.0f, 0.8f};
    listener.OrientationSide = {0.8f, 0.0f, 0.6f};
    (void)AK::SoundEngine::SetListenerPosition(listener);
    rig.Run(0.0311);
    (void)AK::SoundEngine::SetObjectObstructionAndOcclusion(2, 0, 0.5f, 0.0f);
    (void)AK::SoundEngine::SetObjectObstructionAndOcclusion(4, 0, 0.0f, 0.25f);
    rig.Run(0.0311);
    (void)AK::SoundEngine::SetRTPCValue(kPitch, 300.0f, 5, 40);
    rig.Run(0.0311);
    (void)AK::SoundEngine::SetListenerSpatialization(0, false, AkChannelConfig{});
    rig.Run(0.0311);
    AkChannelConfig stereo;
    stereo.SetStandard(AK_SPEAKER_FRONT_LEFT | AK_SPEAKER_FRONT_RIGHT);
    float fOffsets[2] = {-2.0f, 0.0f};
    (void)AK::SoundEngine::SetListenerSpatialization(0, false, stereo, fOffsets);
    rig.Run(0.0311);
    fOffsets[1] = -5.0f;
    (void)AK::SoundEngine::SetListenerSpatialization(0, false, stereo, fOffsets);
    rig.Run(0.0311);
    (void)AK::SoundEngine::SetRTPCValue(kVolume, -7.5f, 2);
    rig.Run(0.0311);
    // Object 3 heard by the second listener as well, which has stood still since the start.
    (void)AK::SoundEngine::SetActiveListeners(3, 0x3);
    rig.Run(0.0311);
    (void)AK::SoundEngine::SetVolumeThreshold(-30.0f);
    rig.Run(0.1);
    return rig.Finish();
}

TEST(SoundKit, FastLoopsMixWhatThePlainOnesMix)
{
    const std::vector<float> plain = MixScene(true);
    const std::vector<float> fast = MixScene(false);
    ASSERT_GT(plain.size(), 2u * 48000 / 3);
    EXPECT_GT(Rms(plain, 0, 0, static_cast<u32>(plain.size() / 2)), 0.01);
    ASSERT_EQ(fast.size(), plain.size());
    // The same sums in the same order: the same bits, sample by sample.
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(std::bit_cast<u32>(fast[i]), std::bit_cast<u32>(plain[i])) << "sample " << i;
}

/// The position stepped in units of its last place, started again wherever it may be, against
/// the sums of the ratio one after the other: the same bits at every step, across the powers of
/// two where the unit doubles, and refused where the ratio falls halfway between two units.
TEST(SoundKit, PositionStepsAreTheSumsOfTheRatio)
{
    struct Case {
        double dAt;
        double dRatio;
    };
    const Case kCases[] = {
        {0.0, 32000.0 / 48000.0 * std::exp2(-1185.0f / 1200.0f)},
        {0.25, 44100.0 / 48000.0},
        {1.0, 1.0},
        {1000.3, 32000.0 / 48000.0 * std::exp2(437.0f / 1200.0f)},
        {2040.0, 22050.0 / 48000.0 * std::exp2(-2400.0f / 1200.0f)},
        {65000.7, 48000.0 / 48000.0 * std::exp2(4800.0f / 1200.0f)},
        {3.1e6, 32000.0 / 48000.0 * std::exp2(15.0f / 1200.0f)},
        {8190.0, 1.0 + 0x1p-40}, // halfway between two units from 8,192 on
        {4.2e15, 0.2},           // a ratio below half a unit: the position stands still
    };
    u32 uiRefused = 0;
    for (const Case& test : kCases) {
        double dSum = test.dAt;
        SKPositionSteps steps;
        bool bStepping = false;
        for (u32 i = 0; i < 3000; ++i) {
            if (!bStepping || !steps.Fits(1)) {
                bStepping = steps.Start(dSum, test.dRatio);
                uiRefused += bStepping ? 0 : 1;
            } else {
                steps.iUnits += steps.iStep;
            }
            if (bStepping) {
                ASSERT_EQ(std::bit_cast<u64>(steps.Position()), std::bit_cast<u64>(dSum))
                    << test.dAt << " by " << test.dRatio << ", step " << i;
                ASSERT_EQ(steps.iUnits >> steps.uiShift, static_cast<s64>(dSum));
            }
            dSum += test.dRatio;
        }
    }
    // Below one frame, and then at every step from 8,192 on of the halfway ratio.
    EXPECT_GT(uiRefused, 2000u);
}
