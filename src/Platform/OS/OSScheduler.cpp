#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSKernel.h"

#include <string>
#include <thread>
#include <tuple>

constinit OSThread OSKernel::gMainThread = {.szName = "Main", .eState = OSThread::kState_Ready};
constinit OSProcessor gOSProcessor = {&OSKernel::gMainThread, true, false};

namespace {

/// A logic module calls these through the executable's exports, so besides the copies inlined
/// everywhere they need bodies of their own.
struct ModuleCalls {
    bool (*pfnDisableInterrupts)();
    void (*pfnRestoreInterrupts)(bool);
    void* (*pfnGetThreadSpecific)(int);
};
[[gnu::used]] constexpr ModuleCalls kModuleCalls = {&OSDisableInterrupts, &OSRestoreInterrupts,
                                                    &OSGetThreadSpecific};

} // namespace

namespace OSKernel {
namespace {

/// A longer chain of threads that wait for each other's mutexes can only be a cycle.
constexpr int kMaxOwnerChain = 64;

u64 suiLastTicket = 0;

/// The ready thread that gets `pThread` further: itself, or the owner of the mutex it waits for.
OSThread* FindRunner(OSThread* pThread)
{
    for (int i = 0; pThread->pAwaitedMutex && i < kMaxOwnerChain; ++i)
        pThread = pThread->pAwaitedMutex->pOwner;
    return pThread->eState == OSThread::kState_Ready ? pThread : nullptr;
}

OSThread* PickThread()
{
    const OSThread* pMostUrgent = nullptr;
    OSThread* pPicked = nullptr;
    for (OSThread* pThread = &gMainThread; pThread; pThread = pThread->pNext) {
        if (pMostUrgent && !GoesBefore(*pThread, *pMostUrgent))
            continue;
        if (OSThread* pRunner = FindRunner(pThread)) {
            pMostUrgent = pThread;
            pPicked = pRunner;
        }
    }
    return pPicked;
}

[[noreturn]] void ReportDeadlock()
{
    const OSPlatformCall platformCall;
    std::string waiters;
    for (const OSThread* pThread = &gMainThread; pThread; pThread = pThread->pNext) {
        if (pThread->eState != OSThread::kState_Waiting)
            continue;
        waiters.append(waiters.empty() ? "\"" : ", \"").append(pThread->szName).append("\"");
        if (const OSMutex* pMutex = pThread->pAwaitedMutex)
            waiters.append(" (for a mutex of \"").append(pMutex->pOwner->szName).append("\")");
    }
    HostFatal("deadlock: all threads wait: %s", waiters.c_str());
}

OSThread& GetIdleThread();

void HandProcessorTo(OSThread& thread)
{
    gOSProcessor.pRunning = &thread;
    thread.gate.Open();
}

/// Runs the most urgent thread, idling until there is one. Returns when that is the caller.
void Dispatch()
{
    AssertOnProcessor();
    OSThread* pNext = PickThread();
    while (!pNext) {
        if (!AwaitInterrupt())
            ReportDeadlock();
        ServeInterrupts();
        pNext = PickThread();
    }

    OSThread& self = *gOSProcessor.pRunning;
    if (pNext == &self)
        return;
    const bool bInterruptsEnabled = gOSProcessor.bInterruptsEnabled;
    HandProcessorTo(*pNext);
    self.gate.Pass();
    // One thread runs at a time: whoever opened the gate handed the processor to this one, and
    // only a ready thread is picked, or the idle thread when none is.
    BUAssert(gOSProcessor.pRunning == &self);
    BUAssert(self.eState == OSThread::kState_Ready || &self == &GetIdleThread());
    gOSProcessor.bInterruptsEnabled = bInterruptsEnabled;
}

/// Holds the processor when the last ready thread has left it. It is never ready itself.
OSThread& GetIdleThread()
{
    static OSThread* const spIdle = [] {
        const OSPlatformCall platformCall;
        auto* pIdle = new OSThread{.szName = "Idle"};
        std::thread([pIdle] {
            EnterProcessor(*pIdle);
            for (;;)
                Reschedule();
        }).detach();
        return pIdle;
    }();
    return *spIdle;
}

} // namespace

bool GoesBefore(const OSThread& a, const OSThread& b)
{
    return std::tie(a.iPriority, a.uiTicket) < std::tie(b.iPriority, b.uiTicket);
}

void MakeReady(OSThread& thread)
{
    AssertOnProcessor();
    BUAssert(thread.eState != OSThread::kState_Ended);
    thread.eState = OSThread::kState_Ready;
    thread.uiTicket = ++suiLastTicket;
    thread.pAwaitedMutex = nullptr;
    thread.pAwaitedQueue = nullptr;
    gOSProcessor.bAttention = true;
}

void Requeue()
{
    gOSProcessor.pRunning->uiTicket = ++suiLastTicket;
}

void Reschedule()
{
    ServeInterrupts();
    Dispatch();
}

void Wait()
{
    if (IsServingInterrupts())
        HostFatal("an interrupt handler tried to wait");

    OSThread& self = *gOSProcessor.pRunning;
    // The running thread is ready by definition; it waits for one thing at most.
    BUAssert(self.eState == OSThread::kState_Ready);
    BUAssert(!(self.pAwaitedMutex && self.pAwaitedQueue));
    const OSTime iStart = OSPeekTime();
    self.eState = OSThread::kState_Waiting;
    Requeue();
    // Interrupts are left for later: a short sleep would be over before anyone else had run.
    Dispatch();
    self.iTicksOffProcessor += OSPeekTime() - iStart;
}

void LeaveProcessor()
{
    // Only a thread that has ended or gone to host work gives the processor away without waiting.
    BUAssert(gOSProcessor.pRunning->eState == OSThread::kState_Ended ||
             gOSProcessor.pRunning->eState == OSThread::kState_Away);
    OSThread* pNext = PickThread();
    HandProcessorTo(pNext ? *pNext : GetIdleThread());
}

void EnterProcessor(OSThread& thread)
{
    thread.gate.Pass();
    BUAssert(gOSProcessor.pRunning == &thread);
    gOSProcessor.bInterruptsEnabled = true;
}

} // namespace OSKernel

void OSAttend()
{
    if (gOSProcessor.bInterruptsEnabled)
        OSKernel::Reschedule();
}
