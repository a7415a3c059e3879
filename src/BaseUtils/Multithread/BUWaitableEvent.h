#pragma once

#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUSemaphore.h"

/// An event that stays set until it is reset. For threads only, not for interrupt handlers.
class BUWaitableEventImp {
public:
    /// Releases every waiter and leaves the event set.
    void Signal();
    void Wait();
    void Reset();

private:
    BUSemaphore mSema;
    int miCount = 0; ///< 1 when set; a negative value counts the waiters.
    BUCriticalSection mCS;
};

class BUWaitableEvent : public BUWaitableEventImp {};
