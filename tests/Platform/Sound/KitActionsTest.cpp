/*
 * Drives pause, resume, stop, break, switch and state changes through the sound engine's public
 * calls and judges them by the recorded mix. Each test loads a bank and constant-level clips into
 * a KitRig, posts events, lets time pass with Run, and then takes the interleaved stereo mix from
 * Finish. Constant levels let an RMS over a stretch of frames tell which sounds were playing.
 * Times are counted from the first audible frame, so they do not depend on where the mixer started
 * the sound.
 */
#include "KitRig.h"

#include <gmock/gmock.h>

namespace {

// 0.5 and 0.25 are exact in 16-bit PCM: 0.5 · 32767 rounds to 16,384, which is 0.5 · 32768.
constexpr float kQuantum = 1.0f;

float Half(u32)
{
    return 0.5f;
}
float Quarter(u32)
{
    return 0.25f;
}

/// Seconds to mix frames.
u32 At(double dSeconds)
{
    // The cast drops the fraction, so a product just under a whole frame comes out one frame
    // early. The windows below stay at least 10 ms away from each change of level, which also
    // covers a mixer block of 256 frames (5.3 ms).
    return static_cast<u32>(dSeconds * 48000.0);
}

TEST(SoundKitActions, PauseHoldsThePositionResumeGoesOnAndAFadedStopEnds)
{
    KitRig rig;
    DWSoundBank bank = KitBank();
    // A count of 0 loops without end, so the end-of-event call checked last can only come from the
    // stop.
    bank.nodes[0].uiLoopCount = 0;
    rig.Load(bank);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(48000, Half))), AK_Success);
    const AkPlayingID uiPlaying = rig.Post(10);
    rig.Run(0.1);
    AkTimeMs iBefore = 0;
    ASSERT_EQ(AK::SoundEngine::GetSourcePlayPosition(uiPlaying, &iBefore, false), AK_Success);
    EXPECT_NEAR(iBefore, 100, 6);

    AK::SoundEngine::ExecuteActionOnEvent(10, AkActionOnEventType_Pause, 1, 0,
                                          AkCurveInterpolation_Linear, uiPlaying);
    rig.Run(0.2);
    AkTimeMs iPaused = 0;
    ASSERT_EQ(AK::SoundEngine::GetSourcePlayPosition(uiPlaying, &iPaused, true), AK_Success);
    EXPECT_NEAR(iPaused, iBefore, 6) << "a paused sound keeps its place";

    AK::SoundEngine::ExecuteActionOnEvent(10, AkActionOnEventType_Resume, 1, 0,
                                          AkCurveInterpolation_Linear, uiPlaying);
    rig.Run(0.2);
    AK::SoundEngine::StopPlayingID(uiPlaying, 400, AkCurveInterpolation_Linear);
    rig.Run(0.6);
    const auto mix = rig.Finish();

    const u32 uiStart = FirstSound(mix);
    // Counted from the start, the sound plays until 0.1 s, is paused until 0.3 s, plays at full
    // level until 0.5 s and fades until 0.9 s.
    EXPECT_NEAR(Rms(mix, 0, uiStart + At(0.02), uiStart + At(0.09)), 0.5 * kQuantum, 1e-6);
    EXPECT_EQ(Rms(mix, 0, uiStart + At(0.12), uiStart + At(0.29)), 0.0);
    EXPECT_NEAR(Rms(mix, 0, uiStart + At(0.32), uiStart + At(0.49)), 0.5 * kQuantum, 1e-6);
    // Halfway through the linear fade, half the level; after it, nothing.
    EXPECT_NEAR(mix[2 * (uiStart + At(0.5 + 0.2))], 0.25f, 0.01f);
    EXPECT_EQ(Rms(mix, 1, uiStart + At(0.92), uiStart + At(1.05)), 0.0);
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_EQ(rig.Calls().back().eType, AK_EndOfEvent);
}

