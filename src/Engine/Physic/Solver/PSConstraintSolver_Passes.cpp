// The passes over the rows: each row in turn, over and over, until nothing changes.

#include "Engine/Physic/Solver/PSConstraintSolver.h"
#include "Engine/Physic/Solver/PSResolveRow.h"

namespace {

/// A row that changes no body's speed by more than this has settled.
constexpr float kfSettledSpeed = 1e-4f;

/// The largest change that the rows of a step have made so far. A change that is not a number
/// counts for none, as it settles nothing either.
struct LargestChange {
    [[gnu::always_inline]] void Note(float fChange) { f = fChange > f ? fChange : f; }
    [[nodiscard]] bool Moved() const { return f > kfSettledSpeed; }

    float f = 0.0f;
};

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
        change.Note(PSResolveRow(row, pBodies[row.uiBody0], pBodies[row.uiBody1], row.fRHSImpulse,
                                 row.fLowerLimit, row.fUpperLimit, row.fAppliedImpulse));
    }

    std::span<PSSolverLaneRow> rows;
    PSSolverLaneVelocity* pBodies;
    LargestChange change;
};

/// A friction row, whose grip grows with the impulse of its contact.
struct FrictionStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        if (const float fLoad = contacts[i].fAppliedImpulse; fLoad > 0.0f) {
            PSSolverLaneRow& row = rows[i];
            change.Note(PSResolveFrictionRow(row, pBodies[row.uiBody0], pBodies[row.uiBody1], fLoad,
                                             row.fAppliedImpulse));
        }
    }

    std::span<PSSolverLaneRow> rows;
    const PSSolverLaneRow* contacts;
    PSSolverLaneVelocity* pBodies;
    LargestChange change;
};

/// A contact row of the pass that parts overlapping bodies.
struct PushStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        PSSolverLaneRow& row = rows[i];
        if (row.fRHSPenetration != 0.0f) {
            change.Note(PSResolveRow(row, pBodies[row.uiBody0], pBodies[row.uiBody1],
                                     row.fRHSPenetration, row.fLowerLimit, row.fUpperLimit,
                                     row.fAppliedPushImpulse));
        }
    }

    std::span<PSSolverLaneRow> rows;
    PSSolverLaneVelocity* pBodies;
    LargestChange change;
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
        group0.mbChanged =
            joints0.change.Moved() || contacts0.change.Moved() || friction0.change.Moved();
        return;
    }

    Group& group1 = *groups[1];
    BoundedStep joints1 = bounded(group1, group1.mpLaneNonContacts);
    BoundedStep contacts1 = bounded(group1, group1.mpLaneContacts);
    FrictionStep friction1 = friction(group1);
    Alternate(joints0, joints1);
    Alternate(contacts0, contacts1);
    Alternate(friction0, friction1);
    group0.mbChanged =
        joints0.change.Moved() || contacts0.change.Moved() || friction0.change.Moved();
    group1.mbChanged =
        joints1.change.Moved() || contacts1.change.Moved() || friction1.change.Moved();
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
        groups[1]->mbChanged = push1.change.Moved();
    }
    groups[0]->mbChanged = push0.change.Moved();
}
