/*
 * Checks how the engine reports disc trouble, both to the game's logic and on its own window
 * before any logic runs. The DiscErrors tests set a condition of the drive, run frames and compare
 * the messages that the logic received. The start-up tests switch the console on by hand, because
 * LoadMainPackage blocks while the disc is out and a second thread has to act as the player. Those
 * that finish call Quit and then Terminate, so that the next test can create the engine anew.
 */
#include "API/APIEngine.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/GX/GXInspect.h"
#include "Platform/OS/OSReset.h"
#include "Platform/Video/VI.h"
#include "Support/PixelMatchers.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"
#include "Support/TestThread.h"

#include <gmock/gmock.h>
#include <optional>

namespace {

class DiscErrors : public testing::Test {
protected:
    // Packages and files must be added to the disc before this, as the engine is created from it
    // here.
    void Start()
    {
        engine.emplace(disc);
        logic.onMessage = [this](const std::string&, u32 uiMessage, void* pData) {
            if (uiMessage == 79 || uiMessage == 13)
                news += (uiMessage == 79 ? "+" : "-") + std::to_string(*static_cast<u32*>(pData));
            return 0u;
        };
        logic.Run([] { gpAPIEngine->SetFileIOErrorHandler(kGameObjHandleCurrent, nullptr); });
    }

    /// What the logic hears in five seconds: + for a beginning, - for an end, and the code.
    std::string After(DVDStatus_e eStatus)
    {
        DVDSetCondition(eStatus);
        engine->RunFrames(150);
        // Empties the news, so that each call returns only what was heard since the one before.
        return std::exchange(news, "");
    }

