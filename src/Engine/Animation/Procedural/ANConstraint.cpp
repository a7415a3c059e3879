/*
 * Limits how far a bone that is aimed at a target may swing and twist. A cone comes from the
 * hierarchy's constraint group or is handed in ready, and Add widens one cone by another.
 * ComputeRotation passes one ANConstraintUpdate through its steps, whose order matters: when the
 * at axis is aimed, twist is limited before swing; when the cone axis is aimed, swing is limited
 * first and the at axis is derived from the result. The swing limit is an ellipse of half-angles
 * around the bone's axis, and the outcome is a world matrix.
 */
#include "Engine/Animation/Procedural/ANConstraint.h"

#include "BaseUtils/Math/BUQuaternion.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZHierarchy.h"

#include <cmath>

namespace {

/// A cone this wide or wider is limited without the section through it.
constexpr float kfWideCone = 1.4137167f;
// In radians, like the twist tolerance: slack that keeps rounding from making an axis that already
// lies at its limit count as past it.
constexpr float kfSpanTolerance = 0.001f;
constexpr float kfTwistTolerance = 0.01f;
// The least height of the section above the bone. At height 0 the section would shrink to a point,
// and no direction could be measured in it.
constexpr float kfMinHeight = 0.001f;

// Rounding can take the dot product of two unit vectors slightly past 1, where acos gives NaN; the
// clamp turns that into an angle of 0 or π.
float SafeAcos(float f)
{
    return std::acos(BUClamp(f, -1.0f, 1.0f));
}

BUVector3 Row(const BUMatrix& m, u32 uiRow)
{
    return BUVector3(m.Row(uiRow));
}

} // namespace

// Set-up

bool ANConstraint::Init(ANAnimationHandler& handler, BoneID uiBone, u32 uiGroup, bool bAutoAxis)
{
    const RZHierarchy* pHierarchy = handler.GetObj().GetInstanceInfo().pHierarchy;
    if (!pHierarchy || uiGroup == 0xFFFFFFFF ||
        uiGroup >= pHierarchy->mpConstraintGroups.GetCount())
        return false;
    const RZConstraintGroup& group = pHierarchy->mpConstraintGroups[uiGroup];
    // The first constraint that names the bone decides, and later ones are not looked at. False
    // means that the group has none for it.
    for (const RZConstraint& constraint : group.GetConstraints()) {
        if (constraint.constraintInfo.uiBone != uiBone)
            continue;
        const u32 uiType = constraint.constraintInfo.uiType;
        // A type with several of these bits set counts as the first that matches, so cone goes
        // before hinge. Only a cone has data copied.
        if (uiType & CMConstraint::kType_Cone) {
            muiConstraintFlag = kFlag_Cone;
            mCone.Init(handler, constraint, uiBone, bAutoAxis);
        } else if (uiType & CMConstraint::kType_Hinge) {
            muiConstraintFlag = kFlag_Hinge;
        } else if (uiType & 0x1) {
            muiConstraintFlag = kFlag_Other;
        }
        return true;
    }
    return false;
}

// Takes a ready cone as it is, with no look into the hierarchy, so it cannot fail.
bool ANConstraint::Init(ANAnimationHandler&, const ANConstraintCone& cone)
{
    mCone = cone;
    muiConstraintFlag = kFlag_Cone;
    return true;
}

void ANConstraintCone::Init(ANAnimationHandler& handler, const RZConstraint& constraint,
                            BoneID uiBone, bool bAutoAxis)
{
    // Y unless the child bone lies along another axis. Z is never the cone's axis, because
    // ComputeRotation keeps row 2 of its matrix for the at axis.
    muiAxis = 1;
    if (bAutoAxis) {
        const BoneID uiChild = ANUtils::FindChild(handler, uiBone, 0xFFFFFFFF);
        if (uiChild != kBoneIDNone) {
            const u32 uiAxis = ANUtils::FindAxisInChildDirection(handler, uiBone, uiChild);
            // A cone about the at axis is one about Y.
            muiAxis = uiAxis == 2 ? 1 : uiAxis;
        }
    }
    const CMConstraintCone& cone = constraint.type.cone;
    // The resource holds the full swing from side to side, while the code here measures from the
    // axis: a span of 1.0 allows 0.5 either way. The twist span is not halved, as ComputeTwist
    // applies it to each side.
    mfSwingSpan1 = 0.5f * cone.fSwingSpan1;
    mfSwingSpan2 = 0.5f * cone.fSwingSpan2;
    mfTwistSpan = cone.fTwistSpan;
    mfSwingSpanMin = BUMin(mfSwingSpan1, mfSwingSpan2);
}

