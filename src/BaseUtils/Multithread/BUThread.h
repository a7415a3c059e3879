#pragma once

#include "BaseUtils/Multithread/BUAtomic.h"
#include "BaseUtils/Multithread/BUThreadData.h"

class BUThread;

/// The portable layer of BUThread: its flags and its start chain.
class BUThreadBC {
public:
    using StartFunc = u32 (*)(BUThread* pThread);

    BUThreadBC() = default;
    BUThreadBC(const BUThreadBC&) = delete;
    BUThreadBC& operator=(const BUThreadBC&) = delete;
    virtual ~BUThreadBC() = default;

    /// The thread's body. One that loops polls `mbStop`.
    virtual u32 MainThreadEntryFn() = 0;

    void StopThread() { mbStop = true; }

    /// Bytes added to every stack, for what `mpStaticStartFunc` keeps there.
    static void SetExtraStackSize(u32 uiSize) { msuiThreadExtraStackSize = uiSize; }

    static u32 DefaultThreadFn(BUThread* pThread);
    static u32 DefaultPostStartFn(BUThread* pThread);

    /// Runs first on every new thread, and calls the thread's `mpPostStartFunc`.
    static inline StartFunc mpStaticStartFunc = DefaultThreadFn;
    static inline u32 msuiThreadExtraStackSize = 0;

    u32 muiLastExitValue = 0;
    u32 muiAffinityMask = 0;
    bool mbStop = false;
    bool mbIsRunning = false;
    bool mbJoined = true;
    StartFunc mpPostStartFunc = DefaultPostStartFn;

protected:
    u32 RunThread();
};

/// The console layer of BUThread. The stack belongs to the OS thread.
class BUThreadImp : public BUThreadBC {
public:
    /// False if the OS refuses the thread. A lower priority number is more urgent.
    bool Create(int iPriority, u32 uiStackSize, const char* pszName);

    /// Waits for the thread's end, unless it is joined already, and returns its exit value.
    u32 JoinThread();

    /// Ends the thread where it stands. False if it was not running.
    bool CancelThread();

    void SetPriority(int iPriority);
    static void YieldThread() { OSYieldThread(); }

    OSThread* mThread = nullptr; ///< Null while the thread is joined.
    u32 muiThreadId = kBUNoThreadId;
    u32 muiThreadStackSize = 0;

private:
    static u32 ThreadEntry(void* pArgument);
};

/// The base of every engine thread but the main one. It can be started again once it has ended.
///
/// The destructor stops and joins the thread, but a subclass is gone by then: one whose body uses
/// its own members joins in its own destructor.
class BUThread : public BUThreadImp {
public:
    ~BUThread() override;

    /// Clears the flags of an earlier run and creates the thread, with the extra stack added.
    bool StartThread(int iPriority, u32 uiStackSize, const char* pszName);

    /// Spin locks on a word of the caller's, which is 0 when free.
    static void SpinLock(volatile int* piWord)
    {
        if (!TrySpinLock(piWord)) [[unlikely]]
            SpinUntilLocked(piWord);
    }

    [[nodiscard]] static bool TrySpinLock(volatile int* piWord)
    {
        const bool bTaken = AtomicCompareExchange(piWord, 1, 0) == 0;
        BUMemoryBarrier();
        return bTaken;
    }

    static void SpinUnlock(volatile int* piWord)
    {
        BUMemoryBarrier();
        *piWord = 0;
    }

    /// Locks one bit of a word whose other bits stay in use. Returns the word without that bit.
    static int SpinLockBit(volatile int* piWord, int iFlag);

    static void SpinUnlockBit(volatile int* piWord, int iFlag)
    {
        BUMemoryBarrier();
        AtomicAnd(piWord, ~iFlag);
    }

private:
    static void SpinUntilLocked(volatile int* piWord);
};
