/*
 * Tests the engine manager from the outside: its command line, console settings, frame loop,
 * launches, power button, write-gather pipe and clock. All tests but the one of the clock start a
 * TestEngine, which sets up globals such as gpEngineMgrPtr. Several then change a flag of the
 * manager and run frames, because the manager acts on such flags during a frame and not at once.
 */
#include "Engine/GEEngineMgr.h"

#include "BaseUtils/Containers/BUMTHash.h"
#include "BaseUtils/Noise/BUPerlinNoise.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/OS/OSReset.h"
#include "Support/TestEngine.h"

#include <ctime>
#include <gtest/gtest.h>
#include <optional>

TEST(Engine, AnswersQuestionsAboutItsCommandLine)
{
    // The first argument stands where a program's name does, so -Self is not found as an option
    // though it looks like one.
    TestEngine engine({.engineArguments = {"-Self", "-stresstest", "-Lives", "3", "-Gravity",
                                           "-9.5", "-Scene", "yard", "-Last"}});
    EXPECT_TRUE(gbSkipAllAsserts);
    EXPECT_FALSE(GEEngineMgr::GetCmdLineBoolOption("Self", nullptr));
    EXPECT_FALSE(GEEngineMgr::GetCmdLineBoolOption(nullptr, nullptr));

    int iLives = 0;
    float fGravity = 0.0f;
    // Names match whatever their case, and the argument after the name is the value, so "LIVES"
    // finds -Lives and reads 3.
    EXPECT_TRUE(GEEngineMgr::GetCmdLineIntOption("LIVES", &iLives));
    EXPECT_TRUE(GEEngineMgr::GetCmdLineFloatOption("Gravity", &fGravity));
    // Nothing follows -Last, so there is no number to read and iLives keeps its 3.
    EXPECT_FALSE(GEEngineMgr::GetCmdLineIntOption("Last", &iLives));
    EXPECT_EQ(iLives, 3);
    EXPECT_EQ(fGravity, -9.5f);

    char szText[GEEngineMgr::kCmdLineArgumentSize] = {};
    EXPECT_TRUE(GEEngineMgr::GetCmdLineStrOption("Scene", szText));
    // -Last is present, which is enough for true, but without a value the buffer keeps "yard".
    // Index 9 is one past the nine arguments and leaves the buffer alone too.
    EXPECT_TRUE(GEEngineMgr::GetCmdLineStrOption("Last", szText));
    EXPECT_FALSE(GEEngineMgr::GetCmdLineArgument(9, szText));
    EXPECT_STREQ(szText, "yard");
}

TEST(Engine, TheNamesOfGameObjectsTakeTheEntriesSetAsideAtTheStart)
{
    DWDisc disc;
    for (const char* pszName : {"a", "b", "c"})
        disc.Main().Add(DWGameObj{.name = pszName}.Resource());
    const TestEngine engine(disc);
    ASSERT_NE(gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("c")),
              kGameObjHandleInvalid);

    // The pool is static, so it is shared by the tables with this entry type. An allocated count
    // still at 4096 shows that it did not have to grow for the three names.
    const BUPoolBase& entries = BUMTHashEntry<u32, GameObjHandle, 4096>::sPool;
    EXPECT_GE(entries.GetNbUsed(), 3u);
    EXPECT_EQ(entries.GetNbElementsAllocated(), 4096u);
}

TEST(Engine, TakesItsSettingsFromTheConsole)
{
    TestEngine engine({.eLanguage = kSCLanguage_Spanish, .eTVFormat = kHostTVFormat_MPAL});
    EXPECT_EQ(gpEngineMgrPtr->muiConsoleLanguage, kLanguage_SpanishUS);
    EXPECT_EQ(gpEngineMgrPtr->muiTVMode, kTVMode_PALM);
}

TEST(Engine, TheMainThreadsRandomNumbersStartFromSeedZero)
{
    // The noise table takes the first of them, which for that seed are 38 and 7719.
    TestEngine engine;
    // A draw r becomes 2r / 32767 - 1, so 38 gives about -0.9977 and 7719 about -0.5289. Anything
    // that drew a number before the noise table would shift both.
    EXPECT_FLOAT_EQ(BUPerlinNoise::sfGradients[0], 2.0f * 38 / 32767 - 1);
    EXPECT_FLOAT_EQ(BUPerlinNoise::sfGradients[1], 2.0f * 7719 / 32767 - 1);
}

TEST(Engine, CountsFramesButPassesNoTimeWhileInactive)
{
    TestEngine engine;
    gpEngineMgrPtr->mfNextTimeScale = 0.5f;
    engine.RunFrames(2);
    // A reference, so the checks after the inactive frame read the timer's new values.
    const GEEngineTimer& timer = gpEngineMgrPtr->mEngineTimer;
    EXPECT_FLOAT_EQ(timer.mfDelta, 0.5f * timer.mfUnscaledDelta);
    EXPECT_FALSE(gpEngineMgrPtr->mbBeforeGameObjUpdate);

    gpEngineMgrPtr->mbActive = false;
    engine.RunFrames();
    EXPECT_EQ(timer.mfDelta, 0.0f);
    EXPECT_TRUE(gpEngineMgrPtr->mbBeforeGameObjUpdate);
    // The inactive frame is counted as well: two active frames and one inactive make 3.
    EXPECT_EQ(gpEngineMgrPtr->GetFrameCount(), 3u);
}

