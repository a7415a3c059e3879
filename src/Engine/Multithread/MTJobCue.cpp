#include "Engine/Multithread/MTJobCue.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Platform/Assert.h"

#include <algorithm>

void MTJobCue::SetCapacity(int iCapacity)
{
    mppJobArray.Allocate(iCapacity);
    miCapacity = iCapacity;
    miNextPushIdx = miNextPopIdx = miJobCount = 0;
}

bool MTJobCue::PushJob(MTJob* pJob)
{
    // The slot is filled in the same breath as it is counted. Otherwise an urgent thread that pops
    // could wait for ever for a less urgent one that was pre-empted in between.
    const OSInterruptLock lock;
    if (!ReserveSlots(1))
        return false;
    TakeSlot(miNextPushIdx) = pJob;
    return true;
}

int MTJobCue::PopJobs(MTJob** ppJobs, int iMax)
{
    const OSInterruptLock lock;
    const int iCount = std::min(miJobCount, iMax);
    miJobCount -= iCount;
    for (int i = 0; i < iCount; ++i) {
        ppJobs[i] = std::exchange(TakeSlot(miNextPopIdx), nullptr);
        BUAssert(ppJobs[i]);
        AtomicOr(&ppJobs[i]->miFlagsAndDepCount, MTJob::kFlag_Popped);
    }
    return iCount;
}

bool MTJobCue::ReserveSlots(int iCount)
{
    if (iCount > miCapacity - miJobCount)
        return false;
    miJobCount += iCount;
    return true;
}

MTJob*& MTJobCue::TakeSlot(int& iIndex)
{
    if (iIndex == miCapacity)
        iIndex = 0;
    return mppJobArray[iIndex++];
}
