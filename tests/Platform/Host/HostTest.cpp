/*
 * Tests how the host reads its command line, turns frames and signals into presses of the power
 * button, and ends or restarts the program. The option tests go through Parse, which gives either
 * the options or an exit status. The others switch the host on, some of them through Boot with a
 * folder of their own, and then act through the OS calls. Whatever ends the process runs inside
 * EXPECT_EXIT, in a child, so the test itself goes on afterwards.
 */
#include "Platform/Host/Host.h"

#include "Platform/Host/HostOptionParser.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/OSThread.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

// Adds the program's name in front, as main would receive it. The result holds HostOptions, or a
// HostExitStatus_e when the program should end at once; std::get throws if a test expects the
// wrong one.
auto Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "tarrow");
    return HostParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

/// A folder of the test's own, for the disc and the storage: the program checks, as it starts,
/// that it has a disc and can keep its storage.
const char* OwnFolder()
{
    // Made once per process and named after its number, so that test programs running side by side
    // do not share a folder. Being static, it also keeps the returned pointer valid.
    static const std::string sPath = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("tarrow-host-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return sPath.c_str();
}

/// Boots as the program does, on a disc and storage of the test's own.
void Boot(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(),
                     {"tarrow", "--disc", OwnFolder(), "--storage", OwnFolder()});
    std::ignore =
        HostBoot(static_cast<int>(arguments.size()), const_cast<char**>(arguments.data()));
}

// Never set back, and both tests that read it expect to start from zero, so each needs a process
// of its own.
int siPowerPresses = 0;

void CountPowerPress()
{
    ++siPowerPresses;
}

TEST(HostOptions, TwoDashesAreTheConsolesAndTheRestIsTheEngines)
{
    // Values are given both ways, after a space and after an equals sign. "--mute" takes none, so
    // "last" behind it goes to the engine, and "-9.8" is an engine argument like any other with a
    // single dash.
    const auto options = std::get<HostOptions>(
        Parse({"-StressTest", "--disc", "d", "-hero", "Ann", "--language", "FR", "--frames=7",
               "-gravity", "-9.8", "--tv-format", "eurgb60", "--widescreen", "--sound", "mix.wav",
               "--mute", "last"}));
    EXPECT_THAT(options.engineArguments, testing::ElementsAre("tarrow", "-StressTest", "-hero",
                                                              "Ann", "-gravity", "-9.8", "last"));
    EXPECT_EQ(options.discDir, "d");
    EXPECT_EQ(options.uiFrames, 7u);
    EXPECT_EQ(options.soundFile, "mix.wav");
    EXPECT_TRUE(options.bMute);
    EXPECT_FALSE(options.bHeadless || options.bVirtualClock);

    // The language, aspect ratio and television mode are seen only through the console's settings,
    // which switching on fills from the options.
    HostSwitchOn(options);
    EXPECT_EQ(SCGetLanguage(), 3);
    EXPECT_EQ(SCGetAspectRatio(), 1);
    EXPECT_EQ(SCGetEuRgb60Mode(), 1);
}

TEST(HostOptions, TheNetworkOptionsNameTheLobbyTheLocalNetworkAndThePort)
{
    const auto options = std::get<HostOptions>(Parse(
        {"--lobby", "lobby.example:28910", "--lan", "--net-port=3100", "--lan-port", "3101"}));
    EXPECT_EQ(options.lobbyHost, "lobby.example");
    EXPECT_EQ(options.uiLobbyPort, 28910);
    EXPECT_TRUE(options.bLan);
    EXPECT_EQ(options.uiNetPort, 3100);
    EXPECT_EQ(options.uiLanPort, 3101);
    const auto plain = std::get<HostOptions>(Parse({}));
    EXPECT_TRUE(plain.lobbyHost.empty());
    EXPECT_FALSE(plain.bLan);
    EXPECT_EQ(plain.uiNetPort, 3078);
    EXPECT_EQ(plain.uiLanPort, 50000);
}

TEST(HostOptions, StorageDefaultsToTheUsersDataFolder)
{
    setenv("HOME", "/home/ann", 1);
    // An empty variable counts as unset, so the folder under HOME is used.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(std::get<HostOptions>(Parse({})).storageDir, "/home/ann/.local/share/tarrow");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(std::get<HostOptions>(Parse({})).storageDir, "/data/tarrow");
}

