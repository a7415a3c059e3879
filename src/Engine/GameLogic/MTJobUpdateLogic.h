#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Multithread/MTJob.h"

#include <span>

class GLLogicInstance;
class GLPostedMessage;

/// Updates the instances in order, each with the time scale of its owner's package.
void GLUpdateInstances(std::span<GLLogicInstance* const> instances, float fDeltaT);

/// Updates one logic instance, in the turn of its dependency group. The scheduler destroys it.
class MTJobUpdateLogic final : public MTJob {
public:
    BU_POOLED(MTJobUpdateLogic, 16, 64, 16, kMemoryHeap_Main);

    MTJobUpdateLogic(GLLogicInstance* pInstance, float fDeltaT);
    void Process(MTWorkerData*) override { GLUpdateInstances({&mpInstance, 1}, mfDeltaT); }

    GLLogicInstance* mpInstance;
    float mfDeltaT;
};

/// Updates several logic instances that wait for the same groups. The scheduler destroys it.
class MTJobUpdateLogicBatch final : public MTJob {
public:
    BU_POOLED(MTJobUpdateLogicBatch, 16, 16, 4, kMemoryHeap_Main);
    static constexpr u32 kMaxLogics = 16;

    explicit MTJobUpdateLogicBatch(float fDeltaT)
        : MTJob(kFlag_DeleteWhenDone, nullptr), mfDeltaT(fDeltaT)
    {
    }

    /// Refuses an instance if it is full, or if that one has another place among the groups.
    [[nodiscard]] bool Add(GLLogicInstance* pInstance);
    void Process(MTWorkerData*) override { GLUpdateInstances({mpLogics, muiNbLogics}, mfDeltaT); }

    GLLogicInstance* mpLogics[kMaxLogics];
    u32 muiNbLogics = 0;
    float mfDeltaT;
};

/// A posted message as a job. With one processor the manager delivers them itself, and makes none.
class MTJobPostMessage : public MTJob {
public:
    BU_POOLED(MTJobPostMessage, 16, 64, 16, kMemoryHeap_Main);
    using MTJob::MTJob;

    GLPostedMessage* mpMessage = nullptr;
};
