/*
 * Readies environment shapes for tests, in place for a cache's copies or as a placed copy of a
 * prop's shape, and turns a ray's contact into a hit record.
 */
#include "Engine/Physic/Collision/PSEnvColPrim.h"

#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPhysicMgr.h"

void PSEnvColPrim::PrecalcCopy(u32 uiCopy, u32& uiPrecalcFlags) const
{
    constexpr u32 kNbFlags = 32;
    // A shift by 32 or more is undefined, so copy 40 gets no bit and is worked out on each call.
    const u32 uiBit = uiCopy < kNbFlags ? 1u << uiCopy : 0;
    if (uiPrecalcFlags & uiBit)
        return;
    mpShape->PrecalcData(&gpPhysicMgrPtr->mRootFrame, &mpShape->mWorldTransform,
                         BUMatrix::Identity(), false);
    uiPrecalcFlags |= uiBit;
}

PSShape* PSEnvColPrimInstances::PlaceShape(const PSEnvColPrim& prim, PSShapeStorage& storage,
                                           bool bNormalize) const
{
    PSShape* pCopy = prim.mpShape->Copy(nullptr, &storage);
    pCopy->PrecalcData(&gpPhysicMgrPtr->mRootFrame, &mToWorldMat, prim.mpShape->mWorldTransform,
                       bNormalize);
    return pCopy;
}

// Needs a contact that has its material, which is read unchecked.
void PSEnvRayContact::Describe(PSRayIntersectOut& out) const
{
    out.hEnvHandle = pMaterial->pCollisionMap->mhEnvHandle;
    out.uiEnvColMatIndex = pMaterial->pCollisionMap->GetIndex(pMaterial);
    out.pTriangleHit = pTriangle;
    out.uiObjHandle = kGameObjHandleInvalid;
}
