/*
 * Plays a keyframed animation with an additive factor that can fade over time. SetAddFade records
 * the target and timing, and Update then advances the fade before the base class plays the keys. A
 * positive fade duration is what marks a fade as running, and the queries at the end rely on it
 * too.
 */
#include "Engine/Animation/AnimType/ANAnimationKFAdd.h"

#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"

void ANAnimationKFAdd::SetAddFade(const AnimFade& fade, ANAnimCue& /*cue*/)
{
    mFadeInfo.fFadeTarget = fade.fFadeTarget;
    if (fade.fFadeDuration > 0.0f && fade.fFadeTarget != mfAddFactor) {
        mFadeInfo.fFadeTime = 0.0f;
        mFadeInfo.fFadeDuration = fade.fFadeDuration;
        // The given duration is then for a full change of 1: 2 s from 0.25 to 0.75 takes 1 s.
        if (fade.uiFadeFlags & kBlenderFade_AddDurationByDistance)
            mFadeInfo.fFadeDuration *= BUAbs(mfAddFactor - fade.fFadeTarget);
    } else {
        // No time to fade in: the factor is there at once.
        mFadeInfo.fFadeDuration = 0.0f;
        mFadeInfo.fFadeTime = 0.0f;
        mfAddFactor = ANValidation::ValidateAdditiveFactor(fade.fFadeTarget, mfAddFactor);
    }
    muiAnimAddFlags = fade.uiFadeFlags;
}

bool ANAnimationKFAdd::UdateFade(ANAnimationHandler& /*handler*/, ANAnimBuffer& buffer,
                                 float fDeltaT)
{
    if (!(mFadeInfo.fFadeDuration > 0.0f))
        return false;

    mFadeInfo.fFadeTime += fDeltaT;
    if (mFadeInfo.fFadeTime >= mFadeInfo.fFadeDuration) {
        buffer.fAdditiveFactor = ANFade::ClampFactor(mFadeInfo.fFadeTarget);
        // Cleared before the return test below, which takes a positive duration as a fade still
        // running.
        mFadeInfo.fFadeDuration = 0.0f;
        mFadeInfo.fFadeTime = 0.0f;
    } else {
        // s = u²(3 − 2u), u the part of the fade gone by. Each step eases from where the factor
        // stands, so that the fade starts where the last one left it.
        const float fU =
            1.0f - (mFadeInfo.fFadeDuration - mFadeInfo.fFadeTime) / mFadeInfo.fFadeDuration;
        // A quarter of the way, u = 0.25 gives s = 0.15625.
        const float fS = fU * fU * (3.0f - 2.0f * fU);
        buffer.fAdditiveFactor = mfAddFactor + (mFadeInfo.fFadeTarget - mfAddFactor) * fS;
    }
    mfAddFactor = ANValidation::ValidateAdditiveFactor(buffer.fAdditiveFactor, mfAddFactor);
    // A fade that rises from 0 may still give 0 on its first step, so a running fade never stops
    // the slot.
    return buffer.fAdditiveFactor == 0.0f && (muiAnimAddFlags & kBlenderFade_AddStopAtZero) &&
           !(mFadeInfo.fFadeDuration > 0.0f);
}

bool ANAnimationKFAdd::Update(ANAnimationHandler& handler, ANUpdateNode& node)
{
    if (UdateFade(handler, *node.mpBuffer, node.mfDeltaT)) {
        Stop(handler);
        return false;
    }
    if (!ANAnimationKF::Update(handler, node))
        return false;
    // Without a running fade UdateFade leaves the buffer untouched, so the factor is written here
    // on each update.
    node.mpBuffer->fAdditiveFactor = mfAddFactor;
    return true;
}

bool ANAnimationKFAdd::IsFadingToStop() const
{
    return mFadeInfo.fFadeDuration > 0.0f && (muiAnimAddFlags & kBlenderFade_AddStopAtZero) &&
           mFadeInfo.fFadeTarget == 0.0f;
}

float ANAnimationKFAdd::GetDuration() const
{
    const float fDuration = ANAnimationKF::GetDuration();
    // Capped by the fade's whole length, not by the time it has left.
    return IsFadingToStop() ? BUMin(fDuration, mFadeInfo.fFadeDuration) : fDuration;
}

float ANAnimationKFAdd::WillFinish(float fDeltaT, bool& bWillFinish) const
{
    bWillFinish = IsFadingToStop() && mFadeInfo.fFadeTime + fDeltaT > mFadeInfo.fFadeDuration;
    return ANAnimationKF::GetDuration();
}
