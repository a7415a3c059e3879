#pragma once

#include "Platform/OS/OSInterrupt.h"
#include "Platform/Types.h"

/// A recursive mutex. It passes straight to its most urgent waiter, and its owner runs with the
/// urgency of that waiter. A thread that ends or is cancelled lets go of the mutexes it holds.
struct OSMutex {
    OSThread* pOwner = nullptr;
    OSMutex* pNextHeld = nullptr; ///< The mutex that the owner took before this one.
    u32 uiDepth = 0;
    bool bContended = false;
};

inline void OSInitMutex(OSMutex* pMutex)
{
    *pMutex = {};
}

void OSLockMutex(OSMutex* pMutex);

/// False if another thread holds the mutex.
[[nodiscard]] bool OSTryLockMutex(OSMutex* pMutex);

/// Does nothing if the caller does not hold the mutex.
void OSUnlockMutex(OSMutex* pMutex);