    std::string news;
    DWDisc disc;
    TestLogic logic{disc};
    // Declared last and so destroyed first, while the logic and the disc that it was given still
    // exist.
    std::optional<TestEngine> engine;
};

TEST_F(DiscErrors, ALoadWaitsForTheDiscAndTheLogicIsTold)
{
    disc.AddPackage({2, "Level"});
    Start();
    DVDEjectDisc();
    const PKPackage* pLevel =
        gpPackageMgrPtr->LoadPackage(2, kGameObjHandleInvalid, 0, kLoadingPriority_Urgent);
    EXPECT_EQ(After(kDVDStatus_NoDisc), "+3");
    // A new condition does not end the one before: 4 begins while 3 still holds, and both end when
    // the disc is ready.
    EXPECT_EQ(After(kDVDStatus_WrongDisc), "+4");
    EXPECT_FALSE(pLevel->HasFlag(kPKFlag_Finished));
    EXPECT_EQ(After(kDVDStatus_Ready), "-3-4");
    EXPECT_TRUE(pLevel->HasFlag(kPKFlag_Finished));
}

TEST_F(DiscErrors, NewsHeldBackByTheHomeMenuComesToWhatHasChanged)
{
    Start();
    const auto BehindMenu = [&](std::initializer_list<DVDStatus_e> statuses) {
        // Sets the state directly, without opening the menu. Nothing may be heard while it is
        // active; afterwards only the difference between the conditions before and after is told.
        gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Active;
        for (const DVDStatus_e eStatus : statuses)
            EXPECT_EQ(After(eStatus), "");
        gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Inactive;
        return After(std::rbegin(statuses)[0]);
    };
    EXPECT_EQ(BehindMenu({kDVDStatus_Retry, kDVDStatus_Ready}), "");
    // Starts without an error and ends in Retry, so one beginning is told for the two. Error 7
    // then still holds, which is why the next line expects its end.
    EXPECT_EQ(BehindMenu({kDVDStatus_Retry, kDVDStatus_Ready, kDVDStatus_Retry}), "+7");
    EXPECT_EQ(BehindMenu({kDVDStatus_Ready, kDVDStatus_Retry, kDVDStatus_Ready}), "-7");
}

TEST_F(DiscErrors, ADummyReadThatHangsCountsAsAWrongDisc)
{
    disc.AddFile("Streams2.dat", RandomBytes(1000));
    Start();
    const DVDCounters before = DVDGetCounters();
    EXPECT_EQ(After(kDVDStatus_Ready), "");
    // With no trouble at all, five seconds of frames bring two reads: the dummy reads that test
    // whether the disc still answers.
    EXPECT_EQ(DVDGetCounters().uiReads, before.uiReads + 2);

    // Six seconds is longer than a dummy read is given, so error 4 is reported although the drive
    // itself names no condition. It ends once reads are quick again.
    DVDSetLatency(OSSecondsToTicks(6));
    EXPECT_TRUE(engine->RunUntil([&] { return news == "+4"; }));
    DVDSetLatency(0);
    EXPECT_TRUE(engine->RunUntil([&] { return news == "+4-4"; }));
    EXPECT_TRUE(
        engine->RunUntil([&] { return DVDGetCounters().uiOpenFiles <= before.uiOpenFiles; }));
}

TEST(DiscErrorsAtStartUp, TheEngineAsksForTheDiscAndGoesOn)
{
    const TempDir dir;
    DWDisc().WriteTo(dir.Path());
    // The console is set to German, yet the text expected below is the English one.
    HostSwitchOn({.discDir = dir.Path(),
                  .storageDir = dir.Path() / "storage",
                  .eLanguage = kSCLanguage_German});
    ASSERT_TRUE(GEEngineMgr::PrepareProgram(0, nullptr) && GEEngineMgr::Instantiate());

    DVDEjectDisc();
    std::u16string text;
    {
        // Runs beside LoadMainPackage, which does not return until the disc is back. The text has
        // to be fetched before the disc goes in, and it is compared only after the block that
        // holds the thread.
        const TestThread player(1, [&] {
            OSSleepMilliseconds(2000);
            text = gpErrorHandlerPtr->GetErrorText();
            DVDInsertDisc();
        });
        gpEngineMgrPtr->LoadMainPackage();
    }
    EXPECT_TRUE(text.starts_with(u"Please insert"));
    EXPECT_FALSE(gpEngineMgrPtr->mbQuit);
    gpEngineMgrPtr->Quit();
    GEEngineMgr::Terminate();
}

/// The engine's own window as the start-up's waits show it while the drive reports a condition,
/// and the text it was given.
struct StartUpWindow {
    GXImage picture;
    std::u16string text;
};

StartUpWindow ShowStartUpWindow(SCLanguage_e eLanguage, DVDStatus_e eCondition)
{
    const TempDir dir;
    DWDisc().WriteTo(dir.Path());
    HostSwitchOn(
        {.discDir = dir.Path(), .storageDir = dir.Path() / "storage", .eLanguage = eLanguage});
    EXPECT_TRUE(GEEngineMgr::PrepareProgram(0, nullptr) && GEEngineMgr::Instantiate());

    DVDSetCondition(eCondition);
    gpErrorHandlerPtr->mErrorThread.OnDiscRead(); // As a read held up by the drive does.
    OSSleepMilliseconds(1000);                    // The drive's status is polled.
    gpErrorHandlerPtr->ActivateEngineUI(true);
    gpGraphicsMgrPtr->Render(); // Shows the frame before.
    gpGraphicsMgrPtr->Render();
    StartUpWindow seen = {VIReadPicture(), gpErrorHandlerPtr->GetErrorText()};
    gpErrorHandlerPtr->ActivateEngineUI(false);
    DVDInsertDisc();
    gpEngineMgrPtr->Quit();
    GEEngineMgr::Terminate();
    return seen;
}

/// Pixels brighter than the backdrop can be: the text's.
u32 CountTextPixels(const GXImage& picture, u32 uiTop, u32 uiBottom)
{
    u32 uiCount = 0;
    for (u32 uiY = uiTop; uiY < uiBottom; ++uiY)
        for (u32 uiX = 0; uiX < picture.uiWidth; ++uiX)
            uiCount += picture.At(uiX, uiY).r > 128;
    return uiCount;
}

// The window is the whole screen, its backdrop (0.05, 0.1, 0.3), its text centred within a tenth
// of the screen's height from the top and the bottom. Its font is there from the first frame.
void ExpectWindowWithText(const GXImage& picture)
{
    ASSERT_EQ(picture.uiHeight, 480u);
    for (const auto& [uiX, uiY] : {std::pair{0u, 0u}, {639u, 479u}, {320u, 40u}, {20u, 240u}})
        EXPECT_THAT(picture.At(uiX, uiY), IsColorNear(GXColor{13, 26, 77, 255}, 2))
            << uiX << ", " << uiY;
    EXPECT_EQ(CountTextPixels(picture, 0, 48), 0u);
    EXPECT_EQ(CountTextPixels(picture, 432, 480), 0u);
    EXPECT_GT(CountTextPixels(picture, 180, 300), 500u);
}

TEST(DiscErrorsAtStartUp, TheWindowAsksForTheDisc)
{
    const StartUpWindow seen = ShowStartUpWindow(kSCLanguage_English, kDVDStatus_NoDisc);
    EXPECT_EQ(seen.text, u"Please insert the Vostrels Morvane Racing disc.");
    ExpectWindowWithText(seen.picture);
}

TEST(DiscErrorsAtStartUp, TheWindowSaysTheDiscCannotBeReadInTheConsolesLanguage)
{
    const StartUpWindow seen = ShowStartUpWindow(kSCLanguage_French, kDVDStatus_Retry);
    EXPECT_EQ(seen.text, u"Impossible de lire le disque. Consultez le mode d'emploi de la Wii pour "
                         u"plus de détails.");
    ExpectWindowWithText(seen.picture);
}

TEST(DiscErrorsAtStartUp, AnEmbeddedBlockWithoutTextsGivesNone)
{
    const TestEngine engine;
    // Bytes that follow the texts, such as the embedded package's, are not taken for them.
    const std::vector<u8> after(GEErrorHandlerWii::kTextBlockSize, 'A');
    for (const Languages_e eLanguage : {kLanguage_EnglishUS, kLanguage_German}) {
        // The span is empty but points at a buffer full of 'A'. Code that read past its end would
        // return letters instead of an empty text.
        gpErrorHandlerPtr->CreateTRCResources(0, eLanguage, std::span(after).first(0));
        EXPECT_EQ(std::u16string(gpErrorHandlerPtr->GetErrorText()), u"") << eLanguage;
    }
}

TEST(DiscErrorsAtStartUp, SwitchingOffWithTheDiscOutIsNoFailure)
{
    const TempDir dir;
    DWDisc().WriteTo(dir.Path());
    // Runs in the child process of the death test. LoadMainPackage waits for a disc that never
    // comes, so only the power button can end the process; if the call returned, the test would
    // fail.
    const auto LoadAndPressPower = [&] {
        HostSwitchOn({.discDir = dir.Path(), .storageDir = dir.Path() / "storage"});
        ASSERT_TRUE(GEEngineMgr::PrepareProgram(0, nullptr) && GEEngineMgr::Instantiate());
        DVDEjectDisc();
        const TestThread player(1, [] {
            OSSleepMilliseconds(2000);
            OSPressPowerButton();
        });
        gpEngineMgrPtr->LoadMainPackage();
    };
    GTEST_FLAG_SET(death_test_style, "fast"); // The child must use this directory.
    // Exit code 0 and nothing on the error output: switching off while waiting must look like a
    // normal end.
    EXPECT_EXIT(LoadAndPressPower(), testing::ExitedWithCode(0), "^$");
}

} // namespace
