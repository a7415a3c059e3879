/*
 * Gives the joints their common base: it stores the two bodies, picks the island tag and writes
 * the three rows that hold the pivots together. A joint made with one body gets the manager's
 * environment body as its second, so the row code reads both bodies without a null check.
 */
#include "Engine/Physic/Joints/PSConstraint.h"

#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/Solver/PSSolverConstraint.h"

PSConstraint::PSConstraint(PSConstraintType_e type, PSRigidBody* pBody)
    : PSConstraint(type, pBody, &gpPhysicMgrPtr->mEnvPhysic)
{
}

PSConstraint::PSConstraint(PSConstraintType_e type, PSRigidBody* pBody0, PSRigidBody* pBody1)
    : miConstraintType(type), mpBody0(pBody0), mpBody1(pBody1)
{
}

u32 PSConstraint::GetIslandTag() const
{
    if (!IsInForce())
        return kIslandTagNone;
    // Body 1 lends its tag only if it has an owner; otherwise the joint keeps body 0's
    // kIslandTagNone.
    if (mpBody0->muiRigidBodyIslandTag == kIslandTagNone && mpBody1->mpRigidBodyOwner)
        return mpBody1->muiRigidBodyIslandTag;
    return mpBody0->muiRigidBodyIslandTag;
}

BUMatrix PSConstraint::ToWorld(const BUMatrix& frame, const PSRigidBody& body)
{
    BUMatrix world = frame * body.mTransform;
    if (body.muiFlags & kPhysicFlag_Scaled)
        world.Normalize();
    return world;
}

void PSConstraint::FillLinearRows(const PSConstraintInfo& info, const BUVector3& vPivot0,
                                  const BUVector3& vPivot1) const
{
    const BUMatrix& world0 = mpBody0->mTransform;
    const BUMatrix& world1 = mpBody1->mTransform;
    const BUVector3 vArm0 = world0.TransformVector(vPivot0);
    const BUVector3 vArm1 = world1.TransformVector(vPivot1);
    // Runs from pivot 0 to pivot 1. With centres at x = 0 and 3 and arms of 1 and -1, the gap is 3
    // + (-1 - 1) = 1.
    const BUVector3 vGap = (world1.Trans() - world0.Trans()) + (vArm1 - vArm0);
    for (u32 uiAxis = 0; uiAxis < kNbLinearRows; ++uiAxis) {
        PSSolverConstraint& row = info.mpRows[uiAxis];
        row.mNormal = BUVector3::Axis(uiAxis);
        row.mRelPos0CrossNormal = Cross(vArm0, row.mNormal);
        row.mRelPos1CrossNormal = Cross(vArm1, -row.mNormal);
        row.mfRHSImpulse = info.mfFps * info.mfErp * vGap[uiAxis];
    }
}
