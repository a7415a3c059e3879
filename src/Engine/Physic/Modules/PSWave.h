#pragma once

#include "Engine/Physic/Modules/PSModuleWithParams.h"

/// Drives a body back and forth between two points. One without a distance or a speed holds the
/// body at the start of its leg.
class PSWave final
    : public PSModuleWithParams<kPSModuleType_Wave, PSWaveParams, kModulePhaseFlag_Pre> {
public:
    PSWave() { SetParams(nullptr); }

    void SetParams(const void* pRecord) override;
    void GetParams(void* pRecord) override { Write(pRecord, offsetof(PSWaveParams, fCurTime)); }
    void PreUpdate(float fDeltaT) override;

private:
    void PlanLeg();
    [[nodiscard]] float GetDistanceOnLeg() const;

    float mfWaveTime = 0.0f; ///< Seconds for one leg; 0 if it cannot move.
    float mfAccelDep = 0.0f; ///< The distance over which it speeds up.
    float mfAccel = 0.0f;
    float mfDist = 0.0f;
};
