// The passes over the rows: each row in turn, over and over, until nothing changes.

#include "Engine/Physic/Solver/PSConstraintSolver.h"
#include "Engine/Physic/Solver/PSResolveRow.h"

#include <limits>

namespace {

/// A row that changes no body's speed by more than this has settled.
constexpr float kfSettledSpeed = 1e-4f;

/// The largest change that the rows of a step have made so far. A change that is not a number
/// counts for none, as it settles nothing either.
struct LargestChange {
    // The order of the comparison matters: a NaN compares false, so f stays as it was. As f starts
    // at zero, a negative change would go unnoticed, so the callers have to hand in a magnitude.
    [[gnu::always_inline]] void Note(float fChange) { f = fChange > f ? fChange : f; }
    [[nodiscard]] bool Moved() const { return f > kfSettledSpeed; }

    // Starting at zero makes a step without rows report that nothing moved. The passes build their
    // steps anew on each call, so a change does not carry over from one iteration to the next.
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
    // With 5 and 3 rows the calls run 0,0, 1,1, 2,2 and then 3, 4 of the first sequence. Each
    // sequence keeps its own order, which matters because a row sees the speeds that the rows
    // before it left behind.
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
        // Target and running total are the velocity pass's own pair. PushStep solves the same
        // contact rows with fRHSPenetration and fAppliedPushImpulse, so the two passes do not mix
        // their totals.
        change.Note(PSResolveRow(row, pBodies[row.uiBody0], pBodies[row.uiBody1], row.fRHSImpulse,
                                 row.fLowerLimit, row.fUpperLimit, row.fAppliedImpulse));
    }

    // A view into the group's array, not a copy: the impulses end up in the group's rows, and the
    // array must not be resized while the step is in use.
    std::span<PSSolverLaneRow> rows;
    PSSolverLaneVelocity* pBodies;
    LargestChange change;
};

/// A friction row, whose grip grows with the impulse of its contact.
struct FrictionStep {
    [[nodiscard]] u32 GetCount() const { return static_cast<u32>(rows.size()); }

