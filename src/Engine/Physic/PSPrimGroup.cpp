/*
 * Treats a ragdoll's tree of bodies as one collidable: it merges their spheres and masks, collides
 * them with each other and finds bodies cut off from their parent by the environment. The bodies'
 * caches draw on the group's cache, so each refill of the latter calls for an update of the
 * former, at once or through the dirty flag. Being blocked is recorded on the bodies and, in sum,
 * on the group, whose flag decides whether rays are cast again. Manifolds between bodies last from
 * call to call until their boxes part.
 */
#include "Engine/Physic/PSPrimGroup.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/Joints/PSConstraintCone.h"
#include "Engine/Physic/Joints/PSConstraintHinge.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"

namespace {

constexpr u64 kAllTypes = ~u64{0};
constexpr float kfMaxJointGap = 0.04f;

template <class Joint>
bool IsTorn(const Joint& joint)
{
    // Compares the joint's two anchor points in world space, squared to save the root. A gap of
    // 0.05 gives 0.0025 against a limit of 0.0016 and counts as torn.
    return SqrDistance(joint.mpBody0->mTransform.TransformPoint(joint.mTransform0.Trans()),
                       joint.mpBody1->mTransform.TransformPoint(joint.mTransform1.Trans())) >
           BUSqr(kfMaxJointGap);
}

/// The child of the two bodies that a joint has failed to hold together, or null.
PSRigidBodyPrim* GetTornOffChild(const PSConstraint& joint)
{
    // The type checks make the casts below valid, and they leave out joints whose other body is
    // not a PSRigidBodyPrim. Every remaining type except the hinge is read as a cone, so a joint
    // type of another class must be turned away here or get its own branch.
    if (!(joint.muiFlags & kConstraintFlag_Active) ||
        joint.miConstraintType == kPSConstraintType_PointToPoint ||
        joint.mpBody0->GetBodyType() != kBodyType_RigidBodyPrim ||
        joint.mpBody1->GetBodyType() != kBodyType_RigidBodyPrim)
        return nullptr;

    const bool bTorn = joint.miConstraintType == kPSConstraintType_Hinge
                           ? IsTorn(static_cast<const PSConstraintHinge&>(joint))
                           : IsTorn(static_cast<const PSConstraintCone&>(joint));
    if (!bTorn)
        return nullptr;
    auto* pBody0 = static_cast<PSRigidBodyPrim*>(joint.mpBody0);
    auto* pBody1 = static_cast<PSRigidBodyPrim*>(joint.mpBody1);
    // If the first body is not the child of the second, the second is taken for the child without
    // a further check.
    return pBody0->mpParent == pBody1 ? pBody0 : pBody1;
}

} // namespace

void PSPrimGroup::MarkBSphereDirty()
{
    const BUScopedLock lock(mDirtyCS);
    muiPrimGroupFlags |= kPrimGroupFlag_SphereDirty;
}

void PSPrimGroup::UpdateColModelBSphereIfNeeded()
{
    BUScopedLock lock(mDirtyCS);
    // The mark is read and cleared in one go, before the update. One that another thread sets
    // while the update runs therefore survives for the next call.
    const bool bDirty = muiPrimGroupFlags & kPrimGroupFlag_SphereDirty;
    muiPrimGroupFlags &= ~kPrimGroupFlag_SphereDirty;
    lock.Release();

    // The bodies' caches point into the maps too.
    if (bDirty || !mColPrimCache.IsCurrent())
        UpdateColModelBSphere();
}

void PSPrimGroup::UpdateColModelBSphere()
{
    mColModelBSphere = {kvZero, 0.0f};
    muiMergedCollisionFlagsType = 0;
    muiMergedCollisionFlagsCollideObj = muiMergedCollisionFlagsCollideEnv = 0;

    bool bAnyAttached = false;
    for (PSRigidBodyPrim* pBody : mppPrims) {
        const PSColModel& model = pBody->mColModel;
        if (pBody->IsDetached()) {
            // A detached body may be far from the others, so it fills a cache of its own and adds
            // nothing to the group's sphere or masks.
            pBody->mSubColPrimCache.Update(model.mWorldBSphere, nullptr, kAllTypes, mpOwner);
            continue;
        }
        muiMergedCollisionFlagsType |= model.muiMergedCollisionFlagsType;
        muiMergedCollisionFlagsCollideObj |= model.muiMergedCollisionFlagsCollideObj;
        muiMergedCollisionFlagsCollideEnv |= model.muiMergedCollisionFlagsCollideEnv;
        // The first attached body replaces the empty sphere instead of joining it. Otherwise a
        // ragdoll 100 units from the origin would get a sphere that reaches all the way back to
        // it.
        if (std::exchange(bAnyAttached, true))
            mColModelBSphere.IncludeSphere(model.mWorldBSphere.mOrigin,
                                           model.mWorldBSphere.mfRadius);
        else
            mColModelBSphere = model.mWorldBSphere;
    }

    if (!bAnyAttached) {
        // With no attached body the sphere is a point at the origin, and there is nothing around
        // it worth caching.
        ResetColPrimCache();
        return;
    }
    const bool bFilter = muiEntityFlags & kEntityFlag_FilterCache;
    // The filter is the merged mask itself, so this has to follow the loop that completes it.
    // UpdatePrimSubCache in turn needs the cache filled here.
    mColPrimCache.Update(mColModelBSphere, bFilter ? &muiMergedCollisionFlagsCollideEnv : nullptr,
                         kAllTypes, mpOwner);
    UpdatePrimSubCache();
}

