#pragma once

// The border between the engine and the host.

inline constinit thread_local bool gbOSInEngineCode = false;

/// True on an engine thread outside a platform call: only then may `new` use the engine's heaps.
[[nodiscard]] inline bool OSIsInEngineCode()
{
    return gbOSInEngineCode;
}

/// Says for its lifetime on which side of the border the calling thread is.
template <bool bEngine>
class OSCodeScope {
public:
    OSCodeScope() : mbWasEngine(gbOSInEngineCode) { gbOSInEngineCode = bEngine; }
    ~OSCodeScope() { gbOSInEngineCode = mbWasEngine; }
    OSCodeScope(const OSCodeScope&) = delete;
    OSCodeScope& operator=(const OSCodeScope&) = delete;

private:
    bool mbWasEngine;
};

/// Opens every platform function that allocates or calls a host library.
using OSPlatformCall = OSCodeScope<false>;

/// Surrounds a platform layer's call back into the engine.
using OSEngineCall = OSCodeScope<true>;

/// Gives up the processor for its lifetime, so that long host work overlaps the frame. The work
/// must touch no state that other threads use, and make no OS call. It counts as a platform call.
///
/// The processor is kept under the virtual clock, and while interrupts are masked.
class OSHostWork {
public:
    OSHostWork();
    ~OSHostWork();
    OSHostWork(const OSHostWork&) = delete;
    OSHostWork& operator=(const OSHostWork&) = delete;

private:
    OSPlatformCall mPlatformCall;
    struct OSThread* mpAway = nullptr;
};
