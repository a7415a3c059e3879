// There is no step yet, so a manifold is freed at once, and a ragdoll's ids do not count on.

#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"

#include "Engine/Physic/Bodies/PSRigidBody.h"

PSManifoldMgr::PSManifoldMgr() = default;

PSManifold* PSManifoldMgr::GetNewManifold(PSRigidBody* pBody0, PSRigidBody* pBody1)
{
    auto* pManifold = new PSManifold;
    pManifold->mpBody0 = pBody0;
    pManifold->mpBody1 = pBody1;
    pManifold->mfContactThreshold =
        PSRigidBody::GetContactThreshold(pBody0->mColModel.mWorldBSphere.mfRadius);
    mManifoldList.PushFront(pManifold);
    return pManifold;
}

void PSManifoldMgr::ReleaseManifold(PSManifold* pManifold)
{
    const BUScopedLock lock(mReleasingManifoldCS);
    mManifoldList.Remove(pManifold);
    delete pManifold;
}

u32 PSManifoldMgr::GetPrimitiveId(const PSRigidBody*, u32 uiIndex)
{
    return uiIndex;
}
