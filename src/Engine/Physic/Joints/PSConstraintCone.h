#pragma once

#include "Engine/Physic/Joints/PSConstraint.h"

/// A ball and socket that keeps the first axis of frame 0 within an elliptical cone about that of
/// frame 1, and limits the twist about it: a shoulder or a hip.
class PSConstraintCone final : public PSConstraint {
public:
    /// The cone stays where the frame now is in the world.
    PSConstraintCone(PSRigidBody* pBody, const BUMatrix& frame);
    PSConstraintCone(PSRigidBody* pBody0, PSRigidBody* pBody1, const BUMatrix& frame0,
                     const BUMatrix& frame1);

    /// The spans limit turns about the frame's third, second and first axes. A swing span below
    /// mfFixThreshold frees the swing, and a negative twist span the twist.
    void SetLimit(float fSwingSpan0, float fSwingSpan1, float fTwistSpan);

    u32 GetNbConstraintRows() override;
    void GetConstraintInfo(const PSConstraintInfo& info) const override;

    BUMatrix mTransform0;
    BUMatrix mTransform1;
    float mfSwingSpan0 = kfNoLimit;
    float mfSwingSpan1 = kfNoLimit;
    float mfTwistSpan = kfNoLimit;
    float mfFixThreshold = 0.05f;
    float mfLimitSoftness = 1.0f; ///< The share of a span at which its limit begins to act.
    float mfBiasFactor = kfDefaultBiasFactor;
    float mfRelaxationFactor = 1.0f;
    float mfTwistAngle = 0.0f; ///< As the last step found it.

private:
    void CalculateAngleInfo();
    void TestSwingLimit(const BUQuaternion& qSwing, const BUQuaternion& qFrame1);
    void TestTwistLimit(BUQuaternion qTwist, const BUQuaternion& qFrame1);
    [[nodiscard]] float GetSwingLimit(const BUVector3& vAxis) const;
    void AdjustSwingAxisToUseEllipseNormal(BUVector3& vAxis) const;

    // For the current step. The axes are in world space.
    BUVector3 mSwingAxis{0.0f};
    BUVector3 mTwistAxis{0.0f};
    float mfSwingCorrection = 0.0f;
    float mfTwistCorrection = 0.0f;
    bool mbSolveTwistLimit = false;
    bool mbSolveSwingLimit = false;
};
