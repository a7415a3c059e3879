// Turns joints and contacts into the solver's rows.

#include "Engine/Physic/Solver/PSConstraintSolver.h"

#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

constexpr s16 kFixedBodyId = 0;

/// No impulse changes the speed of the heavier body by more than this.
constexpr float kfImpulseCapPerMass = 50.0f;

// The share of an error that one step removes.
constexpr float kfJointErp = 0.2f;
constexpr float kfContactErp = 0.2f;
constexpr float kfUprightOnStaticErp = 0.9f;

/// An older contact is at rest, and does not bounce.
constexpr u32 kMaxBouncingLifetime = 2;

constexpr float kfMinSqrSlidingSpeed = 1e-7f;

float GetTimeScale(const PSRigidBody& body0, const PSRigidBody& body1)
{
    return BUMax(body0.mfRBCurrentFrameTimeScale, body1.mfRBCurrentFrameTimeScale);
}

PSSolverVelocity GetVelocity(const PSRigidBody& body)
{
    return {body.mLinearVelocity, body.mAngularVelocity};
}

/// For two bodies of which neither may be pushed: both just stop moving into the other.
void StopApproach(const PSManifold& manifold)
{
    constexpr float kfRestingSpeed = 1e-4f;
    PSRigidBody& body0 = *manifold.mpBody0;
    PSRigidBody& body1 = *manifold.mpBody1;
    const u32 uiBest = manifold.GetBestContactPoint(body0.mTransform.At());
    const BUVector3& vNormal = manifold.mpContactPoints[uiBest]->mNormal;
    if (Dot(body0.mLinearVelocity, vNormal) < kfRestingSpeed)
        body0.mLinearVelocity = ProjectOnPlane(body0.mLinearVelocity, vNormal);
    if (body1.mpRigidBodyOwner && Dot(body1.mLinearVelocity, vNormal) > kfRestingSpeed)
        body1.mLinearVelocity = ProjectOnPlane(body1.mLinearVelocity, vNormal);
}

/// The directions in which a contact's friction acts: against its sliding, or any two across its
/// normal where it hardly slides, in which case both are written.
void GetFrictionDirections(const BUVector3& vNormal, PSSolverLanes vRelativeVelocity,
                           BUVector3& vDir1, BUVector3& vDir2)
{
    const PSSolverLanes vLaneNormal = ToLanes(vNormal);
    const BUVector3 vSliding =
        FromLanes(vRelativeVelocity - vLaneNormal * Broadcast(Dot(vRelativeVelocity, vLaneNormal)));
    if (SqrLength(vSliding) > kfMinSqrSlidingSpeed)
        vDir1 = Normalized(vSliding);
    else
        PSPhysicMgr::PlaneSpace(vNormal, vDir1, vDir2);
}

} // namespace

/// One body as a joint or a manifold sees it.
struct PSConstraintSolver::Side {
    /// The spin that a unit of impulse about an axis gives it.
    [[nodiscard]] BUVector3 GetSpin(const BUVector3& vAxis) const
    {
        return inverseInertia.TransformVector(vAxis) * body.mfAngularFactor;
    }

    /// Completes a row whose axes are set, all but its target.
    static void Connect(PSSolverConstraint& row, const Side& side0, const Side& side1)
    {
        row.miSolverBodyId0 = side0.iId;
        row.miSolverBodyId1 = side1.iId;
        row.mfInverseMass0 = side0.fInverseMass;
        row.mfInverseMass1 = side1.fInverseMass;
        row.mAngularComponent0 = side0.GetSpin(row.mRelPos0CrossNormal);
        row.mAngularComponent1 = side1.GetSpin(row.mRelPos1CrossNormal);
    }

    /// The spin that a unit of impulse about an axis gives it, in lanes.
    [[nodiscard]] PSSolverLanes GetSpin(PSSolverLanes vAxis) const
    {
        return TransformVector(laneInverseInertia, vAxis) * Broadcast(body.mfAngularFactor);
    }

    [[nodiscard]] PSSolverLanes GetArm(PSSolverLanes vPoint) const { return vPoint - vOrigin; }

    /// Its speed at a point at the end of an arm from its centre.
    [[nodiscard]] PSSolverLanes GetVelocityAt(PSSolverLanes vArm) const
    {
        return vLinearVelocity + Cross(vAngularVelocity, vArm);
    }

