/*
 * Splits a step's elements into islands with a disjoint set, then settles which are awake.
 * BuildIslandsStart unites elements through overlapping pairs, joints and soft body anchors, and
 * writes each set's representative back as the tag of its movable members. BuildIslandsEnd reads
 * the same sets to wake whole islands or put them to sleep, then gathers and sorts manifolds by
 * tag. On entry to the first call a tag must be the element's own number, in the order of
 * ForEachElement, or kIslandTagNone. The world's two body arrays must not change between the
 * calls, since elements are known by position.
 */
#include "Engine/Physic/World/PSIslandMgr.h"

#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"
#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/World/PSCollisionWorld.h"
#include "Engine/Physic/World/PSWorldUtils.h"

namespace {

/// Visits the step's elements with their numbers: a rigid body as what it is, so that its calls go
/// straight to its own functions, and the others as collidables.
template <class Visit>
void ForEachElement(const PSCollisionWorldBC& world, Visit visit)
{
    // One count runs through both arrays: with three collidables and two soft bodies, the soft
    // bodies are 3 and 4. The number indexes the disjoint set, so every walk has to count alike.
    u16 uiElement = 0;
    for (PSCollidable* pCollidable : world.mCollidablesArrays) {
        if (PSRigidBodyGO* pBody = AsRigidBody(*pCollidable))
            visit(*pBody, uiElement++);
        else
            visit(*pCollidable, uiElement++);
    }
    for (PSSoftBody* pSoftBody : world.mSoftBodyArrays)
        visit(static_cast<PSCollidable&>(*pSoftBody), uiElement++);
}

bool JoinsIslands(const PSCollidable& collidable)
{
    // A static body would tie together whatever touches it: two crates on one floor would become a
    // single island and could only sleep together.
    return !collidable.IsStatic() && !IsPassiveGroup(collidable);
}

/// The environment body is always there, though nobody registers it.
bool AreBodiesRegistered(const PSConstraint& joint)
{
    return joint.mpBody0->IsRigidBodyRegistered() &&
           (!joint.mpBody1->mpRigidBodyOwner || joint.mpBody1->IsRigidBodyRegistered());
}

bool CanBePulled(const PSRigidBody& body)
{
    // Without an owner the answer is no, so a joint to the environment body never merges islands.
    const GOGameObj* pOwner = body.mpRigidBodyOwner;
    return pOwner && IsInPlay(*pOwner) && !IsHeldStill(pOwner);
}

} // namespace

void PSIslandMgr::BuildIslandsStart(PSCollisionWorldBC& world)
{
    // The three searches read tags as element numbers. UpdatePhysicsObjects overwrites them with
    // island tags, so it has to come last.
    FindUnionInPairs(world);
    FindUnionInConstraints(world);
    FindUnionInSoftBodiesConstraints(world);
    UpdatePhysicsObjects(world);
}

void PSIslandMgr::BuildIslandsEnd(PSCollisionWorldBC& world)
{
    // Activation is settled first, because the gathering reads both the island states and each
    // body's activation state.
    UpdatePhysicsObjectActivationState(world);
    FetchSortedManifold(world);
    world.mConstraints.QuickSort(PSConstraintCompareFunc());
}

void PSIslandMgr::Unite(u16 uiTag0, u16 uiTag1)
{
    if (uiTag0 != kIslandTagNone && uiTag1 != kIslandTagNone)
        mIslandSets.Unite(uiTag0, uiTag1);
}

void PSIslandMgr::FindUnionInPairs(const PSCollisionWorldBC& world)
{
    for (const PSCollidable* pCollidable : world.mCollidablesArrays) {
        if (!JoinsIslands(*pCollidable))
            continue;
        for (const PSPair* pPair : pCollidable->mObjPairReferences) {
            const PSCollidable& second = pPair->GetSecond();
            if (&second != pCollidable && JoinsIslands(second))
                Unite(pCollidable->muiIslandTag, second.muiIslandTag);
        }
    }
}

void PSIslandMgr::FindUnionInConstraints(const PSCollisionWorldBC& world)
{
    for (PSConstraint* pJoint : world.mConstraints) {
        pJoint->muiFlags &= ~kConstraintFlag_BodiesRegistered;
        if (AreBodiesRegistered(*pJoint))
            pJoint->muiFlags |= kConstraintFlag_BodiesRegistered;

        const PSRigidBody& body0 = *pJoint->mpBody0;
        const PSRigidBody& body1 = *pJoint->mpBody1;
        // A joint to a static body keeps its flag but unites nothing. Beyond this, both bodies
        // must be in play and one of them awake: a joint between two sleepers does not unite them.
        if (!pJoint->IsInForce() || body0.IsRigidBodyStatic() || body1.IsRigidBodyStatic())
            continue;
        if (!body0.mColModel.muiBitFieldFlagsActive && !body1.mColModel.muiBitFieldFlagsActive)
            pJoint->muiFlags &= ~kConstraintFlag_BodiesRegistered;
        else if (CanBePulled(body0) && CanBePulled(body1) && (body0.IsAwake() || body1.IsAwake()))
            Unite(body0.muiRigidBodyIslandTag, body1.muiRigidBodyIslandTag);
    }
}

