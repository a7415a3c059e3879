#include "API/APIInput.h"
#include "API/APIMessages.h"
#include "API/APIResource.h"
#include "API/APIWII.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/wii/GENANDFileMgr.h"
#include "Platform/Host/Host.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/OSTime.h"
#include "Platform/Pad/PadState.h"
#include "Support/TempDir.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

GEHomeMenu& Menu()
{
    return gpEngineMgrPtr->mHomeMenu;
}

/// A sound event "Chime" that plays one second of a tone.
void AddChime(DWPackage& package)
{
    DWSoundBank kit{.uiID = DWNameCRC("Chimes")};
    kit.nodes.push_back({.uiID = 1, .uiMediaID = DWNameCRC("Tone")});
    kit.events.push_back(
        {.uiID = DWNameCRC("Chime"), .actions = {{.eType = kSKAction_Play, .uiTarget = 1}}});
    DWSoundClip clip;
    for (u32 f = 0; f < clip.uiSampleRate; ++f)
        clip.samples.push_back(0.25f * std::sin(0.05f * float(f)));
    package.Add(DWSoundBankResource("Chimes", {{.name = "Chime", .samples = {"Tone"}}},
                                    DWWriteSoundBank(kit)));
    package.Add(DWSoundMediaResource("Tone", DWWriteSoundPCM(clip), {.bank = "Chimes"}));
}

/// An engine whose logic has given the menu no files, so that it shows its own texts, and whose
/// tester hears message 78: "1" for each opening, "0" for each closing.
class HomeMenu : public testing::Test {
protected:
    void Start(HostOptions options = {})
    {
        engine.emplace(disc, options);
        logic.onMessage = [this](const std::string&, u32 uiMessage, void* pData) {
            if (uiMessage == kMessage_HomeMenu)
                news += std::to_string(*static_cast<u32*>(pData));
            return 0u;
        };
        logic.Run([] {
            gpAPIInput->SetLogicInputMgr(kGameObjHandleCurrent, nullptr);
            WIIHomeMenuFilesID files;
            std::memset(&files, 0xFF, sizeof files);
            gpAPIWII->InitHomeMenu(files);
        });
        pad.eDevice = kWPADDevice_Remote;
        engine->RunFrames(50); // HOME rests for 1.5 s after the start.
    }

    void Press(u32 uiButton)
    {
        pad.uiButtons |= uiButton;
        engine->RunFrames();
        pad.uiButtons &= ~uiButton;
        engine->RunFrames();
    }

    [[nodiscard]] bool Open()
    {
        Press(kWPADButton_Home);
        return engine->RunUntil([] { return Menu().miState == kHomeMenuState_Active; }, 30);
    }

    /// The motor of remote 0, in a frame in which the logic asks for rumble.
    bool RumblesWhenAsked()
    {
        logic.Run(
            [] { gpAPIInput->Vibrate(0, kVibrationType_Continuous, {}, {.fSustainForce = 1.0f}); });
        engine->RunFrames();
        return PadIsMotorOn(0);
    }

    /// Chooses "Reset" with the cross and A.
    void ChooseReset()
    {
        Press(kWPADButton_Down);
        Press(kWPADButton_A);
    }

    PadState& pad = PadGetState(0);
    std::string news;
    DWDisc disc;
    TestLogic logic{disc};
    std::optional<TestEngine> engine;
};

TEST_F(HomeMenu, ClosingTellsTheLogicAndTheRumbleWaitsUntilTheMenuIsGone)
{
    Start();
    EXPECT_TRUE(RumblesWhenAsked());
    ASSERT_TRUE(Open());
    EXPECT_EQ(news, "1");
    EXPECT_TRUE(gpEngineMgrPtr->mbIsShowingOverlay);
    EXPECT_FALSE(RumblesWhenAsked());

    Press(kWPADButton_Home); // The menu itself takes HOME as "Close".
    ASSERT_TRUE(engine->RunUntil([] { return Menu().miState == kHomeMenuState_Closing; }, 30));
    EXPECT_EQ(news, "10");
    EXPECT_FALSE(gpEngineMgrPtr->mbIsShowingOverlay);

    u32 uiStillFrames = 0;
    while (Menu().miState != kHomeMenuState_Inactive && uiStillFrames < 100) {
        EXPECT_FALSE(RumblesWhenAsked());
        ++uiStillFrames;
    }
    // 1.5 s of closing at 30 frames a second.
    EXPECT_NEAR(uiStillFrames, 45, 2);
    EXPECT_TRUE(RumblesWhenAsked());
    EXPECT_EQ(news, "10");
}

