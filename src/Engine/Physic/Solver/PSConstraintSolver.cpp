#include "Engine/Physic/Solver/PSConstraintSolver.h"

#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/World/PSIslandMgr.h"

#include <algorithm>

namespace {

/// The share of the last step's impulse with which a contact starts.
constexpr float kfWarmStartFactor = 0.85f;

constexpr float kfMaxRagdollSpeed = 100.0f;
constexpr float kfMaxRagdollSpin = kfHalfPi * 60.0f; // A quarter turn in a step.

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
    // Outside code may look at any body, so it must find the waiting islands solved; and a body
    // that two share must have the first island's result before the second reads it.
    const bool bMayWait = !RunsOutsideCode(manifolds, joints);
    if (muiNbWaiting > 0 && (!bMayWait || SharesBodies(manifolds)))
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
    for (PSSolverLaneRow& row : group.mpLaneContacts) {
        row.fUpperLimit = BUMax(group.mpSolverBodies[row.uiBody0].mfUpperLimit,
                                group.mpSolverBodies[row.uiBody1].mfUpperLimit);
    }

    if (!bMayWait) {
        Group* const single[] = {&group};
        IterateOnGroups(single);
        FinishGroup(group);
        return;
    }
    if (muiNbWaiting < kMaxWaiting) {
        mpWaiting[muiNbWaiting++] = &group;
        // One of the groups is always free.
        for (Group& other : mGroups) {
            if (std::find(mpWaiting, mpWaiting + muiNbWaiting, &other) ==
                mpWaiting + muiNbWaiting) {
                mpBuilding = &other;
                break;
            }
        }
        return;
    }
    Group* const quad[] = {mpWaiting[0], mpWaiting[1], mpWaiting[2], &group};
    IterateOnGroups(quad);
    for (Group* pGroup : quad)
        FinishGroup(*pGroup);
    muiNbWaiting = 0;
}

void PSConstraintSolver::Flush()
{
    // Two side by side, and a third alone.
    for (u32 i = 0; i < muiNbWaiting; i += 2) {
        const std::span<Group* const> some(mpWaiting + i, BUMin(2u, muiNbWaiting - i));
        IterateOnGroups(some);
        for (Group* pGroup : some)
            FinishGroup(*pGroup);
    }
    muiNbWaiting = 0;
}

void PSConstraintSolver::PrefetchAhead(std::span<const PSSortedManifold> toCome)
{
    // About an island of a stack of boxes. The manifolds themselves were asked for a call earlier,
    // and those after them now, so that reading one's bodies and points here rarely waits.
    constexpr size_t kNbNext = 16;
    const size_t uiNbNext = BUMin(kNbNext, toCome.size());
    const size_t uiNbLater = BUMin(2 * kNbNext, toCome.size());

    const auto fetch = [](const void* p) { __builtin_prefetch(p); };
    const auto fetchBody = [&](const PSRigidBody& body) {
        // The fields that making the rows and writing them back read.
        fetch(&body.miSolverBodyId);
        fetch(&body.muiFlags);
        fetch(&body.mpActiveModules);
        fetch(&body.mLinearVelocity);
        fetch(&body.mWorldInverseInertia);
        fetch(&body.mfInverseMass);
    };
    for (const PSSortedManifold& entry : toCome.first(uiNbNext)) {
        const PSManifold& manifold = *entry.pManifold;
        fetchBody(*manifold.mpBody0);
        fetchBody(*manifold.mpBody1);
        for (const PSManifoldPoint* pPoint : manifold.GetPoints()) {
            fetch(pPoint);
            fetch(&pPoint->mLateralFrictionDir1);
        }
    }
    for (const PSSortedManifold& entry : toCome.subspan(uiNbNext, uiNbLater - uiNbNext))
        fetch(entry.pManifold);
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

void PSConstraintSolver::FinishGroup(Group& group)
{
    for (u32 i = 0; i < group.mpLaneContacts.GetCount(); ++i)
        group.mpContactPoints[i]->mfAppliedImpulseOnPt = group.mpLaneContacts[i].fAppliedImpulse;

    for (const PSSolverBody& solverBody : group.mpSolverBodies.Span().subspan(1)) {
        if (mbUseSplitImpulse)
            solverBody.WriteBackVelocity(group.mfDeltaT);
        else
            solverBody.WriteBackVelocity();

        // Its index means nothing in another group, and a joint may take it into one.
        solverBody.mpBody->miSolverBodyId = kSolverBodyNone;
    }

    group.mpSolverBodies.Clear();
    group.mpNonContactConstraints.Clear();
    group.mpLaneContacts.Clear();
    group.mpContactPoints.Clear();
    group.mpLaneFrictions.Clear();
}
