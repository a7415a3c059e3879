/*
 * Holds two pivots together and adds up to two angular rows, one for the swing and one for the
 * twist. GetNbConstraintRows measures both angles from the bodies' present transforms and stores
 * the flags, world axes and corrections; GetConstraintInfo only turns that state into rows. The
 * bodies and limits must therefore stay unchanged between the two calls, or the rows describe an
 * old pose.
 */
#include "Engine/Physic/Joints/PSConstraintCone.h"

#include "Engine/Physic/Solver/PSSolverConstraint.h"

#include <cmath>

namespace {

// The clamp keeps a w that rounding has taken just past 1 from making acos return NaN. A negative
// w gives more than half a turn.
float GetAngle(const BUQuaternion& q)
{
    return 2.0f * std::acos(BUClamp(q.w, -1.0f, 1.0f));
}

} // namespace

PSConstraintCone::PSConstraintCone(PSRigidBody* pBody, const BUMatrix& frame)
    : PSConstraint(kPSConstraintType_Cone, pBody), mTransform0(frame),
      mTransform1(ToWorld(frame, *pBody))
{
}

PSConstraintCone::PSConstraintCone(PSRigidBody* pBody0, PSRigidBody* pBody1, const BUMatrix& frame0,
                                   const BUMatrix& frame1)
    : PSConstraint(kPSConstraintType_Cone, pBody0, pBody1), mTransform0(frame0), mTransform1(frame1)
{
}

// Puts the softness, bias and relaxation back to their defaults, so set those after this call.
void PSConstraintCone::SetLimit(float fSwingSpan0, float fSwingSpan1, float fTwistSpan)
{
    mfSwingSpan0 = fSwingSpan0;
    mfSwingSpan1 = fSwingSpan1;
    mfTwistSpan = fTwistSpan;
    mfLimitSoftness = 1.0f;
    mfBiasFactor = kfDefaultBiasFactor;
    mfRelaxationFactor = 1.0f;
}

u32 PSConstraintCone::GetNbConstraintRows()
{
    CalculateAngleInfo();
    // Each flag counts as 0 or 1: with only the swing past its limit, 3 + 1 + 0 = 4 rows.
    return kNbLinearRows + mbSolveSwingLimit + mbSolveTwistLimit;
}

void PSConstraintCone::CalculateAngleInfo()
{
    mfSwingCorrection = mfTwistAngle = 0.0f;
    mbSolveSwingLimit = mbSolveTwistLimit = false;

    // The turn between the frames is a twist about the first axis, then a swing of that axis.
    const BUQuaternion qFrame1 = ToWorld(mTransform1, *mpBody1).ToQuat();
    const BUQuaternion qRelative = qFrame1.Conjugate() * ToWorld(mTransform0, *mpBody0).ToQuat();
    const BUQuaternion qSwing = Normalized(
        BUQuaternion::ShortestArcQuat(kvAxisX, Normalized(qRelative.TransformVector(kvAxisX))));

    // While the threshold is above zero, this also keeps GetSwingLimit from dividing by a zero
    // span.
    if (mfSwingSpan0 >= mfFixThreshold && mfSwingSpan1 >= mfFixThreshold)
        TestSwingLimit(qSwing, qFrame1);
    // The relative turn is swing * twist, so the swing's conjugate in front leaves the twist
    // alone. With the twist free, mfTwistAngle stays 0.
    if (mfTwistSpan >= 0.0f)
        TestTwistLimit(Normalized(qSwing.Conjugate() * qRelative), qFrame1);
}

void PSConstraintCone::TestSwingLimit(const BUQuaternion& qSwing, const BUQuaternion& qFrame1)
{
    const float fAngle = GetAngle(qSwing);
    if (fAngle <= kfFloatEpsilon)
        return;
    BUVector3 vAxis = NormalizedOr(qSwing.XYZ(), kvAxisZ);
    const float fLimit = GetSwingLimit(vAxis) * mfLimitSoftness;
    if (fAngle <= fLimit)
        return;

    mbSolveSwingLimit = true;
    mfSwingCorrection = fAngle - fLimit;
    AdjustSwingAxisToUseEllipseNormal(vAxis);
    mSwingAxis = qFrame1.TransformVector(-vAxis);
}

/// The radius of the ellipse for a swing about a unit axis.
float PSConstraintCone::GetSwingLimit(const BUVector3& vAxis) const
{
    // With spans 0.5 and 1.0 and y and z both 0.707, this is 0.5 + 2 = 2.5, a limit of about 0.63.
    // With both spans at 1e30 the squares underflow to 0, which counts as no limit.
    const float fInverseSqr = BUSqr(vAxis.y / mfSwingSpan1) + BUSqr(vAxis.z / mfSwingSpan0);
    return fInverseSqr > 0.0f ? 1.0f / BUFastSqrtf(fInverseSqr) : kfNoLimit;
}

/// The shortest way back into an ellipse does not lead to its centre.
void PSConstraintCone::AdjustSwingAxisToUseEllipseNormal(BUVector3& vAxis) const
{
    if (BUAbs(vAxis.y) > kfFloatEpsilon) {
        // Only the ratio of the spans matters, as the axis is normalized afterwards. Dividing by
        // the longer one keeps both factors at 1 or less, even for a span of 1e30.
        const float fLonger = BUMax(mfSwingSpan0, mfSwingSpan1);
        vAxis.y *= mfSwingSpan0 / fLonger;
        vAxis.z *= mfSwingSpan1 / fLonger;
        vAxis = NormalizedOr(vAxis, kvAxisZ);
    }
}

void PSConstraintCone::TestTwistLimit(BUQuaternion qTwist, const BUQuaternion& qFrame1)
{
    // The short way round.
    if (qTwist.w < 0.0f)
        qTwist = -qTwist;
    // With w no longer negative the angle lies between 0 and pi, and the axis alone tells the
    // direction.
    mfTwistAngle = GetAngle(qTwist);
    const float fLimit = mfTwistSpan * mfLimitSoftness;
    if (mfTwistAngle <= fLimit)
        return;

    mbSolveTwistLimit = true;
    mfTwistCorrection = mfTwistAngle - fLimit;
    mTwistAxis = qFrame1.TransformVector(-NormalizedOr(qTwist.XYZ(), kvAxisX));
}

void PSConstraintCone::GetConstraintInfo(const PSConstraintInfo& info) const
{
    FillLinearRows(info, mTransform0.Trans(), mTransform1.Trans());

    PSSolverConstraint* pRow = info.mpRows + kNbLinearRows;
    const auto addLimitRow = [&](const BUVector3& vAxis, float fCorrection, bool bOneWay) {
        pRow->SetTurnAxis(vAxis * BUSqr(mfRelaxationFactor));
        pRow->mfRHSImpulse = info.mfFps * mfBiasFactor * fCorrection;
        // A lower limit of 0 lets the row push the joint back inside, but not hold it at the
        // limit.
        if (bOneWay)
            pRow->mfLowerLimit = 0.0f;
        ++pRow;
    };
    if (mbSolveSwingLimit)
        addLimitRow(mSwingAxis, mfSwingCorrection, true);
    // A span of 0 locks the twist, so its row must act both ways.
    if (mbSolveTwistLimit)
        addLimitRow(mTwistAxis, mfTwistCorrection, mfTwistSpan > 0.0f);
}
