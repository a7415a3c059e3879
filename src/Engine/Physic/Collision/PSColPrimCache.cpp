#include "Engine/Physic/Collision/PSColPrimCache.h"

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Containers/BUArray.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"

#include <algorithm>

void PSColPrimCache::Update(const BUSphere& worldSphere, const u64* puiColModelFlags,
                            u64 uiColFlags, GOGameObj* pOwner)
{
    if (Covers(worldSphere, uiColFlags))
        return;

    const BUScopedLock lock(mRefillLock);
    muiColFlags = uiColFlags;
    bSphere = Widen(worldSphere);
    if (pOwner && pOwner->GetPhysic() && mCacheParams.fFramesToCache > 0.0f)
        LookAhead(pOwner->GetPhysic()->mLinearVelocity);
    muiColMapCount = gpPhysicMgrPtr->muiColMapDeletionCount;
    Gather(puiColModelFlags ? *puiColModelFlags : uiColFlags);
    mbFilled = true;
    mbParamsChanged = false;
}

void PSColPrimCache::UpdateSubCache(const PSColPrimCache& source)
{
    const BUSphere sphere = Widen(bSphere);
    MMAutoWorkBuffer<PSEnvMapColTri*> room(source.muiNbTriangles);
    BUArray<PSEnvMapColTri*> kept(room.Span());
    for (PSEnvMapColTri* pTri : source.GetTriangles()) {
        if (PSRequestUtils::TriangleTouchesSphere(pTri->mPrim, sphere))
            kept.Append(pTri);
    }
    StoreTriangles(kept);

    mppEnvColPrims = source.mppEnvColPrims;
    muiNbEnvColPrimUnique = source.muiNbEnvColPrimUnique;
    muiNbEnvColPrimInstances = source.muiNbEnvColPrimInstances;
    muiInstancePrecalcFlags = source.muiInstancePrecalcFlags;
}

void PSColPrimCache::SetParams(const PSColPrimCacheParams& params)
{
    mCacheParams = {.fExtraRadius = params.fExtraRadius,
                    .fFramesToCache = params.fFramesToCache,
                    .fMaxCacheRadius = params.fMaxCacheRadius};
    mbParamsChanged = true;
}

void PSColPrimCache::Reset()
{
    muiNbTriangles = muiNbEnvColPrimUnique = muiNbEnvColPrimInstances = 0;
    mbFilled = false;
}

bool PSColPrimCache::IsCurrent() const
{
    return mbFilled && muiColMapCount == gpPhysicMgrPtr->muiColMapDeletionCount;
}

bool PSColPrimCache::Covers(const BUSphere& sphere, u64 uiColFlags) const
{
    const float fLeeway = bSphere.mfRadius - sphere.mfRadius;
    return IsCurrent() && !mbParamsChanged && muiColFlags == uiColFlags && fLeeway >= 0.0f &&
           SqrDistance(bSphere.mOrigin, sphere.mOrigin) < BUSqr(fLeeway);
}

BUSphere PSColPrimCache::Widen(const BUSphere& sphere) const
{
    constexpr float kfMargin = 0.5f;
    return {sphere.mOrigin, sphere.mfRadius + kfMargin + mCacheParams.fExtraRadius};
}

void PSColPrimCache::LookAhead(const BUVector3& vVelocity)
{
    BUVector3 vTravel =
        vVelocity * (mCacheParams.fFramesToCache * gpPhysicMgrPtr->mfLastFrameDeltaT);
    const float fMaxTravel = BUMax(mCacheParams.fMaxCacheRadius - bSphere.mfRadius, 0.0f);
    if (Length(vTravel) > fMaxTravel)
        vTravel.SetLength(fMaxTravel);
    const BUVector3 vAhead = bSphere.mOrigin + vTravel;
    bSphere.AddEveryPoints(&vAhead, 1);
}

void PSColPrimCache::Gather(u64 uiTypes)
{
    MMAutoWorkBuffer<PSEnvMapColTri*> triangles(kMaxTriangles);
    MMAutoWorkBuffer<PSEnvColPrim*> prims(kMaxUniquePrims);
    MMAutoWorkBuffer<PSEnvColPrimInstances*> instances(kMaxInstances);
    const PSGetPrimInVolume volume{.sphere = bSphere,
                                   .uiType = uiTypes,
                                   .ppPrims = triangles.data(),
                                   .uiMaxNb = triangles.GetCount(),
                                   .ppInstances = instances.data(),
                                   .uiMaxNbInstances = instances.GetCount(),
                                   .ppEnvColPrims = prims.data(),
                                   .uiMaxNbEnvColPrims = prims.GetCount()};

    u32 uiNbTriangles = 0, uiNbPrims = 0, uiNbInstances = 0;
    gpPhysicMgrPtr->GetPrimitivesInSphere(volume, uiNbTriangles, uiNbPrims, uiNbInstances);
    StoreTriangles(triangles.Span().first(uiNbTriangles));
    FillColPrims(instances.Span().first(uiNbInstances), prims.Span().first(uiNbPrims));
}

void PSColPrimCache::StoreTriangles(std::span<PSEnvMapColTri* const> triangles)
{
    // Room either way, so that a body on the move seldom allocates.
    constexpr u32 kSlack = 32;

    muiNbTriangles = static_cast<u32>(triangles.size());
    const u32 uiCapacity = mTriangleSlots.GetCount();
    if (muiNbTriangles > uiCapacity || muiNbTriangles + 2 * kSlack < uiCapacity)
        mTriangleSlots.AllocateUninitialised(muiNbTriangles + kSlack);
    std::ranges::copy(triangles, mTriangleSlots.data());
}

