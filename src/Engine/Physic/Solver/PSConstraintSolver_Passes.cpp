// The passes over the rows: each row in turn, over and over, until nothing changes.

#include "Engine/Physic/Solver/PSConstraintSolver.h"

namespace {

/// A row that changes no body's speed by more than this has settled.
constexpr float kfSettledSpeed = 1e-4f;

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

PSSolverLaneVelocity ToLanes(const PSSolverVelocity& velocity)
{
    return {ToLanes(velocity.vLinear), ToLanes(velocity.vAngular)};
}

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
    // A joint fills its rows in their own form, so they are copied.
    group.mpLaneNonContacts.Clear();
    for (const PSSolverConstraint& row : group.mpNonContactConstraints)
        group.mpLaneNonContacts.Append(ToLanes(row));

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
    // The bodies' speeds outlast the passes, and the contacts' impulses stay in their rows.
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
