#pragma once

#include "Platform/OS/OSSemaphore.h"

/// A counting semaphore. Any thread may use it, and interrupt handlers may signal it.
class BUSemaphoreImp {
public:
    explicit BUSemaphoreImp(int iCount) { OSInitSemaphore(&mSema, iCount); }
    BUSemaphoreImp(const BUSemaphoreImp&) = delete;
    BUSemaphoreImp& operator=(const BUSemaphoreImp&) = delete;

    void Signal() { OSSignalSemaphore(&mSema); }
    void Wait() { OSWaitSemaphore(&mSema); }

    /// Takes one count if there is one.
    [[nodiscard]] bool TryWait() { return OSTryWaitSemaphore(&mSema) > 0; }

private:
    OSSemaphore mSema;
};

class BUSemaphore : public BUSemaphoreImp {
public:
    explicit BUSemaphore(int iCount = 0) : BUSemaphoreImp(iCount) {}
};