    /// Makes a row along a direction at a contact, with the arms from each body's centre to its
    /// side of the contact. If neither body can move so, it has no effect.
    static PSSolverLaneRow ConnectAt(PSSolverLanes vDirection, PSSolverLanes vArm0,
                                     PSSolverLanes vArm1, float fFriction, const Side& side0,
                                     const Side& side1)
    {
        const PSSolverLanes vAxis0 = Cross(vArm0, vDirection);
        const PSSolverLanes vAxis1 = Cross(vArm1, -vDirection);
        const PSSolverLanes vSpin0 = side0.GetSpin(vAxis0);
        const PSSolverLanes vSpin1 = side1.GetSpin(vAxis1);
        const float fResponse =
            side0.fInverseMass + Dot(vAxis0, vSpin0) + side1.fInverseMass + Dot(vAxis1, vSpin1);
        // The rest as a row starts out.
        const PSSolverConstraint blank;
        return {.vNormal = vDirection,
                .vRelPos0CrossNormal = vAxis0,
                .vRelPos1CrossNormal = vAxis1,
                .vAngularComponent0 = vSpin0,
                .vAngularComponent1 = vSpin1,
                .fInverseMass0 = side0.fInverseMass,
                .fInverseMass1 = side1.fInverseMass,
                .fJacobianDiagInverse = GetInverseResponse(fResponse),
                .fCFM = blank.mfCFM,
                .fRHSImpulse = blank.mfRHSImpulse,
                .fLowerLimit = blank.mfLowerLimit,
                .fUpperLimit = blank.mfUpperLimit,
                .fAppliedImpulse = blank.mfAppliedImpulse,
                .fRHSPenetration = blank.mfRHSPenetration,
                .fAppliedPushImpulse = blank.mfAppliedPushImpulse,
                .fFriction = fFriction,
                .uiBody0 = static_cast<u16>(side0.iId),
                .uiBody1 = static_cast<u16>(side1.iId)};
    }

    /// The impulse for a unit of relative speed, from the relative speed that a unit of impulse
    /// gives.
    static float GetInverseResponse(float fResponse)
    {
        constexpr float kfMinResponse = 1e-30f;
        return fResponse > kfMinResponse ? 1.0f / fResponse : 0.0f;
    }

    /// Takes the relative speed that a unit of impulse gives.
    static void SetResponse(PSSolverConstraint& row, float fResponse)
    {
        row.mfJacobianDiagInverse = GetInverseResponse(fResponse);
    }

    const PSRigidBody& body;
    s16 iId;
    float fInverseMass;
    BUMatrix3 inverseInertia;

    // The same in lanes, for the contacts' rows.
    PSSolverLaneMatrix laneInverseInertia = ToLanes(inverseInertia);
    PSSolverLanes vOrigin = ToLanes(body.mTransform.Trans());
    PSSolverLanes vLinearVelocity = ToLanes(body.mLinearVelocity);
    PSSolverLanes vAngularVelocity = ToLanes(body.mAngularVelocity);
};

s16 PSConstraintSolver::GetSolverBodyId(PSRigidBody& body)
{
    if (body.miSolverBodyId >= 0)
        return static_cast<s16>(body.miSolverBodyId);
    if (!body.mpRigidBodyOwner || (body.muiFlags & kPhysicFlag_Static) || body.IsImmovable())
        return kFixedBodyId;

    body.miSolverBodyId = static_cast<int>(mpBuilding->mpSolverBodies.GetCount());
    mpBuilding->mpSolverBodies.Append(
        {.mfAngularFactor = body.mfAngularFactor,
         .mfInverseMass = body.mfInverseMass,
         .mpBody = &body,
         .mfUpperLimit = kfImpulseCapPerMass * (1.0f / body.mfInverseMass)});
    return static_cast<s16>(body.miSolverBodyId);
}

PSConstraintSolver::Side PSConstraintSolver::MakeSide(const PSRigidBody& body, s16 iId,
                                                      bool bImmovable) const
{
    if (bImmovable || iId == kFixedBodyId)
        return {body, iId, 0.0f, BUMatrix3::Diagonal(kvZero)};
    return {body, iId, mpBuilding->mpSolverBodies[iId].mfInverseMass, body.mWorldInverseInertia};
}

PSConstraintSolver::Side PSConstraintSolver::MakeJointSide(const PSRigidBody& body, s16 iId) const
{
    // A joint weighs a body that does not yield as though it might turn, which softens its rows.
    return {body, iId, mpBuilding->mpSolverBodies[iId].mfInverseMass, body.mWorldInverseInertia};
}

