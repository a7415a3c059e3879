/*
 * Each step measures how far the object moved in its ground plane, turns a start or a stop into an
 * impulse, and plays the directional animations that match it through a fade in, a steady part and
 * a fade out. ComputeInertia drives this: UpdateDisplacement finds the impulse, UpdateImpulse
 * scales it and accepts or refuses it, and ChooseAnimFromImpulse picks the slots. A nonzero
 * mvCurrentImpulse means that one is playing, and until its fade out ends a further impulse only
 * raises the playing speed.
 */
#include "Engine/Animation/Procedural/ANProceduralAutoAddInertia.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZHAnim.h"

#include <cmath>

namespace {

/// Less than this a step is no move.
constexpr float kfLeastMove = 0.01f;
// Compared after the scaling for a steady run, so a step shorter than this can still pass at the
// end of a long run.
constexpr float kfLeastImpulse = 0.05f;
// Cosine of the angle between two steps: 0.98 is about 11.5 degrees, and a wider turn counts as a
// change of direction.
constexpr float kfSameDirection = 0.98f;
constexpr float kfLeastPart = 0.01f;
constexpr u32 kSteadyFrames = 10;

// An exact comparison is enough because a step that is too short is set to kvZero itself, not left
// as a small value.
bool IsZero(const BUVector3& v)
{
    return v == kvZero;
}

} // namespace

ANProcedural* ANProceduralAutoAddInertia::Make(ANAnimationHandler&, AnimCueParams*, u32)
{
    return new ANProceduralAutoAddInertia;
}

void ANProceduralAutoAddInertia::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams,
                                          u32 uiCount)
{
    const auto& record = *static_cast<const AnimCueProcAutoAddInertia*>(pParams);
    muiAAFlags = record.uiAAFlags;
    // Goes straight to ANProcedural, past the auto-additive PlayProc, which would read this record
    // as its own type.
    ANProcedural::PlayProc(handler, pParams, uiCount);
    for (u32 i = 0; i < kSlots; ++i)
        if (!AddAnim(handler, i, record.pAnimKFAddHandles[i]))
            return;
    mvPreviousDisp = mvStopImpulse = mvCurrentImpulse = kvZero;
    muiAAStatus = {};
    muiFramesInTheSameDirection = 0;
    muiMainAnim = muiSecondaryAnim = kAANAutoAddAnimDir_Count;
    mfFadeTime = mfFadeDuration = 0.0f;
    mfSpeed = 1.0f;
    // A step of no time stores the motion the object already has as the previous one. With the
    // start flag set, an object that is already moving begins its impulse here.
    ComputeInertia(handler, 0.0f);
}

// Compares this step with the previous one, where zero means standing. A start pushes against the
// new motion; a stop pushes along the last motion, one update late. For steps of 0.05, 0 and 0
// with both flags set, the first returns 0.05 against the move, the second only stores the stop,
// and the third returns 0.05 along the old move.
float ANProceduralAutoAddInertia::UpdateDisplacement(ANAnimationHandler& handler, float,
                                                     BUVector3& vImpulse)
{
    GO3dObjBC& obj = handler.GetObj();
    const PSRigidBodyGO* pBody = obj.GetPhysic();
    float fLength = 0.0f;
    // The step since the last physics step, in the ground plane.
    BUVector3 d = kvZero;
    if (pBody) {
        const BUMatrix& frame = obj.GetFrame().mLocalMat;
        const BUVector3 up = Normalized(frame.Up());
        const BUVector3 vStep = frame.Trans() - pBody->mOldGOPosition;
        // Removing the part along the object's up axis keeps falls, jumps and lifts from counting
        // as motion.
        d = vStep - up * Dot(vStep, up);
        if (Length(d) < kfLeastMove)
            d = kvZero;
    }
    if (!IsZero(mvPreviousDisp)) {
        mvStopImpulse = kvZero;
        // The stop is only stored here. If the object moves again in the next update the stored
        // impulse is dropped, so a halt of a single update gives none. The run count is left
        // alone, because UpdateImpulse scales the stop by it.
        if (IsZero(d)) {
            if (muiAAFlags & kAnimAutoAddInertia_ImpulseOnStop)
                mvStopImpulse = mvPreviousDisp;
        } else if (DirectionChanging(handler, d)) {
            // A turn keeps a quarter of the run, rounded down: 22 steady frames become 5.
            muiFramesInTheSameDirection /= 4;
        } else {
            ++muiFramesInTheSameDirection;
        }
    } else {
        if (IsZero(d)) {
            vImpulse = mvStopImpulse;
            fLength = Length(mvStopImpulse);
        } else if (muiAAFlags & kAnimAutoAddInertia_ImpulseOnStart) {
            vImpulse = -d;
            fLength = Length(d);
        }
        mvStopImpulse = kvZero;
    }
    mvPreviousDisp = d;
    return fLength;
}

