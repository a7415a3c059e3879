/*
 * Drives a body to and fro on the line between Pos0 and Pos1, speeding up and slowing down for
 * equal times. SetParams stores the record and has PlanLeg work out the timing, on which PreUpdate
 * and GetDistanceOnLeg rely. PreUpdate advances fCurTime, turns it into a place on the leg, and
 * sets the velocity that reaches this place in one step, so a body pushed off its path is brought
 * back.
 */
#include "Engine/Physic/Modules/PSWave.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/Physic/Bodies/PSRigidBody.h"

#include <cmath>

void PSWave::SetParams(const void* pRecord)
{
    const PSWaveParams params = Read(pRecord);
    if (!IsFinite(params.Pos0) || !IsFinite(params.Pos1) || !IsFinite(params.fMaxSpeed) ||
        !IsFinite(params.fAccelTime) || !IsFinite(params.fCurTime))
        return;

    mParams = params;
    PlanLeg();
    if (mParams.fCurTime > mfWaveTime) {
        mParams.fCurTime = 0.0f;
        mParams.uiDir ^= PSWaveParams::kDir_Forward;
    }
}

void PSWave::PlanLeg()
{
    // These are references, so the plan corrects the stored parameters themselves.
    float& fSpeed = mParams.fMaxSpeed;
    float& fAccelTime = mParams.fAccelTime;
    mfDist = Distance(mParams.Pos0, mParams.Pos1);
    mfWaveTime = 0.0f;
    if (mfDist <= 0.0f || fSpeed <= 0.0f)
        return;

    fAccelTime = BUMax(fAccelTime, 0.0f);
    mfAccel = fAccelTime > 0.0f ? fSpeed / fAccelTime : 0.0f;
    mfAccelDep = 0.5f * fSpeed * fAccelTime;
    // For a distance of 4, a speed of 4 and 4 seconds of acceleration, speeding up would take 8,
    // more than half the way. The plan becomes 2 seconds up to a speed of 2 and 2 seconds down.
    if (mfAccelDep > 0.5f * mfDist) {
        // There is no room to reach the full speed.
        fAccelTime = BUFastSqrtf(mfDist / mfAccel);
        fSpeed = mfAccel * fAccelTime;
        mfAccelDep = 0.5f * mfDist;
    }
    mfWaveTime = 2.0f * fAccelTime + (mfDist - 2.0f * mfAccelDep) / fSpeed;
}

float PSWave::GetDistanceOnLeg() const
{
    const float fTime = mParams.fCurTime;
    if (fTime < mParams.fAccelTime)
        return 0.5f * mfAccel * BUSqr(fTime);
    // Slowing down mirrors speeding up, measured back from the end of the leg.
    if (fTime >= mfWaveTime - mParams.fAccelTime)
        return mfDist - 0.5f * mfAccel * BUSqr(mfWaveTime - fTime);
    return mParams.fMaxSpeed * (fTime - mParams.fAccelTime) + mfAccelDep;
}

void PSWave::PreUpdate(float fDeltaT)
{
    const float fStep = fDeltaT * gpEngineMgrPtr->mfTimeScale;
    if (!(mParams.uiFlags & PSWaveParams::kFlag_Running) || fStep <= 0.0f)
        return;

    float fShare = 0.0f;
    if (mfWaveTime > 0.0f) {
        mParams.fCurTime += fStep;
        if (mParams.fCurTime > mfWaveTime) {
            // Each leg that the step finishes turns the body round once.
            const float fLegs = std::ceil(mParams.fCurTime / mfWaveTime) - 1.0f;
            // At 13 seconds with legs of 6, two legs are done, 1 second is left and the direction
            // stays. At exactly 12, one is done and the body stands at the end of the next.
            mParams.fCurTime = BUClamp(mParams.fCurTime - fLegs * mfWaveTime, 0.0f, mfWaveTime);
            if (std::fmod(fLegs, 2.0f) != 0.0f)
                mParams.uiDir ^= PSWaveParams::kDir_Forward;
        }
        fShare = GetDistanceOnLeg() / mfDist;
    }

    const BUVector3 vTarget = mParams.uiDir == PSWaveParams::kDir_Forward
                                  ? Lerp(mParams.Pos0, mParams.Pos1, fShare)
                                  : Lerp(mParams.Pos1, mParams.Pos0, fShare);
    mpOwner->mLinearVelocity = (vTarget - mpOwner->mTransform.Trans()) / fStep;
    mpOwner->Wake();
}
