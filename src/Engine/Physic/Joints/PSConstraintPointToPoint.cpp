/*
 * Holds one point of each body together with the three shared linear rows and leaves all turning
 * free. It keeps no state for the step, so a changed pivot counts from the next time the rows are
 * filled.
 */
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"

#include "Engine/Physic/Bodies/PSRigidBody.h"

// Place the body first, since its transform is read only here.
PSConstraintPointToPoint::PSConstraintPointToPoint(PSRigidBody* pBody, const BUVector3& vPivot)
    : PSConstraint(kPSConstraintType_PointToPoint, pBody), mPivotIn0(vPivot),
      mPivotIn1(pBody->mTransform.TransformPoint(vPivot))
{
}

PSConstraintPointToPoint::PSConstraintPointToPoint(PSRigidBody* pBody0, PSRigidBody* pBody1,
                                                   const BUVector3& vPivot0,
                                                   const BUVector3& vPivot1)
    : PSConstraint(kPSConstraintType_PointToPoint, pBody0, pBody1), mPivotIn0(vPivot0),
      mPivotIn1(vPivot1)
{
}

void PSConstraintPointToPoint::GetConstraintInfo(const PSConstraintInfo& info) const
{
    FillLinearRows(info, mPivotIn0, mPivotIn1);
}
