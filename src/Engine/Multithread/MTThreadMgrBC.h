#pragma once

#include "BaseUtils/Multithread/BUSpinLock.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"
#include "Engine/Multithread/MTJobCue.h"

/// The job scheduler: runs jobs by priority, each after the jobs and groups that it waits for.
///
/// Any thread may push. This console has no worker threads, so all jobs run on the main thread,
/// inside MainWorkerBlockUntilDone. Overfilling a cue or the parked list stops the program.
class MTThreadMgrBC {
public:
    enum JobListStates_e : u32 {
        kJobListState_Idle,
        kJobListState_Pushing,
        kJobListState_Processing, ///< Entered only where there are workers.
    };

    static constexpr u32 kMaxParkedJobs = 1024;
    static constexpr u32 kMaxJobsAtOnce = 32;
    static constexpr u32 kInfiniteTimeout = 0xFFFFFFFF;

    /// What PopJobs answers to a caller with a timeout when there is no job.
    enum PopResult_e : int { kPop_Done = -1, kPop_StillPushing = -2 };

    MTThreadMgrBC();
    void Init() {}

    void PushJob(MTJob* pJob);

    /// Between these two the groups of the mask stay open, so jobs can come in any order. A job
    /// waits only for groups that are open when it is pushed.
    void EnableMultipleDependencyGroupPush(u32 uiMask);
    void DonePushingMultipleDependencyGroup(u32 uiMask);

    /// Runs jobs until every pushed one has been processed.
    void MainWorkerBlockUntilDone();

    /// Queues a pushed job whose last dependency has been met.
    void TriggerDependentJob(MTJob* pJob);

    /// Takes up to `iMax` jobs from the most urgent cue that has any, and returns their number.
    [[nodiscard]] int PopJobs(MTJob** ppJobs, int iMax, u32 uiTimeout);
    void ProcessJobs(MTJob** ppJobs, int iCount, MTWorkerData* pWorkerData);

private:
    void ParkOnOpenGroups(MTJob* pJob);
    void PushPoppableJob(MTJob* pJob);
    void AwakeOneWorker();
    int PopJobsFromJobCuePrioritySet(MTJobCuePrioritySet& set, MTJob** ppJobs, int iMax);
    int PopJobsFromJobCueSet(MTJobCueSet& set, MTJob** ppJobs, int iMax);
    void JobProcessed(MTJob* pJob);
    void LeaveGroup(u32 uiGroup);
    void GroupProcessed(u32 uiGroup);
    u32 UnparkJobs(u32 uiGroup, MTJob** ppReleased);

    JobListStates_e muiState = kJobListState_Idle;
    MTWorkerData mMainThreadWorkerData;
    u32 muiNbWorkers = 0;
    volatile int miActiveWorkerCount = 0;
    BUSemaphore mhWorkerWake;
    volatile int miWakeWorkerRequestCount = 0;
    BUWaitableEvent mhJobsAvailableOrDone;
    u32 muiMaxJobToPopAtOnce = kMaxJobsAtOnce;

    volatile int miJobPushedCount = 0;    ///< Pushed and not yet processed.
    volatile int miJobPoppableCount = 0;  ///< Of those, the ones in a cue.
    volatile int miDependentJobCount = 0; ///< Of those, the ones that wait.
    MTJobCuePrioritySet mPoppableJobCueSets[MTJob::kPriorityCount];

    BUSpinLock miDependencyGroupLock;     ///< Guards the masks and the parked jobs.
    u32 muiDependencyGroupsMask = 0;      ///< Groups still open.
    u32 muiDependencyOwnedGroupsMask = 0; ///< Groups still being pushed.
    volatile int miDependencyGroupCounts[MTJob::kGroupCount] = {};
    BUHeapArray<MTJob*> mppGroupDependentsJobs; ///< Parked until their groups close.
    /// Beside each parked job, the groups that its count still holds: those of its mask that were
    /// open when it was pushed and have not closed since. A group opened later is not among them.
    BUHeapArray<u16> mpuiParkedJobGroups;
    u32 muiGroupDependentJobsCount = 0;

    BUSpinLock mStateLock;
};
