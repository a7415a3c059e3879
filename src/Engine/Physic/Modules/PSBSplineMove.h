#pragma once

#include "Engine/Physic/Modules/PSModuleWithParams.h"

/// Moves a point along a spline, for the logic to read back. The body stays where it is.
class PSBSplineMove final : public PSModuleWithParams<kPSModuleType_BSplineMove,
                                                      PSBSplineMoveParams, kModulePhaseFlag_Pre> {
public:
    void SetParams(const void* pRecord) override;
    void PreUpdate(float fDeltaT) override;
};
