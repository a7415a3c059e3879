/*
 * Schedules jobs by dependency and priority. A pushed job whose dependency count is zero goes
 * straight into a cue; otherwise it waits until the jobs and open groups that it counts have
 * finished. MainWorkerBlockUntilDone pops batches and processes them, and JobProcessed then lowers
 * the counts of dependents and of the job's group, which may queue further jobs. Counts and flags
 * change by atomic operations, while the group masks and the parked list are changed under
 * miDependencyGroupLock. Groups must be opened before the jobs that wait for them are pushed.
 */
#include "Engine/Multithread/MTThreadMgrBC.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kBaseCueCapacity = 256;
// The factors multiply the base: priority 2 and size 0 give 256 * 3 * 4 = 3072 slots for awaited
// jobs, and the constructor doubles that to 6144 for the others.
constexpr int kCapacityByPriority[MTJob::kPriorityCount] = {1, 1, 3, 1};
constexpr int kCapacityBySize[kMTJobSize_Count] = {4, 2, 2};

template <class Function>
void ForEachGroup(u32 uiMask, Function function)
{
    for (u32 uiGroup = 0; uiGroup < MTJob::kGroupCount; ++uiGroup) {
        if (uiMask & (1u << uiGroup))
            function(uiGroup);
    }
}

void ReleaseDependents(MTJob& job)
{
    const BUScopedLock lock(job);
    MTJob** ppDependents;
    const u32 uiCount = job.GetDependents(ppDependents);
    for (u32 i = 0; i < uiCount; ++i)
        ppDependents[i]->DecrementDependencyCount();
}

} // namespace

MTThreadMgrBC::MTThreadMgrBC()
    : mppGroupDependentsJobs(kMaxParkedJobs), mpuiParkedJobGroups(kMaxParkedJobs)
{
    for (int iPriority = 0; iPriority < MTJob::kPriorityCount; ++iPriority) {
        MTJobCuePrioritySet& set = mPoppableJobCueSets[iPriority];
        for (int iSize = 0; iSize < kMTJobSize_Count; ++iSize) {
            const int iCapacity =
                kBaseCueCapacity * kCapacityByPriority[iPriority] * kCapacityBySize[iSize];
            set.WithDependentSet.Cues[iSize].SetCapacity(iCapacity);
            set.NoDependentSet.Cues[iSize].SetCapacity(2 * iCapacity);
        }
    }
}

void MTThreadMgrBC::PushJob(MTJob* pJob)
{
    const u32 uiGroup = pJob->muiDependencyGroup;
    if (uiGroup != MTJob::kNoGroup && uiGroup >= MTJob::kGroupCount)
        HostFatal("a job is in dependency group %u, but there are %u", uiGroup, MTJob::kGroupCount);
    // Its pusher keeps it until it has been processed, and pushes it again only after that.
    BUAssert(!(pJob->miFlagsAndDepCount & MTJob::kFlag_Pushed));

    AtomicIncrement(&miJobPushedCount);
    AtomicAnd(&pJob->miFlagsAndDepCount, ~MTJob::kFlag_Processed);
    // Groups are added to the count before the pushed bit is set below. The other way round, a job
    // that still has to wait could show a count of zero and be queued too early.
    if (pJob->muiDependencyGroupMask != 0)
        ParkOnOpenGroups(pJob);
    if (uiGroup != MTJob::kNoGroup)
        AtomicIncrement(&miDependencyGroupCounts[uiGroup]);

    // Whoever meets the last dependency looks at the pushed bit, so the job is queued just once.
    if (AtomicOr(&pJob->miFlagsAndDepCount, MTJob::kFlag_Pushed) & MTJob::kMask_DependencyCount)
        AtomicIncrement(&miDependentJobCount);
    else
        PushPoppableJob(pJob);
}

