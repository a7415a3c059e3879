/*
 * Drops the contacts that a changed primitive may no longer have. RefreshPhysicManifolds walks the
 * pairs of the handle's collidable and has RefreshManifold filter their points with PushEachOther;
 * points of other primitives stay. The environment manifolds of its rigid bodies then refresh
 * their own cache for that primitive.
 */
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"

#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/World/PSWorldUtils.h"

namespace {

bool PushEachOther(const PSObjPrimitiveInfo& a, const PSObjPrimitiveInfo& b)
{
    return (a.muiFlags & kPrimFlag_Active) && a.CollidesWith(b) && a.RespondsTo(b);
}

void RefreshManifold(PSManifold& manifold, const PSBroadPhaseHandle* pHandle, u32 uiPrimId,
                     const PSObjPrimitiveInfo& changed)
{
    // The handle may be on either side of a manifold, which decides which of a point's two
    // primitive ids is the changed one.
    const bool bIsBody0 = manifold.mpBody0->GetRigidBodyBroadPhaseHandle() == pHandle;
    const PSColModelBC& otherModel = (bIsBody0 ? manifold.mpBody1 : manifold.mpBody0)->mColModel;
    manifold.RemoveContactPointsIf([&](const PSManifoldPoint& point) {
        const u32 uiMine = bIsBody0 ? point.mObj0PrimId : point.mObj1PrimId;
        const u32 uiOther = bIsBody0 ? point.mObj1PrimId : point.mObj0PrimId;
        // The range test comes first so that a stale id never indexes mpInfo: with 3 primitives, a
        // point on id 3 goes at once.
        return uiMine == uiPrimId && (uiOther >= otherModel.muiNbPrims ||
                                      !PushEachOther(changed, otherModel.mpInfo[uiOther]));
    });
}

} // namespace

void PSBroadPhaseMgr::RefreshPhysicManifolds(PSBroadPhaseHandle* pHandle, u32 uiPrimId,
                                             const PSObjPrimitiveInfo* pChangedInfo)
{
    if (!pChangedInfo)
        return;

    for (const PSPair* pPair : pHandle->mpOwner->mObjPairReferences) {
        for (PSManifold* pManifold : pPair->mManifolds)
            RefreshManifold(*pManifold, pHandle, uiPrimId, *pChangedInfo);
    }
    pHandle->mpOwner->ForEachRigidBody([uiPrimId](PSRigidBody& body) {
        for (PSManifold* pManifold : body.GetEnvManifolds())
            pManifold->RefreshEnvCache(uiPrimId);
    });
}