// Sums the spans of two cones about the same axis. A cone with no twist and no first swing span
// counts as empty and takes over the other's axis; otherwise a different axis is refused and
// nothing changes.
bool ANConstraintCone::Add(const ANConstraintCone& other)
{
    if (mfTwistSpan != 0.0f || mfSwingSpan1 != 0.0f) {
        if (muiAxis != other.muiAxis)
            return false;
    } else {
        muiAxis = other.muiAxis;
    }
    mfSwingSpan1 += other.mfSwingSpan1;
    mfSwingSpan2 += other.mfSwingSpan2;
    mfTwistSpan += other.mfTwistSpan;
    mfSwingSpanMin = BUMin(mfSwingSpan1, mfSwingSpan2);
    return true;
}

// The cone's edge

void ANConstraintCone::GetPointForAngle(float fAngle, BUVector3& vPoint, float fLength) const
{
    // The ellipse's radius at φ: half-angle mfSwingSpan2 at 0 and mfSwingSpan1 at π/2.
    const float fCos = std::cos(fAngle);
    // The radius is an angle, the tilt away from the cone's axis. With mfSwingSpan1 = 0.5,
    // mfSwingSpan2 = 1.0 and φ = π/4, fTan2 is 1 and fV is 2 / (1 + 4) = 0.4, so the tilt is about
    // 0.63. Near π/2 the tangent grows without bound, so mfSwingSpan1 is taken directly there.
    const float fSin = std::sin(fAngle);
    float fRadius = mfSwingSpan1;
    if (std::fabs(fCos) > kfFloatEpsilon) {
        const float fTan2 = (fSin / fCos) * (fSin / fCos);
        const float fV = (1.0f + fTan2) / (1.0f / (mfSwingSpan2 * mfSwingSpan2) +
                                           fTan2 / (mfSwingSpan1 * mfSwingSpan1));
        fRadius = std::fabs(fV) < kfFloatEpsilon ? 0.0f : std::sqrt(fV);
    }
    // The edge is built around X, by tilting a vector of fLength about an axis in the YZ plane;
    // for a cone about Y the whole is then turned from X to Y. The point is in the bone's model
    // space, and callers transform it.
    BUQuaternion q = BUQuaternion::FromAxisAngle({0.0f, fCos, -fSin}, fRadius);
    const BUVector3 vBase{fLength, 0.0f, 0.0f};
    if (muiAxis == 1)
        q = BUQuaternion::ShortestArcQuat(kvAxisX, kvAxisY) * q;
    vPoint = q.TransformVector(vBase);
}

float ANConstraintCone::ConeAngle(const BUMatrix& model, const BUVector3& vAxis) const
{
    return SafeAcos(Dot(Row(model, muiAxis), vAxis));
}

// The turn

void ANConstraintCone::ComputeRotation(ANAnimationHandler& handler, ANProcTargetInfo& target,
                                       ANConstraintUpdate& update, bool bRotateAt) const
{
    const BUMatrix& model = target.GetBoneModelMatWS(handler);
    const BUVector3 vAxis = Row(model, muiAxis);
    update.uiConeAxis = muiAxis;
    update.uiRotationAxis = muiAxis == 0 ? 1 : 0;
    // A target at the bone's own origin gives no direction, so the bone's axis stands in for it.
    const BUVector3 vWanted = NormalizedOr(target.mvTargetWS - model.Trans(), vAxis, 0.0f);
    if (!bRotateAt) {
        update.vWantedConeAxis = vWanted;
        ComputeConeNoAt(model, target.mvTargetWS, update);
        // Has to follow the cone step, as it reads both the limited cone axis and fConeAngle.
        FindTwist(model, update);
    } else {
        update.vWantedAt = vWanted;
        ComputeTwist(model, update);
        // The side is square to the bone's axis and the wanted at, so the cross of at and side is
        // the bone's axis less its part along at: the axis tilts no further than at demands.
        const BUVector3 vSide =
            NormalizedOr(Cross(vAxis, update.vWantedAt), Row(model, update.uiRotationAxis), 0.0f);
        update.vWantedConeAxis = NormalizedOr(Cross(update.vWantedAt, vSide), vAxis, 0.0f);
        ComputeCone(model, update);
        // The cone step may have moved the cone axis, so at is rebuilt square to it; the matrix
        // rows would not be orthogonal otherwise.
        update.vWantedAt = NormalizedOr(Cross(vSide, update.vWantedConeAxis), vWanted, 0.0f);
    }
    const BUVector3 vThird = Cross(update.vWantedConeAxis, update.vWantedAt);
    update.matWorld[2] = BUMatrixLine(update.vWantedAt, 0.0f);
    update.matWorld[update.uiConeAxis] = BUMatrixLine(update.vWantedConeAxis, 0.0f);
    update.matWorld[update.uiRotationAxis] = BUMatrixLine(vThird, 0.0f);
    update.matWorld[3] = BUMatrixLine(target.GetBoneMatWS(handler).Trans(), 1.0f);
}

