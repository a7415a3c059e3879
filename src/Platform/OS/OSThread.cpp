#include "Platform/Host/HostCrash.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSKernel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using OSKernel::gMainThread;

namespace {

/// Added to the console's stack size: the host's frames are larger, and so are its libraries'.
constexpr size_t kHostStackAllowance = size_t{4} << 20;

/// The part of a frame that the main thread leaves to less urgent threads, if they want it.
constexpr OSTime kTurnTicks = OSMillisecondsToTicks(2);

bool IsValidPriority(int iPriority)
{
    return iPriority >= kOSPriority_MostUrgent && iPriority <= kOSPriority_LeastUrgent;
}

/// The link that points to `pThread`; for null, the end of the list.
OSThread*& FindLinkTo(const OSThread* pThread)
{
    OSThread** ppLink = &gMainThread.pNext;
    while (*ppLink != pThread) {
        BUAssert(*ppLink); // Every thread that was created and not joined yet is on the list.
        ppLink = &(*ppLink)->pNext;
    }
    return *ppLink;
}

bool IsAnotherThreadReady()
{
    for (const OSThread* pThread = &gMainThread; pThread; pThread = pThread->pNext) {
        if (pThread != gOSProcessor.pRunning && pThread->eState == OSThread::kState_Ready)
            return true;
    }
    return false;
}

OSThread* FindFirstWaiter(const OSThreadQueue* pQueue)
{
    OSThread* pFirst = nullptr;
    for (OSThread* pThread = &gMainThread; pThread; pThread = pThread->pNext) {
        if (pThread->pAwaitedQueue == pQueue &&
            (!pFirst || OSKernel::GoesBefore(*pThread, *pFirst)))
            pFirst = pThread;
    }
    return pFirst;
}

/// Called with interrupts masked.
void End(OSThread& thread, u32 uiResult)
{
    // Interrupts masked, so that no joiner runs before the thread has let go of its mutexes.
    BUAssert(!gOSProcessor.bInterruptsEnabled && thread.eState != OSThread::kState_Ended);
    thread.eState = OSThread::kState_Ended;
    thread.uiResult = uiResult;
    thread.pAwaitedMutex = nullptr;
    thread.pAwaitedQueue = nullptr;
    OSCancelAlarm(&thread.wakeUp);
    OSKernel::ReleaseHeldMutexes(thread);
    OSWakeupThread(&thread.joiners);
}

void* RunHostThread(void* pArgument)
{
    OSThread& thread = *static_cast<OSThread*>(pArgument);
    // The thread may run logic, whose unbounded recursion must still be reported.
    const HostSignalStack signalStack;
    OSKernel::EnterProcessor(thread);
    const OSEngineCall engineCall;
    const u32 uiResult = thread.pfnEntry(thread.pArgument);

    gOSProcessor.bInterruptsEnabled = false;
    End(thread, uiResult);
    OSKernel::LeaveProcessor();
    return nullptr;
}

bool StartHostThread(OSThread& thread, u32 uiStackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, uiStackSize + kHostStackAllowance);
    const int iError = pthread_create(&thread.hostThread, &attributes, RunHostThread, &thread);
    pthread_attr_destroy(&attributes);
    return iError == 0;
}

void WelcomeBackFromHost(void*)
{
    for (OSThread* pThread = &gMainThread; pThread; pThread = pThread->pNext) {
        if (!pThread->bBackFromHost.exchange(false))
            continue;
        OSKernel::ExpectedInterruptCame();
        if (pThread->bCancelled)
            End(*pThread, kOSThreadCancelled);
        else
            OSKernel::MakeReady(*pThread);
    }
}

constinit OSInterruptLine sHostWorkLine = {WelcomeBackFromHost};

void WaitForEnd(OSThread& thread)
{
    const OSInterruptLock lock;
    while (thread.eState != OSThread::kState_Ended)
        OSSleepThread(&thread.joiners);
}

} // namespace

OSThread* OSCreateThread(OSThreadEntry pfnEntry, void* pArgument, u32 uiStackSize, int iPriority,
                         const char* pszName)
{
    if (!IsValidPriority(iPriority))
        return nullptr;

    OSKernel::AssertOnProcessor(); // The list of threads belongs to the processor's holder.
    const OSPlatformCall platformCall;
    auto* pThread =
        new OSThread{.iPriority = iPriority, .pfnEntry = pfnEntry, .pArgument = pArgument};
    std::snprintf(pThread->szName, sizeof(pThread->szName), "%s", pszName ? pszName : "");
    if (!StartHostThread(*pThread, uiStackSize)) {
        delete pThread;
        return nullptr;
    }
    FindLinkTo(nullptr) = pThread;
    return pThread;
}