void MTThreadMgrBC::ParkOnOpenGroups(MTJob* pJob)
{
    // The lock spans both the reading of the mask and the raising of the count. A group that
    // closed in between would find no parked entry to release, or would lower a count not yet
    // raised.
    const BUScopedLock lock(miDependencyGroupLock);
    const u32 uiOpenGroups = pJob->muiDependencyGroupMask & muiDependencyGroupsMask;
    if (uiOpenGroups == 0)
        return;
    if (muiGroupDependentJobsCount == kMaxParkedJobs)
        HostFatal("more than %u jobs wait for dependency groups", kMaxParkedJobs);
    mpuiParkedJobGroups[muiGroupDependentJobsCount] = static_cast<u16>(uiOpenGroups);
    mppGroupDependentsJobs[muiGroupDependentJobsCount++] = pJob;
    // The dependency count must not carry into the flags above it.
    const int iOpenCount = std::popcount(uiOpenGroups);
    BUAssert((pJob->miFlagsAndDepCount & MTJob::kMask_DependencyCount) + iOpenCount <=
             MTJob::kMask_DependencyCount);
    AtomicAdd(&pJob->miFlagsAndDepCount, iOpenCount);
}

void MTThreadMgrBC::PushPoppableJob(MTJob* pJob)
{
    // Counted before the job is in the cue, since a thread that pops it at once subtracts it in
    // PopJobs, where the count must not fall below zero.
    const int iPoppable = AtomicIncrement(&miJobPoppableCount);
    const int iFlags = AtomicOr(&pJob->miFlagsAndDepCount, MTJob::kFlag_Queued);

    const bool bAwaited =
        pJob->muiDependencyGroup != MTJob::kNoGroup || (iFlags & MTJob::kFlag_QueueWithDependent);
    MTJobCuePrioritySet& set = mPoppableJobCueSets[pJob->miPriority];
    MTJobCue& cue = (bAwaited ? set.WithDependentSet : set.NoDependentSet).Cues[pJob->miSize];
    if (!cue.PushJob(pJob)) {
        HostFatal("the job cue of priority %d and size %d is full (%d jobs)", pJob->miPriority,
                  pJob->miSize, cue.GetCapacity());
    }

    muiState = kJobListState_Pushing;
    // Without workers both numbers are 0, so control takes the second branch. There a signal is
    // sent only when the count goes from 0 to 1, as the main thread waits only after a pop has
    // found nothing.
    if (miActiveWorkerCount != static_cast<int>(muiNbWorkers))
        AwakeOneWorker();
    else if (iPoppable == 1)
        mhJobsAvailableOrDone.Signal();
}

void MTThreadMgrBC::AwakeOneWorker()
{
    if (muiNbWorkers == 0)
        return;
    if (AtomicIncrement(&miWakeWorkerRequestCount) <= static_cast<int>(muiNbWorkers))
        mhWorkerWake.Signal();
    else
        AtomicDecrement(&miWakeWorkerRequestCount);
}

void MTThreadMgrBC::TriggerDependentJob(MTJob* pJob)
{
    PushPoppableJob(pJob);
    const int iStillWaiting = AtomicDecrement(&miDependentJobCount);
    BUAssert(iStillWaiting >= 0);
}

int MTThreadMgrBC::PopJobs(MTJob** ppJobs, int iMax, u32 uiTimeout)
{
    if (muiState != kJobListState_Idle) {
        for (MTJobCuePrioritySet& set : mPoppableJobCueSets) {
            if (const int iCount = PopJobsFromJobCuePrioritySet(set, ppJobs, iMax)) {
                const int iPoppable = AtomicAdd(&miJobPoppableCount, -iCount);
                BUAssert(iPoppable >= 0);
                return iCount;
            }
        }
    }
    if (uiTimeout == kInfiniteTimeout)
        return 0;
    return muiState == kJobListState_Pushing ? kPop_StillPushing : kPop_Done;
}

int MTThreadMgrBC::PopJobsFromJobCuePrioritySet(MTJobCuePrioritySet& set, MTJob** ppJobs, int iMax)
{
    const int iCount = PopJobsFromJobCueSet(set.WithDependentSet, ppJobs, iMax);
    return iCount ? iCount : PopJobsFromJobCueSet(set.NoDependentSet, ppJobs, iMax);
}

