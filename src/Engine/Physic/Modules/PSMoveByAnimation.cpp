/*
 * Turns the root motion that an animation handler holds into the linear and angular velocity of
 * the owner body, before the body moves. PreUpdate takes one of two paths: FollowRootMotion while
 * the handler reports root motion, or GiveResidual when it does not. Both end in Drive, which
 * writes the velocities and wakes the body. The ResidualGiven flag in mParams links the two:
 * giving sets it and following clears it, so one residual goes out for each pause in the motion.
 */
#include "Engine/Physic/Modules/PSMoveByAnimation.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"

u32 PSMoveByAnimation::GetSize(const void* pRecord)
{
    constexpr u32 kSize = sizeof(PSMoveByAnimationParams);
    // A stated size other than the full one is read as the shorter record, which ends before
    // vAngularAdditionalVel. SetParams then leaves the fields past that at their defaults, and
    // GetParams does not write them.
    return GetStatedSize(pRecord) == kSize
               ? kSize
               : offsetof(PSMoveByAnimationParams, vAngularAdditionalVel);
}

void PSMoveByAnimation::SetParams(const void* pRecord)
{
    const PSMoveByAnimationParams params = Read(pRecord, GetSize(pRecord));
    // One component that is not finite rejects the whole record, and the earlier parameters stay
    // in force.
    for (const BUVector3& v :
         {params.vAdditionalVel, params.vMulVelocity, params.vResidualLinearVel,
          params.vResidualAngularVel, params.vAngularAdditionalVel, params.vAngularMulVelocity}) {
        if (!IsFinite(v))
            return;
    }
    mParams = params;
}

void PSMoveByAnimation::PreUpdate(float fDeltaT)
{
    const GO3dObjBC* pObj = GetOwner3dObj();
    ANAnimationHandler* pHandler = pObj ? pObj->mpAnimationHandler : nullptr;
    if (!IsEnabled() || !pHandler || fDeltaT <= 0.0f)
        return;

    if (pHandler->muiTreeFlags & kTreeFlag_HasRootMotion) {
        pHandler->muiTreeFlags |= kTreeFlag_RootMotionConsumed;
        FollowRootMotion(pHandler->mMoveByAnim, GetFrameTime(fDeltaT));
    } else if (!(mParams.uiFlags & kMoveByAnimFlag_ResidualGiven)) {
        GiveResidual();
    }
}

void PSMoveByAnimation::FollowRootMotion(const ANMoveByAnimDisplacements& motion, float fFrameTime)
{
    mParams.uiFlags &= ~kMoveByAnimFlag_ResidualGiven;
    const BUMatrix& toWorld = static_cast<PSRigidBodyGO*>(mpOwner)->mGOTransform;

    const BUVector3 vLocal = motion.vLinearDisplacement / fFrameTime;
    // With the flag the multiplier scales along the object's axes, before the rotation; without
    // it, along the world's axes, after it.
    const BUVector3 vLinear = mParams.uiFlags & kMoveByAnimFlag_LocalMultiplier
                                  ? toWorld.TransformVector(Mul(vLocal, mParams.vMulVelocity))
                                  : Mul(toWorld.TransformVector(vLocal), mParams.vMulVelocity);
    const BUVector3 vAngular = toWorld.TransformVector(
        ANAnimationKF::MoveByAnimGetAngularVelocity(motion.qAngularDisplacement, fFrameTime));
    Drive(vLinear + mParams.vAdditionalVel,
          Mul(vAngular, mParams.vAngularMulVelocity) + mParams.vAngularAdditionalVel, vLocal);
}

void PSMoveByAnimation::GiveResidual()
{
    mParams.uiFlags |= kMoveByAnimFlag_ResidualGiven;
    Drive(mParams.vResidualLinearVel, mParams.vResidualAngularVel, mParams.vResidualLinearVel);
    mParams.vResidualLinearVel = mParams.vResidualAngularVel = kvZero;
}

void PSMoveByAnimation::Drive(BUVector3 vLinear, const BUVector3& vAngular,
                              const BUVector3& vAnimated)
{
    constexpr float kfNoMotion = 1e-6f;
    constexpr u32 kFlagsPerAxis = 2;

    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        // Each axis has two rule bits, so the shift brings its pair down to the places of X's: by
        // 2 for Y and by 4 for Z.
        const u32 uiRules = mParams.uiFlags >> (kFlagsPerAxis * uiAxis);
        if ((uiRules & kMoveByAnimFlag_KeepX) ||
            ((uiRules & kMoveByAnimFlag_KeepXIfNone) && BUAbs(vAnimated[uiAxis]) < kfNoMotion))
            vLinear[uiAxis] = mpOwner->mLinearVelocity[uiAxis];
    }
    mpOwner->mLinearVelocity = vLinear;
    mpOwner->mAngularVelocity = vAngular;
    mpOwner->Wake();
}
