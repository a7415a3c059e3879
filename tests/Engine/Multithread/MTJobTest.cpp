/*
 * Runs MTThreadMgr with jobs that each append one letter to a shared string, so the order of
 * processing can be compared with an expected word. The fixture makes its own manager the global
 * one. Push sets a job up completely before queueing it, and nothing runs until RunAll blocks on
 * the queue and takes the trace, leaving it empty for another round. The last test stands apart
 * and checks the data that belongs to each thread.
 */
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Host/HostOptions.h"
#include "Support/TestThread.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

/// Writes its letter to the trace when it is processed.
class TraceJob : public MTJob {
public:
    TraceJob(std::string& trace, char cName, u32 uiFlags, volatile int* piCounter = nullptr)
        : MTJob(uiFlags, piCounter), mTrace(trace), mcName(cName)
    {
    }

    ~TraceJob() override
    {
        // Only a job that carries this flag leaves a '~', so the fixture's own jobs go without a
        // mark when the deque is destroyed.
        if (miFlagsAndDepCount & kFlag_DeleteWhenDone)
            mTrace += '~';
    }

    void Process(MTWorkerData*) override { mTrace += mcName; }
    void AddDependent(MTJob* pDependent) override { mDependents.push_back(pDependent); }

    u32 GetDependents(MTJob**& ppDependents) override
    {
        ppDependents = mDependents.data();
        return static_cast<u32>(mDependents.size());
    }

private:
    std::string& mTrace;
    char mcName;
    std::vector<MTJob*> mDependents;
};

class Jobs : public testing::Test {
protected:
    struct Setup {
        u32 uiFlags = 0;
        s8 iPriority = MTJob::kDefaultPriority;
        MTJobSize_e eSize = kMTJobSize_Medium;
        u32 uiGroup = MTJob::kNoGroup;
        u32 uiWaitsFor = 0;
    };

    Jobs()
    {
        HostSwitchOn();
        gpThreadMgrPtr = &mMgr;
    }

    MTJob& Push(char cName, const Setup& setup)
    {
        MTJob& job = mJobs.emplace_back(mTrace, cName, setup.uiFlags);
        job.miPriority = setup.iPriority;
        job.SetSize(setup.eSize);
        job.SetDependencyGroup(setup.uiGroup);
        job.SetGroupDependencyMask(setup.uiWaitsFor);
        mMgr.PushJob(&job);
        return job;
    }

    std::string RunAll()
    {
        mMgr.MainWorkerBlockUntilDone();
        return std::exchange(mTrace, {});
    }

    MTThreadMgr mMgr;
    std::string mTrace;
    // A deque, because emplace_back leaves the earlier jobs where they are while the manager holds
    // pointers to them.
    std::deque<TraceJob> mJobs;
};

TEST_F(Jobs, RunByPriorityThenAwaitedFirstThenLargeFirstThenInOrder)
{
    EXPECT_EQ(RunAll(), "");
    Push('g', {.iPriority = 3});
    Push('f', {.eSize = kMTJobSize_Small});
    Push('d', {});
    Push('e', {});
    Push('c', {.eSize = kMTJobSize_Large});
    // Small, yet ahead of the large 'c' of the same priority, because of its flag.
    Push('b', {.uiFlags = MTJob::kFlag_QueueWithDependent, .eSize = kMTJobSize_Small});
    Push('a', {.iPriority = 0});
    EXPECT_EQ(RunAll(), "abcdefg");
}

TEST_F(Jobs, WaitUntilEveryOpenGroupOfTheirMaskHasClosed)
{
    for (int iFrame = 0; iFrame < 2; ++iFrame) {
        mMgr.EnableMultipleDependencyGroupPush(1 << 3 | 1 << 5 | 1 << 7);
        // Runs last despite the best priority: the empty group 7 frees 'b', then 'b' and 'c' close
        // group 5, which frees 'd', and 'd' closes group 3.
        Push('e', {.iPriority = 0, .uiWaitsFor = 1 << 3 | 1 << 5 | 1 << 9});
        Push('d', {.iPriority = 1, .uiGroup = 3, .uiWaitsFor = 1 << 5});
        Push('b', {.uiGroup = 5, .uiWaitsFor = 1 << 7}); // Group 7 stays empty.
        Push('c', {.iPriority = 3, .uiGroup = 5});
        Push('a', {.iPriority = 0, .uiGroup = 9}); // Group 9 was never open, so it frees nobody.
        EXPECT_EQ(RunAll(), "abcde");
    }
}

