/*
 * Guards a count with the interrupt lock and parks threads on a queue while it is 0 or less.
 */
#include "Platform/OS/OSSemaphore.h"

void OSInitSemaphore(OSSemaphore* pSemaphore, s32 iCount)
{
    *pSemaphore = {.iCount = iCount};
}

s32 OSSignalSemaphore(OSSemaphore* pSemaphore)
{
    const OSInterruptLock lock;
    OSWakeupThread(&pSemaphore->waiters);
    return pSemaphore->iCount++;
}

s32 OSWaitSemaphore(OSSemaphore* pSemaphore)
{
    const OSInterruptLock lock;
    // A signal readies all waiters, so each must test the count again before it takes one.
    while (pSemaphore->iCount <= 0)
        OSSleepThread(&pSemaphore->waiters);
    return pSemaphore->iCount--;
}

s32 OSTryWaitSemaphore(OSSemaphore* pSemaphore)
{
    const OSInterruptLock lock;
    return pSemaphore->iCount > 0 ? pSemaphore->iCount-- : pSemaphore->iCount;
}
