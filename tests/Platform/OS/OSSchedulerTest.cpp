/*
 * Checks thread switching, locks, alarms, device requests and the two clocks, mostly by letting
 * threads append to a trace and comparing the text. A lower number means a more urgent thread: one
 * more urgent than main runs as soon as it is made, while the others wait until main gives way.
 * The BothClocks tests run once on the real clock and once on the virtual one. Traces and step
 * counts are plain variables, which works because engine threads take turns on one processor.
 */
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUSemaphore.h"
#include "BaseUtils/Multithread/BUSpinLock.h"
#include "Platform/Host/Host.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSAlarm.h"
#include "Platform/OS/OSDevice.h"
#include "Platform/OS/OSHostCall.h"
#include "Support/TestThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <random>
#include <semaphore>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// Runs each test under the real and under the virtual clock.
class BothClocks : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { HostSwitchOn({.bVirtualClock = GetParam()}); }

    std::string mTrace;
};

INSTANTIATE_TEST_SUITE_P(OS, BothClocks, testing::Bool(),
                         [](const auto& clock) { return clock.param ? "Virtual" : "Real"; });

/// Keeps the processor without ever waiting.
void Compute(s64 iMilliseconds)
{
    const OSTime iEnd = OSGetTime() + OSMillisecondsToTicks(iMilliseconds);
    // The loop waits for nothing, so under the virtual clock it can end only because asking for
    // the time moves that clock.
    while (OSGetTime() < iEnd) {
    }
}

TEST_P(BothClocks, TheMostUrgentReadyThreadRuns)
{
    {
        const TestThread lazy(20, [&] { mTrace += "lazy "; });
        const TestThread peer(16, [&] { mTrace += "peer "; });
        const TestThread urgent(10, [&] { mTrace += "urgent "; });
        mTrace += "main ";
        // The first yield lets `peer` run, which has main's own priority. The second finds nobody
        // else at that level, and neither lets `lazy` in.
        OSYieldThread();
        OSYieldThread();
        mTrace += "yielded ";
        // Each sleep takes the lazy thread at least to its next switch point; its start has one.
        OSSleepTicks(1);
        OSSleepTicks(1);
        mTrace += "slept";
    }
    EXPECT_EQ(mTrace, "urgent main peer yielded lazy slept");
}

TEST_P(BothClocks, MaskedInterruptsPutOffPreemptionButNotWaiting)
{
    BUSemaphore go;
    const TestThread urgent(10, [&] {
        go.Wait();
        mTrace += "urgent ";
        go.Wait();
        mTrace += "again ";
    });
    {
        // The signal makes `urgent` ready, but it cannot take over while this lock is held. The
        // sleep gives up the processor all the same, so `urgent` runs then; after the second
        // signal it has to wait for the end of this scope.
        const OSInterruptLock lock;
        go.Signal();
        mTrace += "masked ";
        OSSleepMilliseconds(1);
        go.Signal();
        mTrace += "still ";
    }
    EXPECT_EQ(mTrace, "masked urgent still again ");
}

TEST_P(BothClocks, AMutexPassesToItsMostUrgentWaiterAfterTheLastUnlock)
{
    BUCriticalSection section;
    const auto enter = [&](char cName) {
        return [&, cName] {
            EXPECT_FALSE(section.TryEnter());
            const BUScopedLock lock(section);
            mTrace += cName;
        };
    };
    section.Enter();
    section.Enter();
    // Each of these threads is more urgent than main, so it runs at once, up to the held mutex;
    // `b` asks for no lock and leaves its mark.
    const TestThread c(14, enter('c'));
    const TestThread a(12, enter('a'));
    const TestThread b(11, [&] { mTrace += '-'; });
    const TestThread first(10, enter('!'));
    section.Leave();
    EXPECT_EQ(mTrace, "-");
    // The first Leave undid only one of the two Enters. This one frees the mutex, which passes on
    // by urgency (10, 12, 14) and not in the order of arrival, which was c, a, !.
    section.Leave();
    EXPECT_EQ(mTrace, "-!ac");
}

TEST_P(BothClocks, TheOwnerOfAMutexBorrowsItsWaitersUrgency)
{
    BUCriticalSection section;
    BUSemaphore taken;
    const TestThread owner(24, [&] {
        const BUScopedLock lock(section);
        taken.Signal();
        mTrace += "owner ";
    });
    taken.Wait();
    const TestThread busy(18, [&] { mTrace += "busy "; });
    // `owner` (24) holds the mutex and `busy` (18) is ready. If owner did not borrow main's
    // urgency here, busy would run first and the trace would begin with "busy ".
    const BUScopedLock lock(section);
    EXPECT_EQ(mTrace, "owner ");
}