TEST_F(Jobs, AGroupThatOpensAfterAJobWasPushedDoesNotReleaseIt)
{
    for (int iFrame = 0; iFrame < 2; ++iFrame) {
        mMgr.EnableMultipleDependencyGroupPush(1 << 5);
        Push('b', {.uiWaitsFor = 1 << 4 | 1 << 5}); // Waits for group 5 only: 4 is not open.
        mMgr.EnableMultipleDependencyGroupPush(1 << 4);
        Push('a', {.uiGroup = 4});
        // Had group 4 released 'b', it would run before this job, whose priority 3 ranks behind
        // the default, and the trace would read "abc".
        Push('c', {.iPriority = 3, .uiGroup = 5});
        EXPECT_EQ(RunAll(), "acb") << iFrame;
    }
}

TEST_F(Jobs, ASelfDeletingJobStillFreesItsDependentsGroupAndCounter)
{
    volatile int iCounter = 1;
    mMgr.EnableMultipleDependencyGroupPush(1 << 0);
    auto* pJob = new TraceJob(mTrace, 'a', MTJob::kFlag_DeleteWhenDone | MTJob::kFlag_HasDependents,
                              &iCounter);
    pJob->SetDependencyGroup(0);
    // A flag word of 1 is a dependency count of one, which the completion of 'a' takes down.
    pJob->AddDependent(&Push('b', {.uiFlags = 1}));
    Push('c', {.uiWaitsFor = 1 << 0});
    mMgr.PushJob(pJob);
    // The '~' comes before 'b' and 'c', so whatever their release needs from 'a' has to be read
    // before it is deleted.
    EXPECT_EQ(RunAll(), "a~bc");
    EXPECT_EQ(iCounter, 0);
}

TEST_F(Jobs, TheMainThreadWaitsForADependencyThatAnotherThreadMeets)
{
    Push('a', {});
    MTJob& waiting = Push('b', {.uiFlags = 1});
    const TestThread loader(18, [&] { waiting.DecrementDependencyCount(); });
    EXPECT_EQ(RunAll(), "ab");
}

TEST_F(Jobs, ACueWrapsAroundAndOverfillingItIsFatal)
{
    const auto push = [this](int iCount) {
        for (int i = 0; i < iCount; ++i)
            Push('x', {});
    };
    // These hundred move the cue's position on, so that the 3072 that follow, exactly its
    // capacity, run past the end and wrap.
    push(100);
    RunAll();
    push(3072);
    // The extra push happens in a child process, so the cue here still holds 3072 jobs for the run
    // below.
    EXPECT_EXIT(push(1), testing::ExitedWithCode(1), "job cue of priority 2 and size 1 is full");
    EXPECT_EQ(RunAll().size(), 3072u);
}

TEST(MTThreadData, EachThreadHasItsOwnAndOnlyEightAreSpare)
{
    HostSwitchOn();
    const auto askOnNewThread = [] {
        const TestThread thread(10, [] {
            MTThreadData* pData = MTThreadMgr::GetThreadData();
            EXPECT_EQ(pData, MTThreadMgr::GetThreadData());
            EXPECT_EQ(std::exchange(pData->muiThreadType, kMTThreadTypes_Loading),
                      kMTThreadTypes_Count);
        });
    };
    for (int i = 0; i < 8; ++i)
        askOnNewThread();
    EXPECT_EXIT(askOnNewThread(), testing::ExitedWithCode(1), "more than 8 threads");

    // Threads started through this function do not draw on the eight spares, which are used up by
    // now.
    BUThreadBC::mpStaticStartFunc = MTThreadMgr::ThreadDataThreadStart;
    askOnNewThread();
}

} // namespace