    [[gnu::always_inline]] void operator()(u32 i)
    {
        // Friction row i belongs to contact i, as AddContactConstraint appends one of each
        // together. Without a positive load the row is skipped: it keeps its impulse and notes no
        // change.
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
        // AddContactConstraint sets this target only with split impulse on and a distance of zero
        // or less. A distance of exactly 0 gives a zero target, so such a row is skipped as well.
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

// Runs the velocity pass to its end for the groups, then the push pass if split impulse is on, all
// on lane copies of the speeds that are written back at the end. Each group has its own speed
// arrays, so solving several side by side does not mix their results.
void PSConstraintSolver::IterateOnGroups(std::span<Group* const> groups)
{
    // The upper bound is also the size of the arrays inside iterate, which are indexed by group
    // without a further check.
    BUAssert(!groups.empty() && groups.size() <= kMaxWaiting + 1);
    for (Group* pGroup : groups)
        LoadLanes(*pGroup);
    // The size test has to come first, since first<4>() needs at least four groups. LoadQuad has
    // to follow LoadLanes, because it looks at the joint rows copied there.
    const bool bQuad = groups.size() == 4 && mbFourWide && LoadQuad(groups.first<4>());

    // A pass goes on for the groups that it still changes, each up to its own cap: all four in
    // lanes while all four go on, then by twos from the rows' own form, the quad's impulses copied
    // back first.
    bool bQuadImpulses = bQuad;
    // Each flag says that the quad, not the groups' rows, holds the current totals of that kind.
    // Leaving the quad in the velocity pass clears both, so the push pass then works by twos from
    // its first iteration.
    bool bQuadPushes = bQuad;
    const auto iterate = [&](auto pass, auto quadPass, bool& bQuadHolds) {
        u32 uiCaps[kMaxWaiting + 1] = {};
        Group* active[kMaxWaiting + 1];
        for (u32 i = 0; i < groups.size(); ++i)
            uiCaps[i] = GetIterationCap(*groups[i]);
        for (u32 uiIteration = 0;; ++uiIteration) {
            u32 uiNbActive = 0;
            for (u32 i = 0; i < groups.size(); ++i) {
                // The first iteration ignores mbChanged, which still holds the result of the
                // previous pass. Later a settled group stays out, because its flag is not written
                // again in this pass. A cap of 0 keeps a group out altogether.
                if (uiIteration < uiCaps[i] && (uiIteration == 0 || groups[i]->mbChanged))
                    active[uiNbActive++] = groups[i];
            }
            if (uiNbActive == 0)
                return;
            // Four active groups out of four means that active lists them in their original order,
            // so lane k still stands for groups[k].
            if (bQuadHolds && uiNbActive == 4) {
                quadPass();
                continue;
            }
            // If the caps are 10, 10, 4 and 10, the third group drops out at iteration 4 and the
            // totals must be in the rows before the others go on. The speeds need no copy, since
            // the quad passes work directly on the groups' lane speeds.
            if (bQuadHolds) {
                StoreQuad(groups.first<4>(), bQuadImpulses, bQuadPushes);
                bQuadImpulses = bQuadPushes = false;
            }
            // Three active groups are taken as a pair and then a single one: at i = 2 the span's
            // length is min(2, 3 - 2) = 1.
            for (u32 i = 0; i < uiNbActive; i += 2)
                pass(std::span<Group* const>(active + i, BUMin(2u, uiNbActive - i)));
        }
    };
    iterate(
        ResolveVelocities, [&] { ResolveQuadVelocities(groups.first<4>()); }, bQuadImpulses);
    // LoadLanes fills the push speeds under this same flag. Without it those arrays are empty and
    // the push pass would have no speeds to work on.
    if (mbUseSplitImpulse) {
        iterate(
            ResolvePenetrations, [&] { ResolveQuadPenetrations(groups.first<4>()); }, bQuadPushes);
    }
    // Reached with a flag set when all four groups stopped in the same iteration. Once the groups
    // have gone on by twos both flags are false, which keeps the quad's older totals from
    // overwriting the newer ones.
    if (bQuadImpulses || bQuadPushes)
        StoreQuad(groups.first<4>(), bQuadImpulses, bQuadPushes);
    for (Group* pGroup : groups)
        StoreLanes(*pGroup);
}

// Packs row j of four groups into one quad row, one lane for each group. On false no member has
// been changed and the groups are solved from their own rows.
bool PSConstraintSolver::LoadQuad(std::span<Group* const, 4> groups)
{
    // As far as all four have rows, up to the first that touches one body twice. A joint's rows
    // would come first, so a group with any is left out.
    u32 uiNbRows = std::numeric_limits<u32>::max();
    for (const Group* pGroup : groups) {
        if (!pGroup->mpLaneNonContacts.IsEmpty())
            return false;
        // Contact counts of 7, 5, 9 and 6 give 5 quad rows. The 2, 0, 4 and 1 rows left over are
        // taken by the steps that follow the lanes in each quad pass.
        uiNbRows = BUMin(uiNbRows, pGroup->mpLaneContacts.GetCount());
        uiNbRows = BUMin(uiNbRows, pGroup->mpLaneFrictions.GetCount());
    }
    for (u32 j = 0; j < uiNbRows; ++j) {
        bool bOneBody = false;
        for (const Group* pGroup : groups) {
            const PSSolverLaneRow& contact = pGroup->mpLaneContacts[j];
            const PSSolverLaneRow& friction = pGroup->mpLaneFrictions[j];
            bOneBody |= contact.uiBody0 == contact.uiBody1 || friction.uiBody0 == friction.uiBody1;
        }
        if (bOneBody) {
            // The quad is cut here for all four groups, even if only one has such a row. If row 3
            // is the first, rows 0 to 2 go into lanes and the rest follow in their old order.
            uiNbRows = j;
            break;
        }
    }
    if (uiNbRows == 0)
        return false;

    // StoreQuad and both quad passes take the border between lane rows and leftover rows from this
    // count, so it has to agree with the sizes of the two quad arrays.
    muiNbQuadRows = uiNbRows;
    mpQuadContacts.SetCount(uiNbRows);
    mpQuadFrictions.SetCount(uiNbRows);
    // The argument carries its value in its type, so it can serve as a template argument, and the
    // form is chosen once rather than for each row.
    const auto fill = [&](auto form) {
        for (u32 j = 0; j < uiNbRows; ++j) {
            const PSSolverLaneRow* const contacts[] = {
                &groups[0]->mpLaneContacts[j], &groups[1]->mpLaneContacts[j],
                &groups[2]->mpLaneContacts[j], &groups[3]->mpLaneContacts[j]};
            const PSSolverLaneRow* const frictions[] = {
                &groups[0]->mpLaneFrictions[j], &groups[1]->mpLaneFrictions[j],
                &groups[2]->mpLaneFrictions[j], &groups[3]->mpLaneFrictions[j]};
            PSSetQuadLanes<decltype(form)::value>(mpQuadContacts[j], contacts);
            PSSetQuadLanes<decltype(form)::value>(mpQuadFrictions[j], frictions);
        }
    };
    if (mbFourWidePlain)
        fill(std::true_type{});
    else
        fill(std::false_type{});
    return true;
}

// The groups must come in the order given to LoadQuad, as lane k is written to groups[k]. Rows
// from muiNbQuadRows on are left alone: their totals were kept in the groups' own rows all along.
void PSConstraintSolver::StoreQuad(std::span<Group* const, 4> groups, bool bImpulses, bool bPushes)
{
    for (u32 k = 0; k < 4; ++k) {
        for (u32 j = 0; j < muiNbQuadRows; ++j) {
            PSSolverLaneRow& contact = groups[k]->mpLaneContacts[j];
            if (bImpulses) {
                contact.fAppliedImpulse = mpQuadContacts[j].fAppliedImpulse[k];
                groups[k]->mpLaneFrictions[j].fAppliedImpulse =
                    mpQuadFrictions[j].fAppliedImpulse[k];
            }
            if (bPushes)
                contact.fAppliedPushImpulse = mpQuadContacts[j].fAppliedPushImpulse[k];
        }
    }
}

void PSConstraintSolver::LoadLanes(Group& group) const
{
    // A joint fills its rows in their own form, so they are copied.
    group.mpLaneNonContacts.Clear();
    for (const PSSolverConstraint& row : group.mpNonContactConstraints)
        group.mpLaneNonContacts.Append(ToLanes(row));

    group.mpLaneDeltaVelocities.Clear();
    // Cleared even when split impulse is off, so that StoreLanes finds no push speeds of an
    // earlier step to write back.
    group.mpLanePushVelocities.Clear();
    for (const PSSolverBody& body : group.mpSolverBodies) {
        // The speeds are appended in the order of the solver bodies, because the rows' uiBody0 and
        // uiBody1 index both arrays. They already include the warm start that AddContactConstraint
        // applied.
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
        // With split impulse off the push array is empty, and the body's push speed stays as it
        // is.
        if (i < group.mpLanePushVelocities.GetCount()) {
            const PSSolverLaneVelocity& push = group.mpLanePushVelocities[i];
            body.mPushVelocity = {FromLanes(push.vLinear), FromLanes(push.vAngular)};
        }
    }
}

// Does one iteration over one or two groups and sets each one's mbChanged, which IterateOnGroups
// reads to decide whether the group goes on. Friction comes last so that it is bounded by the
// contact impulses of this same iteration.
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
    // Both groups finish one kind of row before either starts the next, so each sees the same
    // order as in the single case above.
    Alternate(joints0, joints1);
    Alternate(contacts0, contacts1);
    Alternate(friction0, friction1);
    group0.mbChanged =
        joints0.change.Moved() || contacts0.change.Moved() || friction0.change.Moved();
    group1.mbChanged =
        joints1.change.Moved() || contacts1.change.Moved() || friction1.change.Moved();
}

// Works like the velocity pass, but on push speeds and contact rows alone. It reuses mbChanged,
// whose value from the velocity pass is no longer needed by then.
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

namespace {

/// The lanes' largest changes and the rows after them that each group took on its own.
template <class... Steps>
[[gnu::always_inline]] inline bool Moved(float fLanes, const Steps&... rest)
{
    // One moved row is enough, in the lanes or after them. A NaN from the lanes compares false and
    // so counts as no change, as in LargestChange.
    return fLanes > kfSettledSpeed || (rest.change.Moved() || ...);
}

template <PSQuadRowKind kKind>
[[gnu::always_inline]] inline PSQuadLanes ResolveQuad(bool bPlain, std::span<PSSolverQuadRow> rows,
                                                      const PSSolverQuadRow* pContacts,
                                                      PSSolverLaneVelocity* const pBodies[4])
{
    // The flag is the one by which LoadQuad chose the form of the rows, so it must not change
    // between filling the quad and solving it.
    return bPlain ? PSResolveQuadRows<true, kKind>(rows, pContacts, pBodies)
                  : PSResolveQuadRowsFast<kKind>(rows, pContacts, pBodies);
}

} // namespace

void PSConstraintSolver::ResolveQuadVelocities(std::span<Group* const, 4> groups)
{
    // Each group's contacts, then its friction rows: the lanes' share of each, then the rest.
    const u32 uiNbRows = muiNbQuadRows;
    // The lanes and the leftover rows share these speed arrays, so the leftover rows start from
    // the speeds that the lanes have reached.
    PSSolverLaneVelocity* const pBodies[4] = {
        groups[0]->mpLaneDeltaVelocities.data(), groups[1]->mpLaneDeltaVelocities.data(),
        groups[2]->mpLaneDeltaVelocities.data(), groups[3]->mpLaneDeltaVelocities.data()};
    const auto contactsAfter = [&](u32 k) {
        // The quad's row count is at most each group's own, so the offset stays within the array,
        // and a group with no rows left gets an empty span.
        return BoundedStep{groups[k]->mpLaneContacts.Span().subspan(uiNbRows), pBodies[k]};
    };
    const auto frictionsAfter = [&](u32 k) {
        // Rows and contacts are moved on by the same count, which keeps friction row i beside its
        // own contact.
        return FrictionStep{groups[k]->mpLaneFrictions.Span().subspan(uiNbRows),
                            groups[k]->mpLaneContacts.data() + uiNbRows, pBodies[k]};
    };

    const PSQuadLanes vContacts = ResolveQuad<PSQuadRowKind::Bounded>(
        mbFourWidePlain, mpQuadContacts.Span(), nullptr, pBodies);
    BoundedStep contacts[4] = {contactsAfter(0), contactsAfter(1), contactsAfter(2),
                               contactsAfter(3)};
    Alternate(contacts[0], contacts[1]);
    Alternate(contacts[2], contacts[3]);

    // The loads come from the quad's contacts, which hold this iteration's impulses; the same rows
    // in the groups are out of date until StoreQuad runs. All contacts, leftover ones included,
    // are done before any friction.
    const PSQuadLanes vFrictions = ResolveQuad<PSQuadRowKind::Friction>(
        mbFourWidePlain, mpQuadFrictions.Span(), mpQuadContacts.data(), pBodies);
    FrictionStep frictions[4] = {frictionsAfter(0), frictionsAfter(1), frictionsAfter(2),
                                 frictionsAfter(3)};
    Alternate(frictions[0], frictions[1]);
    Alternate(frictions[2], frictions[3]);

    for (u32 k = 0; k < 4; ++k) {
        groups[k]->mbChanged =
            Moved(vContacts[k], contacts[k]) || Moved(vFrictions[k], frictions[k]);
    }
}

// Uses the contact quad a second time, now for its push totals, so the velocity totals in it
// remain for StoreQuad to copy back.
void PSConstraintSolver::ResolveQuadPenetrations(std::span<Group* const, 4> groups)
{
    const u32 uiNbRows = muiNbQuadRows;
    PSSolverLaneVelocity* const pBodies[4] = {
        groups[0]->mpLanePushVelocities.data(), groups[1]->mpLanePushVelocities.data(),
        groups[2]->mpLanePushVelocities.data(), groups[3]->mpLanePushVelocities.data()};
    const auto after = [&](u32 k) {
        return PushStep{groups[k]->mpLaneContacts.Span().subspan(uiNbRows), pBodies[k]};
    };
    const PSQuadLanes vPushes =
        ResolveQuad<PSQuadRowKind::Push>(mbFourWidePlain, mpQuadContacts.Span(), nullptr, pBodies);
    PushStep pushes[4] = {after(0), after(1), after(2), after(3)};
    Alternate(pushes[0], pushes[1]);
    Alternate(pushes[2], pushes[3]);
    // Lane k and the leftover rows of group k decide together, so a group goes on even if only a
    // row outside the quad still moves.
    for (u32 k = 0; k < 4; ++k)
        groups[k]->mbChanged = Moved(vPushes[k], pushes[k]);
}