TEST_F(HomeMenu, AStalledFrameCountsAsNoMoreThanATenthOfASecond)
{
    Start();
    ASSERT_TRUE(Open());
    Press(kWPADButton_Home);
    ASSERT_TRUE(engine->RunUntil([] { return Menu().miState == kHomeMenuState_Closing; }, 30));
    // Three seconds pass in one frame: the menu fades on as if a tenth of a second had.
    OSSleepMilliseconds(3000);
    engine->RunFrames();
    EXPECT_EQ(Menu().miState, kHomeMenuState_Closing);
    EXPECT_TRUE(engine->RunUntil([] { return Menu().miState == kHomeMenuState_Inactive; }, 60));
}

TEST_F(HomeMenu, OpensAfterItsSoundAndHomeDuringTheClosingSoundDoesNotReopenIt)
{
    AddChime(disc.Main());
    Start();
    const ResourceHandle hChime =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Chime"_crc);
    ASSERT_TRUE(gpAPIResource->LoadDiscardableData(hChime, kResDiscardablePriority_High));
    ASSERT_TRUE(engine->RunUntil([=] { return gpAPIResource->IsLoaded(hChime, true); }));
    Menu().SetEvents(hChime, hChime);

    // A second of chime, then a tenth of a second more, at 30 frames a second.
    Press(kWPADButton_Home);
    u32 uiFrames = 2;
    while (Menu().miState != kHomeMenuState_Active && uiFrames < 100) {
        engine->RunFrames();
        ++uiFrames;
    }
    EXPECT_NEAR(uiFrames, 34, 3);
    EXPECT_EQ(news, "1");

    Press(kWPADButton_Home);
    ASSERT_TRUE(engine->RunUntil([] { return Menu().miState == kHomeMenuState_Inactive; }, 80));
    EXPECT_EQ(news, "10");
    engine->RunFrames(); // HOME rests until 1.5 s have passed since the menu began to close.
    Press(kWPADButton_Home);
    EXPECT_EQ(Menu().miState, kHomeMenuState_Inactive) << "the closing chime still plays";
    engine->RunFrames(35);
    Press(kWPADButton_Home);
    EXPECT_EQ(Menu().miState, kHomeMenuState_Opening);
}

TEST_F(HomeMenu, TheCrossAndThePointerMoveBetweenTheButtons)
{
    Start();
    ASSERT_TRUE(Open());
    EXPECT_EQ(HBMGetFocus(), 0u); // Close
    Press(kWPADButton_Down);
    EXPECT_EQ(HBMGetFocus(), 2u); // Reset
    Press(kWPADButton_Left);
    EXPECT_EQ(HBMGetFocus(), 1u); // Return to menu
    Press(kWPADButton_Down);
    EXPECT_EQ(HBMGetFocus(), 3u); // Volume down

    // The pointer runs from -1 to 1 across the picture, y down; the menu's units from -304 to 304
    // and 240 to -240.
    const HBMRect rumble = HBMGetButtonRect(5);
    pad.pointer = {(rumble.fLeft + rumble.fRight) / 2 / 304,
                   -(rumble.fBottom + rumble.fTop) / 2 / 240};
    pad.bPointing = true;
    engine->RunFrames(2);
    EXPECT_EQ(HBMGetFocus(), 5u);
    const bool bRumble = WPADIsMotorEnabled();
    Press(kWPADButton_A);
    EXPECT_NE(WPADIsMotorEnabled(), bRumble);
    Press(kWPADButton_A);
    EXPECT_EQ(WPADIsMotorEnabled(), bRumble);
}

TEST_F(HomeMenu, AClassicStickMovesTheCursorAndAtRestLeavesIt)
{
    Start();
    pad.eDevice = kWPADDevice_Classic;
    ASSERT_TRUE(Open());
    const HBMVec2& cursor = Menu().mControllerData.remotes[0].pos;
    EXPECT_EQ(cursor.x, 0.0f);

    // A full stick moves the cursor by 1 / (28.444445 / 2) in each frame of the menu; its y is up,
    // the cursor's down.
    pad.stick = {1.0f, 1.0f};
    engine->RunFrames(2);
    EXPECT_NEAR(cursor.x, 2 * 2 / 28.444445f, 1e-5f);
    EXPECT_NEAR(cursor.y, -2 * 2 / 28.444445f, 1e-5f);
    pad.stick = {};
    const HBMVec2 rested = cursor;
    engine->RunFrames(3);
    EXPECT_EQ(cursor.x, rested.x);
    EXPECT_EQ(cursor.y, rested.y);
}

