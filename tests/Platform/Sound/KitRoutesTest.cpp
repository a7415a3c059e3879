/*
 * Checks how the kit routes and scales sound by playing known signals and comparing the recorded
 * mix with levels worked out from formulas. The tests cover listeners, reverb sends, silence and
 * radii, obstruction, parameter curves and ramps, and the volume threshold. Each case builds a
 * fresh `KitRig`, loads a variation of `KitBank` with its media, sets the game-side values, posts,
 * runs and finishes, so no kit state carries over to the next case. Most signals are DC, whose RMS
 * is simply the gain times 0.5.
 */
#include "KitRig.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr u32 kRate = 48000;
/// A DC clip of 0.5 as 16-bit PCM: round(0.5 · 32767) / 32768.
constexpr double kHalf = 16384.0 / 32768.0;

float Dc(u32)
{
    return 0.5f;
}

/// A positional loop of DC straight ahead of listener 0, 5 units away, without attenuation.
void LoadAhead(KitRig& rig)
{
    DWSoundBank bank = KitBank();
    bank.nodes[0].bPositional = true;
    bank.nodes[0].uiLoopCount = 0;
    rig.Load(bank);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Dc))), AK_Success);
    ASSERT_EQ(AK::SoundEngine::SetPosition(1, {.Position = {0, 0, 5}}), AK_Success);
}

TEST(SoundKitRoutes, EachListenerThatHearsAnObjectAddsItsOwnPanAndVolume)
{
    // Listener 1 stands 10 units to the left of the source (at -x, facing +z, right ear at +x):
    // the source is straight to its right. Pan law: θ = (p + 1)·π/4, left cos θ, right sin θ.
    const double dAhead = kHalf * std::cos(kPi / 4);
    struct Case {
        const char* pszName;
        AkUInt32 uiMask;
        float fOffsetDB; ///< Of listener 0, on every channel of a 7.1 layout.
        bool bSpatialized;
        double dLeft, dRight;
    };
    const double dMinus6 = std::pow(10.0, -6.0 / 20.0);
    // Straight ahead means p = 0, so each side gets 0.5 · cos(π/4) ≈ 0.354; −6 dB makes that about
    // 0.177. For listener 1, p = 1 puts the full 0.5 on the right. With both, the two copies are
    // the same signal and add as amplitudes: 0.354 + 0.5 ≈ 0.854 on the right.
    for (const Case& c : {
             Case{"listener 0", 0x1, 0.0f, true, dAhead, dAhead},
             Case{"its volume", 0x1, -6.0f, true, dAhead * dMinus6, dAhead * dMinus6},
             Case{"not panned", 0x1, 0.0f, false, kHalf, kHalf},
             Case{"listener 1 only", 0x2, 0.0f, true, 0.0, kHalf},
             Case{"both", 0x3, 0.0f, true, dAhead, dAhead + kHalf},
         }) {
        KitRig rig;
        LoadAhead(rig);
        ASSERT_EQ(AK::SoundEngine::SetListenerPosition({.OrientationFront = {0, 0, 1},
                                                        .OrientationTop = {0, 1, 0},
                                                        .Position = {-10, 0, 5},
                                                        .OrientationSide = {1, 0, 0}},
                                                       1),
                  AK_Success);
        AkChannelConfig config;
        config.SetStandard(0x63F);
        // One offset for each of the eight channels in the mask above.
        float fOffsets[8];
        std::fill(std::begin(fOffsets), std::end(fOffsets), c.fOffsetDB);
        // An offset of zero is passed as no array at all, so the cases cover both forms of the
        // call.
        ASSERT_EQ(AK::SoundEngine::SetListenerSpatialization(
                      0, c.bSpatialized, config, c.fOffsetDB != 0.0f ? fOffsets : nullptr),
                  AK_Success);
        // One bit per listener: 0x1 is listener 0, 0x2 listener 1, 0x3 both.
        ASSERT_EQ(AK::SoundEngine::SetActiveListeners(1, c.uiMask), AK_Success);
        rig.Post(10);
        rig.Run(0.3);
        const auto mix = rig.Finish();
        // The window runs from 0.1 s to 0.2 s of the mix, well inside the 0.3 s played.
        EXPECT_NEAR(Rms(mix, 0, 4800, 9600), c.dLeft, 1e-5) << c.pszName;
        EXPECT_NEAR(Rms(mix, 1, 4800, 9600), c.dRight, 1e-5) << c.pszName;
    }
    // The index is one past the last listener. The last rig has ended by now, so the refusal must
    // come even with no kit running.
    EXPECT_EQ(AK::SoundEngine::SetListenerPosition({}, AK_NUM_LISTENERS), AK_InvalidParameter);
}

