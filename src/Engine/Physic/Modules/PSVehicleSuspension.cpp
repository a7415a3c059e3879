/*
 * Holds a vehicle up with one ray and one spring for each wheel, in the final phase of a step.
 * FinalUpdate first places each wheel, casts its ray and works out its spring force, without
 * pushing the body. Then it applies the spring forces, and only after them the friction and the
 * bones' new heights. The results pass from stage to stage inside PSWheel, where a null pGroundObj
 * switches off both force and friction. SetParams rebuilds the wheels from the logic's data and so
 * drops all of that state.
 */
#include "Engine/Physic/Modules/PSVehicleSuspension.h"

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"

namespace {

// The limit for one wheel. Over a step of 0.02 seconds it allows an impulse of at most 240.
constexpr float kfMaxSuspensionForce = 12000.0f;

/// Above the mounting point, so that a wheel pressed right in still finds the ground.
constexpr BUVector3 kvRayStartOffset{0.0f, 0.2f, 0.0f};

/// Ground that faces the ray less than this counts as a wall, and stiffens the spring no further.
constexpr float kfMinFacing = 0.1f;

// Gives the environment's shared body or that of the object hit. The result is null if the object
// cannot be found or has no body, and the wheel then gets no force, as in the air.
PSRigidBody* GetGround(RayIntersectResults_e result, GameObjHandle hHit)
{
    if (result == kRayIntersectResult_CollisionWithEnv)
        return &gpPhysicMgrPtr->mEnvPhysic;
    const GOGameObj* pObj = gpGameObjMgrPtr->GetObj(hHit, nullptr, nullptr, GOGameObj::kType);
    return pObj ? pObj->GetPhysic() : nullptr;
}

BUVector3 GetVelocityAt(const PSRigidBody& body, const BUVector3& vPoint)
{
    return body.GetVelocityInLocalPoint(vPoint - body.mTransform.Trans());
}

/// How a body answers an impulse at a point, along a unit direction.
struct Lever {
    Lever(PSRigidBody& owner, const BUVector3& vPoint, const BUVector3& vDirection)
        : body(owner), vDir(vDirection)
    {
        // fInverseMass is the speed gained at the point, along vDir, for a unit impulse. With an
        // inverse mass of 0.001, an arm of length 2 and an inverse inertia of 0.0005 about it, the
        // spin adds 0.001 * 2, which makes 0.003.
        const BUVector3 vArm = Cross(vPoint - body.mTransform.Trans(), vDir);
        vSpin = body.mWorldInverseInertia.TransformVector(vArm);
        fInverseMass = body.mfInverseMass + Dot(vSpin, vArm);
    }

    void Push(float fImpulse) const
    {
        if (body.mfInverseMass <= 0.0f)
            return;
        body.ApplyWorldImpulse(vDir * fImpulse);
        body.mAngularVelocity += vSpin * fImpulse;
    }

    PSRigidBody& body;
    BUVector3 vDir;
    BUVector3 vSpin;
    float fInverseMass;
};

} // namespace

void PSVehicleSuspension::SetParams(const void* pRecord)
{
    const auto* pParams = static_cast<const PSVehicleSuspensionParams*>(pRecord);
    if (pParams && pParams->pWheelData)
        CreateWheels(pParams->uiNbWheels, pParams->pWheelData);
    else
        CreateWheels(0, nullptr);
}

void PSVehicleSuspension::CreateWheels(u32 uiCount, const PSWheelData* pData)
{
    // The array is kept if the count is the same, but each wheel is still reset below. pData must
    // hold uiCount entries; for a count of 0 it is not read and may be null.
    if (uiCount != mpWheels.GetCount())
        mpWheels.Allocate(uiCount);
    for (PSWheel& wheel : mpWheels) {
        wheel = {.mData = *pData++};
        if (const BUFrame* pBone = GetBone(wheel)) {
            wheel.mHardPositionObjS = pBone->GetBoneObjSpaceMat().Trans();
            wheel.mbMounted = true;
        }
    }
}

