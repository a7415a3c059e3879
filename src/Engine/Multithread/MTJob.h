#pragma once

#include "Platform/Types.h"

/// Tells a job which worker runs it.
struct MTWorkerData {
    u32 uiKey = 0xFFFFFFFF;
};

/// How long a job takes, which decides how many are popped at once.
enum MTJobSize_e : s8 { kMTJobSize_Small, kMTJobSize_Medium, kMTJobSize_Large, kMTJobSize_Count };

/// A unit of work for the thread manager. Whoever pushes it keeps it alive until it has been
/// processed, or hands it over with `kFlag_DeleteWhenDone`.
class MTJob {
public:
    enum Flags_e : int {
        kMask_DependencyCount = 0xFFF, ///< Dependencies not yet met.
        kFlag_DeleteWhenDone = 0x1000,
        kFlag_HasDependents = 0x2000,      ///< GetDependents names jobs that wait for this one.
        kFlag_QueueWithDependent = 0x8000, ///< Goes first, like a job that has a group.
        kFlag_Locked = 0x10000,
        kFlag_Pushed = 0x100000,
        kFlag_Queued = 0x200000,
        kFlag_Popped = 0x400000,
        kFlag_Processed = 0x800000,
    };

    static constexpr u32 kGroupCount = 16;
    static constexpr u8 kNoGroup = 255;
    static constexpr int kPriorityCount = 4; ///< Priority 0 is popped first.
    static constexpr int kDefaultPriority = 2;

    /// The counter, if there is one, is decremented once the job has been processed.
    MTJob(u32 uiFlags, volatile int* piCounter)
        : miFlagsAndDepCount(static_cast<int>(uiFlags)), mpiJobCounter(piCounter)
    {
    }

    virtual void Process(MTWorkerData* pWorkerData) = 0;
    virtual ~MTJob() = default;
    virtual void AddDependent(MTJob* /*pDependent*/) {}

    /// Returns the number of jobs that wait for this one. Called with the job locked.
    virtual u32 GetDependents(MTJob**& ppDependents);

    void SetSize(MTJobSize_e eSize) { miSize = eSize; }
    void SetDependencyGroup(u32 uiGroup) { muiDependencyGroup = static_cast<u8>(uiGroup); }
    void SetGroupDependencyMask(u32 uiMask) { muiDependencyGroupMask = static_cast<u16>(uiMask); }

    /// One dependency is met. After the last one a pushed job becomes poppable.
    void DecrementDependencyCount();
    void DependenciesDone();

    /// Guards the job's list of dependents.
    void Lock();
    void Unlock();

    volatile int miFlagsAndDepCount;
    u8 muiDependencyGroup = kNoGroup;
    s8 miPriority : 4 = kDefaultPriority;
    s8 miSize : 4 = kMTJobSize_Medium;
    u16 muiDependencyGroupMask = 0; ///< One bit for each group that the job waits for.
    volatile int* mpiJobCounter;
};
