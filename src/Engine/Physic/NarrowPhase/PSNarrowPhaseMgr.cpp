/*
 * Goes through the collidables' pairs, turns away those whose activation or masks rule out a
 * collision, and sends the rest on by what each side is: a single body, a group of primitives or
 * neither. Rigid pairs keep their manifolds in pair.mManifolds from one call to the next. The
 * CreateAndUpdate methods bring that array up to date first, then have the solver compute contacts
 * for everything left in it. Manifolds come from mManifoldMgr and go back to it, so the pair's
 * array and the manager's list have to change together.
 */
#include "Engine/Physic/NarrowPhase/PSNarrowPhaseMgr.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"
#include "Engine/Physic/Collision/PSCollisionSolver.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/World/PSCollisionWorld.h"
#include "Engine/Physic/World/PSWorldUtils.h"

namespace {

bool BoxesOverlap(const PSRigidBody& a, const PSRigidBody& b)
{
    return a.mCurrentAABB.Overlaps(b.mCurrentAABB);
}

// The cast holds only for members of a PSPrimGroup; a PSRigidBodyGO must not be passed.
u32 GetIndexInGroup(const PSRigidBody* pBody)
{
    return static_cast<const PSRigidBodyPrim*>(pBody)->muiPrimIndex;
}

void UpdateManifolds(const PSPair& pair)
{
    for (PSManifold* pManifold : pair.mManifolds)
        PSCollisionSolver::ComputeObjCollision(*pManifold);
}

} // namespace

bool PSNarrowPhaseMgrBC::ShouldCollide(const PSCollidable& a, const PSCollidable& b)
{
    if (!a.IsActive() && !b.IsActive())
        return false;
    if (b.GetActivationState() == kPSActivationState_Disabled || (a.IsStatic() && b.IsStatic()))
        return false;
    // One side's interest is enough: if a's flags include b's type, the pair is tested even when
    // b's flags are 0.
    return (a.GetCollideFlagsObj() & b.GetCollisionType()) ||
           (a.GetCollisionType() & b.GetCollideFlagsObj());
}

void PSNarrowPhaseMgrBC::DoObjCollisionDetection(const PSCollisionWorldBC& world)
{
    ForEachCollidable(world.mCollidablesArrays.Span(), [&](const PSCollidable& collidable) {
        for (PSPair* pPair : collidable.mObjPairReferences) {
            // A pair is the business of its first member, but soft bodies get no turn here.
            const PSCollidable& first = pPair->GetFirst();
            if (&first == &collidable || first.miType == kCollidableType_SoftBody)
                Collide(*pPair);
        }
    });
}

void PSNarrowPhaseMgrBC::Collide(PSPair& pair)
{
    PSCollidable& a = pair.GetFirst();
    PSCollidable& b = pair.GetSecond();
    if (!ShouldCollide(a, b))
        return;

    // The branches rely on a null for a side that is not of the kind asked for. The last one is
    // reached with exactly one single body, the other side being neither body nor group; a group
    // against such a side gets no test.
    PSRigidBodyGO *pBodyA = AsRigidBody(a), *pBodyB = AsRigidBody(b);
    PSPrimGroup *pGroupA = AsPrimGroup(a), *pGroupB = AsPrimGroup(b);
    if (pBodyA && pBodyB)
        CreateAndUpdateSingleManifold(pair, *pBodyA, *pBodyB);
    else if (pGroupA && pGroupB)
        CreateAndUpdateGroupGroupManifold(pair, *pGroupA, *pGroupB);
    else if (pBodyA && pGroupB)
        CreateAndUpdateGOGroupManifold(pair, *pBodyA, *pGroupB);
    else if (pGroupA && pBodyB)
        CreateAndUpdateGOGroupManifold(pair, *pBodyB, *pGroupA);
    else if (pBodyA || pBodyB)
        PSCollisionSolver::ComputeRigidSoftCollision(pair);
}

