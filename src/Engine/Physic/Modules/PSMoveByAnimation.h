#pragma once

#include "Engine/Physic/Modules/PSModuleWithParams.h"

struct ANMoveByAnimDisplacements;

/// Turns the root motion of a 3D object's animation into the velocities of its body.
class PSMoveByAnimation final
    : public PSModuleWithParams<kPSModuleType_MoveByAnimation, PSMoveByAnimationParams,
                                kModulePhaseFlag_Pre> {
public:
    void SetParams(const void* pRecord) override;
    void GetParams(void* pRecord) override { Write(pRecord, GetSize(pRecord)); }
    void PreUpdate(float fDeltaT) override;

    [[nodiscard]] bool IsEnabled() const { return mParams.uiFlags & kMoveByAnimFlag_Enabled; }

private:
    [[nodiscard]] static u32 GetSize(const void* pRecord);
    void FollowRootMotion(const ANMoveByAnimDisplacements& motion, float fFrameTime);
    void GiveResidual();

    /// `vAnimated` tells along which axes the animation moves at all.
    void Drive(BUVector3 vLinear, const BUVector3& vAngular, const BUVector3& vAnimated);
};