void PSPrimGroup::UpdatePrimSubCache()
{
    for (PSRigidBodyPrim* pBody : mppPrims) {
        if (pBody->IsDetached())
            continue;
        pBody->mSubColPrimCache.bSphere = pBody->mColModel.mWorldBSphere;
        pBody->mSubColPrimCache.UpdateSubCache(mColPrimCache);
    }
}

void PSPrimGroup::UpdateManifoldsBetweenPrims()
{
    PSManifoldMgr& manifoldMgr = *gpPhysicMgrPtr->mpManifoldMgr;
    const u32 uiCount = GetNbPrims();
    // A flat square table with one entry per ordered pair: of 5 bodies, the pair (1, 3) is at 1 *
    // 5 + 3 = 8. The search below looks only at i < j, so a manifold's mpBody0 must be the body
    // with the lower index.
    MMAutoWorkBuffer<bool> hasManifold(uiCount * uiCount);
    hasManifold.Fill(false);
    for (u32 i = 0; i < mManifoldsBetweenPrims.GetCount();) {
        const PSRigidBody& first = *mManifoldsBetweenPrims[i]->mpBody0;
        const PSRigidBody& second = *mManifoldsBetweenPrims[i]->mpBody1;
        if (first.mCurrentAABB.Overlaps(second.mCurrentAABB)) {
            hasManifold[first.GetIndexInCollidable() * uiCount + second.GetIndexInCollidable()] =
                true;
            ++i;
        } else {
            manifoldMgr.ReleaseManifold(mManifoldsBetweenPrims[i]);
            // The index stays, because another manifold now stands in this place.
            mManifoldsBetweenPrims.RemoveIndex(i);
        }
    }

    const BUScopedLock lock(manifoldMgr.mReleasingManifoldCS);
    for (u32 i = 0; i < uiCount; ++i) {
        for (u32 j = i + 1; j < uiCount; ++j) {
            // The collision filter is asked last, and only for a new pair. One that already has a
            // manifold keeps it until the boxes part, even if the filter's answer changes
            // meanwhile.
            if (!hasManifold[i * uiCount + j] &&
                mppPrims[i]->mCurrentAABB.Overlaps(mppPrims[j]->mCurrentAABB) &&
                mppPrims[i]->ShouldCollideWithOverride(mppPrims[j]))
                mManifoldsBetweenPrims.Append(manifoldMgr.GetNewManifold(mppPrims[i], mppPrims[j]));
        }
    }
}

void PSPrimGroup::DoPrimPrimCollision()
{
    UpdateManifoldsBetweenPrims();
    for (PSManifold* pManifold : mManifoldsBetweenPrims) {
        // A manifold brings contact points from earlier calls, so these are refreshed before the
        // collision check gets to work on it.
        pManifold->RefreshContactPoints();
        pManifold->mpBody0->mColModel.CheckRBObjCol(pManifold->mpBody1->mColModel, pManifold);
        pManifold->RefreshEnvPriorityDepth();
    }
}

bool PSPrimGroup::IsSightBlocked(const PSRigidBodyPrim& from, const PSRigidBodyPrim& to)
{
    const BUVector3& vFrom = from.mColModel.mpPrims->mpShape->mWorldTransform.Trans();
    const BUVector3& vTo = to.mColModel.mpPrims->mpShape->mWorldTransform.Trans();
    const u64 uiTypes = from.mColModel.mpInfo->muiCollisionFlagCollide |
                        to.mColModel.mpInfo->muiCollisionFlagCollide;
    // The ray is not normalised: it runs from one body's first shape to the other's and ends
    // there. A type blocks it if either body collides with it.
    PSRayIntersectIn in{.origin = vFrom,
                        .ray = vTo - vFrom,
                        .uiEnvCollideWithFlags = uiTypes,
                        .uiIntersectFlag = kIntersectFlag_FirstContact};
    PSRayIntersectOut out;
    // Reads the group's cache as it stands, so the cache must already cover both bodies.
    if (mColPrimCache.CheckRayIntersectionNoRadius(in, out))
        return true;

    in.uiObjCollisionFlags = uiTypes;
    return gpRaycastMgrPtr->TestRayIntersectionVsEnvPhysics(
               in, out, gpPhysicMgrPtr->mCollisionWorld.mEnvPriorityPhysicsArray.Span()) ==
           kRayIntersectResult_CollisionWithObj;
}

