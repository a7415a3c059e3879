/*
 * Checks threads, locks and events by the order in which threads of chosen priorities get to run.
 * A thread started with priority 10 or 12 runs ahead of the test until it blocks, while one with
 * 18 has to wait until the test sleeps. The sleeps and priorities are therefore part of each
 * check, and changing one can make a test pass or fail for the wrong reason.
 */
#include "BaseUtils/Multithread/BUSpinLock.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"
#include "Platform/Host/HostOptions.h"
#include "Support/TestThread.h"

#include <gtest/gtest.h>

namespace {

class Threads : public testing::Test {
    void SetUp() override
    {
        HostSwitchOn();
        // The test's own thread takes id 1, so the threads it starts count from 2.
        ASSERT_EQ(BUTakeThreadId(), 1u);
    }
};

/// Runs until it is stopped, and returns its id.
class Poller : public BUThread {
    u32 MainThreadEntryFn() override
    {
        while (!mbStop)
            OSSleepMilliseconds(1);
        return BUGetThreadId();
    }
};

TEST_F(Threads, AThreadCanBeStoppedJoinedAndStartedAgain)
{
    Poller poller;
    // Joining a thread that was never started returns 0 at once. Joining a finished one again, as
    // below, repeats its result.
    EXPECT_EQ(poller.JoinThread(), 0u);
    for (const u32 uiId : {2u, 3u}) {
        ASSERT_TRUE(poller.StartThread(18, 1024, "Poller"));
        OSSleepMilliseconds(5);
        EXPECT_TRUE(poller.mbIsRunning);
        poller.StopThread();
        EXPECT_EQ(poller.JoinThread(), uiId);
        EXPECT_EQ(poller.JoinThread(), uiId);
        EXPECT_FALSE(poller.mbIsRunning);
    }
    EXPECT_FALSE(poller.StartThread(32, 1024, "Refused"));
    EXPECT_FALSE(poller.mbIsRunning);
}

TEST_F(Threads, DestroyingAThreadEndsItWhetherOrNotItHasBegun)
{
    // Priority 10 has begun by the time its object is destroyed, priority 18 has not.
    for (const int iPriority : {10, 18}) {
        Poller poller;
        poller.StartThread(iPriority, 1024, "Poller");
    }
    // The sleep gives a thread that had outlived its object the chance to run before the counter
    // is read.
    OSSleepMilliseconds(5);
    EXPECT_EQ(giNextThreadID, 2);
}

TEST_F(Threads, ACancelledThreadNeverWakesAndLetsGoOfItsLocks)
{
    BUCriticalSection section;
    TestThread loader(10, [&] {
        const BUScopedLock lock(section);
        OSSleepMilliseconds(1);
        ADD_FAILURE() << "woke up";
    });
    EXPECT_TRUE(loader.CancelThread());
    // Longer than the loader's own sleep, so it would have woken by now had it not been cancelled.
    OSSleepMilliseconds(5);
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

TEST_F(Threads, AReentrantSpinLockNeedsAsManyUnlocks)
{
    BUSpinLockRE spinLock;
    BUScopedLock outer(spinLock);
    bool bTaken = false;
    const TestThread rival(18, [&] {
        const BUScopedLock lock(spinLock);
        bTaken = true;
    });
    {
        BUScopedLock inner(spinLock);
        // Gives back one of two holds. The end of the scope must not give back another, or the
        // rival would get in during the sleep.
        inner.Release();
    }
    OSSleepMilliseconds(2);
    EXPECT_FALSE(bTaken);
    // The rival is destroyed before outer, so the lock is released by hand for it to finish.
    outer.Release();
    OSSleepMilliseconds(2);
    EXPECT_TRUE(bTaken);
}

TEST_F(Threads, ABitLockLeavesTheOtherBitsAlone)
{
    volatile int iWord = 0x01;
    EXPECT_EQ(BUThread::SpinLockBit(&iWord, 0x80), 0x01);
    {
        const TestThread rival(10, [&] { EXPECT_EQ(BUThread::SpinLockBit(&iWord, 0x80), 0x06); });
        // AtomicOr returns the old value, 0x81, and leaves 0x85; AtomicIncrement returns the new
        // one, 0x86. Unlocking leaves 0x06, which the rival gets back as it sets the bit again.
        EXPECT_EQ(AtomicOr(&iWord, 0x04), 0x81);
        EXPECT_EQ(AtomicIncrement(&iWord), 0x86);
        BUThread::SpinUnlockBit(&iWord, 0x80);
    }
    EXPECT_EQ(iWord, 0x86);
}

TEST_F(Threads, AnEventReleasesAllWaitersAndStaysSetUntilReset)
{
    BUWaitableEvent event;
    int iPassed = 0;
    const auto wait = [&] {
        event.Wait();
        ++iPassed;
    };
    const TestThread first(10, wait);
    const TestThread second(12, wait);
    EXPECT_EQ(iPassed, 0);
    event.Signal();
    // A second signal adds nothing: the event is a state, not a count, and a late waiter walks
    // straight through until the reset.
    event.Signal();
    const TestThread late(10, wait);
    EXPECT_EQ(iPassed, 3);

    event.Reset();
    const TestThread afterReset(10, wait);
    EXPECT_EQ(iPassed, 3);
    event.Signal();
    EXPECT_EQ(iPassed, 4);
}

} // namespace