void PSIslandMgr::FindUnionInSoftBodiesConstraints(const PSCollisionWorldBC& world)
{
    for (const PSSoftBody* pSoftBody : world.mSoftBodyArrays) {
        for (const SBAnchor& anchor : pSoftBody->mAnchors) {
            const GOGameObj* pObj = anchor.pGOBody;
            if (pObj->GetPhysic() && !IsHeldStill(pObj))
                Unite(pObj->GetPhysic()->muiIslandTag, pSoftBody->muiIslandTag);
        }
    }
}

void PSIslandMgr::UpdatePhysicsObjects(const PSCollisionWorldBC& world)
{
    ForEachElement(world, [this](auto& member, u16 uiElement) {
        const bool bFixed = member.miType == kCollidableType_SoftBody ? member.IsStatic()
                                                                      : member.HasInfiniteMass();
        // Find gives the same number for all members of a set: if 2, 5 and 7 are united under 5,
        // each gets tag 5.
        member.SetIslandTag(bFixed ? kIslandTagNone : mIslandSets.Find(uiElement));
        member.SetSolverBodyId(bFixed ? kSolverBodyNever : kSolverBodyNone);
    });
}

void PSIslandMgr::UpdatePhysicsObjectActivationState(PSCollisionWorldBC& world)
{
    const std::span<PSIslandState_e> states = world.mpIslandStates;
    for (PSIslandState_e& state : states)
        state = kIslandState_Asleep;

    // One active member is enough to wake its island. Wait does not count, so an island whose
    // members all wait falls asleep below.
    ForEachElement(world, [&](const auto& member, u16 uiElement) {
        const PSActivationState_e state = member.GetActivationState();
        if (state == kPSActivationState_Active || state == kPSActivationState_AlwaysActive)
            states[mIslandSets.Find(uiElement)] = kIslandState_Awake;
    });
    // A second walk is needed because the waker may come late: if element 0 sleeps and element 4
    // of its island is active, 0 can be judged only after 4 was seen. Find is asked rather than
    // the tag, since fixed bodies have no tag but still need a state.
    ForEachElement(world, [&](auto& member, u16 uiElement) {
        const bool bIslandAwake = states[mIslandSets.Find(uiElement)] == kIslandState_Awake;
        const bool bSleeping = member.GetActivationState() == kPSActivationState_Sleeping;
        if (bIslandAwake && bSleeping)
            member.SetActivationState(kPSActivationState_Wait, true);
        else if (!bIslandAwake && !bSleeping)
            member.SetActivationState(kPSActivationState_Sleeping, false);
    });
}

void PSIslandMgr::FetchSortedManifold(const PSCollisionWorldBC& world)
{
    mSortedManifolds.Clear();
    for (PSCollidable* pCollidable : world.mCollidablesArrays) {
        FetchPairManifolds(*pCollidable);

        const u16 uiTag = pCollidable->muiIslandTag;
        if (uiTag == kIslandTagNone || world.mpIslandStates[uiTag] != kIslandState_Awake)
            continue;
        pCollidable->ForEachRigidBody([&](const PSRigidBody& body) {
            body.ForEachEnvManifoldInUse([&](PSManifold& manifold) {
                mSortedManifolds.Append({&manifold, uiTag});
            });
        });
        if (const PSPrimGroup* pGroup = AsPrimGroup(*pCollidable))
            AddManifolds(pGroup->mManifoldsBetweenPrims.Span(), uiTag);
    }
    // Brings each island's manifolds together in one run. The order within a run is not defined,
    // as only tags are compared.
    mSortedManifolds.QuickSort(PSManifoldCompareFunc());
}

void PSIslandMgr::FetchPairManifolds(PSCollidable& collidable)
{
    const bool bSleeping = collidable.GetActivationState() == kPSActivationState_Sleeping;
    for (const PSPair* pPair : collidable.mObjPairReferences) {
        PSCollidable& other = pPair->GetSecond();
        if (&other == &collidable)
            continue;
        const PSActivationState_e otherState = other.GetActivationState();
        if ((bSleeping && otherState == kPSActivationState_Sleeping) ||
            otherState == kPSActivationState_Disabled || IsHeldStill(other.mpOwner))
            continue;

        // A static body that is awake may be moving, and no island would wake what lies on it.
        // The other's state is read again: a static body just woken by this one wakes it back.
        const bool bStatic = collidable.IsStatic(), bOtherStatic = other.IsStatic();
        if (bStatic && !bSleeping)
            other.SetActivationState(kPSActivationState_Active, true);
        if (bOtherStatic && other.GetActivationState() != kPSActivationState_Sleeping)
            collidable.SetActivationState(kPSActivationState_Active, true);
        if (!bStatic || !bOtherStatic) {
            // Falls back on the other's tag, so a body resting on an untagged one is placed from
            // either side: none and 5 give 5, as do 5 and none.
            const u16 uiTag = collidable.muiIslandTag;
            AddManifolds(pPair->mManifolds.Span(),
                         uiTag != kIslandTagNone ? uiTag : other.muiIslandTag);
        }
    }
}

void PSIslandMgr::AddManifolds(std::span<PSManifold* const> manifolds, u16 uiTag)
{
    for (PSManifold* pManifold : manifolds) {
        if (pManifold->muiNbPointContacts != 0)
            mSortedManifolds.Append({pManifold, uiTag});
    }
}