/// What the bus callback saw, and the gain it gives.
struct BusSeen {
    AkUniqueID uiBus = 0;
    AkUInt32 uiInputs = 0;
    AkUInt32 uiOutputs = 0;
    u32 uiCalls = 0;
    float fGain = 1.0f;
} gBusSeen;

void OnBusVolume(AkSpeakerVolumeMatrixCallbackInfo* pInfo)
{
    gBusSeen.uiBus = pInfo->pContext->GetBusID();
    gBusSeen.uiInputs = pInfo->inputConfig.uNumChannels;
    gBusSeen.uiOutputs = pInfo->outputConfig.uNumChannels;
    ++gBusSeen.uiCalls;
    // Two inputs times two outputs make four volumes; the test checks both counts. A gain of 0
    // mutes the bus.
    for (u32 i = 0; i < 4; ++i)
        pInfo->pVolumes[i] *= gBusSeen.fGain;
}

TEST(SoundKitRoutes, SendsToEitherReverbRingOnAfterTheDrySoundAndDieAway)
{
    // A burst of 0.1 s on a 2D sound, sent at 0.5 to a reverb of 0.5 s decay. The dry sound is
    // silent afterwards, so whatever follows it is the reverb's tail, which falls 60 dB in 0.5 s.
    constexpr AkAuxBusID kRoom = 901, kPlain = 902;
    constexpr u32 kBurst = kRate / 10;
    struct Case {
        AkAuxBusID uiSend;
        float fLevel;
        float fBusGain; ///< Given by the bus callback.
        bool bTail;
    };
    // Each reverb must ring with a send of 0.5. The other two cases cut the tail at different
    // places: one by a send level of 0, one by a bus gain of 0 while the send stays open.
    for (const Case& c : {Case{kRoom, 0.5f, 1.0f, true}, Case{kPlain, 0.5f, 1.0f, true},
                          Case{kRoom, 0.0f, 1.0f, false}, Case{kPlain, 0.5f, 0.0f, false}}) {
        KitRig rig;
        // Also sets the call count and the ids back to zero, so the checks below see this case
        // alone.
        gBusSeen = {.fGain = c.fBusGain};
        ASSERT_EQ(AK::SoundEngine::RegisterBusVolumeCallback(c.uiSend, OnBusVolume), AK_Success);
        DWSoundBank bank = KitBank();
        bank.buses.push_back(
            {.uiID = kRoom, .uiEffect = AKPLUGINID_ROOMVERB, .fDecaySeconds = 0.5f});
        bank.buses.push_back({.uiID = kPlain,
                              .fVolumeDB = -3.0f,
                              .uiEffect = AKPLUGINID_REVERB,
                              .fDecaySeconds = 0.5f,
                              .fDamping = 0.3f});
        rig.Load(bank);
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kBurst, Dc))), AK_Success);
        const AkAuxSendValue send{.auxBusID = c.uiSend, .fControlValue = c.fLevel};
        ASSERT_EQ(AK::SoundEngine::SetGameObjectAuxSendValues(1, &send, 1), AK_Success);
        rig.Post(10);
        rig.Run(1.5);
        // Taken off while the kit still runs, so that the next case, which may use the other bus,
        // starts without it.
        ASSERT_EQ(AK::SoundEngine::RegisterBusVolumeCallback(c.uiSend, nullptr), AK_Success);
        const auto mix = rig.Finish();

        const u32 uiStart = FirstSound(mix);
        // Guards the windows below: the last one ends 0.1 s + 0.7 s after the start, which is
        // 38400 frames, and this demands more than 48000.
        ASSERT_GT(mix.size() / 2, uiStart + kRate);
        const u32 uiEnd = uiStart + kBurst;
        // The early window spans 20 ms to 100 ms after the burst, the late one 600 ms to 700 ms.
        const double dEarly = Rms(mix, 0, uiEnd + kRate / 50, uiEnd + kRate / 10);
        const double dLate = Rms(mix, 0, uiEnd + kRate * 6 / 10, uiEnd + kRate * 7 / 10);
        // Holds for the case with a send level of 0 as well: the callback must run for the bus
        // even when nothing is sent to it.
        EXPECT_GT(gBusSeen.uiCalls, 0u) << c.uiSend;
        EXPECT_EQ(gBusSeen.uiBus, c.uiSend);
        EXPECT_EQ(gBusSeen.uiInputs, 2u);
        EXPECT_EQ(gBusSeen.uiOutputs, 2u);
        if (c.bTail) {
            EXPECT_GT(dEarly, 1e-3) << c.uiSend;
            // 0.5 s later the tail has fallen by about 60 dB: at least 40.
            EXPECT_LT(dLate, dEarly * 0.01) << c.uiSend;
            EXPECT_GT(Rms(mix, 1, uiEnd + kRate / 50, uiEnd + kRate / 10), 1e-3) << "both sides";
        } else {
            // Exactly zero, not merely quiet: without a reverb, the dry sound must be wholly gone
            // 20 ms after its end.
            EXPECT_EQ(dEarly, 0.0) << c.uiSend << " " << c.fLevel << " " << c.fBusGain;
        }
    }
}