void PSColPrimCache::FillColPrims(std::span<PSEnvColPrimInstances* const> instances,
                                  std::span<PSEnvColPrim* const> uniquePrims)
{
    muiInstancePrecalcFlags = 0;
    muiNbEnvColPrimUnique = static_cast<u32>(uniquePrims.size());
    muiNbEnvColPrimInstances = 0;
    u32 uiShapesSize = 0;
    for (const PSEnvColPrimInstances* pInstance : instances) {
        for (const PSEnvColPrim* pPrim : *pInstance->mpEnvColPrimList) {
            ++muiNbEnvColPrimInstances;
            uiShapesSize += PSShape::GetSizeOf(pPrim->mpShape->mShape);
        }
    }

    const u32 uiRecordsSize = muiNbEnvColPrimInstances * sizeof(PSEnvColPrim);
    const u32 uiListSize = (muiNbEnvColPrimUnique + muiNbEnvColPrimInstances) * sizeof(void*);
    mShapeData.AllocateUninitialised(uiShapesSize + uiRecordsSize + uiListSize);
    u8* pShapeMemory = mShapeData.data();
    auto* pRecord = reinterpret_cast<PSEnvColPrim*>(pShapeMemory + uiShapesSize);
    mppEnvColPrims = reinterpret_cast<PSEnvColPrim**>(pRecord + muiNbEnvColPrimInstances);

    PSEnvColPrim** ppNext = std::ranges::copy(uniquePrims, mppEnvColPrims).out;
    for (const PSEnvColPrimInstances* pInstance : instances) {
        for (const PSEnvColPrim* pPrim : *pInstance->mpEnvColPrimList) {
            PSShape* pCopy = pPrim->mpShape->Copy(nullptr, pShapeMemory);
            pCopy->mWorldTransform *= pInstance->mToWorldMat;
            pShapeMemory += PSShape::GetSizeOf(pCopy->mShape);
            *ppNext++ =
                ::new (pRecord++) PSEnvColPrim{pCopy, pPrim->mpColMaterial, pPrim->muiCount};
        }
    }
}

PSEnvColPrim& PSColPrimCache::GetPreparedPrim(u32 uiIndex)
{
    BUAssert(uiIndex < muiNbEnvColPrimUnique + muiNbEnvColPrimInstances);
    PSEnvColPrim& prim = *mppEnvColPrims[uiIndex];
    if (uiIndex >= muiNbEnvColPrimUnique)
        prim.PrecalcCopy(uiIndex - muiNbEnvColPrimUnique, muiInstancePrecalcFlags);
    return prim;
}

bool PSColPrimCache::CheckRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                          float& fMaxK, PSEnvRayContact& contact)
{
    const bool bStopAtFirst = in.uiIntersectFlag & kIntersectFlag_FirstContact;
    bool bHit = false;
    if (!bStopAtFirst && (in.uiIntersectFlag & kIntersectFlag_ReportAllTriangles)) {
        bHit = ReportTriangles(in, out, fMaxK, contact);
    } else {
        const auto Test = PSRequestUtils::GetTriangleTest(in.fRadius > 0.0f);
        for (PSEnvMapColTri* pTri : GetTriangles()) {
            bHit |= Test(*pTri, in, out, fMaxK, contact);
            if (bHit && bStopAtFirst)
                return true;
        }
    }
    return CheckRayIntersectionWithEnvColPrim(in, out, fMaxK, contact) || bHit;
}

bool PSColPrimCache::ReportTriangles(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                     float fMaxK, PSEnvRayContact& contact)
{
    const GameObjHandle hOwner = PSRequestUtils::ResolveRayOwner(in.hRaycastOwner);
    if (hOwner == kGameObjHandleInvalid)
        return false;

    // The owner's logic may refill this very cache.
    MMAutoWorkBuffer<PSEnvMapColTri*> triangles(muiNbTriangles);
    std::ranges::copy(GetTriangles(), triangles.data());

    bool bHit = false;
    for (PSEnvMapColTri* pTri : triangles) {
        bHit |= PSRequestUtils::ReportTriangleHit(hOwner, *pTri, in, out, fMaxK, contact,
                                                  in.fRadius > 0.0f);
    }
    return bHit;
}

bool PSColPrimCache::CheckRayIntersectionWithEnvColPrim(const PSRayIntersectIn& in,
                                                        PSRayIntersectOut& out, float& fMaxK,
                                                        PSEnvRayContact& contact)
{
    bool bHit = false;
    for (u32 i = 0; i < GetPrims().size(); ++i) {
        PSEnvColPrim* const pPrim = &GetPreparedPrim(i);
        bHit |= PSRequestUtils::CheckRayIntersectionEnvColPrim(in, out, {&pPrim, 1}, {}, fMaxK,
                                                               contact);
        if (bHit && (in.uiIntersectFlag & kIntersectFlag_FirstContact))
            break;
    }
    return bHit;
}

bool PSColPrimCache::CheckRayIntersectionNoRadius(const PSRayIntersectIn& in,
                                                  PSRayIntersectOut& out)
{
    float fMaxK = 1.0f;
    PSEnvRayContact contact;
    out.uiObjHandle = kGameObjHandleInvalid;
    for (u32 i = 0; i < muiNbTriangles; ++i) {
        if (!PSRequestUtils::CheckRayIntersectionNoRadius(*mTriangleSlots[i], in, out, fMaxK,
                                                          contact))
            continue;
        out.uiPrimID = i;
        if (in.uiIntersectFlag & kIntersectFlag_FirstContact)
            return true;
    }
    CheckRayIntersectionWithEnvColPrim(in, out, fMaxK, contact);
    return contact.pMaterial != nullptr;
}
