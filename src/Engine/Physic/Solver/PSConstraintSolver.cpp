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

/// Each product's three lanes, added as a dot product adds them.
[[gnu::always_inline]] inline float SumOfLanes(PSSolverLanes v)
{
    return (v[0] + v[1]) + v[2];
}

/// Adds the impulse that brings a row to its target, as far as the total stays within bounds.
/// Returns whether that made a difference. Every sum and product is the one that the row's own
/// GetSpeed and Apply make, in the same order, so the lanes change no result.
// Sequential impulse on one row:  dλ = (b − J·v − cfm·λ) / (J·M⁻¹·Jᵀ),  λ clamped to [lo, hi].
[[gnu::always_inline]] inline bool Resolve(const PSSolverLaneRow& row, PSSolverLaneVelocity& body0,
                                           PSSolverLaneVelocity& body1, float fTarget, float fLower,
                                           float fUpper, float& fApplied)
{
    const float fSpeed = SumOfLanes(row.vNormal * (body0.vLinear - body1.vLinear)) +
                         (SumOfLanes(row.vRelPos0CrossNormal * body0.vAngular) +
                          SumOfLanes(row.vRelPos1CrossNormal * body1.vAngular));
    const float fWanted =
        fApplied + (fTarget - fApplied * row.fCFM) - fSpeed * row.fJacobianDiagInverse;
    const float fTotal = BUMin(BUMax(fWanted, fLower), fUpper);
    const float fImpulse = fTotal - std::exchange(fApplied, fTotal);
    body0.vLinear += row.vNormal * (row.fInverseMass0 * fImpulse);
    body0.vAngular += row.vAngularComponent0 * fImpulse;
    body1.vLinear -= row.vNormal * (row.fInverseMass1 * fImpulse);
    body1.vAngular += row.vAngularComponent1 * fImpulse;
    return BUMax(row.fInverseMass0, row.fInverseMass1) * BUAbs(fImpulse) > kfSettledSpeed;
}

PSSolverLanes ToLanes(const BUVector3& v)
{
    return PSSolverLanes{v.x, v.y, v.z, 0.0f};
}

BUVector3 FromLanes(PSSolverLanes v)
{
    return {v[0], v[1], v[2]};
}

PSSolverLaneRow ToLanes(const PSSolverConstraint& row)
{
    return {.vNormal = ToLanes(row.mNormal),
            .vRelPos0CrossNormal = ToLanes(row.mRelPos0CrossNormal),
            .vRelPos1CrossNormal = ToLanes(row.mRelPos1CrossNormal),
            .vAngularComponent0 = ToLanes(row.mAngularComponent0),
            .vAngularComponent1 = ToLanes(row.mAngularComponent1),
            .fInverseMass0 = row.mfInverseMass0,
            .fInverseMass1 = row.mfInverseMass1,
            .fJacobianDiagInverse = row.mfJacobianDiagInverse,
            .fCFM = row.mfCFM,
            .fRHSImpulse = row.mfRHSImpulse,
            .fLowerLimit = row.mfLowerLimit,
            .fUpperLimit = row.mfUpperLimit,
            .fAppliedImpulse = row.mfAppliedImpulse,
            .fRHSPenetration = row.mfRHSPenetration,
            .fAppliedPushImpulse = row.mfAppliedPushImpulse,
            .fFriction = row.mfFriction,
            .uiBody0 = static_cast<u16>(row.miSolverBodyId0),
            .uiBody1 = static_cast<u16>(row.miSolverBodyId1)};
}

PSSolverLaneVelocity ToLanes(const PSSolverVelocity& velocity)
{
    return {ToLanes(velocity.vLinear), ToLanes(velocity.vAngular)};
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
        PSSolverLaneRow& row = rows[i];
        bChanged |= Resolve(row, pBodies[row.uiBody0], pBodies[row.uiBody1], row.fRHSImpulse,
                            row.fLowerLimit, row.fUpperLimit, row.fAppliedImpulse);
    }

    std::span<PSSolverLaneRow> rows;
    PSSolverLaneVelocity* pBodies;
    bool bChanged = false;
};

