#include "Engine/Physic/Solver/PSConstraintSolver.h"

#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/World/PSIslandMgr.h"

namespace {

/// The share of the last step's impulse with which a contact starts.
constexpr float kfWarmStartFactor = 0.85f;

/// A row that changes no body's speed by more than this has settled.
constexpr float kfSettledSpeed = 1e-4f;

constexpr float kfMaxRagdollSpeed = 100.0f;
constexpr float kfMaxRagdollSpin = kfHalfPi * 60.0f; // A quarter turn in a step.

/// Adds the impulse that brings a row to its target, as far as the total stays within bounds.
/// Returns whether that made a difference.
[[gnu::always_inline]] inline bool Resolve(const PSSolverConstraint& row, PSSolverVelocity& body0,
                                           PSSolverVelocity& body1, float fTarget, float fLower,
                                           float fUpper, float& fApplied)
{
    const float fWanted = fApplied + (fTarget - fApplied * row.mfCFM) -
                          row.GetSpeed(body0, body1) * row.mfJacobianDiagInverse;
    const float fTotal = BUMin(BUMax(fWanted, fLower), fUpper);
    const float fImpulse = fTotal - std::exchange(fApplied, fTotal);
    row.Apply(fImpulse, body0, body1);
    return BUMax(row.mfInverseMass0, row.mfInverseMass1) * BUAbs(fImpulse) > kfSettledSpeed;
}

BUVector3 Capped(const BUVector3& v, float fMaxLength)
{
    return SqrLength(v) > BUSqr(fMaxLength) ? v * (fMaxLength / Length(v)) : v;
}

} // namespace

void PSSolverBody::WriteBackVelocity() const
{
    if (mpBody->mfRBCurrentFrameTimeScale < PSRigidBody::kfMinTimeScale)
        return;
    mpBody->mLinearVelocity += mDeltaVelocity.vLinear;
    mpBody->mAngularVelocity += mDeltaVelocity.vAngular * mfAngularFactor;
    if (mpBody->miBodyType == kBodyType_RigidBodyPrim) {
        mpBody->mLinearVelocity = Capped(mpBody->mLinearVelocity, kfMaxRagdollSpeed);
        mpBody->mAngularVelocity = Capped(mpBody->mAngularVelocity, kfMaxRagdollSpin);
    }
}

void PSSolverBody::WriteBackVelocity(float fDeltaT) const
{
    if (mpBody->mfRBCurrentFrameTimeScale < PSRigidBody::kfMinTimeScale)
        return;
    WriteBackVelocity();
    BUMatrix pushed;
    if (mpBody->IntegrateTransform(mpBody->mTransform, mPushVelocity.vLinear,
                                   mPushVelocity.vAngular, fDeltaT, pushed)) {
        mpBody->mTransform = pushed;
        mpBody->muiBodyFlags |= kBodyFlag_Moved;
    }
}

void PSConstraintSolver::SolveGroup(std::span<const PSSortedManifold> manifolds,
                                    std::span<PSConstraint* const> joints, float fDeltaT,
                                    bool bNoWarmStart)
{
    muiNbContactPoints = 0;
    mpSolverBodies.Append(); // Stands for every body that does not yield.
    for (PSConstraint* pJoint : joints)
        InitConstraint(*pJoint, fDeltaT);
    for (const PSSortedManifold& entry : manifolds)
        InitManifold(*entry.pManifold, fDeltaT, bNoWarmStart ? 0.0f : kfWarmStartFactor);
    IterateOnGroup();
    FinishGroup(fDeltaT);
}

u32 PSConstraintSolver::GetIterationCap() const
{
    // By the number of contact points: so few settle sooner.
    constexpr u32 kSmallGroupCaps[] = {5, 1, 3, 5, 5};
    if (mpNonContactConstraints.IsEmpty() && muiNbContactPoints < std::size(kSmallGroupCaps))
        return kSmallGroupCaps[muiNbContactPoints];
    return muiNbIterations;
}

void PSConstraintSolver::IterateOnGroup()
{
    // Only now do the bodies know the heaviest that they touch.
    for (PSSolverConstraint& row : mpContactConstraints) {
        row.mfUpperLimit = BUMax(mpSolverBodies[row.miSolverBodyId0].mfUpperLimit,
                                 mpSolverBodies[row.miSolverBodyId1].mfUpperLimit);
    }

    const u32 uiCap = GetIterationCap();
    for (u32 i = 0; i < uiCap; ++i) {
        if (!ResolveVelocities())
            break;
    }
    for (u32 i = 0; mbUseSplitImpulse && i < uiCap; ++i) {
        if (!ResolvePenetrations())
            break;
    }
}

bool PSConstraintSolver::ResolveVelocities()
{
    PSSolverBody* pBodies = mpSolverBodies.data();
    bool bChanged = false;
    const auto resolve = [&](PSSolverConstraint& row, float fLower, float fUpper) {
        bChanged |= Resolve(row, pBodies[row.miSolverBodyId0].mDeltaVelocity,
                            pBodies[row.miSolverBodyId1].mDeltaVelocity, row.mfRHSImpulse, fLower,
                            fUpper, row.mfAppliedImpulse);
    };

    for (PSSolverConstraint& row : mpNonContactConstraints)
        resolve(row, row.mfLowerLimit, row.mfUpperLimit);
    for (PSSolverConstraint& row : mpContactConstraints)
        resolve(row, row.mfLowerLimit, row.mfUpperLimit);
    for (u32 i = 0; i < mpFrictionConstraints.GetCount(); ++i) {
        if (const float fLoad = mpContactConstraints[i].mfAppliedImpulse; fLoad > 0.0f) {
            const float fGrip = mpFrictionConstraints[i].mfFriction * fLoad;
            resolve(mpFrictionConstraints[i], -fGrip, fGrip);
        }
    }
    return bChanged;
}

bool PSConstraintSolver::ResolvePenetrations()
{
    bool bChanged = false;
    for (PSSolverConstraint& row : mpContactConstraints) {
        if (row.mfRHSPenetration != 0.0f) {
            bChanged |=
                Resolve(row, mpSolverBodies[row.miSolverBodyId0].mPushVelocity,
                        mpSolverBodies[row.miSolverBodyId1].mPushVelocity, row.mfRHSPenetration,
                        row.mfLowerLimit, row.mfUpperLimit, row.mfAppliedPushImpulse);
        }
    }
    return bChanged;
}

void PSConstraintSolver::FinishGroup(float fDeltaT)
{
    for (const PSSolverConstraint& row : mpContactConstraints)
        row.mpManifoldPoint->mfAppliedImpulseOnPt = row.mfAppliedImpulse;

    for (const PSSolverBody& solverBody : mpSolverBodies.Span().subspan(1)) {
        if (mbUseSplitImpulse)
            solverBody.WriteBackVelocity(fDeltaT);
        else
            solverBody.WriteBackVelocity();

        // Its index means nothing in another group, and a joint may take it into one.
        solverBody.mpBody->miSolverBodyId = kSolverBodyNone;
    }

    mpSolverBodies.Clear();
    mpContactConstraints.Clear();
    mpNonContactConstraints.Clear();
    mpFrictionConstraints.Clear();
}