TEST(Engine, RefusesALaunchThatDoesNotFitAndQuitsForOneThatDoes)
{
    TestEngine engine;
    const std::string longText(256, 'x');
    // The long text is the second argument, so a count of 1 leaves it out and the same array can
    // serve for the launch that is accepted.
    const char* arguments[9] = {"a", longText.c_str()};
    const u8 data[1025] = {};
    EXPECT_FALSE(gpEngineMgrPtr->QuitAndLaunch(std::string(260, 'x').c_str(), data, 4));
    EXPECT_FALSE(gpEngineMgrPtr->QuitAndLaunch("other", data, 1025));
    EXPECT_FALSE(gpEngineMgrPtr->QuitAndLaunchEx("other", 2, arguments));
    EXPECT_FALSE(gpEngineMgrPtr->QuitAndLaunchEx("other", 9, arguments));
    engine.RunFrames();
    EXPECT_FALSE(gpEngineMgrPtr->mbQuit);

    EXPECT_TRUE(gpEngineMgrPtr->QuitAndLaunchEx("other", 1, arguments));
    // An accepted launch still waits while the home menu is closing, and the engine quits in the
    // first frame that finds the menu inactive.
    gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Closing;
    engine.RunFrames();
    EXPECT_FALSE(gpEngineMgrPtr->mbQuit);
    gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Inactive;
    engine.RunFrames();
    EXPECT_TRUE(gpEngineMgrPtr->mbQuit);
}

TEST(Engine, PowerWaitsUntilTheLogicAllowsIt)
{
    // Runs in the child process of EXPECT_EXIT, because acting on the button ends the program. The
    // text printed after three frames proves that the press was held back, and the abort is
    // reached only if the frame after the permission does not end the program with status 0.
    const auto PressPower = [] {
        TestEngine engine;
        gpEngineMgrPtr->mbPowerAndResetAllowedByGL = false;
        OSPressPowerButton();
        engine.RunFrames(3);
        std::fputs("still on", stderr);
        gpEngineMgrPtr->mbPowerAndResetAllowedByGL = true;
        engine.RunFrames();
        std::abort();
    };
    EXPECT_EXIT(PressPower(), testing::ExitedWithCode(0), "still on");
}

TEST(Engine, EndingGivesBackTheWriteGatherPipe)
{
    // The optional lets the engine be destroyed in mid-test, so that the pointer can be read
    // afterwards.
    std::optional<TestEngine> engine(std::in_place);
    ASSERT_NE(gpGEWGP, nullptr);
    engine.reset();
    EXPECT_EQ(gpGEWGP, nullptr);
}

TEST(Engine, TheSystemClockIsTheLocalTime)
{
    // Five hours east of Greenwich, all year round.
    setenv("TZ", "EAST-5", 1);
    tzset();
    SysTime clock = {};
    GEEngineMgr::GetSysClock(&clock);
    // A POSIX zone gives the hours to add to reach UTC, so EAST-5 lies ahead of it. Adding the
    // five hours by hand and splitting them with gmtime_r leaves the zone rules out of the
    // expected value.
    const std::time_t iLocal = std::time(nullptr) + 5 * 3600;
    std::tm expected;
    gmtime_r(&iLocal, &expected);
    // The two readings may straddle a minute, and the hour with it.
    const int iMinutes = clock.uiHour * 60 + clock.uiMin;
    const int iExpected = expected.tm_hour * 60 + expected.tm_min;
    // The expected time is read second, so it may be one minute ahead. Adding 1440 before the
    // remainder carries this over midnight: 0 - 1439 + 1440 is 1.
    EXPECT_LE((iExpected - iMinutes + 1440) % 1440, 1)
        << int(clock.uiHour) << ":" << int(clock.uiMin);
    // A minute that turned between the readings may have turned the day too, so the day is
    // compared only if the minutes agree.
    if (iMinutes == iExpected) {
        EXPECT_EQ(clock.uiDay, expected.tm_mday);
    }
}

TEST(Engine, ADiscsListOfOptionValuesIsCheckedLineByLine)
{
    // Only -Scene and -Speed are given, so a listed option such as -Unused is not checked. Names
    // compare without regard to case, and a message spells the option as the list does.
    TestEngine engine({.engineArguments = {"tarrow", "-Scene", "yard", "-Speed", "fast"}});
    const struct {
        const char* pszText;
        bool bPasses;
        const char* pszSaid; ///< On standard error.
    } cases[] = {
        {"", true, ""},
        {"-Scene attic yard\n\n-speed slow fast\r\n-Unused x\n", true, ""},
        {"-Scene attic cellar\n", false, "tarrow: -Scene takes attic or cellar, not \"yard\"\n"},
        {"-SPEED slow\n", false, "tarrow: -SPEED takes slow, not \"fast\"\n"},
        {"-Scene yard\nScene yard\n", false,
         "tarrow: F, line 2: a line names an option, such as -Name, then its values\n"},
        {"-Speed  \n", false, "tarrow: F, line 1: -Speed has no values\n"},
        // A later line that is no option line fails the file, though an earlier one refuses.
        {"-Scene attic\nyard\n", false,
         "tarrow: F, line 2: a line names an option, such as -Name, then its values\n"},
        {"-Scene attic\n-Speed\n", false, "tarrow: F, line 2: -Speed has no values\n"},
    };
    for (const auto& [pszText, bPasses, pszSaid] : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(GEEngineMgr::CheckCmdLineChoices(pszText, "F"), bPasses) << pszText;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), pszSaid) << pszText;
    }
}
