#pragma once

#include "API/BaseObject.h"

#include <cstdio>

// What the example's three classes share.

/// Prints a line at once: standard output goes to a file in the tests, and the engine may end
/// without flushing it.
inline void Say(const char* pszLine)
{
    std::printf("%s\n", pszLine);
    std::fflush(stdout);
}

// The constructors that GLStartModule hands out, one for each class of Lamp.cpp, Dropper.cpp and
// Roller.cpp.
BaseObject* NewLamp(const BaseArgs* pArgs);
BaseObject* NewDropper(const BaseArgs* pArgs);
BaseObject* NewRoller(const BaseArgs* pArgs);
