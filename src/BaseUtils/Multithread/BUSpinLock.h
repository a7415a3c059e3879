#pragma once

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Platform/Assert.h"

/// A one-word lock for short sections that never wait. Not re-entrant.
class BUSpinLock {
public:
    void Lock() { BUThread::SpinLock(&miSpinLock); }
    void Unlock() { BUThread::SpinUnlock(&miSpinLock); }

private:
    volatile int miSpinLock = 0;
};

/// A spin lock that its owner may take again. Only for threads that have an engine thread id.
class BUSpinLockRE {
public:
    void Lock()
    {
        const u32 uiCaller = BUGetThreadId();
        if (muiThreadIndex != uiCaller) {
            mSpinLock.Lock();
            muiThreadIndex = uiCaller;
        }
        ++muiLockCount;
    }

    void Unlock()
    {
        // Only its owner gives it back, once for each Lock.
        BUAssert(muiLockCount > 0 && muiThreadIndex == BUGetThreadId());
        if (--muiLockCount == 0) {
            muiThreadIndex = kBUNoThreadId;
            mSpinLock.Unlock();
        }
    }

private:
    BUSpinLock mSpinLock;
    u32 muiLockCount = 0;
    u32 muiThreadIndex = kBUNoThreadId; ///< The owner's id.
};