TEST(SoundKitActions, BreakEndsALoopAtTheEndOfItsPass)
{
    KitRig rig;
    DWSoundBank bank = KitBank();
    bank.nodes[0].uiLoopCount = 0;
    rig.Load(bank);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(4800, Half))), AK_Success);
    const AkPlayingID uiPlaying = rig.Post(10);
    rig.Run(0.25); // Two and a half passes.
    AK::SoundEngine::ExecuteActionOnEvent(10, AkActionOnEventType_Break, AK_INVALID_GAME_OBJECT);
    rig.Run(0.2);
    const auto mix = rig.Finish();

    const u32 uiStart = FirstSound(mix);
    // Counts left-channel frames up to the first exact zero. This needs a clip without zeros, such
    // as this constant 0.5; a wave crossing zero would end the count early.
    u32 uiEnd = uiStart;
    while (uiEnd < mix.size() / 2 && mix[2 * uiEnd] != 0.0f)
        ++uiEnd;
    EXPECT_EQ((uiEnd - uiStart) % 4800, 0u) << "it stops on a pass's end";
    // The break at 0.25 s falls in the third pass of 4,800 frames, which still plays out: 14,400
    // frames. The remainder alone would also be 0 if the sound stopped a whole pass early or late.
    EXPECT_EQ((uiEnd - uiStart) / 4800, 3u);
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_EQ(rig.Calls().back().eType, AK_EndOfEvent);
    EXPECT_EQ(rig.Calls().back().uiPlaying, uiPlaying);
}

TEST(SoundKitActions, SwitchesAndStatesChooseTheChildAndAFollowingSwitchMovesOn)
{
    constexpr u32 kGroup = 0x60, kCalm = 1, kTense = 2;
    KitRig rig;
    DWSoundBank bank = KitBank();
    bank.nodes.push_back({.uiID = 101, .uiLoopCount = 0, .uiMediaID = 501});
    bank.nodes[0].uiLoopCount = 0;
    // Event 10 plays a switch on the state group that follows it; event 11 one on a switch
    // group of the object, chosen when it starts; event 12 sets the state to tense.
    bank.nodes.push_back({.uiID = 200,
                          .eType = kSKNode_Switch,
                          .uiGroupID = kGroup,
                          .bStateGroup = true,
                          .bContinuous = true,
                          .children = {{kCalm, 100}, {kTense, 101}}});
    // Without bContinuous the child chosen at the start stays, so the later change of state must
    // leave this node's voices alone.
    bank.nodes.push_back({.uiID = 201,
                          .eType = kSKNode_Switch,
                          .uiGroupID = kGroup,
                          .uiDefaultChild = 100,
                          .children = {{kTense, 101}}});
    bank.events[0].actions[0].uiTarget = 200;
    bank.events.push_back({.uiID = 11, .actions = {{.eType = kSKAction_Play, .uiTarget = 201}}});
    bank.events.push_back(
        {.uiID = 12,
         .actions = {{.eType = kSKAction_SetState, .uiTarget = kGroup, .uiValue = kTense}}});
    rig.Load(bank);
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(4800, Half))), AK_Success);
    ASSERT_EQ(rig.LoadMedia(501, DWWriteSoundPCM(KitClip(4800, Quarter))), AK_Success);

    ASSERT_EQ(AK::SoundEngine::SetState(kGroup, kCalm), AK_Success);
    // The state and the switch share the number 0x60 but are separate values. If event 11 read the
    // state's calm, object 2 would fall back to the default and the first sum would be 1.5 instead
    // of 1.25.
    ASSERT_EQ(AK::SoundEngine::SetSwitch(kGroup, kTense, 2), AK_Success);
    rig.Post(10, 1);
    rig.Post(11, 2); // Its object's switch says tense.
    rig.Post(11, 3); // No switch: the default.
    rig.Run(0.2);
    // The state belongs to no object, so setting it from object 4 still moves the voice on object
    // 1.
    rig.Post(12, 4);
    rig.Run(0.6);
    const auto mix = rig.Finish();

    const u32 uiStart = FirstSound(mix);
    // Calm 0.5 from event 10, tense 0.25 and the default 0.5 from event 11.
    EXPECT_NEAR(Rms(mix, 0, uiStart + At(0.05), uiStart + At(0.15)), 1.25 * kQuantum, 1e-5);
    // After the change and the old child's fade, event 10 plays tense: 0.25 + 0.25 + 0.5.
    EXPECT_NEAR(Rms(mix, 0, uiStart + At(0.55), uiStart + At(0.75)), 1.0 * kQuantum, 1e-5);
}

} // namespace
