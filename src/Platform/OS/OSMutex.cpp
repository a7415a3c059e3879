/*
 * Implements recursive mutexes in plain fields, since only the holder of the processor touches
 * them. A free mutex is linked into its owner's list of held ones. A taken one makes the caller
 * wait, and the final unlock gives it straight to the most urgent waiter, so no other thread can
 * take it in between.
 */
#include "Platform/OS/OSKernel.h"

namespace {

void Own(OSMutex& mutex, OSThread& thread)
{
    BUAssert(!mutex.pOwner);
    mutex.pOwner = &thread;
    mutex.uiDepth = 1;
    mutex.pNextHeld = thread.pHeldMutexes;
    thread.pHeldMutexes = &mutex;
}

// The contended paths stay out of line, so that the others need no stack frame.

[[gnu::noinline]] void WaitFor(OSMutex& mutex)
{
    mutex.bContended = true;
    // The scheduler follows this pointer to the owner and runs that in the waiter's place.
    gOSProcessor.pRunning->pAwaitedMutex = &mutex;
    OSKernel::Wait();
}

[[gnu::noinline]] void PassToMostUrgentWaiter(OSMutex& mutex)
{
    OSThread* pHeir = nullptr;
    int iWaiters = 0;
    for (OSThread* pThread = &OSKernel::gMainThread; pThread; pThread = pThread->pNext) {
        if (pThread->pAwaitedMutex != &mutex)
            continue;
        ++iWaiters;
        if (!pHeir || OSKernel::GoesBefore(*pThread, *pHeir))
            pHeir = pThread;
    }

    // The heir is counted too: with three waiters two remain and the mutex stays contended, while
    // with one, 1 > 1 is false and the next release skips the search.
    mutex.bContended = iWaiters > 1;
    if (pHeir) {
        Own(mutex, *pHeir);
        OSKernel::MakeReady(*pHeir);
    }
}

inline void Release(OSMutex& mutex)
{
    // Mutexes may be released in any order; the one taken last is found at the first step.
    OSMutex** ppLink = &mutex.pOwner->pHeldMutexes;
    while (*ppLink != &mutex) {
        // A mutex with an owner is on that owner's list of held ones.
        BUAssert(*ppLink);
        ppLink = &(*ppLink)->pNextHeld;
    }
    *ppLink = mutex.pNextHeld;

    mutex.pOwner = nullptr;
    if (mutex.bContended) [[unlikely]]
        PassToMostUrgentWaiter(mutex);
}

} // namespace

void OSKernel::ReleaseHeldMutexes(OSThread& thread)
{
    // Release ignores the depth, so a mutex locked several times is let go in one step.
    while (thread.pHeldMutexes)
        Release(*thread.pHeldMutexes);
}

bool OSTryLockMutex(OSMutex* pMutex)
{
    OSKernel::AssertOnProcessor();
    if (!pMutex->pOwner)
        Own(*pMutex, *gOSProcessor.pRunning);
    else if (pMutex->pOwner == gOSProcessor.pRunning)
        ++pMutex->uiDepth;
    else
        return false;
    return true;
}

void OSLockMutex(OSMutex* pMutex)
{
    if (!OSTryLockMutex(pMutex)) [[unlikely]]
        WaitFor(*pMutex);
}

void OSUnlockMutex(OSMutex* pMutex)
{
    OSKernel::AssertOnProcessor();
    // Only the owner unlocks, once for each lock.
    BUAssert(pMutex->pOwner == gOSProcessor.pRunning && pMutex->uiDepth > 0);
    if (pMutex->pOwner == gOSProcessor.pRunning && --pMutex->uiDepth == 0)
        Release(*pMutex);
    OSSwitchPoint();
}
