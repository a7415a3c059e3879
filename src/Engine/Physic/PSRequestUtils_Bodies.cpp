/*
 * Applies the logic's changes to a body at once and checks whether a fast body has passed through
 * the environment. The setters write straight into the body and wake it where the change can move
 * it. TestKeyPhysics takes the path of the key primitive, decides whether it is long enough to
 * matter, and casts it as a ray first at the environment and then at the bodies that count as
 * environment.
 */
#include "Engine/Physic/PSRequestUtils.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"

namespace {

// Speeds up to 0.01 do not wake the body, since the limit of 1e-4 is squared. The callers store
// the velocity either way.
void WakeIfMoving(PSRigidBody& body, const BUVector3& vVelocity)
{
    constexpr float kfMinSqrSpeed = 1e-4f;
    if (SqrLength(vVelocity) > kfMinSqrSpeed)
        body.Wake();
}

BUVector3 GetKeyPosition(PSRigidBody& body)
{
    // This test has to come first, because the code below casts the body to PSRigidBodyGO.
    if (body.GetBodyType() == kBodyType_RigidBodyPrim)
        return body.mTransform.Trans();
    const u32 uiKey = body.muiKeyCollisionPrimitiveID;
    // Brings the shape's world transform up to date before the next line reads it.
    body.mColModel.PrecalcPrim(uiKey, &static_cast<PSRigidBodyGO&>(body).mGOTransform);
    return body.mColModel.GetPrim(uiKey)->mpShape->mWorldTransform.Trans();
}

/// Whether the key primitive can have got through a surface without the contacts noticing.
bool CouldHaveTunnelled(const PSRigidBody& body, const BUVector3& vMove, bool bUseSmallThreshold)
{
    constexpr float kfMinSqrMove = 1e-8f;
    constexpr float kfSafeShareOfRadius = 0.9f;
    constexpr float kfSmallThresholdScale = 0.2f;

    const PSShape& key = *body.mColModel.GetPrim(body.muiKeyCollisionPrimitiveID)->mpShape;
    // With a smallest radius of 0.5, a move of 0.45 is long enough to be tested, or one of 0.09
    // with the small threshold.
    const float fSafeMove =
        kfSafeShareOfRadius * key.mfMinRadius * (bUseSmallThreshold ? kfSmallThresholdScale : 1.0f);
    // The minimum move holds for all three reasons, so a body that has hardly moved is not tested
    // even with kPhysicFlag_AlwaysTestKey.
    return SqrLength(vMove) >= kfMinSqrMove &&
           (SqrLength(vMove) >= BUSqr(fSafeMove) || (body.muiFlags & kPhysicFlag_AlwaysTestKey) ||
            body.mfEnvDeepestContact <= -kCollisionMargin);
}

PSRayIntersectIn MakeKeyRay(PSRigidBody& body, const BUVector3& vFrom, const BUVector3& vTo)
{
    const PSObjPrimitiveInfo& key = body.mColModel.mpInfo[body.muiKeyCollisionPrimitiveID];
    const bool bSkipsNoResponse = key.muiFlags & kPrimFlag_KeySkipsNoResponse;
    const u64 uiExcluded =
        key.muiCollisionFlagDisable | (bSkipsNoResponse ? key.muiCollisionFlagNoCR : 0);

    const BUSphere& cached = body.GetCollidable().mColPrimCache.bSphere;
    // A sphere is convex, so if both ends lie in the cached one, the whole path does. Otherwise
    // the ray could leave the cached region, and the maps are asked.
    const bool bWithinCache = cached.IsOverlapping(vFrom, 0.0f) && cached.IsOverlapping(vTo, 0.0f);
    return {.origin = vFrom,
            .ray = vTo - vFrom,
            .uiObjExcludeCollisionFlags = uiExcluded,
            .uiEnvCollideWithFlags = body.mColModel.muiMergedCollisionFlagsCollideEnv,
            .uiEnvExcludeCollisionFlags = uiExcluded,
            .uiIntersectFlag = kIntersectFlag_EnvPriorityOnly |
                               (bWithinCache ? kIntersectFlag_UseCache : kIntersectFlag_None)};
}

} // namespace

void PSRequestUtils::QuickSetActivationState(PSRigidBody* pBody, PSActivationState_e state)
{
    pBody->OverrideActivationState(state);
}

void PSRequestUtils::QuickSetMass(PSRigidBody* pBody, float fMass)
{
    // The centre of mass may have moved, and the body's transform stands there.
    pBody->DistributeMassOverPrimitives(fMass);
    pBody->ResetFromOwner();
    pBody->muiFlags |= kPhysicFlag_NeedsPrecalc;
}