TEST_P(BothClocks, UrgentThreadsGetASpinLockThatALazyOneHolds)
{
    BUSpinLock spinLock;
    BUSemaphore taken;
    const TestThread holder(24, [&] {
        const BUScopedLock lock(spinLock);
        taken.Signal();
        mTrace += "holder ";
    });
    taken.Wait();

    const auto take = [&] {
        const BUScopedLock lock(spinLock);
        mTrace += "taker ";
    };
    {
        // Two of them, which could keep each other busy and the holder out.
        const TestThread first(10, take);
        const TestThread second(10, take);
    }
    EXPECT_EQ(mTrace, "holder taker taker ");
}

TEST_P(BothClocks, ALoaderProgressesInEverySlowFrameAndHoldsNoneUp)
{
    BUCriticalSection section;
    bool bStop = false;
    int iSteps = 0;
    const TestThread loader(18, [&] {
        while (!bStop) {
            const BUScopedLock lock(section);
            ++iSteps;
            if (OSIsClockVirtual())
                Compute(1);
        }
    });
    while (iSteps == 0)
        OSSleepMilliseconds(1);
    HostFrameDone(); // Or that sleep would count as the loader's turn in the first frame.

    for (int iFrame = 0; iFrame < 4; ++iFrame) {
        const int iBefore = iSteps;
        // Main keeps the processor for 50 ms without waiting, so the less urgent loader gets no
        // step until HostFrameDone gives it a turn.
        Compute(50);
        EXPECT_EQ(iSteps, iBefore);
        HostFrameDone();
        EXPECT_GT(iSteps, iBefore);
    }
    bStop = true;
}

TEST_P(BothClocks, AlarmsFireInOrderAndNeverEarly)
{
    struct Entry {
        OSAlarm alarm;
        std::vector<int>* pFired;
        int iMilliseconds;
    };
    std::vector<int> fired;
    // Set out of order, with the 3 ms alarm cancelled below, so 2, 4, 6 can only come from firing
    // by due time.
    Entry entries[] = {{{}, &fired, 6}, {{}, &fired, 2}, {{}, &fired, 3}, {{}, &fired, 4}};
    const OSTime iStart = OSGetTime();
    for (Entry& entry : entries) {
        const auto fire = [](void* pEntry) {
            const Entry& due = *static_cast<Entry*>(pEntry);
            EXPECT_GE(OSGetTime(), due.alarm.iFireTime);
            due.pFired->push_back(due.iMilliseconds);
        };
        OSSetAlarmAt(&entry.alarm, iStart + OSMillisecondsToTicks(entry.iMilliseconds), fire,
                     &entry);
    }
    OSCancelAlarm(&entries[2].alarm);
    OSSleepMilliseconds(7);
    EXPECT_EQ(fired, (std::vector{2, 4, 6}));
}

TEST_P(BothClocks, ADeviceServesRequestsInOrderAndInterruptsAfterEach)
{
    static OSDevice* const spDevice = new OSDevice;
    BUSemaphore done;
    int results[3] = {};
    {
        // Holds interrupts back until all three requests are queued. Their times are 3, 2 and 1
        // ms, so "123" shows service in the order of submission, not of length.
        const OSInterruptLock lock;
        for (int i = 0; i < 3; ++i) {
            const auto finish = [&, i] {
                mTrace += std::to_string(results[i]);
                done.Signal();
            };
            spDevice->Submit([&, i] { results[i] = i + 1; }, finish, OSMillisecondsToTicks(3 - i));
        }
    }
    for (int i = 0; i < 3; ++i)
        done.Wait();
    EXPECT_EQ(mTrace, "123");
}

TEST(OSHostWork, OverlapsOtherThreadsAndIsNoDeadlock)
{
    HostSwitchOn({.bVirtualClock = false});
    std::binary_semaphore mainHasRun(0);
    const TestThread reader(10, [&] {
        EXPECT_TRUE(OSIsInEngineCode());
        // Lets other threads have the processor while this one blocks in the host. Without it main
        // could not reach its release, and the wait would run out after 20 s.
        const OSHostWork work;
        const OSHostWork nested;
        EXPECT_FALSE(OSIsInEngineCode());
        EXPECT_TRUE(mainHasRun.try_acquire_for(20s));
        std::this_thread::sleep_for(5ms);
    });
    mainHasRun.release();
    std::thread([] { EXPECT_FALSE(OSIsInEngineCode()); }).join();
}