BUFrame* PSVehicleSuspension::GetBone(const PSWheel& wheel) const
{
    const GO3dObjBC* pObj = GetOwner3dObj();
    if (!pObj)
        return nullptr;
    const std::span<BUFrame> bones = pObj->GetBoneFrames();
    const u32 uiBone = pObj->mpInstanceInfo->pHierarchy ? wheel.mData.uiBoneID : 0;
    // The bone id comes from the logic's data, so one beyond the object's bones gives null and
    // leaves the wheel unmounted.
    return uiBone < bones.size() ? &bones[uiBone] : nullptr;
}

void PSVehicleSuspension::FinalUpdate(float fDeltaT)
{
    if (mpWheels.GetCount() == 0)
        return;

    // A ray can run logic, which may replace the wheels.
    for (u32 i = 0; i < mpWheels.GetCount(); ++i) {
        // Works on a copy, because a reference into the array could dangle once the ray has
        // replaced the wheels. The copy goes back only if its index still exists.
        PSWheel wheel = mpWheels[i];
        if (!wheel.mbMounted)
            continue;
        UpdateWheelPosition(wheel);
        UpdateRayCast(wheel);
        UpdateSuspension(wheel);
        if (i < mpWheels.GetCount())
            mpWheels[i] = wheel;
    }

    // Every spring has seen the same velocities, and the friction sees what they all leave.
    for (const PSWheel& wheel : mpWheels)
        ApplySuspensionForce(wheel, fDeltaT);
    // The wheels take turns here: the friction of each one changes the velocities that the next
    // one reads.
    for (const PSWheel& wheel : mpWheels) {
        UpdateFriction(wheel, fDeltaT);
        ApplyTransform(wheel);
    }
    GetOwnerObj()->UpdateFrame();
}

void PSVehicleSuspension::UpdateWheelPosition(PSWheel& wheel) const
{
    const BUMatrix& toWorld = static_cast<PSRigidBodyGO*>(mpOwner)->mGOTransform;
    // The offset is added in object space, so it tilts with the vehicle. The suspension length is
    // measured from this raised point, not from the mounting point.
    wheel.mHardPositionWS = toWorld.TransformPoint(wheel.mHardPositionObjS + kvRayStartOffset);
    wheel.mWheelDirectionWS = Normalized(-toWorld.Up());
}

void PSVehicleSuspension::UpdateRayCast(PSWheel& wheel) const
{
    const PSWheelData& data = wheel.mData;
    const float fReach = data.fRadius + data.fRestLength;
    const PSRayIntersectIn in{.origin = wheel.mHardPositionWS,
                              .ray = wheel.mWheelDirectionWS * fReach,
                              .uiObjCollisionFlags = data.uiObjCollisionType,
                              .uiEnvCollideWithFlags = data.uiEnvCollisionType,
                              .hExcludeObj = GetOwnerObj()->GetHandle()};
    PSRayIntersectOut hit;
    const RayIntersectResults_e result = gpRaycastMgrPtr->TestRayIntersection(in, hit);
    // At its rest length the spring has no force. mContactPointWS keeps its old value, which the
    // later stages do not read while pGroundObj is null.
    if (result == kRayIntersectResult_NoCollision) {
        wheel.pGroundObj = nullptr;
        wheel.mfSuspensionLength = data.fRestLength;
        wheel.mContactNormal = -wheel.mWheelDirectionWS;
        wheel.mfSuspensionRelativeVelocity = 0.0f;
        wheel.mfClippedInvContactDotSuspension = 1.0f;
        return;
    }

    wheel.pGroundObj = GetGround(result, hit.uiObjHandle);
    wheel.mContactNormal = hit.normal;
    wheel.mContactPointWS = hit.intersectionPoint;
    // fK is the share of the ray before the hit. With a radius of 0.4 and a rest length of 0.5 the
    // ray is 0.9 long; a hit at 0.8 gives 0.72 - 0.4 = 0.32, so the spring is pressed in by 0.18.
    wheel.mfSuspensionLength = BUMax(hit.fK * fReach - data.fRadius, 0.0f);

    const float fFacing = -Dot(hit.normal, wheel.mWheelDirectionWS);
    const float fRising = Dot(hit.normal, GetVelocityAt(*mpOwner, hit.intersectionPoint));
    // On a slope the speed along the normal is converted to one along the ray. Facing 0.5 and
    // approaching at 1, the rate is -2 and the spring counts double. Facing 0.05, the factor stops
    // at 10 and the rate is 0.
    wheel.mfClippedInvContactDotSuspension = 1.0f / BUMax(fFacing, kfMinFacing);
    wheel.mfSuspensionRelativeVelocity = fFacing > kfMinFacing ? fRising / fFacing : 0.0f;
}

