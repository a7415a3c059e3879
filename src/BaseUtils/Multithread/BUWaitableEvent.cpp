/*
 * Keeps miCount, under mCS, in step with mSema's posts.
 */
#include "BaseUtils/Multithread/BUWaitableEvent.h"

void BUWaitableEventImp::Signal()
{
    const BUScopedLock lock(mCS);
    // From -2 it posts three times: two free the waiters, one stays for Reset.
    for (; miCount < 1; ++miCount)
        mSema.Signal();
}

void BUWaitableEventImp::Wait()
{
    BUScopedLock lock(mCS);
    if (miCount >= 1)
        return;
    --miCount;
    lock.Release();
    mSema.Wait();
}

void BUWaitableEventImp::Reset()
{
    const BUScopedLock lock(mCS);
    for (; miCount >= 1; --miCount)
        mSema.Wait();
}
