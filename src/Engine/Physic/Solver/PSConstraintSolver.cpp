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

bool PSConstraintSolver::RunsOutsideCode(std::span<const PSSortedManifold> manifolds,
                                         std::span<PSConstraint* const> joints)
{
    if (!joints.empty())
        return true;
    for (const PSSortedManifold& entry : manifolds) {
        if (entry.pManifold->mpBody0->mpActiveModules[kModulePhase_Update] ||
            entry.pManifold->mpBody1->mpActiveModules[kModulePhase_Update])
            return true;
    }
    return false;
}

bool PSConstraintSolver::SharesBodies(std::span<const PSSortedManifold> manifolds)
{
    // Only the waiting group's bodies have an index now.
    for (const PSSortedManifold& entry : manifolds) {
        if (entry.pManifold->mpBody0->miSolverBodyId >= 0 ||
            entry.pManifold->mpBody1->miSolverBodyId >= 0)
            return true;
    }
    return false;
}

void PSConstraintSolver::SolveGroup(std::span<const PSSortedManifold> manifolds,
                                    std::span<PSConstraint* const> joints, float fDeltaT,
                                    bool bNoWarmStart)
{
    // Outside code may look at any body, so it must find the waiting island solved; and a body
    // that the two share must have the first island's result before the second reads it.
    const bool bMayWait = !RunsOutsideCode(manifolds, joints);
    if (mpWaiting && (!bMayWait || SharesBodies(manifolds)))
        Flush();

    Group& group = *mpBuilding;
    group.muiNbContactPoints = 0;
    group.mfDeltaT = fDeltaT;
    group.mpSolverBodies.Append(); // Stands for every body that does not yield.
    for (PSConstraint* pJoint : joints)
        InitConstraint(*pJoint, fDeltaT);
    for (const PSSortedManifold& entry : manifolds)
        InitManifold(*entry.pManifold, fDeltaT, bNoWarmStart ? 0.0f : kfWarmStartFactor);

    // Only now do the bodies know the heaviest that they touch.
    for (PSSolverConstraint& row : group.mpContactConstraints) {
        row.mfUpperLimit = BUMax(group.mpSolverBodies[row.miSolverBodyId0].mfUpperLimit,
                                 group.mpSolverBodies[row.miSolverBodyId1].mfUpperLimit);
    }

    if (mpWaiting) {
        Group* const pair[] = {mpWaiting, &group};
        IterateOnGroups(pair);
        FinishGroup(*mpWaiting);
        FinishGroup(group);
        mpWaiting = nullptr;
    } else if (bMayWait) {
        mpWaiting = &group;
        mpBuilding = &group == &mGroups[0] ? &mGroups[1] : &mGroups[0];
    } else {
        Group* const single[] = {&group};
        IterateOnGroups(single);
        FinishGroup(group);
    }
}

void PSConstraintSolver::Flush()
{
    if (!mpWaiting)
        return;
    Group* const single[] = {mpWaiting};
    IterateOnGroups(single);
    FinishGroup(*mpWaiting);
    mpBuilding = std::exchange(mpWaiting, nullptr);
}

u32 PSConstraintSolver::GetIterationCap(const Group& group) const
{
    // By the number of contact points: so few settle sooner.
    constexpr u32 kSmallGroupCaps[] = {5, 1, 3, 5, 5};
    if (group.mpNonContactConstraints.IsEmpty() &&
        group.muiNbContactPoints < std::size(kSmallGroupCaps))
        return kSmallGroupCaps[group.muiNbContactPoints];
    return muiNbIterations;
}

namespace {

/// Takes the steps of two sequences in turns, then the rest of the longer one. The steps are
/// functors whose calls are inlined, so that the two chains of sums interleave.
template <class Step>
[[gnu::always_inline]] inline void Alternate(Step& step0, Step& step1)
{
    const u32 uiBoth = BUMin(step0.GetCount(), step1.GetCount());
    for (u32 i = 0; i < uiBoth; ++i) {
        step0(i);
        step1(i);
    }
    for (u32 i = uiBoth; i < step0.GetCount(); ++i)
        step0(i);
    for (u32 i = uiBoth; i < step1.GetCount(); ++i)
        step1(i);
}

template <class Step>
[[gnu::always_inline]] inline void Run(Step& step)
{
    for (u32 i = 0; i < step.GetCount(); ++i)
        step(i);
}

/// A row of the velocity pass within its own bounds: a joint's or a contact's.
struct BoundedStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        PSSolverConstraint& row = rows[i];
        bChanged |= Resolve(row, pBodies[row.miSolverBodyId0].mDeltaVelocity,
                            pBodies[row.miSolverBodyId1].mDeltaVelocity, row.mfRHSImpulse,
                            row.mfLowerLimit, row.mfUpperLimit, row.mfAppliedImpulse);
    }

    std::span<PSSolverConstraint> rows;
    PSSolverBody* pBodies;
    bool bChanged = false;
};

