#pragma once

#include "Platform/Types.h"

// The console's two buttons, and the ways out of the program.

/// Runs in interrupt context, once: after a press it has to be set again.
using OSButtonCallback = void (*)();

/// These return the callback that was set before. A press that found no callback is kept for the
/// next one.
OSButtonCallback OSSetResetCallback(OSButtonCallback pfnCallback);
OSButtonCallback OSSetPowerCallback(OSButtonCallback pfnCallback);

/// Any host thread may press a button, and so may a signal handler.
void OSPressResetButton();
void OSPressPowerButton();

/// Executes the program again with the same command line.
[[noreturn]] void OSRestart(u32 uiResetCode);

// The console has no other title and no system screens, so all of these end the program.

[[noreturn]] void OSShutdownSystem();
[[noreturn]] void OSReturnToMenu();
[[noreturn]] void OSReturnToDataManager();

/// `ppszArguments` ends with a null entry.
[[noreturn]] void OSLaunchProgram(const char* pszProgram, const char* const* ppszArguments);
