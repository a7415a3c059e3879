#pragma once

#include "Platform/Assert.h"
#include "Platform/OS/OSAlarm.h"
#include "Platform/OS/OSGate.h"
#include "Platform/OS/OSMutex.h"
#include "Platform/OS/OSThread.h"

#include <pthread.h>

// The inside of the OS layer.
//
// The processor is a baton. Every engine thread is a host thread, and all but the holder of the
// baton stand at their gates. The holder runs the scheduler and the interrupt handlers too, so none
// of this state needs a host lock. The rest of the host gets in only by raising an interrupt line.

struct OSThread {
    enum State_e : u8 {
        kState_Waiting,
        kState_Ready, ///< Running, or able to.
        kState_Away,  ///< Doing host work, off the processor.
        kState_Ended,
    };

    char szName[65] = {};
    State_e eState = kState_Waiting;
    int iPriority = kOSPriority_Main;
    u64 uiTicket = 0; ///< Among threads of one priority the lowest goes first.
    OSThread* pNext = nullptr;

    OSMutex* pHeldMutexes = nullptr;
    OSMutex* pAwaitedMutex = nullptr;
    OSThreadQueue* pAwaitedQueue = nullptr;
    OSAlarm wakeUp;
    OSTime iTicksOffProcessor = 0; ///< Spent waiting or away since OSShareProcessor.

    OSThreadEntry pfnEntry = nullptr;
    void* pArgument = nullptr;
    u32 uiResult = 0;
    bool bResumed = false;
    bool bCancelled = false;
    OSThreadQueue joiners;

    pthread_t hostThread = {};
    OSGate gate;
    std::atomic<bool> bBackFromHost = false;
};

/// A wire from the host to the processor. Raising it several times may cause one interrupt only.
struct OSInterruptLine {
    void (*pfnHandler)(void* pContext);
    void* pContext = nullptr;
    std::atomic<bool> bRaised = false;
    bool bConnected = false;
    OSInterruptLine* pNext = nullptr;
};

namespace OSKernel {

// Threads. OSScheduler.cpp

/// The head of the list of all threads.
extern constinit OSThread gMainThread;

/// True during host work, and on a device's host thread.
inline constinit thread_local bool gbOffProcessor = false;

/// Everything but raising an interrupt line is done by the holder of the processor, which is what
/// lets the kernel's state go without a host lock.
inline void AssertOnProcessor()
{
    BUAssert(!gbOffProcessor);
}

[[nodiscard]] bool GoesBefore(const OSThread& a, const OSThread& b);

/// The thread runs at the next switch point, if it is the most urgent one then.
void MakeReady(OSThread& thread);

/// Puts the running thread behind the others of its priority.
void Requeue();

/// Takes pending interrupts, then runs the most urgent thread. Returns when that is the caller.
void Reschedule();

/// Stops the running thread until it is made ready.
void Wait();

/// Passes the processor on and returns at once; the caller has ended or is going away.
void LeaveProcessor();

/// Waits off the processor until the scheduler picks this thread, and enables interrupts.
void EnterProcessor(OSThread& thread);

/// OSMutex.cpp
void ReleaseHeldMutexes(OSThread& thread);

// Interrupts. OSInterrupt.cpp

/// Does nothing to a line that is connected already.
void Connect(OSInterruptLine& line);

/// Any host thread may call it, and so may a signal handler.
void Raise(OSInterruptLine& line);

void ServeInterrupts();
[[nodiscard]] bool IsServingInterrupts();

/// Counts host work under way, which will end with an interrupt.
void ExpectInterrupt();
void ExpectedInterruptCame();

/// Lets time pass until an interrupt is pending. False if none can ever come.
[[nodiscard]] bool AwaitInterrupt();

// Time. OSTime.cpp, OSAlarm.cpp

constexpr OSTime kNever = INT64_MAX;

void UseVirtualClock(bool bVirtual);

/// Moves the virtual clock on by the cost of one poll.
void StepVirtualClock();
void AdvanceVirtualClock(OSTime iTime);

[[nodiscard]] OSTime GetNextAlarmTime();

/// Raises the timer interrupt if an alarm is due.
void CheckAlarms(OSTime iNow);

} // namespace OSKernel
