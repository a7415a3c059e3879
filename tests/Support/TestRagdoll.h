#pragma once

#include "BaseUtils/Math/BUFrame.h"
#include "Engine/Physic/PSPrimGroup.h"

#include <vector>

/// A chain of balls of radius 0.5 and mass 1, each on a bone of its own and the child of the one
/// before. It has no joints, is always awake, and moves only when the test moves it.
class TestRagdoll final : public PSPrimGroup {
public:
    /// The places are in the owner's space.
    TestRagdoll(GOGameObj& owner, const std::vector<BUVector3>& places);

    void MoveLimb(u32 uiLimb, const BUVector3& vPlace);

    void PrecalcData() override;
    void GetAabb(BUVector3& vMin, BUVector3& vMax) override;
    void GetAabb(const BUMatrix&, BUVector3& vMin, BUVector3& vMax) override
    {
        GetAabb(vMin, vMax);
    }
    void SetSolverBodyId(int iId) override;

    void UpdateFrame(float, float) override {}
    void ResetForces() override {}
    void UpdateTransform(float) override {}
    void UpdateActivationState(float, float) override {}
    void SetActivationState(PSActivationState_e, bool) override {}
    [[nodiscard]] bool HasInfiniteMass() const override { return false; }
    [[nodiscard]] bool IsStatic() const override { return false; }
    [[nodiscard]] bool IsActive() const override { return true; }
    [[nodiscard]] PSActivationState_e GetActivationState() const override
    {
        return kPSActivationState_AlwaysActive;
    }

private:
    void AddLimb(u16 uiLimb);

    std::vector<BUFrame> mBones;
};