/// A friction row, whose grip grows with the impulse of its contact.
struct FrictionStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        if (const float fLoad = contacts[i].mfAppliedImpulse; fLoad > 0.0f) {
            PSSolverConstraint& row = rows[i];
            const float fGrip = row.mfFriction * fLoad;
            bChanged |= Resolve(row, pBodies[row.miSolverBodyId0].mDeltaVelocity,
                                pBodies[row.miSolverBodyId1].mDeltaVelocity, row.mfRHSImpulse,
                                -fGrip, fGrip, row.mfAppliedImpulse);
        }
    }

    std::span<PSSolverConstraint> rows;
    const PSSolverConstraint* contacts;
    PSSolverBody* pBodies;
    bool bChanged = false;
};

/// A contact row of the pass that parts overlapping bodies.
struct PushStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        PSSolverConstraint& row = rows[i];
        if (row.mfRHSPenetration != 0.0f) {
            bChanged |= Resolve(row, pBodies[row.miSolverBodyId0].mPushVelocity,
                                pBodies[row.miSolverBodyId1].mPushVelocity, row.mfRHSPenetration,
                                row.mfLowerLimit, row.mfUpperLimit, row.mfAppliedPushImpulse);
        }
    }

    std::span<PSSolverConstraint> rows;
    PSSolverBody* pBodies;
    bool bChanged = false;
};

} // namespace

void PSConstraintSolver::IterateOnGroups(std::span<Group* const> groups)
{
    // A pass goes on for the groups that it still changes, each up to its own cap.
    const auto iterate = [&](auto pass) {
        u32 uiCaps[2] = {};
        Group* active[2];
        for (u32 i = 0; i < groups.size(); ++i)
            uiCaps[i] = GetIterationCap(*groups[i]);
        for (u32 uiIteration = 0;; ++uiIteration) {
            u32 uiNbActive = 0;
            for (u32 i = 0; i < groups.size(); ++i) {
                if (uiIteration < uiCaps[i] && (uiIteration == 0 || groups[i]->mbChanged))
                    active[uiNbActive++] = groups[i];
            }
            if (uiNbActive == 0)
                return;
            pass(std::span<Group* const>(active, uiNbActive));
        }
    };
    iterate(ResolveVelocities);
    if (mbUseSplitImpulse)
        iterate(ResolvePenetrations);
}

void PSConstraintSolver::ResolveVelocities(std::span<Group* const> groups)
{
    const auto bounded = [](Group& group, BUArray<PSSolverConstraint>& rows) {
        return BoundedStep{rows.Span(), group.mpSolverBodies.data()};
    };
    const auto friction = [](Group& group) {
        return FrictionStep{group.mpFrictionConstraints.Span(), group.mpContactConstraints.data(),
                            group.mpSolverBodies.data()};
    };

    Group& group0 = *groups[0];
    BoundedStep joints0 = bounded(group0, group0.mpNonContactConstraints);
    BoundedStep contacts0 = bounded(group0, group0.mpContactConstraints);
    FrictionStep friction0 = friction(group0);
    if (groups.size() == 1) {
        Run(joints0);
        Run(contacts0);
        Run(friction0);
        group0.mbChanged = joints0.bChanged || contacts0.bChanged || friction0.bChanged;
        return;
    }

    Group& group1 = *groups[1];
    BoundedStep joints1 = bounded(group1, group1.mpNonContactConstraints);
    BoundedStep contacts1 = bounded(group1, group1.mpContactConstraints);
    FrictionStep friction1 = friction(group1);
    Alternate(joints0, joints1);
    Alternate(contacts0, contacts1);
    Alternate(friction0, friction1);
    group0.mbChanged = joints0.bChanged || contacts0.bChanged || friction0.bChanged;
    group1.mbChanged = joints1.bChanged || contacts1.bChanged || friction1.bChanged;
}

void PSConstraintSolver::ResolvePenetrations(std::span<Group* const> groups)
{
    const auto push = [](Group& group) {
        return PushStep{group.mpContactConstraints.Span(), group.mpSolverBodies.data()};
    };
    PushStep push0 = push(*groups[0]);
    if (groups.size() == 1) {
        Run(push0);
    } else {
        PushStep push1 = push(*groups[1]);
        Alternate(push0, push1);
        groups[1]->mbChanged = push1.bChanged;
    }
    groups[0]->mbChanged = push0.bChanged;
}

void PSConstraintSolver::FinishGroup(Group& group)
{
    for (const PSSolverConstraint& row : group.mpContactConstraints)
        row.mpManifoldPoint->mfAppliedImpulseOnPt = row.mfAppliedImpulse;

    for (const PSSolverBody& solverBody : group.mpSolverBodies.Span().subspan(1)) {
        if (mbUseSplitImpulse)
            solverBody.WriteBackVelocity(group.mfDeltaT);
        else
            solverBody.WriteBackVelocity();

        // Its index means nothing in another group, and a joint may take it into one.
        solverBody.mpBody->miSolverBodyId = kSolverBodyNone;
    }

    group.mpSolverBodies.Clear();
    group.mpContactConstraints.Clear();
    group.mpNonContactConstraints.Clear();
    group.mpFrictionConstraints.Clear();
}