float PSConstraintSolver::GetImpulseCap(s16 iId0, s16 iId1) const
{
    const auto getCap = [this](s16 iId) {
        const float fInverseMass = mpBuilding->mpSolverBodies[iId].mfInverseMass;
        return fInverseMass != 0.0f ? kfImpulseCapPerMass / fInverseMass : 0.0f;
    };
    return BUMax(getCap(iId0), getCap(iId1));
}

void PSConstraintSolver::InitConstraint(PSConstraint& joint, float fDeltaT)
{
    const u32 uiFirstRow = mpBuilding->mpNonContactConstraints.GetCount();
    for (u32 i = joint.GetNbConstraintRows(); i > 0; --i)
        mpBuilding->mpNonContactConstraints.Append();
    const std::span<PSSolverConstraint> rows =
        mpBuilding->mpNonContactConstraints.Span().subspan(uiFirstRow);

    PSRigidBody& body0 = *joint.mpBody0;
    PSRigidBody& body1 = *joint.mpBody1;
    const Side side0 = MakeJointSide(body0, GetSolverBodyId(body0));
    const Side side1 = MakeJointSide(body1, GetSolverBodyId(body1));
    joint.GetConstraintInfo({GetTimeScale(body0, body1) / fDeltaT, kfJointErp, rows.data()});

    const float fCap = GetImpulseCap(side0.iId, side1.iId);
    const auto getResponse = [](const Side& side, const BUVector3& vLinear,
                                const BUVector3& vTurn) {
        return side.fInverseMass * SqrLength(vLinear) +
               Dot(vTurn, side.inverseInertia.TransformVector(vTurn));
    };
    for (PSSolverConstraint& row : rows) {
        Side::Connect(row, side0, side1);
        Side::SetResponse(row, getResponse(side0, row.mNormal, row.mRelPos0CrossNormal) +
                                   getResponse(side1, row.mNormal, row.mRelPos1CrossNormal));
        // The body that stands for what does not yield is shared by every row, and never turns.
        if (side0.iId == kFixedBodyId)
            row.mAngularComponent0 = kvZero;
        if (side1.iId == kFixedBodyId)
            row.mAngularComponent1 = kvZero;
        // Never above what the joint asked for: at a hinge's upper stop the joint allows no
        // positive impulse, and with the cap alone the stop would hold the hinge there as glue.
        row.mfUpperLimit = BUMin(row.mfUpperLimit, fCap);
        row.mfRHSImpulse =
            (row.mfRHSImpulse - row.GetSpeed(GetVelocity(body0), GetVelocity(body1))) *
            row.mfJacobianDiagInverse;
    }
}

void PSConstraintSolver::InitManifold(PSManifold& manifold, float fDeltaT, float fWarmFactor)
{
    PSRigidBody& body0 = *manifold.mpBody0;
    PSRigidBody& body1 = *manifold.mpBody1;
    if ((body0.muiFlags & body1.muiFlags & kPhysicFlag_Static) || manifold.GetPoints().empty())
        return;

    const s16 iId0 = GetSolverBodyId(body0);
    const s16 iId1 = GetSolverBodyId(body1);
    u32 uiFlags = 0;
    const bool bVetoed0 = body0.RigidBodyCollisionUpdate(&manifold, fDeltaT, uiFlags);
    const bool bVetoed1 = body1.RigidBodyCollisionUpdate(&manifold, fDeltaT, uiFlags);
    if (bVetoed0 || bVetoed1 || manifold.GetPoints().empty())
        return;

    // A light body under a heavy one must be able to carry it. The body that stands for all that
    // does not yield takes the cap too where it comes first, and so lends it to all its contacts.
    const float fCap = GetImpulseCap(iId0, iId1);
    const auto raiseCap = [&](s16 iId) {
        float& fUpperLimit = mpBuilding->mpSolverBodies[iId].mfUpperLimit;
        fUpperLimit = BUMax(fUpperLimit, fCap);
    };
    raiseCap(iId0);
    if (iId1 != kFixedBodyId)
        raiseCap(iId1);

    const bool bHeld0 = uiFlags & kContactResponse_Body0Immovable;
    const bool bHeld1 = uiFlags & kContactResponse_Body1Immovable;
    if (bHeld0 && (bHeld1 || !body1.mpRigidBodyOwner)) {
        StopApproach(manifold);
        return;
    }

    const Side side0 = MakeSide(body0, iId0, bHeld0 || body0.IsImmovable());
    const Side side1 = MakeSide(body1, iId1, bHeld1 || body1.IsImmovable());
    const bool bUprightOnStatic =
        !(body0.muiFlags & kPhysicFlag_Rotates) && (body1.muiFlags & kPhysicFlag_Static);
    const float fCorrectionRate = (bUprightOnStatic ? kfUprightOnStaticErp : kfContactErp) *
                                  GetTimeScale(body0, body1) / fDeltaT;
    for (PSManifoldPoint* pPoint : manifold.GetPoints()) {
        if (pPoint->mfDistance <= manifold.mfContactProcessingThreshold) {
            mpBuilding->muiNbContactPoints += manifold.muiNbPointContacts;
            AddContactConstraint(*pPoint, side0, side1, fCorrectionRate, fWarmFactor);
        }
    }
}