void OSResumeThread(OSThread* pThread)
{
    if (!std::exchange(pThread->bResumed, true) && !pThread->bCancelled) {
        // A thread is created waiting for its first resume.
        BUAssert(pThread->eState == OSThread::kState_Waiting);
        OSKernel::MakeReady(*pThread);
    }
    OSSwitchPoint();
}

u32 OSJoinThread(OSThread* pThread)
{
    BUAssert(pThread != gOSProcessor.pRunning && pThread != &gMainThread);
    // A thread that never started would be waited for until the deadlock report.
    BUAssert(pThread->bResumed || pThread->bCancelled);
    WaitForEnd(*pThread);
    FindLinkTo(pThread) = pThread->pNext;

    const u32 uiResult = pThread->uiResult;
    if (pThread->bCancelled) {
        // Its host thread stands at the gate for good, so what others know of its stack stays
        // valid.
        pthread_detach(pThread->hostThread);
    } else {
        pthread_join(pThread->hostThread, nullptr);
        delete pThread;
    }
    return uiResult;
}

void OSCancelThread(OSThread* pThread)
{
    const OSInterruptLock lock;
    if (pThread->eState == OSThread::kState_Ended)
        return;

    pThread->bCancelled = true;
    // Host work may be writing to memory that the caller frees next.
    if (pThread->eState == OSThread::kState_Away)
        WaitForEnd(*pThread);
    else
        End(*pThread, kOSThreadCancelled);
}

int OSGetThreadPriority(const OSThread* pThread)
{
    return pThread->iPriority;
}

bool OSSetThreadPriority(OSThread* pThread, int iPriority)
{
    if (!IsValidPriority(iPriority))
        return false;
    pThread->iPriority = iPriority;
    gOSProcessor.bAttention = true;
    OSSwitchPoint();
    return true;
}

void OSYieldThread()
{
    if (OSKernel::IsServingInterrupts())
        return;
    // A thread that yields in a loop is polling, and may be waiting for one that sleeps.
    OSKernel::StepVirtualClock();
    OSKernel::ServeInterrupts();
    OSKernel::Requeue();
    OSKernel::Reschedule();
}

void OSSleepTicks(OSTime iTicks)
{
    OSSleepUntil(OSPeekTime() + iTicks);
}

void OSSleepUntil(OSTime iTime)
{
    OSThread* pSelf = gOSProcessor.pRunning;
    OSSetAlarmAt(
        &pSelf->wakeUp, std::max(iTime, OSPeekTime() + 1),
        [](void* pThread) { OSKernel::MakeReady(*static_cast<OSThread*>(pThread)); }, pSelf);
    OSKernel::Wait();
}

void OSShareProcessor()
{
    OSKernel::CheckAlarms(OSPeekTime());
    OSSwitchPoint();

    OSTime& iTicksOffProcessor = gOSProcessor.pRunning->iTicksOffProcessor;
    if (iTicksOffProcessor < kTurnTicks && IsAnotherThreadReady())
        OSSleepTicks(kTurnTicks - iTicksOffProcessor);
    iTicksOffProcessor = 0;
}

void OSSleepThread(OSThreadQueue* pQueue)
{
    // Its callers mask interrupts, so that a wake-up cannot come between their test and the sleep.
    BUAssert(!gOSProcessor.bInterruptsEnabled);
    pQueue->bHasWaiters = true;
    gOSProcessor.pRunning->pAwaitedQueue = pQueue;
    OSKernel::Wait();
}

void OSWakeupThread(OSThreadQueue* pQueue)
{
    if (std::exchange(pQueue->bHasWaiters, false)) {
        while (OSThread* pThread = FindFirstWaiter(pQueue))
            OSKernel::MakeReady(*pThread);
    }
    OSSwitchPoint();
}

OSHostWork::OSHostWork()
{
    if (OSKernel::gbOffProcessor || OSIsClockVirtual() || !gOSProcessor.bInterruptsEnabled)
        return;

    BUAssert(gOSProcessor.pRunning->eState == OSThread::kState_Ready);
    OSKernel::gbOffProcessor = true;
    mpAway = gOSProcessor.pRunning;
    mpAway->eState = OSThread::kState_Away;
    mpAway->iTicksOffProcessor -= OSPeekTime();
    OSKernel::Connect(sHostWorkLine);
    OSKernel::ExpectInterrupt();
    OSKernel::LeaveProcessor();
}

OSHostWork::~OSHostWork()
{
    if (!mpAway)
        return;

    mpAway->bBackFromHost = true;
    OSKernel::Raise(sHostWorkLine);
    OSKernel::EnterProcessor(*mpAway);
    mpAway->iTicksOffProcessor += OSPeekTime();
    OSKernel::gbOffProcessor = false;
}