int MTThreadMgrBC::PopJobsFromJobCueSet(MTJobCueSet& set, MTJob** ppJobs, int iMax)
{
    if (MTJobCue& large = set.Cues[kMTJobSize_Large]; large.GetJobCount() > 0)
        return large.PopJobs(ppJobs, 1);

    // Takes a share rounded up, so that a cue with jobs yields at least one. With 3 workers, 10
    // medium jobs give (10 + 4 - 1) / 4 = 3, and an empty cue gives 0. Without workers the single
    // taker gets all, up to iMax.
    const auto popShare = [&](MTJobCue& cue, int iTakers) {
        return cue.PopJobs(ppJobs, std::min(iMax, (cue.GetJobCount() + iTakers - 1) / iTakers));
    };
    const int iWorkers = static_cast<int>(muiNbWorkers);
    if (MTJobCue& medium = set.Cues[kMTJobSize_Medium]; medium.GetJobCount() > 0)
        return popShare(medium, iWorkers + 1);
    return popShare(set.Cues[kMTJobSize_Small], std::max(iWorkers, 1));
}

void MTThreadMgrBC::ProcessJobs(MTJob** ppJobs, int iCount, MTWorkerData* pWorkerData)
{
    for (int i = 0; i < iCount; ++i) {
        BUAssert((ppJobs[i]->miFlagsAndDepCount & (MTJob::kFlag_Popped | MTJob::kFlag_Processed)) ==
                 MTJob::kFlag_Popped);
        ppJobs[i]->Process(pWorkerData);
        JobProcessed(ppJobs[i]);
    }
}

void MTThreadMgrBC::JobProcessed(MTJob* pJob)
{
    // Read first: the job may not outlive this function.
    const u32 uiGroup = pJob->muiDependencyGroup;
    volatile int* const piCounter = pJob->mpiJobCounter;

    // Processed is set before the dependents are released, and the value from this one operation
    // decides both branches below. Once the flags are cleared the pusher may reuse or free the
    // job, so nothing after that may touch pJob.
    const int iFlags = AtomicOr(&pJob->miFlagsAndDepCount, MTJob::kFlag_Processed);
    if (iFlags & MTJob::kFlag_HasDependents)
        ReleaseDependents(*pJob);
    if (iFlags & MTJob::kFlag_DeleteWhenDone) {
        AtomicAnd(&pJob->miFlagsAndDepCount, ~MTJob::kFlag_Pushed);
        delete pJob;
    } else {
        AtomicAnd(&pJob->miFlagsAndDepCount,
                  ~(MTJob::kFlag_Pushed | MTJob::kFlag_Queued | MTJob::kFlag_Popped));
    }
    // The group is left before the pushed count drops, so that a thread which sees that count at
    // zero finds the group's waiting jobs already released. Those jobs were counted when they were
    // pushed, so the count stays above zero while any of them is left.
    if (uiGroup != MTJob::kNoGroup)
        LeaveGroup(uiGroup);

    const int iStillPushed = AtomicDecrement(&miJobPushedCount);
    BUAssert(iStillPushed >= 0);
    const bool bWasLast = iStillPushed == 0;
    if (bWasLast && muiState == kJobListState_Processing) {
        const BUScopedLock lock(mStateLock);
        if (miJobPushedCount == 0 && muiState == kJobListState_Processing)
            muiState = kJobListState_Idle;
    }
    if (piCounter) {
        const int iLeft = AtomicDecrement(piCounter);
        BUAssert(iLeft >= 0);
    }
    if (bWasLast)
        mhJobsAvailableOrDone.Signal();
}

void MTThreadMgrBC::LeaveGroup(u32 uiGroup)
{
    const int iLeft = AtomicDecrement(&miDependencyGroupCounts[uiGroup]);
    BUAssert(iLeft >= 0);
    if (iLeft == 0)
        GroupProcessed(uiGroup);
}

