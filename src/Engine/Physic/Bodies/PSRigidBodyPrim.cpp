/*
 * Poses a ragdoll's limb from the object's world matrix and the limb's single primitive.
 * RigidBodyPrecalcData derives the transform anew each time, so the bone decides where the limb
 * stands.
 */
#include "Engine/Physic/Bodies/PSRigidBodyPrim.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/PSPrimGroup.h"

const BUMatrix& PSRigidBodyPrim::GetObjectTransform() const
{
    return mpGroupOwner->GetOwner()->mFrame.GetWorldMat();
}

void PSRigidBodyPrim::CalculateTransform()
{
    mColModel.mpPrims->FetchWorldTransform(&GetObjectTransform(), mTransform, false);
    muiFlags |= kPhysicFlag_NeedsPrecalc;
    CalculateInverseTransform();
}

void PSRigidBodyPrim::RigidBodyPrecalcData()
{
    CalculateTransform();
    // Follows CalculateTransform, which sets the height tested here.
    CheckLowerLimit(mTransform.Trans().y);
    CalculateWorldInertia();
    mColModel.PreCalcData(&GetObjectTransform());
    mpGroupOwner->MarkBSphereDirty();
    ChangeEnvManifoldContactThreshold(mColModel.mWorldBSphere.mfRadius);
}

PSBroadPhaseHandle* PSRigidBodyPrim::GetRigidBodyBroadPhaseHandle()
{
    return mpGroupOwner->GetBroadPhaseHandle();
}

void PSRigidBodyPrim::FetchCenterOfMass(BUVector3& vWorld, BUVector3& vLocal)
{
    // A limb turns about its primitive.
    const PSObjColPrim& prim = *mColModel.mpPrims;
    // Unless a centre was set explicitly, it is the sum of the bone's and the primitive's local
    // translations, renewed at each call.
    if (!(muiFlags & kPhysicFlag_ExplicitCenterOfMass))
        mCenterOfMass = prim.GetParent()->GetLocalMat().Trans() + prim.mLocalTransform.Trans();
    vLocal = mCenterOfMass;
    vWorld = mTransform.Trans();
}