TEST(HostOptions, WrongUsageNamesTheOption)
{
    // A frame count must be a number of at least 1, a port must lie within 1 to 65535, and a lobby
    // needs both a host and a port.
    for (const char* pszArgument :
         {"--bogus", "--frames", "--frames=0", "--frames=-1", "--frames=x", "--language=xx",
          "--lobby=nowhere", "--lobby=:80", "--lobby=host:0", "--lobby=host:70000", "--net-port=0",
          "--net-port=65536", "--lan-port=0"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(std::get<HostExitStatus_e>(Parse({pszArgument})), kHostExit_Usage);
        // Cut at the equals sign: "--frames=0" gives "--frames", and an argument without one stays
        // whole.
        const std::string name(pszArgument, std::strcspn(pszArgument, "="));
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(name));
    }
}

TEST(HostOptions, HelpListsThemAll)
{
    testing::internal::CaptureStdout();
    // Help that was asked for goes to the standard output and is an orderly end, unlike wrong
    // usage, which goes to the error output.
    EXPECT_EQ(std::get<HostExitStatus_e>(Parse({"--help"})), kHostExit_Orderly);
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* pszOption :
         {"--disc", "--storage", "--language", "--widescreen", "--tv-format", "--headless",
          "--virtual-clock", "--frames", "--screenshot", "--input", "--sound", "--mute", "--lobby",
          "--lan", "--net-port", "--lan-port"})
        EXPECT_THAT(help, HasSubstr(pszOption));
}

TEST(Host, TheLastFramePressesThePowerButton)
{
    HostSwitchOn({.uiFrames = 3});
    OSSetPowerCallback(CountPowerPress);
    for (const int iExpected : {0, 0, 1}) {
        HostFrameDone();
        EXPECT_EQ(siPowerPresses, iExpected);
    }
}

TEST(Host, SignalsPressThePowerButtonEvenBeforeTheEngineListens)
{
    Boot({});
    // No callback is set yet. The press must be kept until one is, and then be delivered once,
    // when the thread next yields.
    std::raise(SIGINT);
    OSYieldThread();
    OSSetPowerCallback(CountPowerPress);
    OSYieldThread();
    EXPECT_EQ(siPowerPresses, 1);

    OSSetPowerCallback(CountPowerPress);
    std::raise(SIGTERM);
    OSYieldThread();
    EXPECT_EQ(siPowerPresses, 2);
}

TEST(Host, LeavingRunsTheHooksAndEndsWithTheStatusEarned)
{
    // The hooks run in reverse order, the last one added first, as the pattern demands.
    HostAtSwitchOff([] { HostWarn("first"); });
    HostAtSwitchOff([] { HostWarn("second"); });
    EXPECT_EXIT(OSReturnToMenu(), ExitedWithCode(0), "second.*first");
    // Reported in the parent, so the child started next inherits the failure and ends with 1,
    // although it shuts down in an orderly way.
    HostReportFailure("as this test intends");
    EXPECT_EXIT(OSShutdownSystem(), ExitedWithCode(1), "");
}

TEST(Host, ARestartExecutesTheProgramAgainUnlessItHasFailed)
{
    // This executable comes back, finds no test to run, and says so.
    static const char* sArguments[] = {"tarrow",    "--disc",    OwnFolder(),
                                       "--storage", OwnFolder(), nullptr};
    const auto restart = [](bool bFail) {
        // The 5 leaves out the closing null pointer, which the list needs when it is handed on to
        // execute a program.
        std::ignore = HostBoot(5, const_cast<char**>(sArguments));
        // The environment and the open files survive the restart. The filter keeps the new program
        // from running these tests again, and its report, written to the standard output, is sent
        // to the error output, the only one that EXPECT_EXIT matches.
        setenv("GTEST_FILTER", "None", 1);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        if (bFail)
            HostReportFailure("broken");
        OSRestart(0);
    };
    EXPECT_EXIT(restart(false), ExitedWithCode(0), "0 tests");
    EXPECT_EXIT(restart(true), ExitedWithCode(1), "broken");
}

} // namespace
