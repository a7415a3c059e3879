#include "API/APIEngine.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/OS/OSReset.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"
#include "Support/TestThread.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

class DiscErrors : public testing::Test {
protected:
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
        return std::exchange(news, "");
    }

    std::string news;
    DWDisc disc;
    TestLogic logic{disc};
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
    EXPECT_EQ(After(kDVDStatus_WrongDisc), "+4");
    EXPECT_FALSE(pLevel->HasFlag(kPKFlag_Finished));
    EXPECT_EQ(After(kDVDStatus_Ready), "-3-4");
    EXPECT_TRUE(pLevel->HasFlag(kPKFlag_Finished));
}

TEST_F(DiscErrors, NewsHeldBackByTheHomeMenuComesToWhatHasChanged)
{
    Start();
    const auto BehindMenu = [&](std::initializer_list<DVDStatus_e> statuses) {
        gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Active;
        for (const DVDStatus_e eStatus : statuses)
            EXPECT_EQ(After(eStatus), "");
        gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Inactive;
        return After(std::rbegin(statuses)[0]);
    };
    EXPECT_EQ(BehindMenu({kDVDStatus_Retry, kDVDStatus_Ready}), "");
    EXPECT_EQ(BehindMenu({kDVDStatus_Retry, kDVDStatus_Ready, kDVDStatus_Retry}), "+7");
    EXPECT_EQ(BehindMenu({kDVDStatus_Ready, kDVDStatus_Retry, kDVDStatus_Ready}), "-7");
}

TEST_F(DiscErrors, ADummyReadThatHangsCountsAsAWrongDisc)
{
    disc.AddFile("Streams2.dat", RandomBytes(1000));
    Start();
    const DVDCounters before = DVDGetCounters();
    EXPECT_EQ(After(kDVDStatus_Ready), "");
    EXPECT_EQ(DVDGetCounters().uiReads, before.uiReads + 2);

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
    HostSwitchOn({.discDir = dir.Path(),
                  .storageDir = dir.Path() / "storage",
                  .eLanguage = kSCLanguage_German});
    ASSERT_TRUE(GEEngineMgr::PrepareProgram(0, nullptr) && GEEngineMgr::Instantiate());

    DVDEjectDisc();
    std::u16string text;
    {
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

TEST(DiscErrorsAtStartUp, SwitchingOffWithTheDiscOutIsNoFailure)
{
    const TempDir dir;
    DWDisc().WriteTo(dir.Path());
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
    EXPECT_EXIT(LoadAndPressPower(), testing::ExitedWithCode(0), "^$");
}

} // namespace