void PSConstraintSolver::AddContactConstraint(PSManifoldPoint& point, const Side& side0,
                                              const Side& side1, float fCorrectionRate,
                                              float fWarmFactor)
{
    const PSSolverLanes vNormal = ToLanes(point.mNormal);
    const PSSolverLanes vArm0 = side0.GetArm(ToLanes(point.mWorldPoint0));
    const PSSolverLanes vArm1 = side1.GetArm(ToLanes(point.mWorldPoint1));
    const PSSolverLanes vRelativeVelocity = side0.GetVelocityAt(vArm0) - side1.GetVelocityAt(vArm1);

    // The friction's row is made beside the contact's: each is a long chain of products, with a
    // root and quotients in it, and neither waits on the other, so that the processor works on
    // both at once. It is kept only with the contact's, and the point learns its directions then.
    BUVector3 vFrictionDir1 = point.mLateralFrictionDir1;
    BUVector3 vFrictionDir2 = point.mLateralFrictionDir2;
    GetFrictionDirections(point.mNormal, vRelativeVelocity, vFrictionDir1, vFrictionDir2);
    PSSolverLaneRow row =
        Side::ConnectAt(vNormal, vArm0, vArm1, point.mfCombinedFriction, side0, side1);
    PSSolverLaneRow friction = Side::ConnectAt(ToLanes(vFrictionDir1), vArm0, vArm1,
                                               point.mfCombinedFriction, side0, side1);
    if (row.fJacobianDiagInverse == 0.0f)
        return;
    point.mLateralFrictionDir1 = vFrictionDir1;
    point.mLateralFrictionDir2 = vFrictionDir2;
    row.fLowerLimit = 0.0f;

    const float fSpeed = Dot(vNormal, vRelativeVelocity);
    const float fBounce = point.muiLifetime <= kMaxBouncingLifetime
                              ? BUMax(0.0f, -fSpeed * point.mfCombinedRestitution)
                              : 0.0f;
    row.fRHSImpulse = (fBounce - fSpeed) * row.fJacobianDiagInverse;

    // Across a gap this is negative, and lets the bodies close a part of it.
    const float fCorrection = -point.mfDistance * fCorrectionRate * row.fJacobianDiagInverse;
    if (mbUseSplitImpulse && point.mfDistance <= 0.0f)
        row.fRHSPenetration = fCorrection;
    else
        row.fRHSImpulse += fCorrection;

    // Warm start: the bodies take the impulse from the start, as the row's Apply gives it.
    const float fImpulse = point.mfAppliedImpulseOnPt * fWarmFactor;
    row.fAppliedImpulse = fImpulse;
    PSSolverVelocity& delta0 = mpBuilding->mpSolverBodies[side0.iId].mDeltaVelocity;
    delta0.vLinear =
        FromLanes(ToLanes(delta0.vLinear) + row.vNormal * Broadcast(row.fInverseMass0 * fImpulse));
    delta0.vAngular =
        FromLanes(ToLanes(delta0.vAngular) + row.vAngularComponent0 * Broadcast(fImpulse));
    PSSolverVelocity& delta1 = mpBuilding->mpSolverBodies[side1.iId].mDeltaVelocity;
    delta1.vLinear =
        FromLanes(ToLanes(delta1.vLinear) - row.vNormal * Broadcast(row.fInverseMass1 * fImpulse));
    delta1.vAngular =
        FromLanes(ToLanes(delta1.vAngular) + row.vAngularComponent1 * Broadcast(fImpulse));
    mpBuilding->mpLaneContacts.Append(row);
    mpBuilding->mpContactPoints.Append(&point);

    friction.fRHSImpulse =
        -Dot(friction.vNormal, vRelativeVelocity) * friction.fJacobianDiagInverse;
    mpBuilding->mpLaneFrictions.Append(friction);
}
