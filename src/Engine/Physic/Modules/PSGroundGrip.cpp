/*
 * Bends the velocity of a body towards the slope under it, by no more than its grip allows in one
 * step. Update passes over contacts without points and ground that is too steep, and writes the
 * new velocity straight into the body. It returns false on every path, so the solver still handles
 * the contact.
 */
#include "Engine/Physic/Modules/PSGroundGrip.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Collision/PSEnvMapColTri.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

// Ground may slope up to about 53 degrees, whose cosine is 0.6.
constexpr float kfMinGroundNormalY = 0.6f;

/// The velocity along the ground, with half of the speed that went into the ground given back.
BUVector3 GetSlide(const BUVector3& vVelocity, const BUVector3& vNormal)
{
    constexpr float kfMinSlide = 1e-4f;

    // On flat ground (3, -4, 0) slides at 3 out of a full speed of 5, and comes out as (4, 0, 0).
    // A straight drop has no direction to slide in, so it gains nothing.
    BUVector3 vSlide = ProjectOnPlane(vVelocity, vNormal);
    const float fSlide = Length(vSlide);
    return fSlide > kfMinSlide ? vSlide.SetLength(Lerp(fSlide, Length(vVelocity), 0.5f)) : vSlide;
}

} // namespace

bool PSGroundGrip::Update(PSManifold* pManifold, float fDeltaT, u32&)
{
    if (pManifold->GetPoints().empty())
        return false;
    GOGameObj& obj = *GetOwnerObj();
    const BUVector3 vUp = obj.GetFrame().ComputeWorldMat().Up();
    const PSManifoldPoint& point = *pManifold->GetPoints()[pManifold->GetBestContactPoint(vUp)];
    if (point.mNormal.y < kfMinGroundNormalY)
        return false;

    // Noted before the grip test, so that contact with the ground shows even with the grip off.
    muiLastUpdate = gpPhysicMgrPtr->muiFrameCount;
    if (mParams.uiFlags & PSGroundGripParams::kFlag_NoGrip)
        return false;

    float fGrip = mParams.fGripFactor * fDeltaT;
    // Friction can only weaken the grip: a factor of 30 over 1/60 s with friction 0.5 allows a
    // change of 0.25.
    if (point.mpColMaterial)
        fGrip *= BUMin(point.mpColMaterial->fFriction, 1.0f);

    BUVector3& vVelocity = mpOwner->mLinearVelocity;
    BUVector3 vChange = GetSlide(vVelocity, point.mNormal) - vVelocity;
    if (Length(vChange) > fGrip)
        vChange.SetLength(fGrip);
    vVelocity += vChange;

    // The yaw that it aims for is 0, and only a negative limit excludes that.
    if (const float fYaw = mParams.fRotGripFactor * fGrip; fYaw < 0.0f)
        obj.GetFrame().GetLocalMat().Rotate(kvAxisY, fYaw);
    obj.UpdateFrame();
    return false;
}

void PSGroundGrip::DoAction(u32 uiAction, void* pData)
{
    if (uiAction == kGroundGripAction_GetPlatformVelocity && pData)
        *static_cast<BUVector3*>(pData) = kvZero;
}