TEST(SoundKitRoutes, SilenceLastsItsLengthAndRadiiNeedTheKit)
{
    KitRig rig;
    DWSoundBank bank = KitBank();
    bank.nodes.push_back({.uiID = 101, .eType = kSKNode_Silence, .fSilenceSeconds = 0.25f});
    bank.curves.push_back({.uiID = 1, .points = {{0.0f, 0.0f}, {30.0f, -40.0f}}});
    bank.attenuations.push_back({.uiID = 2, .uiVolumeCurve = 1, .fMaxDistance = 30.0f});
    bank.nodes.push_back({.uiID = 102,
                          .bPositional = true,
                          .uiAttenuationID = 2,
                          .uiLoopCount = 0,
                          .uiMediaID = 500});
    // Event 10 now plays the silence, so node 100 is in the bank but no event starts it.
    bank.events[0].actions[0].uiTarget = 101;
    bank.events.push_back({.uiID = 11, .actions = {{.eType = kSKAction_Play, .uiTarget = 102}}});
    rig.Load(bank);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Dc))), AK_Success);
    const AkPlayingID uiSilence = rig.Post(10, 1);
    rig.Post(11, 2);
    // Shorter than the 0.25 s of silence, so both objects still have a sound playing when the
    // radii are asked for.
    rig.Run(0.1);
    AK::SoundEngine::Query::AkRadiusList radii;
    ASSERT_EQ(AK::SoundEngine::Query::GetMaxRadius(radii), AK_Success);
    ASSERT_EQ(radii.Length(), 2u);
    EXPECT_EQ(radii[0].m_gameObjID, 1u);
    EXPECT_EQ(radii[0].m_dst, 0.0f) << "a sound without attenuation has no limit";
    EXPECT_EQ(radii[1].m_gameObjID, 2u);
    EXPECT_EQ(radii[1].m_dst, 30.0f);
    // The loop has no end of its own. The silence on object 1 is left to run out during the 0.4 s
    // that follow.
    AK::SoundEngine::StopAll(2);
    rig.Run(0.4);
    (void)rig.Finish();

    // Makes sure that the index below is valid. The calls are kept in the rig, so they can be read
    // after `Finish`.
    ASSERT_GE(rig.Calls().size(), 2u);
    EXPECT_EQ(rig.Calls()[0].eType, AK_Duration);
    // The duration is in milliseconds: 0.25 s gives 250. It comes first because the silence was
    // posted first.
    EXPECT_NEAR(rig.Calls()[0].fDuration, 250.0f, 0.01f);
    const auto end = std::find_if(rig.Calls().begin(), rig.Calls().end(), [&](const KitCall& call) {
        return call.eType == AK_EndOfEvent && call.uiPlaying == uiSilence;
    });
    EXPECT_NE(end, rig.Calls().end()) << "the silence ended";

    // With the kit ended, the query must fail and also empty the list, which still held two
    // entries from before.
    EXPECT_EQ(AK::SoundEngine::Query::GetMaxRadius(radii), AK_NotInitialized);
    EXPECT_EQ(radii.Length(), 0u);
}

} // namespace