void ANConstraintCone::ComputeCone(const BUMatrix& model, ANConstraintUpdate& update) const
{
    update.fConeAngle = ConeAngle(model, update.vWantedConeAxis);
    // Within the narrower half-angle an axis is inside the ellipse whichever way it leans, so it
    // stays. Past that, it is put on the ellipse's edge on the side toward which it leans.
    if (update.fConeAngle < mfSwingSpanMin + kfSpanTolerance)
        return;
    const BUVector3 vAxis = Row(model, muiAxis);
    const BUVector3 vZ = Row(model, 2);
    const BUVector3 vAcross = NormalizedOr(ProjectOnPlane(update.vWantedConeAxis, vAxis), vZ, 0.0f);
    // The edge point at π ± θ lies on the side of the axis toward which the wanted axis leans;
    // θ alone cannot tell the two sides apart, the turn from Z to it about the axis can.
    const float fTheta = SafeAcos(Dot(vAcross, vZ));
    // GetPointForAngle leans away from Z at 0 and toward Z at π, hence the offset. For a cone
    // about X, a lean toward Y has θ = π/2 and a positive cross, which gives 3π/2, the edge point
    // on the Y side.
    const float fPhi = Dot(Cross(vAcross, vZ), vAxis) >= 0.0f ? kfPi + fTheta : kfPi - fTheta;
    BUVector3 vPoint;
    GetPointForAngle(fPhi, vPoint, 1.0f);
    update.vWantedConeAxis =
        NormalizedOr(model.TransformPoint(vPoint) - model.Trans(), vAxis, 0.0f);
    update.fConeAngle = ConeAngle(model, update.vWantedConeAxis);
}

void ANConstraintCone::ComputeConeNoAt(const BUMatrix& model, const BUVector3& vTargetIn,
                                       ANConstraintUpdate& update) const
{
    update.fConeAngle = ConeAngle(model, update.vWantedConeAxis);
    if (update.fConeAngle < mfSwingSpanMin + kfSpanTolerance)
        return;
    const BUVector3 vAxis = Row(model, muiAxis);
    const BUVector3 vOrigin = model.Trans();
    // A section's radius grows with the tangent of the half-angle, about 6.3 times the height at
    // this limit and without bound toward π/2. A wide cone is therefore not cut: the axis is laid
    // into the plane across the bone's axis.
    if (BUMax(mfSwingSpan1, mfSwingSpan2) >= kfWideCone) {
        update.vWantedConeAxis =
            NormalizedOr(ProjectOnPlane(update.vWantedConeAxis, vAxis), vAxis, 0.0f);
        update.fConeAngle = ConeAngle(model, update.vWantedConeAxis);
        return;
    }
    // A section of the cone at the target's height above the bone, along its axis.
    const BUVector3 vNormal = NormalizedOr(vAxis, kvAxisY, 0.0f);
    BUVector3 vTarget = vTargetIn;
    float fHeight = Dot(vNormal, vTarget) - Dot(vNormal, vOrigin);
    // A target level with the bone or behind it is lifted along the axis until the section lies in
    // front. One at height -0.5 moves by 0.501, to 0.001, and keeps its offset to the side.
    if (fHeight < kfMinHeight) {
        vTarget += vNormal * (kfMinHeight - fHeight);
        fHeight = kfMinHeight;
    }
    const BUVector3 vCentre = vOrigin + vAxis * fHeight;
    const float fCentreHeight = Dot(vNormal, vCentre - vOrigin);
    // Stretches the ray through an edge point until it meets the plane of the section. The divisor
    // stays above 0 because the wide cones have returned already.
    auto onSection = [&](float fAngle) {
        BUVector3 vPoint;
        GetPointForAngle(fAngle, vPoint, fHeight);
        const BUVector3 vRay = model.TransformPoint(vPoint) - vOrigin;
        return vOrigin + vRay * (fCentreHeight / Dot(vNormal, vRay));
    };
    const BUVector3 vA = NormalizedOr(onSection(0.0f) - vCentre, kvAxisX, 0.0f);
    const BUVector3 vB = NormalizedOr(onSection(0.5f * kfPi) - vCentre, kvAxisZ, 0.0f);
    const BUVector3 vW = NormalizedOr(vTarget - vCentre, vA, 0.0f);
    // The angle is measured in the section, from the edge point at 0, and the edge point at π/2
    // gives its sign. A target straight toward vB gives π/2, and one straight away from it -π/2.
    const float fTheta = SafeAcos(Dot(vA, vW));
    const float fPhi = Dot(vB, vW) > 0.0f ? fTheta : -fTheta;
    update.vWantedConeAxis = NormalizedOr(onSection(fPhi) - vOrigin, vAxis, 0.0f);
    update.fConeAngle = ConeAngle(model, update.vWantedConeAxis);
}

