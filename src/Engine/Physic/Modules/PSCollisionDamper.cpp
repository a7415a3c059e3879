/*
 * Softens a collision between two movable bodies by a share that the logic supplies. Update sends
 * a message and reads the answer as soon as SendMessage returns, so the logic must fill it in
 * during the call. It then leaves the contact to the solver, marks one body immovable, or damps
 * both velocities itself, pushes the other body out and returns true to have the manifold ignored.
 */
#include "Engine/Physic/Modules/PSCollisionDamper.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/PSCollidable.h"
#include "Engine/Physic/PSRaycastMgr.h"

namespace {

/// Takes a share from the part of a velocity that runs against `vAway`.
void DampApproach(BUVector3& vVelocity, const BUVector3& vAway, float fMaxSpeedAway, float fShare)
{
    // The direction must have unit length. An approach at 4 gives -4 here, and a share of 0.25
    // leaves -3.
    const float fSpeedAway = Dot(vVelocity, vAway);
    if (fSpeedAway < fMaxSpeedAway)
        vVelocity -= vAway * (fSpeedAway * fShare);
}

bool IsWithinItsCache(PSRigidBody& body)
{
    const BUSphere& cached = body.GetCollidable().mColPrimCache.bSphere;
    const BUSphere& own = body.mColModel.mWorldBSphere;
    // True while the body's whole sphere lies inside the cached one: with radii of 5 and 2, the
    // centres may be up to 3 apart.
    return Distance(cached.mOrigin, own.mOrigin) <= cached.mfRadius - own.mfRadius;
}

/// Whether the push would take the body's centre into the environment.
bool IsBlocked(PSRigidBody& body, const BUVector3& vPush)
{
    constexpr float kfMinSqrPush = 1e-4f;
    // A push shorter than 0.01 counts as free, without a ray.
    if (SqrLength(vPush) < kfMinSqrPush)
        return false;

    const bool bCached = IsWithinItsCache(body);
    const PSRayIntersectIn in{
        .origin = body.mTransform.Trans(),
        .ray = vPush,
        .uiObjCollisionFlags = body.mColModel.muiMergedCollisionFlagsCollideObj,
        .uiEnvCollideWithFlags = body.mColModel.muiMergedCollisionFlagsCollideEnv,
        .uiIntersectFlag = kIntersectFlag_EnvPriorityOnly | kIntersectFlag_FirstContact |
                           (bCached ? kIntersectFlag_UseCache : kIntersectFlag_None)};
    PSRayIntersectOut out;
    return gpRaycastMgrPtr->TestRayIntersection(in, out, bCached ? &body : nullptr) !=
           kRayIntersectResult_NoCollision;
}

} // namespace

bool PSCollisionDamper::Update(PSManifold* pManifold, float, u32& uiResponse)
{
    constexpr float kfRestingSpeed = 1e-4f;

    const GOGameObj* pObj0 = pManifold->mpBody0->GetRigidBodyOwner();
    const GOGameObj* pObj1 = pManifold->mpBody1->GetRigidBodyOwner();
    if (!pObj1 || pManifold->GetPoints().empty())
        return false;
    const bool bOwnerIsBody0 = GetOwnerObj() == pObj0;
    PSRigidBody& other = *(bOwnerIsBody0 ? pManifold->mpBody1 : pManifold->mpBody0);
    if (other.IsRigidBodyStatic() || mpOwner->IsRigidBodyStatic())
        return false;

    const u32 uiBest = pManifold->GetBestContactPoint(mpOwner->mTransform.At());
    const PSManifoldPoint& point = *pManifold->GetPoints()[uiBest];
    // The contact normal points towards body 0, so it is reversed if the owner is body 1.
    const BUVector3 vToOwner = bOwnerIsBody0 ? point.mNormal : -point.mNormal;
    const float fDistance = point.mfDistance;

    PSDamper_Update_MsgData answer{.hBody0Handle = pObj0->GetHandle(),
                                   .hBody1Handle = pObj1->GetHandle()};
    GetOwnerObj()->SendMessage(kMessage_CollisionDamper, &answer);
    const float fShare = answer.fDampingFactor;
    if (!answer.bExecuteDamper || !IsFinite(fShare))
        return false;
    // A full share is left to the solver, with one body immovable: the owner if bInverseFactor is
    // set, the other body if not.
    if (fShare == 1.0f) {
        uiResponse |= bOwnerIsBody0 == answer.bInverseFactor ? kContactResponse_Body0Immovable
                                                             : kContactResponse_Body1Immovable;
        return false;
    }

    // The thresholds differ in sign: the owner is damped even at rest, the other body only if it
    // approaches faster than 0.0001.
    DampApproach(mpOwner->mLinearVelocity, vToOwner, kfRestingSpeed, fShare);
    DampApproach(other.mLinearVelocity, -vToOwner, -kfRestingSpeed, fShare);
    // The distance is negative in an overlap, which turns the push away from the owner: -0.2 with
    // a share of 0.5 moves the other body 0.1 away.
    const BUVector3 vPush = vToOwner * (fDistance * fShare);
    if (fDistance < 0.0f && !IsBlocked(other, vPush))
        other.Translate(vPush);
    return true;
}
