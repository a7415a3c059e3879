/*
 * Creates manifolds for two bodies, keeps the live ones in one list, and takes them out again on
 * release. A released manifold is deleted at once unless the physics manager is being walked, in
 * which case it waits in a second list until FreeReleasedManifolds empties that. The live list
 * also lets contacts with one environment be dropped without going through the pairs.
 */
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"

#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/World/PSWorldUtils.h"
#include "Platform/Assert.h"

PSManifoldMgr::PSManifoldMgr()
{
    PSManifold::StaticInit();
    PSManifoldPoint::StaticInit();
}

PSManifold* PSManifoldMgr::GetNewManifold(PSRigidBody* pBody0, PSRigidBody* pBody1)
{
    float fRadius = pBody0->mColModel.mWorldBSphere.mfRadius;
    float fProcessingThreshold = pBody0->mPhysicParams.fContactProcessingThreshold;
    // Without an owner, pBody1 has no say and both values come from pBody0. Otherwise the smaller
    // wins: radii of 2.0 and 0.5 give a threshold worked out from 0.5.
    if (pBody1->mpRigidBodyOwner) {
        fRadius = BUMin(fRadius, pBody1->mColModel.mWorldBSphere.mfRadius);
        fProcessingThreshold =
            BUMin(fProcessingThreshold, pBody1->mPhysicParams.fContactProcessingThreshold);
    }

    auto* pManifold = new PSManifold;
    pManifold->mpBody0 = pBody0;
    pManifold->mpBody1 = pBody1;
    pManifold->mfContactThreshold = PSRigidBody::GetContactThreshold(fRadius);
    pManifold->mfContactProcessingThreshold = fProcessingThreshold;
    mManifoldList.PushFront(pManifold);
    return pManifold;
}

void PSManifoldMgr::ReleaseManifold(PSManifold* pManifold)
{
    // The same lock that AddManifold holds around GetNewManifold, so additions and removals cannot
    // interleave.
    const BUScopedLock lock(mReleasingManifoldCS);
    ReleaseManifoldNoCS(pManifold);
}

void PSManifoldMgr::ReleaseManifoldNoCS(PSManifold* pManifold)
{
    // Leaves the live list in both cases, so it is no longer counted or searched even while its
    // memory lives on.
    mManifoldList.Remove(pManifold);
    if (gpPhysicMgrPtr->IsBeingWalked())
        mReleasedList.PushFront(pManifold);
    else
        delete pManifold;
}

void PSManifoldMgr::FreeReleasedManifolds()
{
    // Only once the last walk has ended: a walker may still hold one of them.
    BUAssert(!gpPhysicMgrPtr->IsBeingWalked());
    while (const PSManifold* pManifold = mReleasedList.PopFront())
        delete pManifold;
}

void PSManifoldMgr::RemoveContactPointsEnvRef(EnvironmentHandle hEnv)
{
    for (PSManifold* pManifold : mManifoldList) {
        pManifold->RemoveContactPointsIf([hEnv](const PSManifoldPoint& point) {
            // A point without a material names no environment and is kept.
            return point.mpColMaterial && point.mpColMaterial->pCollisionMap->mhEnvHandle == hEnv;
        });
    }
}

u32 PSManifoldMgr::GetPrimitiveId(const PSRigidBody* pBody, u32 uiIndex)
{
    if (!pBody || !pBody->mpRigidBodyOwner || pBody->miBodyType != kBodyType_RigidBodyPrim)
        return uiIndex;
    const PSRigidBodyGO* pObjBody = pBody->mpRigidBodyOwner->GetPhysic();
    // With 3 primitives in the object's body, ragdoll primitive 2 becomes 5; uiIndex plays no part
    // here.
    return static_cast<const PSRigidBodyPrim*>(pBody)->muiPrimIndex +
           (pObjBody ? pObjBody->mColModel.muiNbPrims : 0);
}
