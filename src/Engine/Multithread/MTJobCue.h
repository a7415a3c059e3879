#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Multithread/MTJob.h"

/// A ring of jobs that are ready to run, first in, first out. Any thread may push and pop.
class MTJobCue {
public:
    void SetCapacity(int iCapacity);

    /// False if the cue is full.
    [[nodiscard]] bool PushJob(MTJob* pJob);

    /// Returns how many jobs it has written to `ppJobs`.
    [[nodiscard]] int PopJobs(MTJob** ppJobs, int iMax);

    [[nodiscard]] int GetJobCount() const { return miJobCount; }
    [[nodiscard]] int GetCapacity() const { return miCapacity; }

private:
    [[nodiscard]] bool ReserveSlots(int iCount);
    [[nodiscard]] MTJob*& TakeSlot(int& iIndex);

    int miNextPushIdx = 0;
    int miNextPopIdx = 0;
    int miJobCount = 0;
    int miCapacity = 0;
    BUHeapArray<MTJob*> mppJobArray; ///< A free slot is null.
};

struct MTJobCueSet {
    MTJobCue Cues[kMTJobSize_Count];
};

/// The cues of one priority. Jobs that others may be waiting for have a set that is served first.
struct MTJobCuePrioritySet {
    MTJobCueSet WithDependentSet;
    MTJobCueSet NoDependentSet;
};