float PSRequestUtils::QuickGetMass(const PSRigidBody* pBody)
{
    // Zero, negative and NaN masses, and those of kfFloatMax or more, all come out as 0.
    return pBody->mfMass > 0.0f && pBody->mfMass < kfFloatMax ? pBody->mfMass : 0.0f;
}

void PSRequestUtils::QuickSetCenterOfMass(PSRigidBody* pBody, const BUVector3* pCenter)
{
    if (pCenter)
        pBody->SetCenterOfMass(*pCenter);
    else
        pBody->muiFlags &= ~kPhysicFlag_ExplicitCenterOfMass;
}

void PSRequestUtils::QuickSetLinearVelocity(PSRigidBody* pBody, const BUVector3& vVelocity)
{
    pBody->mLinearVelocity = vVelocity;
    WakeIfMoving(*pBody, vVelocity);
}

void PSRequestUtils::QuickSetAngularVelocity(PSRigidBody* pBody, const BUVector3& vVelocity)
{
    pBody->mAngularVelocity = vVelocity;
    WakeIfMoving(*pBody, vVelocity);
}

void PSRequestUtils::QuickApplyForce(PSRigidBody* pBody, const BUVector3& vForce)
{
    // Forces add up over several calls, whereas the velocity setters replace the old value.
    pBody->mAdditionalForce += vForce;
    pBody->Wake();
}

void PSRequestUtils::QuickApplyTorque(PSRigidBody* pBody, const BUVector3& vTorque)
{
    pBody->mAdditionalTorque += vTorque;
    pBody->Wake();
}

void PSRequestUtils::QuickApplyImpulse(GOGameObj* pObj, PSRigidBody* pBody,
                                       const BUVector3* pImpulse, PSImpulseFlags_e uiImpulseFlags,
                                       const BUVector3* pOffset, PSImpulseFlags_e uiOffsetFlags)
{
    const BUMatrix& toWorld = pBody->mTransform;
    const BUVector3 vImpulse =
        uiImpulseFlags & kImpulseFlag_Local ? toWorld.TransformVector(*pImpulse) : *pImpulse;
    if (pOffset) {
        // An offset in world axes is first brought into the object's frame, then turned out again
        // by the body's transform. The two steps cancel if both are turned alike; otherwise the
        // offset follows the body. `pObj` is read only in this case.
        const BUVector3 vLocalOffset =
            uiOffsetFlags & kImpulseFlag_Local
                ? *pOffset
                : pObj->mFrame.GetWorldMat().InvertedAffine().TransformVector(*pOffset);
        pBody->ApplyBodyWorldImpulse(vImpulse, toWorld.TransformVector(vLocalOffset));
    } else {
        pBody->ApplyWorldImpulse(vImpulse);
    }
    pBody->Wake();
}

RayIntersectResults_e PSRequestUtils::TestKeyPhysics(PSRigidBody* pBody, bool bUseSmallThreshold,
                                                     bool bCheckMinimumDisplacement,
                                                     BUVector3& vDisplacement,
                                                     PSRayIntersectOut& out, const BUVector3& vFrom,
                                                     const BUVector3* pTo)
{
    // Cleared before the first return, so an inactive key primitive reports no movement. A move
    // that is too short is still reported, because it is written before that check.
    vDisplacement = kvZero;
    if (!pBody->mColModel.IsPrimActive(pBody->muiKeyCollisionPrimitiveID))
        return kRayIntersectResult_NoCollision;

    const BUVector3 vTo = pTo ? *pTo : GetKeyPosition(*pBody);
    vDisplacement = vTo - vFrom;
    if (bCheckMinimumDisplacement && !CouldHaveTunnelled(*pBody, vDisplacement, bUseSmallThreshold))
        return kRayIntersectResult_NoCollision;

    PSRayIntersectIn in = MakeKeyRay(*pBody, vFrom, vTo);
    // TestRayIntersection writes nothing for a ray that it refuses, yet the second cast reads this
    // value as its limit.
    out.fK = 1.0f;
    const RayIntersectResults_e result = gpRaycastMgrPtr->TestRayIntersection(in, out, pBody);
    out.uiObjHandle = kGameObjHandleInvalid;

    // Set only now, so that MakeKeyRay's query goes into the first cast without this mask.
    in.uiObjCollisionFlags = pBody->mColModel.muiMergedCollisionFlagsCollideObj;
    const RayIntersectResults_e bodyResult = gpRaycastMgrPtr->TestRayIntersectionVsEnvPhysics(
        in, out, gpPhysicMgrPtr->mCollisionWorld.mEnvPriorityPhysicsArray);
    // The second cast reaches no farther than the first one's hit, so a body that it finds may
    // take precedence. With the environment at 0.7, a body at 0.4 wins and one at 0.9 is not hit.
    return bodyResult != kRayIntersectResult_NoCollision ? bodyResult : result;
}
