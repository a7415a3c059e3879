#pragma once

#include "Platform/OS/OSTime.h"

#include <functional>

/// A piece of hardware that works beside the processor, such as the disc drive. It serves requests
/// one at a time, in order, and announces each result by an interrupt. For the platform layers.
///
/// A device lives until the program ends: make it with `new`, inside a platform call.
class OSDevice {
public:
    OSDevice();
    ~OSDevice() = delete;

    /// `work` runs off the processor, under the rules of OSHostWork. `done` then runs in interrupt
    /// context, never before Submit has returned, and may submit again. Under the virtual clock the
    /// request takes `iVirtualTicks`. Call it inside a platform call.
    void Submit(std::function<void()> work, std::function<void()> done, OSTime iVirtualTicks);

private:
    struct State;
    State* mpState;
};
