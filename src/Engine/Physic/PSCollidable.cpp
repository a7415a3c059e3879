/*
 * Passes a collidable's owner, flags and island tag on to its rigid bodies, and supplies the cache
 * of nearby environment geometry for their contact tests. The type field decides how the bodies
 * are reached, so the casts rely on it being right. Setters store the value here first and then
 * push it through ForEachRigidBody, which does nothing for a soft body.
 */
#include "Engine/Physic/PSCollidable.h"

#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSPrimGroup.h"

PSCollidable::~PSCollidable()
{
    // The manager may already be gone when the last collidables are destroyed.
    if (gpPhysicMgrPtr)
        gpPhysicMgrPtr->mCollisionWorld.RemovePhysicFromCurrentArray(this);
}

void PSCollidable::Copy(PSCollidable* pDest)
{
    pDest->mfUpdateFrequencyVisibleDistance = mfUpdateFrequencyVisibleDistance;
    pDest->mfUpdateFrequencyHiddenDistance = mfUpdateFrequencyHiddenDistance;
    pDest->mfTimeScale = mfTimeScale;
    // Registration belongs to the source's place in the world, so the copy must not inherit that
    // bit.
    pDest->muiEntityFlags = muiEntityFlags & ~kEntityFlag_Registered;
    pDest->SendEntityFlagsToRigidBody();
}

u32 PSCollidable::GetNbRigidBodies() const
{
    if (miType == kCollidableType_PrimGroup)
        return static_cast<const PSPrimGroup*>(this)->GetNbPrims();
    return miType == kCollidableType_RigidBodyGO ? 1 : 0;
}

PSRigidBody& PSCollidable::GetRigidBody(u32 uiIndex)
{
    if (miType == kCollidableType_PrimGroup)
        return *static_cast<PSPrimGroup*>(this)->mppPrims[uiIndex];
    // Ignores the index, and is valid only for an object's body; a soft body has none to return.
    return *static_cast<PSRigidBodyGO*>(this);
}

void PSCollidable::SetRegistered(bool bRegistered)
{
    if (bRegistered)
        AddEntityFlags(kEntityFlag_Registered);
    else
        RemoveEntityFlags(kEntityFlag_Registered);
}

void PSCollidable::SetOwner(GOGameObj* pOwner)
{
    mpOwner = pOwner;
    ForEachRigidBody([&](PSRigidBody& body) { body.mpRigidBodyOwner = pOwner; });
}

void PSCollidable::AddEntityFlags(PSEntityFlags_e uiFlags)
{
    muiEntityFlags |= uiFlags;
    SendEntityFlagsToRigidBody();
}

void PSCollidable::RemoveEntityFlags(PSEntityFlags_e uiFlags)
{
    muiEntityFlags &= ~uiFlags;
    SendEntityFlagsToRigidBody();
}

void PSCollidable::SendEntityFlagsToRigidBody()
{
    ForEachRigidBody([&](PSRigidBody& body) { body.muiRigidBodyEntityFlags = muiEntityFlags; });
}

void PSCollidable::SetIslandTag(u16 uiTag)
{
    muiIslandTag = uiTag;
    ForEachRigidBody([&](PSRigidBody& body) { body.muiRigidBodyIslandTag = uiTag; });
}

PSColPrimCache& PSCollidable::GetColPrimCache(bool bForce)
{
    bool bRefresh = bForce || (muiEntityFlags & kEntityFlag_AlwaysRefreshCache);
    if (miType == kCollidableType_RigidBodyGO) {
        // A movable body refreshes on each call, one with zero inverse mass only when its cache is
        // no longer current.
        bRefresh |= GetRigidBody(0).mfInverseMass != 0.0f || !mColPrimCache.IsCurrent();
    } else {
        // The update below gathers around this sphere, so a group brings it up to date first.
        if (miType == kCollidableType_PrimGroup)
            static_cast<PSPrimGroup*>(this)->UpdateColModelBSphereIfNeeded();
        bRefresh = true;
    }

    if (bRefresh) {
        const u64 uiOwnTypes = GetCollideFlagsEnv();
        const bool bFilter = muiEntityFlags & kEntityFlag_FilterCache;
        mColPrimCache.Update(mColModelBSphere, bFilter ? &uiOwnTypes : nullptr, ~u64{0}, mpOwner);
    }
    return mColPrimCache;
}