bool ANProceduralAutoAddInertia::DirectionChanging(ANAnimationHandler&,
                                                   const BUVector3& vDisp) const
{
    return Dot(Normalized(vDisp), Normalized(mvPreviousDisp)) <= kfSameDirection;
}

bool ANProceduralAutoAddInertia::UpdateImpulse(ANAnimationHandler&, float, const BUVector3& vIn)
{
    // A run of more than 10 frames strengthens the impulse in proportion: after 25 frames a step
    // of 0.04 becomes 0.1 and passes the threshold that it would otherwise miss.
    BUVector3 v = vIn;
    if (muiFramesInTheSameDirection > kSteadyFrames)
        v = v * (static_cast<float>(muiFramesInTheSameDirection) / kSteadyFrames);
    const float fLength = Length(v);
    if (fLength < kfLeastImpulse)
        return false;
    // The result stays just above length 1, so ChooseAnimFromImpulse still clamps each part.
    if (fLength > 1.0f)
        v = v * (1.0f / (fLength - 0.001f));
    muiFramesInTheSameDirection = 0;
    // The new impulse is dropped while one plays, but each one adds to the speed, which returns to
    // 1 when the fade out ends.
    if (!IsZero(mvCurrentImpulse)) {
        mfSpeed += sfSpeedIncrement;
        return false;
    }
    mvCurrentImpulse = v;
    return true;
}

// Projects the impulse on the object's forward and right axes; the larger part becomes the main
// animation, and forward wins a tie. Parts of 0.6 forward and -0.3 right give At at 0.6 and Left
// at 0.3. On true the main one is a real direction, while the secondary may be none; on false the
// factors are not written.
bool ANProceduralAutoAddInertia::ChooseAnimFromImpulse(
    ANAnimationHandler& handler, const BUVector3& v, AANAutoAddAnimDir_e& eMain,
    AANAutoAddAnimDir_e& eSecondary, float& fMainFactor, float& fSecondaryFactor) const
{
    const BUMatrix& frame = handler.GetObj().GetFrame().mLocalMat;
    const float a = BUClampF(Dot(v, Normalized(frame.At())), -1.0f, 1.0f);
    const float r = BUClampF(Dot(v, Normalized(frame.Right())), -1.0f, 1.0f);
    const AANAutoAddAnimDir_e eForward = a > kfLeastPart    ? kAANAutoAddAnimDir_At
                                         : a < -kfLeastPart ? kAANAutoAddAnimDir_Back
                                                            : kAANAutoAddAnimDir_Count;
    const AANAutoAddAnimDir_e eSide = r > kfLeastPart    ? kAANAutoAddAnimDir_Right
                                      : r < -kfLeastPart ? kAANAutoAddAnimDir_Left
                                                         : kAANAutoAddAnimDir_Count;
    if (eForward == kAANAutoAddAnimDir_Count && eSide == kAANAutoAddAnimDir_Count) {
        eMain = eSecondary = kAANAutoAddAnimDir_Count;
        return false;
    }
    const bool bForwardMain = std::fabs(a) >= std::fabs(r);
    eMain = bForwardMain ? eForward : eSide;
    eSecondary = bForwardMain ? eSide : eForward;
    fMainFactor = bForwardMain ? std::fabs(a) : std::fabs(r);
    fSecondaryFactor = bForwardMain ? std::fabs(r) : std::fabs(a);
    return true;
}

