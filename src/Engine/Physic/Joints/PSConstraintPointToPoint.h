#pragma once

#include "Engine/Physic/Joints/PSConstraint.h"

/// A ball and socket.
class PSConstraintPointToPoint final : public PSConstraint {
public:
    /// Holds the pivot where it now is in the world.
    PSConstraintPointToPoint(PSRigidBody* pBody, const BUVector3& vPivot);
    PSConstraintPointToPoint(PSRigidBody* pBody0, PSRigidBody* pBody1, const BUVector3& vPivot0,
                             const BUVector3& vPivot1);

    u32 GetNbConstraintRows() override { return kNbLinearRows; }
    void GetConstraintInfo(const PSConstraintInfo& info) const override;

    BUVector3 mPivotIn0;
    BUVector3 mPivotIn1;
};
