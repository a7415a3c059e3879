/*
 * Decodes the stored collision primitives into a rigid body's model, then derives the body's mass
 * from them and resets it from its owner.
 */
#include "Engine/Resources/RZHierarchy.h"

#include "BaseUtils/BUByteReader.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"

bool RZHierarchy::InitColVolumes(PSRigidBodyGO* pBody)
{
    PSColModel& model = pBody->mColModel;
    if (muiNbColPrims == 0 || model.muiNbPrims != 0)
        return true;

    GOGameObj& owner = *pBody->GetOwner();
    BUByteReader in(mpColPrimsData.Span());
    if (!model.InitCollisionVolumes(muiNbColPrims, in, mColPrimsCRCTable.Span(),
                                    owner.GetBoneFrames()))
        return false;
    // Decoding stops after the collision primitives, so the ragdoll's are the bytes from there on.
    mpRagdollPrimsData = mpColPrimsData.Span().subspan(in.Position());

    model.mWorldBSphere = {owner.mFrame.GetWorldMat().Trans(), 0.0f};
    pBody->InitMassFromPrimitives();
    pBody->ResetFromOwner();
    return true;
}
