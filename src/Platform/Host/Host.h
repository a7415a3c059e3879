#pragma once

// The life of the stand-in console, as the program sees it. Tests begin with HostSwitchOn instead.

/// What is left for the engine of the program's command line. It lasts as long as the program.
struct HostCommandLine {
    int argc;
    char** argv;
};

/// The first call of `main`: reads the two-dash options, switches the console on, and wires SIGINT
/// and SIGTERM to the power button. Does not return after `--help` or wrong usage.
[[nodiscard]] HostCommandLine HostBoot(int argc, char** argv);

/// Called by the main thread at the end of every frame. Gives less urgent threads their turn, and
/// presses the power button when the frames asked for are done.
void HostFrameDone();

[[nodiscard]] unsigned HostGetFramesDone();

/// Lets a platform layer finish its work before the program ends or restarts in an orderly way.
/// The last one added runs first.
void HostAtSwitchOff(void (*pfnHook)());

/// Ends the program with the status that it has earned.
[[noreturn]] void HostSwitchOff();

/// Executes the program again. One that has reported a failure ends instead, and so does a test,
/// which says so on standard error.
[[noreturn]] void HostRestart();
