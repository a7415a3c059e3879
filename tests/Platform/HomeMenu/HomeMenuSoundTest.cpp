/*
 * Plays one sound of the home menu through the real sound path and checks the recorded mix.
 * MenuBank builds a bank in which every event has a constant level, so the level heard tells which
 * event was played. The test presses a button, lets the rig run on, and measures when the sound
 * starts, how loud it is and that silence follows.
 */
#include "KitRig.h"
#include "Platform/HomeMenu/HBM.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr u32 kClipFrames = 4800; // A tenth of a second at 48 kHz.

/// The menu's sounds: each event plays a clip of its own steady level, id × 0.1.
std::vector<u8> MenuBank()
{
    DWSoundBank bank{.uiID = 5};
    bank.buses.push_back({.uiID = 1});
    for (const u32 uiEvent : {kHBMSound_Focus, kHBMSound_Select, kHBMSound_Cancel}) {
        DWSoundClip clip;
        clip.samples.assign(kClipFrames, 0.1f * float(uiEvent));
        bank.media.push_back({.uiID = 100 + uiEvent, .bytes = DWWriteSoundPCM(clip)});
        // The event's action targets the node, and the node names the media and the bus, so these
        // numbers must agree.
        bank.nodes.push_back({.uiID = 100 + uiEvent, .uiBusID = 1, .uiMediaID = 100 + uiEvent});
        bank.events.push_back(
            {.uiID = uiEvent, .actions = {{.eType = kSKAction_Play, .uiTarget = 100 + uiEvent}}});
    }
    return DWWriteSoundBank(bank);
}

TEST(MenuSound, TheMenuPlaysItsOwnSoundsThroughTheKit)
{
    KitRig rig;
    std::vector<u8> memory(0x80000), work(kHBMMaxSoundDataSize);
    const HBMDataInfo info = {.mem = memory.data(),
                              .memSize = u32(memory.size()),
                              .frameDelta = 2.0f,
                              .adjust = {1.0f, 1.0f}};
    ASSERT_TRUE(HBMCreate(&info));
    const std::vector<u8> bank = MenuBank();
    HBMCreateSound(bank.data(), u32(bank.size()), work.data(), u32(work.size()));
    HBMInit();

    KPADStatus sample = {.trig = kWPADButton_Down};
    HBMControllerData remotes = {};
    remotes.remotes[0] = {.pSample = &sample, .eDevice = kWPADDevice_Remote};
    rig.Run(0.1);
    EXPECT_EQ(HBMCalc(&remotes), kHBMSelect_None); // Focus on "Reset": the focus sound.
    HBMUpdateSound();
    // Three times the clip's length, so that its end and the silence behind it are recorded too.
    rig.Run(0.3);
    HBMDeleteSound();
    HBMDelete();

    const std::vector<float> mix = rig.Finish();
    const u32 uiStart = FirstSound(mix);
    EXPECT_NEAR(uiStart, 4800, 800) << "nothing before the menu's call";
    // One clip, of the focus sound's level, panned to the middle.
    const double dLevel = Rms(mix, 0, uiStart + 100, uiStart + kClipFrames - 100);
    // Panning to the middle lowers each channel, to about 0.07 if the power is kept, so the bounds
    // are wide below and tight above.
    EXPECT_GT(dLevel, 0.1 * 0.5);
    EXPECT_LT(dLevel, 0.1 * 1.01);
    EXPECT_LT(Rms(mix, 0, uiStart + kClipFrames + 200, uiStart + 2 * kClipFrames), 1e-4);
}

} // namespace
