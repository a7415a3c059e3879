#pragma once

#include "Platform/OS/OSInterrupt.h"
#include "Platform/OS/OSTime.h"

// The console has one processor: of all threads, only the most urgent ready one runs. A lower
// priority number is more urgent, and threads of one priority do not pre-empt each other.

struct OSThread;
using OSThreadEntry = u32 (*)(void* pArgument);

constexpr int kOSPriority_MostUrgent = 0;
constexpr int kOSPriority_Main = 16;
constexpr int kOSPriority_LeastUrgent = 31;

/// Makes a thread that waits for OSResumeThread; null if it is refused. The stack size is the one
/// that the console would need. The name is copied, and shows in a deadlock report.
[[nodiscard]] OSThread* OSCreateThread(OSThreadEntry pfnEntry, void* pArgument, u32 uiStackSize,
                                       int iPriority, const char* pszName);
void OSResumeThread(OSThread* pThread);

/// Waits for the thread's end, frees it and returns its result.
u32 OSJoinThread(OSThread* pThread);

/// Ends another thread where it stands, without unwinding. It is still to be joined.
void OSCancelThread(OSThread* pThread);

/// The result of a cancelled thread.
constexpr u32 kOSThreadCancelled = 0xFFFFFFFF;

[[nodiscard]] inline OSThread* OSGetCurrentThread()
{
    return gOSProcessor.pRunning;
}

[[nodiscard]] int OSGetThreadPriority(const OSThread* pThread);

/// False if the priority is out of range.
bool OSSetThreadPriority(OSThread* pThread, int iPriority);

/// Lets ready threads of the same priority run.
void OSYieldThread();

/// Any sleep, however short, lets another ready thread run, whatever its priority, at least as far
/// as its next switch point.
void OSSleepTicks(OSTime iTicks);
void OSSleepUntil(OSTime iTime);

inline void OSSleepMilliseconds(s64 iMilliseconds)
{
    OSSleepTicks(OSMillisecondsToTicks(iMilliseconds));
}

/// Gives less urgent threads a short turn if the caller has hardly waited since its last call.
/// Called once a frame, so that slow frames do not starve the loaders.
void OSShareProcessor();

/// Something to wait for. Test the condition and sleep with interrupts masked, in a loop.
struct OSThreadQueue {
    bool bHasWaiters = false;
};

void OSSleepThread(OSThreadQueue* pQueue);

/// Makes all waiters ready. Interrupt handlers may call it.
void OSWakeupThread(OSThreadQueue* pQueue);

constexpr int kOSThreadSpecificCount = 2;
inline constinit thread_local void* gpOSThreadSpecific[kOSThreadSpecificCount] = {};

#ifdef TARROW_LOGIC_MODULE
// A logic module's own copy of the slots would be empty: it calls the executable's.
[[nodiscard]] void* OSGetThreadSpecific(int iSlot);
#else
[[nodiscard]] inline void* OSGetThreadSpecific(int iSlot)
{
    return gpOSThreadSpecific[iSlot];
}
#endif

inline void OSSetThreadSpecific(int iSlot, void* pValue)
{
    gpOSThreadSpecific[iSlot] = pValue;
}