void PSVehicleSuspension::UpdateSuspension(PSWheel& wheel) const
{
    const PSWheelData& data = wheel.mData;
    const float fRate = wheel.mfSuspensionRelativeVelocity;
    const float fSpring = data.fSuspensionStiffness *
                          (data.fRestLength - wheel.mfSuspensionLength) *
                          wheel.mfClippedInvContactDotSuspension;
    const float fDamping =
        fRate < 0.0f ? data.fWheelDampingCompression : data.fWheelDampingRelaxation;
    // Stiffness and damping are per unit of mass. With a stiffness of 20, a compression of 0.18, a
    // factor of 1, a rate of -1 and a damping of 2, the sum is 3.6 + 2 = 5.6, or 5600 for a mass
    // of 1000. The lower limit of 0 keeps the spring from pulling the vehicle down.
    wheel.mfWheelSuspensionForce =
        wheel.pGroundObj ? BUMax((fSpring - fDamping * fRate) * mpOwner->mfMass, 0.0f) : 0.0f;
}

void PSVehicleSuspension::ApplySuspensionForce(const PSWheel& wheel, float fDeltaT) const
{
    const float fForce = BUMin(wheel.mfWheelSuspensionForce, kfMaxSuspensionForce);
    if (fForce > 0.0f)
        mpOwner->ApplyWorldImpulse(wheel.mContactNormal * (fForce * fDeltaT),
                                   wheel.mContactPointWS);
}

void PSVehicleSuspension::UpdateFriction(const PSWheel& wheel, float fDeltaT) const
{
    constexpr float kfMinSqrSlide = 1e-7f;
    if (!wheel.pGroundObj)
        return;

    const BUVector3& vPoint = wheel.mContactPointWS;
    const BUVector3 vRelative =
        GetVelocityAt(*mpOwner, vPoint) - GetVelocityAt(*wheel.pGroundObj, vPoint);
    BUVector3 vAnyTangent, vOtherTangent;
    PSPhysicMgr::PlaneSpace(wheel.mContactNormal, vAnyTangent, vOtherTangent);
    // A slide too slow to give a direction takes any tangent instead, so that vSlide keeps unit
    // length as Lever needs.
    const BUVector3 vSlide =
        NormalizedOr(ProjectOnPlane(vRelative, wheel.mContactNormal), vAnyTangent, kfMinSqrSlide);

    const Lever vehicle(*mpOwner, vPoint, vSlide);
    // The ground's lever points the other way, so the same impulse pushes the two bodies in
    // opposite directions.
    const Lever ground(*wheel.pGroundObj, vPoint, -vSlide);
    const float fInverseMass = vehicle.fInverseMass + ground.fInverseMass;
    // Neither side can be moved, and the division below would be by zero.
    if (fInverseMass <= 0.0f)
        return;
    // Dividing by the inverse mass gives the impulse that would stop the slide at this point;
    // friction and time take a share of it. A friction of 10 over 0.02 seconds takes 0.2, so a
    // slide of 3 falls to 2.4.
    const float fImpulse = -Dot(vRelative, vSlide) / fInverseMass * wheel.mData.fFriction * fDeltaT;
    vehicle.Push(fImpulse);
    ground.Push(fImpulse);
}

void PSVehicleSuspension::ApplyTransform(const PSWheel& wheel) const
{
    BUFrame* pBone = wheel.mbMounted ? GetBone(wheel) : nullptr;
    if (!pBone)
        return;

    GO3dObjBC& obj = *GetOwner3dObj();
    const BUFrame& parent = pBone->mpParent ? *pBone->mpParent : obj.GetFrame();
    const BUVector3 vCenter =
        wheel.mHardPositionWS + wheel.mWheelDirectionWS * wheel.mfSuspensionLength;
    // Only the height in the parent's space is written, so the bone keeps its sideways place and
    // its rotation.
    pBone->GetLocalMat().Trans().y =
        parent.ComputeWorldMat().InvertedAffine().TransformPoint(vCenter).y;
    obj.UpdateHierarchy(static_cast<u32>(pBone - obj.GetBoneFrames().data()));
}
