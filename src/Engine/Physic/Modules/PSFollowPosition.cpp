/*
 * Steers an object's body through its velocities instead of placing it. PreUpdate works both out
 * anew from the current pose, so whatever held the body back in one step is made up for in the
 * next.
 */
#include "Engine/Physic/Modules/PSFollowPosition.h"

#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"

// The size comes from the caller's record, so GetParams writes no more than the old layout into a
// record that states the old size.
u32 PSFollowPosition::GetSize(const void* pRecord)
{
    constexpr u32 kOldSize = sizeof(PSFollowPositionParamsOld);
    return GetStatedSize(pRecord) == kOldSize ? kOldSize : sizeof(PSFollowPositionParams);
}

void PSFollowPosition::SetParams(const void* pRecord)
{
    const PSFollowPositionParams params = Read(pRecord, GetSize(pRecord));
    // One value that is not finite rejects the whole record, and the former target stays.
    if (!IsFinite(params.vTargetPosition) || !IsFinite(params.vTargetAt))
        return;
    mParams = params;
    mParams.vTargetAt.Normalize();
}

BUVector3 PSFollowPosition::GetTurnRate(float fDeltaT) const
{
    const BUMatrix& current = GetOwnerObj()->GetFrame().GetLocalMat();
    BUMatrix target = current;
    target.MakeOrthoNormal(&current.Up(), &mParams.vTargetAt, nullptr);
    const BUQuaternion qTurn = GOGetUnitAxes(current).ToQuat().Conjugate() * target.ToQuat();
    // Spread over the frame, not the step: with two steps of 1/60 s, the turn takes 1/30 s.
    return ANAnimationKF::MoveByAnimGetAngularVelocity(qTurn, GetFrameTime(fDeltaT));
}

void PSFollowPosition::PreUpdate(float fDeltaT)
{
    if (mpOwner->GetBodyType() != kBodyType_RigidBodyGO)
        return;
    auto& body = static_cast<PSRigidBodyGO&>(*mpOwner);
    const float fStep = body.muiFlags & kPhysicFlag_IgnoreTimeScale
                            ? fDeltaT
                            : fDeltaT * gpEngineMgrPtr->mfTimeScale;
    // A time scale of 0 would otherwise divide by zero below.
    if (fStep <= 0.0f)
        return;

    body.muiFlags |= kPhysicFlag_Placed;
    if (mParams.vTargetAt != kvZero)
        body.mAngularVelocity = GetTurnRate(fDeltaT);
    PSRequestUtils::QuickSetLinearVelocity(
        &body, (mParams.vTargetPosition - body.mGOTransform.Trans()) / fStep);
}