TEST_F(HomeMenu, AWideTelevisionWidensTheProjectionTo416)
{
    Start({.bWidescreen = true});
    ASSERT_TRUE(Open());
    const BUMatrix& projection = Menu().GetProjection();
    // x on the GPU = m[0][0] x + m[3][0], for row vectors.
    for (const float fX : {-416.0f, 416.0f})
        EXPECT_FLOAT_EQ(projection.m[0][0] * fX + projection.m[3][0], fX / 416.0f);
    EXPECT_FLOAT_EQ(Menu().mHBMInfo.frameDelta, 2.0f);
    EXPECT_FLOAT_EQ(Menu().mHBMInfo.adjust.x, 1.3684211f);
}

TEST_F(HomeMenu, APALTelevisionKeepsTheNarrowProjectionAndStepsFurther)
{
    Start({.eTVFormat = kHostTVFormat_PAL});
    ASSERT_TRUE(Open());
    const BUMatrix& projection = Menu().GetProjection();
    for (const float fX : {-304.0f, 304.0f})
        EXPECT_FLOAT_EQ(projection.m[0][0] * fX + projection.m[3][0], fX / 304.0f);
    // y from -232 at the bottom to 224 at the top.
    for (const float fY : {-232.0f, 224.0f})
        EXPECT_FLOAT_EQ(projection.m[1][1] * fY + projection.m[3][1], fY < 0 ? -1.0f : 1.0f);
    EXPECT_FLOAT_EQ(Menu().mHBMInfo.frameDelta, 2.4f);
}

/// The time since the start of the test, as the program ends.
OSTime gStart = 0;
void SayWhen()
{
    HostWarn("ended after %lld ms",
             static_cast<long long>(OSTicksToMilliseconds(OSGetTime() - gStart)));
}

class HomeMenuDeath : public HomeMenu {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(HomeMenuDeath, ResetWaitsForTheSaveInProgressThenRestarts)
{
    const TempDir storage;
    const auto ChooseResetWhileSaving = [&] {
        Start({.storageDir = storage.Path()});
        ASSERT_TRUE(Open());
        ChooseReset();
        ASSERT_TRUE(engine->RunUntil([] { return HBMGetSelectBtnNum() == kHBMSelect_Reset; }, 30));
        const u8 data[] = {1, 2, 3};
        ASSERT_TRUE(gpNANDFileMgrPtr->StartSaving("progress", data));
        engine->RunFrames(100);
    };
    EXPECT_EXIT(ChooseResetWhileSaving(), testing::ExitedWithCode(0), "restarting");

    // A save is written in the temporary folder, then moved home whole.
    bool bSaved = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(storage.Path())) {
        bSaved |=
            entry.path().filename() == "progress" && entry.path().parent_path().filename() != "tmp";
    }
    EXPECT_TRUE(bSaved);
}

TEST_F(HomeMenuDeath, ReturnToMenuEndsTheProgram)
{
    const auto ChooseReturnToMenu = [&] {
        Start();
        ASSERT_TRUE(Open());
        Press(kWPADButton_Down);
        Press(kWPADButton_Left);
        Press(kWPADButton_A);
        engine->RunFrames(100);
    };
    EXPECT_EXIT(ChooseReturnToMenu(), testing::ExitedWithCode(0), "^$");
}

TEST_F(HomeMenuDeath, AResetPressedUnderTheMenuRestartsTwoSecondsLater)
{
    const auto PressResetTwice = [&] {
        Start();
        ASSERT_TRUE(Open());
        HostAtSwitchOff(SayWhen);
        gStart = OSGetTime();
        OSPressResetButton();
        engine->RunFrames(15);
        OSPressResetButton();
        engine->RunFrames(200);
    };
    EXPECT_EXIT(PressResetTwice(), testing::ExitedWithCode(0), "ended after 20[0-9][0-9] ms");
}

} // namespace