namespace {

TEST(SoundKitRoutes, ObstructionLowersTheLevelAndDullsHighTonesMore)
{
    // Level: 10^(−12·obstruction/20); filter: one pole, y += a·(x − y), a = 1 − exp(−2π·fc/rate),
    // fc = 24 kHz·2^(−50·obstruction/10), whose gain at ω is a / |1 − (1 − a)·e^(−iω)|.
    const auto expected = [](double dTone, double dObstruction) {
        // Full obstruction gives 24000 · 2^(−5) = 750 Hz and a ≈ 0.0935. A 200 Hz tone then keeps
        // about 0.97 of its level and a 4000 Hz tone about 0.19, which is the dulling that the
        // test is after.
        const double dCutoff = 24000.0 * std::exp2(-50.0 * dObstruction / 10.0);
        const double a = 1.0 - std::exp(-2.0 * kPi * dCutoff / kRate);
        const double w = 2.0 * kPi * dTone / kRate;
        // Without obstruction the filter is taken as absent. The formula would not give 1 there:
        // at 24 kHz, a is 1 − e^(−π) ≈ 0.957. The root is the length of 1 − (1 − a)·e^(−iω)
        // written with a cosine.
        const double dFilter =
            dObstruction == 0.0
                ? 1.0
                : a / std::sqrt(1.0 - 2.0 * (1.0 - a) * std::cos(w) + (1.0 - a) * (1.0 - a));
        // A sine of amplitude 0.5 has an RMS of 0.5/√2, and the centre pan takes another cos(π/4),
        // so an unobstructed tone gives 0.25. At 4000 Hz and full obstruction: 0.25 · 0.251 ·
        // 0.186 ≈ 0.0117.
        return 0.5 / std::sqrt(2.0) * std::cos(kPi / 4) *
               std::pow(10.0, -12.0 * dObstruction / 20.0) * dFilter;
    };
    struct Case {
        double dTone;
        float fObstruction;
    };
    for (const Case& c :
         {Case{200.0, 0.0f}, Case{200.0, 1.0f}, Case{4000.0, 1.0f}, Case{4000.0, 0.5f}}) {
        KitRig rig;
        DWSoundBank bank = KitBank();
        bank.nodes[0].bPositional = true;
        bank.nodes[0].uiLoopCount = 0;
        rig.Load(bank);
        // `KitClip` takes a plain function pointer, so the lambda may capture nothing; a static
        // can be read without capture. Its initialiser runs only once, hence the separate
        // assignment for each case.
        static double sdTone = 0.0;
        sdTone = c.dTone;
        // One second holds a whole number of cycles of either tone, so the loop joins without a
        // click.
        const DWSoundClip clip = KitClip(kRate, [](u32 f) {
            return 0.5f * static_cast<float>(std::sin(2.0 * kPi * sdTone * f / kRate));
        });
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(clip)), AK_Success);
        ASSERT_EQ(AK::SoundEngine::SetPosition(1, {.Position = {0, 0, 5}}), AK_Success);
        ASSERT_EQ(AK::SoundEngine::SetObjectObstructionAndOcclusion(1, 0, c.fObstruction, 0.0f),
                  AK_Success);
        rig.Post(10);
        rig.Run(0.5);
        const auto mix = rig.Finish();
        const double dWant = expected(c.dTone, c.fObstruction);
        // The 14400 frames hold whole cycles too, 60 at 200 Hz and 1200 at 4000 Hz, so the RMS
        // does not depend on the phase at which the window opens.
        for (u32 ch = 0; ch < 2; ++ch)
            EXPECT_NEAR(Rms(mix, ch, 4800, 19200), dWant, dWant * 0.005)
                << c.dTone << " Hz, obstruction " << c.fObstruction;
    }
}

} // namespace

