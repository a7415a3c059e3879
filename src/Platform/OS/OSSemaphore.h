#pragma once

#include "Platform/OS/OSThread.h"

/// A counting semaphore. Interrupt handlers may signal it.
struct OSSemaphore {
    s32 iCount = 0;
    OSThreadQueue waiters;
};

// Those that return a number return the count as it was before they changed it.

void OSInitSemaphore(OSSemaphore* pSemaphore, s32 iCount);
s32 OSSignalSemaphore(OSSemaphore* pSemaphore);
s32 OSWaitSemaphore(OSSemaphore* pSemaphore);

/// Never waits: a result above 0 means that one count was taken.
s32 OSTryWaitSemaphore(OSSemaphore* pSemaphore);
