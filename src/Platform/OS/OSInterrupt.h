#pragma once

#include <atomic>

// Interrupts are taken at switch points: where they are restored, where a mutex is unlocked, and
// where a thread waits, yields or reads the clock. A handler runs with interrupts masked. It may
// signal and wake, but it must not wait.

/// The processor's registers. Only the OS layer touches them.
struct OSProcessor {
    struct OSThread* pRunning;
    bool bInterruptsEnabled;
    std::atomic<bool> bAttention; ///< An interrupt or a more urgent thread may be waiting.
};

extern constinit OSProcessor gOSProcessor;

/// The slow half of OSSwitchPoint.
void OSAttend();

/// Takes pending interrupts and gives way to a more urgent thread, unless interrupts are masked.
inline void OSSwitchPoint()
{
    if (gOSProcessor.bAttention.load(std::memory_order_relaxed)) [[unlikely]]
        OSAttend();
}

#ifdef TARROW_LOGIC_MODULE
// A logic module has no processor state of its own: it calls the executable's copies of these.
[[nodiscard]] bool OSDisableInterrupts();
void OSRestoreInterrupts(bool bEnabled);
#else
/// Returns the state to hand to OSRestoreInterrupts. Each thread has a state of its own.
[[nodiscard]] inline bool OSDisableInterrupts()
{
    const bool bWasEnabled = gOSProcessor.bInterruptsEnabled;
    gOSProcessor.bInterruptsEnabled = false;
    return bWasEnabled;
}

inline void OSRestoreInterrupts(bool bEnabled)
{
    gOSProcessor.bInterruptsEnabled = bEnabled;
    OSSwitchPoint();
}
#endif

/// Masks interrupts for its lifetime: nothing else runs unless this thread waits.
class OSInterruptLock {
public:
    OSInterruptLock() : mbWasEnabled(OSDisableInterrupts()) {}
    ~OSInterruptLock() { OSRestoreInterrupts(mbWasEnabled); }
    OSInterruptLock(const OSInterruptLock&) = delete;
    OSInterruptLock& operator=(const OSInterruptLock&) = delete;

private:
    bool mbWasEnabled;
};
