#pragma once

#include "Engine/Physic/Joints/PSConstraint.h"

struct PSSolverConstraint;

/// Lets two bodies turn only about the third axis of their frames, between limits if it has any.
class PSConstraintHinge final : public PSConstraint {
public:
    /// Holds the frame where it now is in the world.
    PSConstraintHinge(PSRigidBody* pBody, const BUMatrix& frame, bool bUseReferenceFrame0);
    PSConstraintHinge(PSRigidBody* pBody0, PSRigidBody* pBody1, const BUMatrix& frame0,
                      const BUMatrix& frame1, bool bUseReferenceFrame0);

    /// Equal limits lock the hinge, and a lower above the upper frees it.
    void SetLimit(float fLower, float fUpper);

    /// How far frame 0 is turned from frame 1, or the reverse with `bUseReferenceFrame0`.
    /// Exact at every eighth of a turn, and up to 0.07 out between.
    [[nodiscard]] float GetHingeAngle() const;

    u32 GetNbConstraintRows() override;
    void GetConstraintInfo(const PSConstraintInfo& info) const override;

    BUMatrix mTransform0;
    BUMatrix mTransform1;
    float mfLowerLimit = kfNoLimit;
    float mfUpperLimit = -kfNoLimit;
    float mfBiasFactor = kfDefaultBiasFactor;
    float mfRelaxationFactor = 1.0f; ///< How much it bounces off a limit.
    float mfReferenceSign;

private:
    void TestLimit();
    void FillLimitRow(PSSolverConstraint& row, const BUVector3& vAxis, float fErrorRate) const;

    // For the current step.
    float mfHingeAngle = 0.0f;
    float mfCorrection = 0.0f;
    bool mbSolveLimit = false;
};