void MTThreadMgrBC::GroupProcessed(u32 uiGroup)
{
    BUScopedLock lock(miDependencyGroupLock);
    const bool bWasOpen = muiDependencyGroupsMask & (1u << uiGroup);
    muiDependencyGroupsMask &= ~(1u << uiGroup);
    // No job counts a closed group among its dependencies.
    if (!bWasOpen || muiGroupDependentJobsCount == 0)
        return;

    MMAutoWorkBuffer<MTJob*> released(muiGroupDependentJobsCount);
    BUAssert(released.GetCount() == muiGroupDependentJobsCount);
    const u32 uiCount = UnparkJobs(uiGroup, released.data());
    lock.Release();
    for (u32 i = 0; i < uiCount; ++i)
        released[i]->DecrementDependencyCount();
}

/// Lists the parked jobs that counted the group, and drops those that count no other.
u32 MTThreadMgrBC::UnparkJobs(u32 uiGroup, MTJob** ppReleased)
{
    // A group that opened after a job was pushed is in its mask but not in its count: releasing
    // the job for it would run the job early, and its count would later drop below zero.
    u32 uiReleased = 0;
    // The list is compacted in place: the write index starts at 0 and cannot overtake i, so only
    // entries already read are overwritten. A job parked for groups 1 and 2 (mask 6) is listed
    // when group 1 closes and stays with mask 4; when group 2 closes it is listed again and
    // dropped.
    const u32 uiParked = std::exchange(muiGroupDependentJobsCount, 0);
    for (u32 i = 0; i < uiParked; ++i) {
        MTJob* pJob = mppGroupDependentsJobs[i];
        u16 uiGroups = mpuiParkedJobGroups[i];
        if (uiGroups & (1u << uiGroup)) {
            ppReleased[uiReleased++] = pJob;
            uiGroups &= static_cast<u16>(~(1u << uiGroup));
        }
        if (uiGroups != 0) {
            mpuiParkedJobGroups[muiGroupDependentJobsCount] = uiGroups;
            mppGroupDependentsJobs[muiGroupDependentJobsCount++] = pJob;
        }
    }
    return uiReleased;
}

void MTThreadMgrBC::EnableMultipleDependencyGroupPush(u32 uiMask)
{
    const BUScopedLock lock(miDependencyGroupLock);
    muiDependencyOwnedGroupsMask |= uiMask;
    muiDependencyGroupsMask |= uiMask;
    // Each group gets one extra count for its pusher. With two jobs pushed the count is 3; when
    // both are processed it is 1 and the group stays open, until
    // DonePushingMultipleDependencyGroup takes it to 0.
    ForEachGroup(uiMask,
                 [this](u32 uiGroup) { AtomicIncrement(&miDependencyGroupCounts[uiGroup]); });
}

void MTThreadMgrBC::DonePushingMultipleDependencyGroup(u32 uiMask)
{
    BUScopedLock lock(miDependencyGroupLock);
    muiDependencyOwnedGroupsMask &= ~uiMask;
    // LeaveGroup may reach GroupProcessed, which takes this same lock.
    lock.Release();
    ForEachGroup(uiMask, [this](u32 uiGroup) { LeaveGroup(uiGroup); });
}

void MTThreadMgrBC::MainWorkerBlockUntilDone()
{
    BUAssert(MTThreadMgr::GetThreadData()->muiThreadType != kMTThreadTypes_Loading);
    // Closes groups that are still held open; their extra count would otherwise keep the jobs
    // parked on them waiting, and the loop below would not end.
    if (muiDependencyOwnedGroupsMask != 0)
        DonePushingMultipleDependencyGroup(muiDependencyOwnedGroupsMask);
    if (muiState == kJobListState_Idle)
        return;

    while (miJobPushedCount > 0) {
        // The reset comes before the pop. A signal sent after the pop found nothing then stays set
        // and ends the wait; a reset after the pop could erase it.
        mhJobsAvailableOrDone.Reset();
        MTJob* pJobs[kMaxJobsAtOnce];
        if (const int iCount =
                PopJobs(pJobs, static_cast<int>(muiMaxJobToPopAtOnce), kInfiniteTimeout))
            ProcessJobs(pJobs, iCount, &mMainThreadWorkerData);
        else
            mhJobsAvailableOrDone.Wait();
    }
    muiState = kJobListState_Idle;
}