bool PSPrimGroup::CastToChildren(PSRigidBodyPrim* pBody, bool bRetestAll)
{
    if (pBody->IsDetached()) {
        // Nothing below a detached body counts as blocked, so the marks are cleared all the way
        // down.
        RemoveFlagsPrimAndChildren(pBody, kBodyPrimFlag_Blocked);
        return false;
    }

    bool bAnyBlocked = false;
    for (PSRigidBodyPrim* pChild : pBody->mChilds) {
        if ((bRetestAll || pChild->IsBlocked()) && IsSightBlocked(*pBody, *pChild)) {
            // A blocked child takes its whole branch along without further rays. In a chain A, B,
            // C, a wall between A and B marks B and C. When A sees B again, B is freed and the ray
            // from B to C is cast in the same pass, because C still bears its mark.
            AddFlagsPrimAndChildren(pChild, kBodyPrimFlag_Blocked);
            bAnyBlocked = true;
        } else {
            pChild->RemovePrimFlags(kBodyPrimFlag_Blocked);
            // An unblocked child is still descended into, as the obstacle may lie further down.
            // The call must be made even when a sibling was blocked, which || would prevent.
            bAnyBlocked |= CastToChildren(pChild, bRetestAll);
        }
    }
    return bAnyBlocked;
}

void PSPrimGroup::RefreshCacheForRays()
{
    // Filled without a filter, even for a group with kEntityFlag_FilterCache, so that the rays can
    // also meet types outside the merged mask.
    mColPrimCache.Update(mColModelBSphere, nullptr, kAllTypes, mpOwner);

    // The bodies' caches borrow from the group's, which may just have been refilled.
    MarkBSphereDirty();
}

void PSPrimGroup::LaunchInitialEnvRaycasts()
{
    RefreshCacheForRays();
    // Only sets the group's flag, where UpdateEnvRaycasts only clears it. Both start at the root,
    // so a body that does not hang below it is never tested.
    if (!mppPrims.IsEmpty() && LaunchRaycastsWithChildren(mppPrims[muiRootIndex]))
        muiPrimGroupFlags |= kPrimGroupFlag_Blocked;
}

void PSPrimGroup::UpdateEnvRaycasts()
{
    RefreshCacheForRays();
    if (mppPrims.IsEmpty() || !UpdatePrimEnvRaycast(mppPrims[muiRootIndex]))
        muiPrimGroupFlags &= ~kPrimGroupFlag_Blocked;
}

void PSPrimGroup::HandleRagdollDeformation()
{
    // The first call tests every parent and child. Later ones rely on torn joints to point out the
    // suspects.
    if (!(muiPrimGroupFlags & kPrimGroupFlag_RaysCast)) {
        LaunchInitialEnvRaycasts();
        muiPrimGroupFlags |= kPrimGroupFlag_RaysCast;
        return;
    }

    for (const PSRigidBodyPrim* pBody : mppPrims) {
        for (const PSConstraint* pJoint : pBody->mConstraintReferences) {
            if (PSRigidBodyPrim* pChild = GetTornOffChild(*pJoint)) {
                // This mark is provisional. It sets the group's flag, so the rays below are cast
                // in this same call and free the body again if its parent can see it.
                AddFlagsPrimAndChildren(pChild, kBodyPrimFlag_Blocked);
                muiPrimGroupFlags |= kPrimGroupFlag_Blocked;
            }
        }
    }
    if (muiPrimGroupFlags & kPrimGroupFlag_Blocked)
        UpdateEnvRaycasts();
}

void PSPrimGroup::ResetEnvDeepestCollision()
{
    for (PSRigidBodyPrim* pBody : mppPrims)
        pBody->mfEnvDeepestContact = 0.0f;
}

void PSPrimGroup::AddFlagsPrimAndChildren(PSRigidBodyPrim* pBody, PSBodyPrimFlags_e uiFlags)
{
    pBody->muiPrimFlags |= uiFlags;
    for (PSRigidBodyPrim* pChild : pBody->mChilds)
        AddFlagsPrimAndChildren(pChild, uiFlags);
}

void PSPrimGroup::RemoveFlagsPrimAndChildren(PSRigidBodyPrim* pBody, PSBodyPrimFlags_e uiFlags)
{
    pBody->RemovePrimFlags(uiFlags);
    for (PSRigidBodyPrim* pChild : pBody->mChilds)
        RemoveFlagsPrimAndChildren(pChild, uiFlags);
}

void PSPrimGroup::DeletePrims()
{
    // Manifolds refer to the bodies by pointer, so they are released while the bodies still exist.
    for (PSManifold* pManifold : mManifoldsBetweenPrims)
        gpPhysicMgrPtr->mpManifoldMgr->ReleaseManifold(pManifold);
    mManifoldsBetweenPrims.Clear();

    for (PSRigidBodyPrim* pBody : mppPrims)
        delete pBody;
    mppPrims.Destroy();
    // Clearing kPrimGroupFlag_RaysCast makes the next HandleRagdollDeformation test all rays
    // afresh, as a new set of bodies requires.
    muiPrimGroupFlags &= ~(kPrimGroupFlag_Blocked | kPrimGroupFlag_RaysCast);
}
