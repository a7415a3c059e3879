/*
 * Counts down a job's unmet dependencies and tells the thread manager when a pushed job has none
 * left.
 */
#include "Engine/Multithread/MTJob.h"

#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Assert.h"

u32 MTJob::GetDependents(MTJob**& ppDependents)
{
    ppDependents = nullptr;
    return 0;
}

void MTJob::DecrementDependencyCount()
{
    // A count at zero would borrow from the flags above it.
    BUAssert((miFlagsAndDepCount & kMask_DependencyCount) != 0);
    // The returned value is tested, not a fresh read, so of two threads that take the count from 2
    // to 0 only the last triggers the job.
    const int iFlags = AtomicDecrement(&miFlagsAndDepCount);
    if ((iFlags & kMask_DependencyCount) == 0 && (iFlags & kFlag_Pushed))
        DependenciesDone();
}

void MTJob::DependenciesDone()
{
    gpThreadMgrPtr->TriggerDependentJob(this);
}

void MTJob::Lock()
{
    BUThread::SpinLockBit(&miFlagsAndDepCount, kFlag_Locked);
}

void MTJob::Unlock()
{
    BUThread::SpinUnlockBit(&miFlagsAndDepCount, kFlag_Locked);
}