// Splits the wanted at into its part along the bone's axis and a unit direction across it. The
// angle returned has no sign; ComputeTwist finds the side from vAcross and adds vAlong back.
float ANConstraintCone::TestTwist(const BUMatrix& model, const ANConstraintUpdate& update,
                                  BUVector3& vAcross, BUVector3& vAlong) const
{
    const BUVector3 vAxis = Row(model, muiAxis);
    vAlong = vAxis * Dot(update.vWantedAt, vAxis);
    vAcross = NormalizedOr(update.vWantedAt - vAlong, Row(model, 2), 0.0f);
    // Measured from the rest at axis over the whole half turn: a target behind the bone has
    // turned it far, not little.
    return SafeAcos(Dot(vAcross, Row(model, 2)));
}

void ANConstraintCone::ComputeTwist(const BUMatrix& model, ANConstraintUpdate& update) const
{
    BUVector3 vAcross;
    BUVector3 vAlong;
    const float fTwist = TestTwist(model, update, vAcross, vAlong);
    // Holds the twist that the target asks for, and is not lowered when the limit cuts in.
    update.fTargetTwistAngle = fTwist;
    if (fTwist <= mfTwistSpan + kfTwistTolerance)
        return;
    const BUVector3 vAxis = Row(model, muiAxis);
    const BUVector3 vZ = Row(model, 2);
    // Restores the sign: with a span of 0.5, a wanted twist of 1.2 about the axis becomes 0.5, and
    // one of -1.2 becomes -0.5.
    const float fSpan = Dot(Cross(vAcross, vZ), vAxis) < 0.0f ? mfTwistSpan : -mfTwistSpan;
    const BUVector3 vPlanar = vZ * std::cos(fSpan) + Cross(vAxis, vZ) * std::sin(fSpan);
    // Adding the part along the axis keeps at leaning toward the target's side, which is what the
    // cone step then turns into swing.
    update.vWantedAt = NormalizedOr(vPlanar + vAlong, vZ, 0.0f);
}

void ANConstraintCone::FindTwist(const BUMatrix& model, ANConstraintUpdate& update) const
{
    const BUVector3 vRotation = Row(model, update.uiRotationAxis);
    const BUVector3 vFallback = Row(model, 2);
    if (update.fConeAngle <= kfSpanTolerance) {
        update.vWantedAt = NormalizedOr(Cross(update.vWantedConeAxis, vRotation), vFallback, 0.0f);
        return;
    }
    // Dropping the part along the rotation axis does not change the direction of the cross below,
    // which is square to the wanted cone axis either way. It shows when that axis runs along the
    // rotation axis, where nothing is left and Z stands in.
    const BUVector3 vAcross =
        NormalizedOr(ProjectOnPlane(update.vWantedConeAxis, vRotation), vFallback, 0.0f);
    update.vWantedAt = NormalizedOr(Cross(vAcross, vRotation), vFallback, 0.0f);
}

// For a hinge or another kind nothing is computed, and the update keeps what the caller put in it.
void ANConstraint::ComputeRotation(ANAnimationHandler& handler, ANProcTargetInfo& target,
                                   ANConstraintUpdate& update, bool bRotateAt) const
{
    if (muiConstraintFlag & kFlag_Cone)
        mCone.ComputeRotation(handler, target, update, bRotateAt);
}