namespace {

/// The ten shapes, written out again from their formulas.
double Shape(AkCurveInterpolation eShape, double t)
{
    switch (eShape) {
    case AkCurveInterpolation_Log3: return 1.0 - std::pow(1.0 - t, 3.0);
    case AkCurveInterpolation_Sine: return std::sin(kPi * t / 2.0);
    case AkCurveInterpolation_Log1: return 1.0 - std::pow(1.0 - t, 1.41);
    case AkCurveInterpolation_InvSCurve: return std::acos(1.0 - 2.0 * t) / kPi;
    case AkCurveInterpolation_Linear: return t;
    case AkCurveInterpolation_SCurve: return (1.0 - std::cos(kPi * t)) / 2.0;
    case AkCurveInterpolation_Exp1: return std::pow(t, 1.41);
    case AkCurveInterpolation_SineRecip: return 1.0 - std::cos(kPi * t / 2.0);
    case AkCurveInterpolation_Exp3: return t * t * t;
    case AkCurveInterpolation_Constant: return t < 1.0 ? 0.0 : 1.0;
    }
    // A shape missing from the switch gives −1, which asks for +24 dB and so makes the comparison
    // fail.
    return -1.0;
}

TEST(SoundKitRoutes, ParameterCurvesAndRampsFollowEachOfTheTenShapes)
{
    // A parameter drives the volume of a 2D DC sound from 0 dB at 0 to −24 dB at 1. Through a
    // curve of each shape, the value 0.25 gives −24·shape(0.25) dB. Ramped from 0 to 1 over
    // 480 ms along each shape through a straight curve, the block that starts n frames in plays,
    // at its first frame, the level of the block before it: −24·shape((n − 256) / 23040) dB;
    // a ramp along the constant shape jumps at once.
    constexpr AkRtpcID kVolume = 0x70;
    // The ramp is 48000 · 0.48 = 23040 frames long, and the level is read 24 blocks in, at frame
    // 6144.
    constexpr u32 kBlock = 256, kRampFrames = kRate * 48 / 100, kAt = 24 * kBlock;
    for (u32 uiShape = 0; uiShape < AkCurveInterpolation_Count; ++uiShape) {
        const auto eShape = static_cast<AkCurveInterpolation>(uiShape);
        // Without the ramp, the shape under test bends the curve from parameter to volume; with
        // it, that curve is straight and the shape bends the parameter's path over time. Each run
        // thus tests one use of the shape.
        for (const bool bRamp : {false, true}) {
            KitRig rig;
            DWSoundBank bank = KitBank();
            bank.nodes[0].uiLoopCount = 0;
            bank.curves.push_back(
                {.uiID = 1,
                 .points = {{0.0f, 0.0f, bRamp ? AkCurveInterpolation_Linear : eShape},
                            {1.0f, -24.0f}}});
            bank.nodes[0].parameters.push_back({.uiParameterID = kVolume, .uiCurveID = 1});
            rig.Load(bank);
            ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate, Dc))), AK_Success);
            if (bRamp)
                ASSERT_EQ(AK::SoundEngine::SetRTPCValue(kVolume, 1.0f, 1, 480, eShape), AK_Success);
            else
                ASSERT_EQ(AK::SoundEngine::SetRTPCValue(kVolume, 0.25f, 1), AK_Success);
            rig.Post(10);
            rig.Run(0.3);
            const auto mix = rig.Finish();

            const u32 uiStart = FirstSound(mix);
            // The sound must begin on a block boundary; otherwise `uiStart + kAt` would not be the
            // first frame of a block, and the expected level would not apply.
            ASSERT_EQ(uiStart % kBlock, 0u);
            // For the ramp, t = (6144 − 256) / 23040 ≈ 0.2556, just past the 0.25 used for the
            // curve.
            const double t = bRamp ? double{kAt - kBlock} / kRampFrames : 0.25;
            // A ramp along the constant shape sets its value at once.
            const bool bAtOnce = bRamp && eShape == AkCurveInterpolation_Constant;
            const double dShape = bAtOnce ? 1.0 : Shape(eShape, t);
            // With the linear shape, the ramp gives −24 · 0.2556 ≈ −6.13 dB, a level of about
            // 0.247. The constant shape gives 0.5 as a curve, since its step comes only at t = 1,
            // but about 0.032 as a ramp.
            const double dWant = kHalf * std::pow(10.0, -24.0 * dShape / 20.0);
            EXPECT_NEAR(mix[2 * (uiStart + kAt)], dWant, dWant * 1e-4)
                << "shape " << uiShape << (bRamp ? ", ramped" : ", curve");
        }
    }
}

} // namespace

