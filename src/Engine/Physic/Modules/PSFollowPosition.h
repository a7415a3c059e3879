#pragma once

#include "Engine/Physic/Modules/PSModuleWithParams.h"

/// Takes an object's body to a place in one step, and turns it to a direction in one frame.
/// What is in the way still stops it.
class PSFollowPosition final
    : public PSModuleWithParams<kPSModuleType_FollowPosition, PSFollowPositionParams,
                                kModulePhaseFlag_Pre> {
public:
    void SetParams(const void* pRecord) override;
    void GetParams(void* pRecord) override { Write(pRecord, GetSize(pRecord)); }
    void PreUpdate(float fDeltaT) override;

private:
    [[nodiscard]] static u32 GetSize(const void* pRecord);
    [[nodiscard]] BUVector3 GetTurnRate(float fDeltaT) const;
};
