/*
 * Carries the program from its command line to its end: it switches the console on, counts frames,
 * and winds down into an exit or a fresh start. One Console, made on first use, holds the options,
 * the argument pointers and the switch-off hooks. Stop signals and the frame limit press the power
 * button rather than exit on the spot, while HostSwitchOff and HostRestart run the hooks through
 * WindDown and do not return.
 */
#include "Platform/Host/Host.h"

#include "Platform/Assert.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/Host/HostCrash.h"
#include "Platform/Host/HostOptionParser.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSInit.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/OSThread.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

/// How long the engine may take to obey a signal. A hung one must not be immune to Ctrl-C.
constexpr unsigned kSwitchOffGraceSeconds = 10;

struct Console {
    HostOptions options;
    bool bOn = false;
    u32 uiFramesDone = 0;
    char** ppszCommandLine = nullptr; ///< The program's own; null in a test.
    std::vector<char*> engineArgv;
    std::vector<void (*)()> switchOffHooks;
};

/// Never destroyed, since the console's other threads outlive `main`.
Console& GetConsole()
{
    const OSPlatformCall platformCall;
    static Console* const spConsole = new Console;
    return *spConsole;
}

void OnStopSignal(int)
{
    static constinit std::atomic<bool> sbSignalled = false;
    // Only the first signal arms the alarm. Calling it again would restart the 10 seconds, so
    // repeated Ctrl-C could keep putting off the end.
    if (!sbSignalled.exchange(true))
        alarm(kSwitchOffGraceSeconds);
    OSPressPowerButton();
}

void OnGraceOver(int)
{
    constexpr char kMessage[] = "tarrow: the engine did not answer the power button\n";
    // write and _exit may be called in a signal handler, unlike printf and exit. No hook runs on
    // this way out.
    [[maybe_unused]] const auto iWritten = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    _exit(kHostExit_Failure);
}

void HandleSignal(int iSignal, void (*pfnHandler)(int))
{
    struct sigaction action = {};
    action.sa_handler = pfnHandler;
    action.sa_flags = SA_RESTART;
    sigaction(iSignal, &action, nullptr);
}

void WindDown()
{
    // No other thread gets to run while the platform layers close.
    [[maybe_unused]] const bool bWasEnabled = OSDisableInterrupts();
    // The last hook registered runs first: A then B run as B, A. Each is removed before its call,
    // so a second WindDown, as when HostRestart falls through to HostSwitchOff, does not repeat
    // it.
    for (auto& hooks = GetConsole().switchOffHooks; !hooks.empty();) {
        const auto pfnHook = hooks.back();
        hooks.pop_back();
        pfnHook();
    }
    // Neither _Exit nor execv flushes the streams.
    std::fflush(nullptr);
}

} // namespace

const HostOptions& HostGetOptions()
{
    return GetConsole().options;
}

void HostSwitchOn(const HostOptions& options)
{
    Console& console = GetConsole();
    if (console.bOn)
        HostFatal("the console is already switched on");
    console.bOn = true;
    console.options = options;
    OSInit(options.bVirtualClock);
}

HostCommandLine HostBoot(int argc, char** argv)
{
    const auto parsed = HostParseCommandLine(argc, argv);
    if (const auto* peStatus = std::get_if<HostExitStatus_e>(&parsed))
        std::exit(*peStatus);
    if (const HostExitStatus_e eStatus = HostCheckPlaces(std::get<HostOptions>(parsed)))
        std::exit(eStatus);

    HandleSignal(SIGINT, OnStopSignal);
    HandleSignal(SIGTERM, OnStopSignal);
    HandleSignal(SIGALRM, OnGraceOver);
    HostInstallCrashReport();
    HostSwitchOn(std::get<HostOptions>(parsed));

    const OSPlatformCall platformCall;
    Console& console = GetConsole();
    console.ppszCommandLine = argv;
    // The pointers go into the console's own copy of the strings, since `parsed` dies on return;
    // console.options must not be replaced afterwards. The closing null is not counted: two
    // arguments give a count of 2 and three entries.
    for (std::string& argument : console.options.engineArguments)
        console.engineArgv.push_back(argument.data());
    console.engineArgv.push_back(nullptr);
    return {static_cast<int>(console.options.engineArguments.size()), console.engineArgv.data()};
}

void HostFrameDone()
{
    Console& console = GetConsole();
    // Equality makes this fire on one frame, not on each one after it. The count is already 1
    // after the first frame, so a limit of 0 does not stop the run there.
    if (++console.uiFramesDone == console.options.uiFrames)
        OSPressPowerButton();
    if (console.uiFramesDone == console.options.uiDiscLatencyFrame)
        DVDSetLatency(OSMillisecondsToTicks(console.options.uiDiscLatencyMs));
    OSShareProcessor();
}

unsigned HostGetFramesDone()
{
    return GetConsole().uiFramesDone;
}

void HostAtSwitchOff(void (*pfnHook)())
{
    BUAssert(pfnHook); // Called back as the console winds down, with nobody left to ask.
    const OSPlatformCall platformCall;
    GetConsole().switchOffHooks.push_back(pfnHook);
}

void HostSwitchOff()
{
    const OSPlatformCall platformCall;
    WindDown();
    // As on the console, nothing is destroyed: other threads may stand anywhere, holding any lock.
    std::_Exit(HostGetExitStatus());
}

void HostRestart()
{
    const OSPlatformCall platformCall;
    WindDown();
    char** const ppszCommandLine = GetConsole().ppszCommandLine;
    if (ppszCommandLine && HostGetExitStatus() == kHostExit_Orderly) {
        // /proc/self/exe names the running program whatever argv[0] says. execv returns only if it
        // fails, and then the console switches off instead.
        execv("/proc/self/exe", ppszCommandLine);
        HostReportFailure("cannot restart %s: %s", ppszCommandLine[0], std::strerror(errno));
    } else if (!ppszCommandLine) {
        HostWarn("restarting ends a test, which has no command line to execute again");
    }
    HostSwitchOff();
}