namespace {

TEST(SoundKitRoutes, VoicesBelowTheVolumeThresholdAreNotMixedButTheirTimeRuns)
{
    // The sound plays at −20 dB, so the first threshold lies below it and the second above.
    for (const float fThresholdDB : {-30.0f, -10.0f}) {
        KitRig rig;
        DWSoundBank bank = KitBank();
        bank.nodes[0].fVolumeDB = -20.0f;
        rig.Load(bank);
        ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(kRate / 2, Dc))), AK_Success);
        ASSERT_EQ(AK::SoundEngine::SetVolumeThreshold(fThresholdDB), AK_Success);
        const AkPlayingID uiPlaying = rig.Post(10);
        rig.Run(0.4);
        AkTimeMs iAt = 0;
        // Asked while the 0.5 s clip is still playing. The position must be near 400 ms in both
        // passes, mixed or not; the default flags of `Post` include the one that enables this
        // query.
        ASSERT_EQ(AK::SoundEngine::GetSourcePlayPosition(uiPlaying, &iAt, false), AK_Success);
        EXPECT_NEAR(iAt, 400, 12) << fThresholdDB;
        // Brings the total to 0.7 s, past the end of the clip.
        rig.Run(0.3);
        const auto mix = rig.Finish();

        const bool bHeard = fThresholdDB < -20.0f;
        // The window, 0.05 s to 0.4 s, lies inside the clip. −20 dB is a factor of 0.1, so a heard
        // voice gives 0.05.
        EXPECT_NEAR(Rms(mix, 0, 2400, 19200), bHeard ? kHalf * 0.1 : 0.0, 1e-6) << fThresholdDB;
        ASSERT_FALSE(rig.Calls().empty());
        EXPECT_EQ(rig.Calls().back().eType, AK_EndOfEvent) << "it ended on time";
    }
}

} // namespace