void PSNarrowPhaseMgrBC::CreateAndUpdateSingleManifold(PSPair& pair, PSRigidBodyGO& body0,
                                                       PSRigidBodyGO& body1)
{
    // Contacts from before the two were joined would go on pushing, never refreshed.
    if (!body0.ShouldCollideWithOverride(&body1)) {
        pair.Clean();
        return;
    }

    // Two single bodies share one manifold, at index 0. Only a kept one can hold points on
    // primitives that have since moved, so a new one skips the refresh.
    if (pair.mManifolds.IsEmpty())
        AddManifold(pair, body0, body1);
    else if ((body0.muiFlags | body1.muiFlags) & kPhysicFlag_PrimsMoved)
        pair.mManifolds[0]->RefreshCacheFromMovedPrimitives();
    UpdateManifolds(pair);
}

// The single body is mpBody0 and the primitive mpBody1, whichever order the pair has. The table
// below depends on this when it reads the index from mpBody1.
void PSNarrowPhaseMgrBC::CreateAndUpdateGOGroupManifold(PSPair& pair, PSRigidBodyGO& body,
                                                        PSPrimGroup& group)
{
    // Done first, so that the table lists only manifolds that remain and the solver spends no time
    // on parted ones.
    ReleasePartedManifolds(pair);
    MMAutoWorkBuffer<bool> hasManifold(group.GetNbPrims());
    hasManifold.Fill(false);
    for (const PSManifold* pManifold : pair.mManifolds)
        hasManifold[GetIndexInGroup(pManifold->mpBody1)] = true;

    for (PSRigidBodyPrim* pPrim : group.mppPrims) {
        // A limb on the wrong side of a wall must be able to come back through it.
        const bool bPassesThrough = (body.muiFlags & kPhysicFlag_EnvPriority) && pPrim->IsBlocked();
        // Passing through only prevents a new manifold; one that already exists is still updated
        // while the boxes overlap.
        if (!hasManifold[pPrim->muiPrimIndex] && !bPassesThrough && BoxesOverlap(body, *pPrim))
            AddManifold(pair, body, *pPrim);
    }
    UpdateManifolds(pair);
}

void PSNarrowPhaseMgrBC::CreateAndUpdateGroupGroupManifold(PSPair& pair, PSPrimGroup& group0,
                                                           PSPrimGroup& group1)
{
    const auto getCell = [&](const PSRigidBody* pPrim0, const PSRigidBody* pPrim1) {
        // Row by row: if group1 has 4 primitives, indices 2 and 3 give cell 2 * 4 + 3 = 11, the
        // last of 12 when group0 has 3. The first argument must come from group0, which holds
        // because AddManifold is given the primitives in that order.
        return GetIndexInGroup(pPrim0) * group1.GetNbPrims() + GetIndexInGroup(pPrim1);
    };

    ReleasePartedManifolds(pair);
    MMAutoWorkBuffer<bool> hasManifold(group0.GetNbPrims() * group1.GetNbPrims());
    hasManifold.Fill(false);
    for (const PSManifold* pManifold : pair.mManifolds)
        hasManifold[getCell(pManifold->mpBody0, pManifold->mpBody1)] = true;

    for (PSRigidBodyPrim* pPrim0 : group0.mppPrims) {
        for (PSRigidBodyPrim* pPrim1 : group1.mppPrims) {
            if (!hasManifold[getCell(pPrim0, pPrim1)] && BoxesOverlap(*pPrim0, *pPrim1))
                AddManifold(pair, *pPrim0, *pPrim1);
        }
    }
    UpdateManifolds(pair);
}

void PSNarrowPhaseMgrBC::AddManifold(PSPair& pair, PSRigidBody& body0, PSRigidBody& body1)
{
    // GetNewManifold takes no lock of its own and expects this one to be held.
    const BUScopedLock lock(mManifoldMgr.mReleasingManifoldCS);
    pair.mManifolds.Append(mManifoldMgr.GetNewManifold(&body0, &body1));
}

void PSNarrowPhaseMgrBC::ReleasePartedManifolds(PSPair& pair)
{
    // The index moves on only when nothing was removed, because a removal brings another manifold
    // into the same place.
    for (u32 i = 0; i < pair.mManifolds.GetCount();) {
        PSManifold* pManifold = pair.mManifolds[i];
        if (BoxesOverlap(*pManifold->mpBody0, *pManifold->mpBody1)) {
            ++i;
        } else {
            // Out of the pair before the release, which may delete it at once and would leave the
            // pair with a dangling pointer.
            pair.mManifolds.RemoveIndex(i);
            mManifoldMgr.ReleaseManifold(pManifold);
        }
    }
}
