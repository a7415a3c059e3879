/*
 * Holds the pivots together with three rows, keeps the hinge axes parallel with two more, and adds
 * a sixth while the angle is at or past a limit. GetNbConstraintRows stores the angle, the
 * correction and the limit flag, which GetConstraintInfo then reads, so bodies and limits must not
 * change in between. The stored angle carries mfReferenceSign, and FillLimitRow applies the sign
 * again to get back to turns of body 0 about its own axis.
 */
#include "Engine/Physic/Joints/PSConstraintHinge.h"

#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/Solver/PSSolverConstraint.h"

namespace {

constexpr u32 kNbAlignmentRows = 2;

float FastAtan2(float fY, float fX)
{
    constexpr float kfEighthTurn = 0.25f * kfPi;
    const float fAbsY = BUAbs(fY);
    // Past this test both divisors below are above zero. For y = 1 and x = 2 the result is pi/4 *
    // (1 - 1/3), about 0.52, where the true angle is 0.46.
    if (fAbsY + BUAbs(fX) == 0.0f)
        return 0.0f;
    const float fAngle = fX >= 0.0f ? kfEighthTurn * (1.0f - (fX - fAbsY) / (fX + fAbsY))
                                    : kfEighthTurn * (3.0f - (fX + fAbsY) / (fAbsY - fX));
    return fY < 0.0f ? -fAngle : fAngle;
}

} // namespace

PSConstraintHinge::PSConstraintHinge(PSRigidBody* pBody, const BUMatrix& frame,
                                     bool bUseReferenceFrame0)
    : PSConstraint(kPSConstraintType_Hinge, pBody), mTransform0(frame),
      mTransform1(ToWorld(frame, *pBody)), mfReferenceSign(bUseReferenceFrame0 ? -1.0f : 1.0f)
{
}

PSConstraintHinge::PSConstraintHinge(PSRigidBody* pBody0, PSRigidBody* pBody1,
                                     const BUMatrix& frame0, const BUMatrix& frame1,
                                     bool bUseReferenceFrame0)
    : PSConstraint(kPSConstraintType_Hinge, pBody0, pBody1), mTransform0(frame0),
      mTransform1(frame1), mfReferenceSign(bUseReferenceFrame0 ? -1.0f : 1.0f)
{
}

// Overwrites the bias and relaxation factors too, so set those afterwards.
void PSConstraintHinge::SetLimit(float fLower, float fUpper)
{
    mfLowerLimit = fLower;
    mfUpperLimit = fUpper;
    mfBiasFactor = kfDefaultBiasFactor;
    mfRelaxationFactor = 1.0f;
}

float PSConstraintHinge::GetHingeAngle() const
{
    const BUMatrix frame0 = ToWorld(mTransform0, *mpBody0);
    const BUVector3 vUp1 = ToWorld(mTransform1, *mpBody1).Up();
    // If frame 0 is a quarter turn on from frame 1, the up axis of frame 1 lies along its right
    // axis, which gives (1, 0) and so pi/2.
    return mfReferenceSign * FastAtan2(Dot(vUp1, frame0.Right()), Dot(vUp1, frame0.Up()));
}

void PSConstraintHinge::TestLimit()
{
    mfHingeAngle = GetHingeAngle();
    // Touching a limit already counts. With limits of -0.5 and 0.5, an angle of 0.6 gives a
    // correction of -0.1. The angle stays within -pi to pi, so an upper limit above pi is never
    // reached.
    mbSolveLimit = mfLowerLimit <= mfUpperLimit &&
                   (mfHingeAngle <= mfLowerLimit || mfHingeAngle >= mfUpperLimit);
    mfCorrection =
        mbSolveLimit ? BUClamp(mfHingeAngle, mfLowerLimit, mfUpperLimit) - mfHingeAngle : 0.0f;
}

u32 PSConstraintHinge::GetNbConstraintRows()
{
    TestLimit();
    return kNbLinearRows + kNbAlignmentRows + mbSolveLimit;
}

void PSConstraintHinge::GetConstraintInfo(const PSConstraintInfo& info) const
{
    FillLinearRows(info, mTransform0.Trans(), mTransform1.Trans());

    const float fErrorRate = info.mfFps * info.mfErp;
    const BUMatrix frame0 = ToWorld(mTransform0, *mpBody0);
    // The turn that would bring axis 0 onto axis 1, as long as the sine of the tilt. It is
    // perpendicular to the hinge axis, so two rows cover it.
    const BUVector3 vTilt = Cross(frame0.At(), ToWorld(mTransform1, *mpBody1).At());
    PSSolverConstraint* pRow = info.mpRows + kNbLinearRows;
    for (u32 uiAxis = 0; uiAxis < kNbAlignmentRows; ++uiAxis, ++pRow) {
        pRow->SetTurnAxis(frame0.Axis(uiAxis));
        pRow->mfRHSImpulse = fErrorRate * Dot(vTilt, frame0.Axis(uiAxis));
    }
    if (mbSolveLimit)
        FillLimitRow(*pRow, frame0.At(), fErrorRate);
}

void PSConstraintHinge::FillLimitRow(PSSolverConstraint& row, const BUVector3& vAxis,
                                     float fErrorRate) const
{
    // Judged by the limit, since a hinge that rests exactly on one has no error to tell by.
    const bool bPushesForward = (mfHingeAngle <= mfLowerLimit) == (mfReferenceSign > 0.0f);
    row.SetTurnAxis(vAxis);
    // Equal limits keep both bounds, so that the row holds the hinge either way. Otherwise the
    // bound against the push becomes 0, and the limit cannot pull.
    if (mfLowerLimit != mfUpperLimit)
        (bPushesForward ? row.mfLowerLimit : row.mfUpperLimit) = 0.0f;

    float fSpeed = fErrorRate * mfCorrection * mfReferenceSign;
    if (mfRelaxationFactor > 0.0f) {
        const float fBounce =
            -mfRelaxationFactor * Dot(mpBody0->mAngularVelocity - mpBody1->mAngularVelocity, vAxis);
        // The stronger of the two wins. Pushing forward with a correction of 0.5 against a
        // relative speed of -2, the bounce of 2 is taken, and a bias of 0.3 makes it 0.6.
        fSpeed = bPushesForward ? BUMax(fSpeed, fBounce) : BUMin(fSpeed, fBounce);
    }
    row.mfRHSImpulse = fSpeed * mfBiasFactor;
}
