#pragma once

/// Holds a BUCriticalSection, a BUSpinLock or a BUSpinLockRE for its lifetime.
template <class Lock>
class BUScopedLock {
public:
    explicit BUScopedLock(Lock& lock) : mLockObj(lock) { mLockObj.Lock(); }
    ~BUScopedLock() { Release(); }
    BUScopedLock(const BUScopedLock&) = delete;
    BUScopedLock& operator=(const BUScopedLock&) = delete;

    /// Gives the lock back early.
    void Release()
    {
        if (bLocked)
            mLockObj.Unlock();
        bLocked = false;
    }

private:
    Lock& mLockObj;
    bool bLocked = true;
};
