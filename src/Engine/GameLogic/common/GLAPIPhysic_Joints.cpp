#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"
#include "Engine/Physic/Joints/PSConstraintCone.h"
#include "Engine/Physic/Joints/PSConstraintHinge.h"
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"

namespace {

/// False if the numbers do not make a frame.
bool MakeFrame(const BXMatrix3* pAxes, const BUVector3* pPivot, BUMatrix& frame)
{
    if (!pAxes || !pPivot)
        return false;
    frame = {ToBUMatrix(*pAxes), *pPivot};
    if (!IsFinite(frame))
        return false;
    frame.Normalize();
    return true;
}

PSConstraint* AddJoint(PSConstraint* pJoint, bool bNoCollision)
{
    gpPhysicMgrPtr->mCollisionWorld.AddConstraint(pJoint, bNoCollision);
    return pJoint;
}

/// Null for a joint that has been removed, or has gone with one of its bodies.
PSConstraint* FindJoint(void* pJoint)
{
    auto* pCandidate = static_cast<PSConstraint*>(pJoint);
    return gpPhysicMgrPtr->mCollisionWorld.mConstraints.Contains(pCandidate) ? pCandidate : nullptr;
}

PSConstraint* FindJoint(void* pJoint, PSConstraintType_e type)
{
    PSConstraint* pFound = FindJoint(pJoint);
    return pFound && pFound->miConstraintType == type ? pFound : nullptr;
}

} // namespace

void* GLAPIPhysic::ConstraintCreatePointToPoint(GameObjHandle hObj0, const BUVector3& vPivot0,
                                                GameObjHandle hObj1, const BUVector3* pPivot1,
                                                bool bNoCollision)
{
    const PSScopedWalk walk;
    PSRigidBody* pBody0 = GLAPIResolveBody(hObj0, nullptr);
    PSRigidBody* pBody1 = GLAPIResolveBody(hObj1, nullptr);
    if (!pBody0 || !IsFinite(vPivot0))
        return nullptr;
    if (!pBody1)
        return AddJoint(new PSConstraintPointToPoint(pBody0, vPivot0), bNoCollision);
    if (!pPivot1 || !IsFinite(*pPivot1))
        return nullptr;
    return AddJoint(new PSConstraintPointToPoint(pBody0, pBody1, vPivot0, *pPivot1), bNoCollision);
}

void* GLAPIPhysic::ConstraintCreateHinge(GameObjHandle hObj0, const BXMatrix3& axes0,
                                         const BUVector3& vPivot0, GameObjHandle hObj1,
                                         const BXMatrix3* pAxes1, const BUVector3* pPivot1,
                                         bool bNoCollision)
{
    const PSScopedWalk walk;
    PSRigidBody* pBody0 = GLAPIResolveBody(hObj0, nullptr);
    PSRigidBody* pBody1 = GLAPIResolveBody(hObj1, nullptr);
    BUMatrix frame0, frame1;
    if (!pBody0 || !MakeFrame(&axes0, &vPivot0, frame0))
        return nullptr;
    if (!pBody1)
        return AddJoint(new PSConstraintHinge(pBody0, frame0, false), bNoCollision);
    if (!MakeFrame(pAxes1, pPivot1, frame1))
        return nullptr;
    return AddJoint(new PSConstraintHinge(pBody0, pBody1, frame0, frame1, false), bNoCollision);
}

void* GLAPIPhysic::ConstraintCreateCone(GameObjHandle hObj0, const BXMatrix3& axes0,
                                        const BUVector3& vPivot0, GameObjHandle hObj1,
                                        const BXMatrix3& axes1, const BUVector3& vPivot1,
                                        bool bNoCollision)
{
    const PSScopedWalk walk;
    PSRigidBody* pBody0 = GLAPIResolveBody(hObj0, nullptr);
    PSRigidBody* pBody1 = GLAPIResolveBody(hObj1, nullptr);
    BUMatrix frame0, frame1;
    if (!pBody0 || !MakeFrame(&axes0, &vPivot0, frame0) || !MakeFrame(&axes1, &vPivot1, frame1))
        return nullptr;
    // Without a second body, frame 1 is a frame of the world, which the cone is fixed to.
    if (!pBody1)
        pBody1 = &gpPhysicMgrPtr->mEnvPhysic;
    return AddJoint(new PSConstraintCone(pBody0, pBody1, frame0, frame1), bNoCollision);
}

void GLAPIPhysic::ConstraintRemove(void* pJoint)
{
    gpPhysicMgrPtr->Destroy(static_cast<PSConstraint*>(pJoint));
}

void GLAPIPhysic::ConstraintHingeSetLimit(void* pJoint, float fLower, float fUpper)
{
    const PSScopedWalk walk;
    if (PSConstraint* pHinge = FindJoint(pJoint, kPSConstraintType_Hinge))
        static_cast<PSConstraintHinge*>(pHinge)->SetLimit(fLower, fUpper);
}

void GLAPIPhysic::ConstraintConeSetLimit(void* pJoint, float fSwing0, float fSwing1, float fTwist)
{
    const PSScopedWalk walk;
    if (PSConstraint* pCone = FindJoint(pJoint, kPSConstraintType_Cone))
        static_cast<PSConstraintCone*>(pCone)->SetLimit(fSwing0, fSwing1, fTwist);
}

void GLAPIPhysic::ConstraintSetDrawInfo(void* pJoint, bool bDraw, float fSize)
{
    const PSScopedWalk walk;
    PSConstraint* pFound = FindJoint(pJoint);
    if (!pFound)
        return;
    if (bDraw)
        pFound->muiFlags |= kConstraintFlag_Draw;
    else
        pFound->muiFlags &= ~kConstraintFlag_Draw;
    pFound->mfDrawSize = fSize;
}
