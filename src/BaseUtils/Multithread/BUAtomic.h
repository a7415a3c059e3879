#pragma once

#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSInterrupt.h"

// With one processor, masking interrupts is all that atomicity takes.

inline void BUMemoryBarrier()
{
    PPCSync();
}

/// Returns the new value. The word wraps around.
inline int AtomicAdd(volatile int* piWord, int iValue)
{
    const OSInterruptLock lock;
    const int iNew = static_cast<int>(static_cast<u32>(*piWord) + static_cast<u32>(iValue));
    *piWord = iNew;
    return iNew;
}

/// Returns the new value.
inline int AtomicIncrement(volatile int* piWord)
{
    return AtomicAdd(piWord, 1);
}

/// Returns the new value.
inline int AtomicDecrement(volatile int* piWord)
{
    return AtomicAdd(piWord, -1);
}

/// Returns the value before.
inline int AtomicAnd(volatile int* piWord, int iBits)
{
    const OSInterruptLock lock;
    const int iOld = *piWord;
    *piWord = iOld & iBits;
    return iOld;
}

/// Returns the value before.
inline int AtomicOr(volatile int* piWord, int iBits)
{
    const OSInterruptLock lock;
    const int iOld = *piWord;
    *piWord = iOld | iBits;
    return iOld;
}

/// Writes `iValue` if the word equals `iCompare`. Returns the value before.
inline int AtomicCompareExchange(volatile int* piWord, int iValue, int iCompare)
{
    const OSInterruptLock lock;
    const int iOld = *piWord;
    if (iOld == iCompare)
        *piWord = iValue;
    return iOld;
}