/// A friction row, whose grip grows with the impulse of its contact.
struct FrictionStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        if (const float fLoad = contacts[i].fAppliedImpulse; fLoad > 0.0f) {
            PSSolverLaneRow& row = rows[i];
            const float fGrip = row.fFriction * fLoad;
            bChanged |= Resolve(row, pBodies[row.uiBody0], pBodies[row.uiBody1], row.fRHSImpulse,
                                -fGrip, fGrip, row.fAppliedImpulse);
        }
    }

    std::span<PSSolverLaneRow> rows;
    const PSSolverLaneRow* contacts;
    PSSolverLaneVelocity* pBodies;
    bool bChanged = false;
};

/// A contact row of the pass that parts overlapping bodies.
struct PushStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        PSSolverLaneRow& row = rows[i];
        if (row.fRHSPenetration != 0.0f) {
            bChanged |=
                Resolve(row, pBodies[row.uiBody0], pBodies[row.uiBody1], row.fRHSPenetration,
                        row.fLowerLimit, row.fUpperLimit, row.fAppliedPushImpulse);
        }
    }

    std::span<PSSolverLaneRow> rows;
    PSSolverLaneVelocity* pBodies;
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
    for (Group* pGroup : groups)
        LoadLanes(*pGroup);
    iterate(ResolveVelocities);
    if (mbUseSplitImpulse)
        iterate(ResolvePenetrations);
    for (Group* pGroup : groups)
        StoreLanes(*pGroup);
}

void PSConstraintSolver::LoadLanes(Group& group) const
{
    const auto load = [](const BUArray<PSSolverConstraint>& rows,
                         BUArray<PSSolverLaneRow>& laneRows) {
        laneRows.Clear();
        for (const PSSolverConstraint& row : rows)
            laneRows.Append(ToLanes(row));
    };
    load(group.mpNonContactConstraints, group.mpLaneNonContacts);
    load(group.mpContactConstraints, group.mpLaneContacts);
    load(group.mpFrictionConstraints, group.mpLaneFrictions);

    group.mpLaneDeltaVelocities.Clear();
    group.mpLanePushVelocities.Clear();
    for (const PSSolverBody& body : group.mpSolverBodies) {
        group.mpLaneDeltaVelocities.Append(ToLanes(body.mDeltaVelocity));
        if (mbUseSplitImpulse)
            group.mpLanePushVelocities.Append(ToLanes(body.mPushVelocity));
    }
}

void PSConstraintSolver::StoreLanes(Group& group)
{
    // Only the contacts' impulses and the bodies' speeds outlast the passes.
    for (u32 i = 0; i < group.mpContactConstraints.GetCount(); ++i)
        group.mpContactConstraints[i].mfAppliedImpulse = group.mpLaneContacts[i].fAppliedImpulse;
    for (u32 i = 0; i < group.mpSolverBodies.GetCount(); ++i) {
        PSSolverBody& body = group.mpSolverBodies[i];
        const PSSolverLaneVelocity& delta = group.mpLaneDeltaVelocities[i];
        body.mDeltaVelocity = {FromLanes(delta.vLinear), FromLanes(delta.vAngular)};
        if (i < group.mpLanePushVelocities.GetCount()) {
            const PSSolverLaneVelocity& push = group.mpLanePushVelocities[i];
            body.mPushVelocity = {FromLanes(push.vLinear), FromLanes(push.vAngular)};
        }
    }
}

void PSConstraintSolver::ResolveVelocities(std::span<Group* const> groups)
{
    const auto bounded = [](Group& group, BUArray<PSSolverLaneRow>& rows) {
        return BoundedStep{rows.Span(), group.mpLaneDeltaVelocities.data()};
    };
    const auto friction = [](Group& group) {
        return FrictionStep{group.mpLaneFrictions.Span(), group.mpLaneContacts.data(),
                            group.mpLaneDeltaVelocities.data()};
    };

    Group& group0 = *groups[0];
    BoundedStep joints0 = bounded(group0, group0.mpLaneNonContacts);
    BoundedStep contacts0 = bounded(group0, group0.mpLaneContacts);
    FrictionStep friction0 = friction(group0);
    if (groups.size() == 1) {
        Run(joints0);
        Run(contacts0);
        Run(friction0);
        group0.mbChanged = joints0.bChanged || contacts0.bChanged || friction0.bChanged;
        return;
    }

    Group& group1 = *groups[1];
    BoundedStep joints1 = bounded(group1, group1.mpLaneNonContacts);
    BoundedStep contacts1 = bounded(group1, group1.mpLaneContacts);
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
        return PushStep{group.mpLaneContacts.Span(), group.mpLanePushVelocities.data()};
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