TEST(OSHostWork, OnlyOneThreadIsEverOnTheProcessor)
{
    HostSwitchOn({.bVirtualClock = false});
    // Atomic, unlike the plain counters elsewhere, because it has to count right even if two
    // threads do overlap.
    std::atomic<int> iOnProcessor = 0;
    std::deque<TestThread> threads;
    for (const int iPriority : {10, 16, 16, 18, 24}) {
        threads.emplace_back(iPriority, [&] {
            for (int i = 0; i < 300; ++i) {
                EXPECT_EQ(++iOnProcessor, 1);
                std::this_thread::sleep_for(1us);
                --iOnProcessor;
                if (i % 3 == 0)
                    OSSleepTicks(i);
                else
                    const OSHostWork work;
            }
        });
    }
}

/// Which thread ran when, in a tangle of sleeps, polls, yields and locks.
std::string TraceTangle()
{
    const OSTime iStart = OSPeekTime();
    std::string trace;
    BUCriticalSection section;
    // The default seed gives the same numbers in each run. All threads draw from this one
    // generator, so a single switch in another place hands out different numbers and changes the
    // rest of the trace.
    std::minstd_rand random;
    std::deque<TestThread> threads;
    for (const int iPriority : {10, 15, 16, 16, 18, 24}) {
        threads.emplace_back(iPriority, [&, cName = static_cast<char>('a' + threads.size())] {
            for (int i = 0; i < 100; ++i) {
                OSSleepTicks(random() % 500);
                const BUScopedLock lock(section);
                const OSTime iTime = OSGetTime() - iStart;
                trace += cName + std::to_string(iTime);
                // Yields with the mutex still held, so that the threads run into each other at the
                // lock.
                OSYieldThread();
            }
        });
    }
    // The threads must have ended before `trace` is returned, since they refer to the locals of
    // this function.
    threads.clear();
    return trace;
}

TEST(OSVirtualClock, TwoRunsSwitchThreadsIdentically)
{
    HostSwitchOn();
    const std::string first = TraceTangle();
    EXPECT_LT(first.find('f'), first.rfind('a')) << "the threads did not interleave";
    EXPECT_EQ(TraceTangle(), first);
}

TEST(OSVirtualClock, SkipsTheTimeInWhichAllWait)
{
    HostSwitchOn();
    const s64 iDate = OSGetUnixTime();
    OSSleepTicks(OSSecondsToTicks(3600));
    EXPECT_EQ(OSTicksToMilliseconds(OSGetTime()), 3'600'000);
    EXPECT_EQ(OSGetUnixTime() - iDate, 3600);
}

TEST_P(BothClocks, ADeadlockIsReportedWithTheThreadsNames)
{
    const auto crossLocks = [] {
        BUCriticalSection left;
        BUCriticalSection right;
        left.Enter();
        const auto lockBackwards = [&] {
            right.Enter();
            left.Enter();
        };
        // At priority 10 it runs at once, takes `right` and waits for `left`; main's next Enter
        // then closes the circle.
        const TestThread loader(10, lockBackwards, "Loader");
        right.Enter();
    };
    EXPECT_EXIT(
        crossLocks(), testing::ExitedWithCode(1),
        R"(deadlock.*"Main" \(for a mutex of "Loader"\), "Loader" \(for a mutex of "Main"\))");
}

TEST_P(BothClocks, WhereAssertionsAreOnOnlyTheOwnerOfAMutexMayUnlockIt)
{
#if TARROW_ASSERTS
    const auto unlockAnothersMutex = [] {
        BUCriticalSection mutex;
        mutex.Enter();
        const TestThread stranger(
            10, [&] { mutex.Leave(); }, "Stranger");
    };
    // Said from the thread that broke the rule, with where and what.
    EXPECT_DEATH(unlockAnothersMutex(),
                 R"(OSMutex\.cpp:[0-9]+: the engine broke its own rule: pMutex->pOwner == )");
#else
    GTEST_SKIP() << "assertions are compiled out of the optimised build";
#endif
}

} // namespace
