#pragma once

#include "Platform/OS/OSTime.h"

#include <atomic>

/// Where one host thread waits until it is let through. Private to the OS layer.
/// What was written before Open is visible to the thread that passes.
class OSGate {
public:
    /// Lets the waiter through, now or when it comes. Safe in a signal handler.
    void Open();

    void Pass();

    /// Gives up after so many ticks of real time, and may give up early.
    void PassOrTimeOut(OSTime iTicks);

private:
    std::atomic<u32> muiOpen = 0;
};
