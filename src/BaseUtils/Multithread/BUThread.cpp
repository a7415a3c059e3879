/*
 * Starts, ends and joins engine threads, and holds the slow paths of the spin locks. StartThread
 * calls Create, and the new thread enters at ThreadEntry, whose RunThread by default goes through
 * mpStaticStartFunc and mpPostStartFunc to MainThreadEntryFn. The body's result travels back the
 * same way, for JoinThread to collect.
 */
#include "BaseUtils/Multithread/BUThread.h"

namespace {

constexpr u32 kAnyProcessor = 0xFFFFFFFF;

// Yielding reaches only threads of the same priority. It takes a sleep to let a less urgent holder
// of the lock run.
constexpr int kTriesBeforeSleep = 256;
constexpr OSTime kSpinSleepTicks = 64;

} // namespace

u32 BUThreadBC::DefaultThreadFn(BUThread* pThread)
{
    return pThread->mpPostStartFunc(pThread);
}

u32 BUThreadBC::DefaultPostStartFn(BUThread* pThread)
{
    return pThread->MainThreadEntryFn();
}

u32 BUThreadBC::RunThread()
{
    muiLastExitValue = mpStaticStartFunc(static_cast<BUThread*>(this));
    return muiLastExitValue;
}

bool BUThreadImp::Create(int iPriority, u32 uiStackSize, const char* pszName)
{
    muiThreadStackSize = uiStackSize;
    mThread = OSCreateThread(ThreadEntry, this, uiStackSize, iPriority, pszName);
    // A refused thread counts as joined, so a later JoinThread returns at once.
    mbJoined = !mThread;
    if (!mThread)
        return false;

    // Set before the thread runs: a short body could otherwise end first, and its false be
    // overwritten.
    mbIsRunning = true;
    OSResumeThread(mThread);
    return true;
}

u32 BUThreadImp::ThreadEntry(void* pArgument)
{
    auto* pThread = static_cast<BUThreadImp*>(pArgument);
    pThread->muiThreadId = BUTakeThreadId();
    const u32 uiResult = pThread->RunThread();
    pThread->mbIsRunning = false;
    return uiResult;
}

u32 BUThreadImp::JoinThread()
{
    if (!mbJoined) {
        mbJoined = true;
        muiLastExitValue = OSJoinThread(mThread);
        mThread = nullptr;
    }
    return muiLastExitValue;
}

bool BUThreadImp::CancelThread()
{
    if (!mbIsRunning)
        return false;
    // mThread stays, as the cancelled thread still has to be joined.
    OSCancelThread(mThread);
    mbIsRunning = false;
    return true;
}

void BUThreadImp::SetPriority(int iPriority)
{
    if (mThread)
        OSSetThreadPriority(mThread, iPriority);
}

BUThread::~BUThread()
{
    // The body is no longer there to be called, so a thread that has not begun never will.
    if (muiThreadId == kBUNoThreadId)
        CancelThread();
    StopThread();
    JoinThread();
}

bool BUThread::StartThread(int iPriority, u32 uiStackSize, const char* pszName)
{
    // Waits for an earlier run without asking it to stop, and before mbStop is cleared, which that
    // run may still poll.
    JoinThread();
    mbStop = false;
    muiAffinityMask = kAnyProcessor;
    muiThreadId = kBUNoThreadId;
    return Create(iPriority, uiStackSize + msuiThreadExtraStackSize, pszName);
}

void BUThread::SpinUntilLocked(volatile int* piWord)
{
    int iTries = 0;
    do {
        OSYieldThread();
        if (++iTries > kTriesBeforeSleep) {
            OSSleepTicks(kSpinSleepTicks);
            iTries = 0;
        }
    } while (!TrySpinLock(piWord));
}

int BUThread::SpinLockBit(volatile int* piWord, int iFlag)
{
    for (;;) {
        // A word of 5 with flag 8 becomes 13, and 5 is returned. If 8 was already set, the or
        // changes nothing.
        const int iBefore = AtomicOr(piWord, iFlag);
        BUMemoryBarrier();
        if (!(iBefore & iFlag))
            return iBefore;
        OSSleepTicks(kSpinSleepTicks);
    }
}
