// How a rigid body moves through one step, and how it comes to rest.

#include "Engine/Physic/Bodies/PSRigidBody.h"

#include "Engine/GameObj/GOGameObj.h"

namespace {

/// The turn that an angular velocity makes in a step: at most a whole one.
BUQuaternion GetStepRotation(const BUVector3& vAngular, float fDeltaT)
{
    constexpr float kfSmallSpeed = 1e-4f;

    const float fSpeed = Length(vAngular);
    // A quaternion holds half the angle. Speed 2 over a step of 0.5 turns by 1 radian, so w is
    // cos(0.5), about 0.878, and the vector part has length sin(0.5), about 0.479.
    const BUSinCos half(0.5f * BUMin(fSpeed * fDeltaT, kfTwoPi));

    // The series of sin(speed * t / 2) / speed spares the division by almost nothing.
    const float fScale = fSpeed < kfSmallSpeed
                             ? 0.5f * fDeltaT - fDeltaT * BUSqr(fDeltaT * fSpeed) / 48.0f
                             : half.fSin / fSpeed;
    return {vAngular * fScale, half.fCos};
}

} // namespace

bool PSRigidBody::IsCarriedByParent() const
{
    // Such a body gets its place from its parent through PostSynchroTransform, so gravity and
    // integration leave it out. A limb never counts as carried.
    return miBodyType == kBodyType_RigidBodyGO && mpRigidBodyOwner && mpRigidBodyOwner->GetParent();
}

void PSRigidBody::ApplyBodyWorldImpulse(const BUVector3& vImpulse, const BUVector3& vOffset)
{
    ApplyWorldImpulse(vImpulse);
    // The offset is the lever arm: (1, 0, 0) with an impulse of (0, 2, 0) gives an angular impulse
    // of (0, 0, 2) before the factor and the inertia apply.
    mAngularVelocity +=
        mWorldInverseInertia.TransformVector(Cross(vOffset, vImpulse) * mfAngularFactor);
}

void PSRigidBody::RigidBodyApplyAndIntegrateForces(float fDeltaT, float fTimeScale)
{
    if (IsRigidBodyStatic() || mColModel.muiNbPrims == 0)
        return;
    if (IsAwake() && !IsCarriedByParent())
        AddExternalForces(fTimeScale);
    if (fTimeScale >= kfMinTimeScale)
        UpdateVelocity(fDeltaT * fTimeScale);
}

void PSRigidBody::AddExternalForces(float fTimeScale)
{
    if (fTimeScale >= kfMinTimeScale) {
        ApplyGravity();
        mForce += mAdditionalForce;
        mTorque += mAdditionalTorque;
    }
    // Cleared even when time almost stands still, so that forces added during a pause do not pile
    // up and act all at once afterwards.
    mAdditionalForce = mAdditionalTorque = kvZero;
}

// Forces come first, then a limb's spin limit, then damping. At a step of 1/60 the limit is about
// 94 radians per second.
void PSRigidBody::UpdateVelocity(float fDeltaT)
{
    mLinearVelocity += mForce * (fDeltaT * mfInverseMass);
    if (mTorque != kvZero)
        mAngularVelocity += mWorldInverseInertia.TransformVector(mTorque * fDeltaT);

    // A limb that turned more than a quarter in a step would get past its joint's limits.
    if (miBodyType == kBodyType_RigidBodyPrim && Length(mAngularVelocity) * fDeltaT > kfHalfPi)
        mAngularVelocity.SetLength(kfHalfPi / fDeltaT);

    // The damping factors apply once per call, whatever fDeltaT is.
    mLinearVelocity *= mfFixedLinearDamping;
    mAngularVelocity *= mfFixedAngularDamping;
}

bool PSRigidBody::IntegrateTransform(const BUMatrix& from, const BUVector3& vLinear,
                                     const BUVector3& vAngular, float fDeltaT,
                                     BUMatrix& result) const
{
    constexpr float kfMinSqrSpeed = 1e-6f;

    // UpdateNewTransform passes the same matrix as `from` and `result`, so the code below reads
    // only `result`.
    result = from;
    const float fSqrSpin = SqrLength(vAngular);
    // The limit is squared: both speeds must be under 0.001 for the body to count as still.
    if (SqrLength(vLinear) < kfMinSqrSpeed && fSqrSpin < kfMinSqrSpeed)
        return false;

    if (fSqrSpin > 0.0f) {
        // The step's turn stands on the left because the angular velocity is in world space.
        const BUQuaternion qTurned = GetStepRotation(vAngular, fDeltaT) * GetRotation(result);
        // Normalizing keeps rounding errors from building up over many steps. The new axes have
        // unit length, hence the scaling below.
        result.SetAxes(BUMatrix3::Rotation(Normalized(qTurned)));
        if (muiFlags & kPhysicFlag_Scaled)
            ScaleAxes(result, mTransformScale);
    }
    result.Trans() += vLinear * fDeltaT;
    return true;
}

void PSRigidBody::UpdateNewTransform(float fDeltaT)
{
    if (IsCarriedByParent())
        return;

    // Copied first, since the integration overwrites mTransform in place.
    const BUVector3 vFrom = mTransform.Trans();
    // RigidBodyUpdateTransform tests this flag before it derives mGOTransform.
    if (IntegrateTransform(mTransform, mLinearVelocity, mAngularVelocity, fDeltaT, mTransform))
        muiBodyFlags |= kBodyFlag_Moved;
    // The sphere just follows the translation, until the precalculation poses the model again.
    mColModel.mWorldBSphere.mOrigin += mTransform.Trans() - vFrom;
    muiFlags |= kPhysicFlag_NeedsPrecalc;
}

void PSRigidBody::UpdateDeactivation(float fDeltaT, float fTimeScale)
{
    if (IsSleeping() || mActivationState == kPSActivationState_AlwaysActive)
        return;
    // Both speeds must be low; one that is not wakes the body. The timer runs in scaled time, so a
    // step of 0.02 at half speed adds 0.01. UpdateActivationState compares it with
    // mfDeactivationTime.
    if (SqrLength(mLinearVelocity) < fTimeScale * mfSqLinVelActivityThreshold &&
        SqrLength(mAngularVelocity) < fTimeScale * mfSqAngVelActivityThreshold)
        mfInactiveTime += fDeltaT * fTimeScale;
    else
        Wake();
}