bool ANProceduralAutoAddInertia::ComputeInertia(ANAnimationHandler& handler, float fDeltaT)
{
    BUVector3 vImpulse = kvZero;
    const float m = UpdateDisplacement(handler, fDeltaT, vImpulse);
    if (m > 0.0f && UpdateImpulse(handler, fDeltaT, vImpulse)) {
        mfFadeTime = mfFadeDuration = 0.0f;
        muiAAStatus &= ~(kAANStatus_FadingIn | kAANStatus_FadingOut);
        float fMain = 0.0f;
        float fSecondary = 0.0f;
        if (!ChooseAnimFromImpulse(handler, mvCurrentImpulse, muiMainAnim, muiSecondaryAnim, fMain,
                                   fSecondary)) {
            // Clearing the impulse lets a later one start; left set, it would make UpdateImpulse
            // refuse them all.
            mvCurrentImpulse = kvZero;
            return false;
        }
        mfFadeDuration = sfInitDuration;
        muiAAStatus |= kAANStatus_Impulse | kAANStatus_FadingIn;
        // The slot keeps its animation and restarts at time 0 with the new weight.
        mpAAInfo[muiMainAnim] = {mpAAInfo[muiMainAnim].pAnimRes, fMain, 0.0f};
        if (muiSecondaryAnim != kAANAutoAddAnimDir_Count)
            mpAAInfo[muiSecondaryAnim] = {mpAAInfo[muiSecondaryAnim].pAnimRes, fSecondary, 0.0f};
    }
    if (muiMainAnim == kAANAutoAddAnimDir_Count)
        return false;

    // The speed scales the fades together with the animations, so they stay in step.
    const float fStep = fDeltaT * mfSpeed;
    ANProcAAInfo& main = mpAAInfo[muiMainAnim];
    const float fPrevious = main.fCurrentTime;
    main.fCurrentTime += fStep;
    if (muiAAStatus & kAANStatus_FadingIn) {
        mfFadeTime += fStep;
        if (mfFadeTime > mfFadeDuration) {
            mfFadeTime = mfFadeDuration = 0.0f;
            muiAAStatus &= ~kAANStatus_FadingIn;
        }
    } else if (muiAAStatus & kAANStatus_FadingOut) {
        mfFadeTime += fStep;
        if (mfFadeTime > mfFadeDuration) {
            muiFramesInTheSameDirection = 0;
            mfFadeTime = mfFadeDuration = 0.0f;
            muiMainAnim = kAANAutoAddAnimDir_Count;
            mvCurrentImpulse = kvZero;
            muiAAStatus &= ~(kAANStatus_Impulse | kAANStatus_FadingOut);
            mfSpeed = 1.0f;
            return false;
        }
    } else {
        const float fDuration = main.pAnimRes ? main.pAnimRes->mAnimInfo.fDuration : 0.0f;
        // The fade out lasts for what is left of the main animation, counted from before this
        // step. With a duration of 1.0, a previous time of 0.92 and a step of 0.02, it starts at
        // 0.02 of 0.08. This is reached only after the fade in has ended.
        if (fPrevious + sfEndDuration >= fDuration) {
            muiAAStatus |= kAANStatus_FadingOut;
            mfFadeTime = fStep;
            mfFadeDuration = fDuration - fPrevious;
        }
    }
    if (muiSecondaryAnim != kAANAutoAddAnimDir_Count)
        mpAAInfo[muiSecondaryAnim].fCurrentTime += fStep;
    return true;
}
