#include "Engine/Physic/PSRaycastMgr.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Platform/OS/OSInterrupt.h"

namespace {

bool IsCastable(const PSRayIntersectIn& in, float fMinSqrLength)
{
    return SqrLength(in.ray) >= fMinSqrLength && IsFinite(in.origin + in.ray + in.fRadius);
}

/// Calls `Visit(map)` for the maps in a volume until it returns false. The calls may run logic that
/// switches environments on and off.
template <class VisitFn>
void ForEachMapRunningLogic(const BUAABB& volume, VisitFn&& Visit)
{
    MMAutoWorkBuffer<PSCollisionMap*> room(gpPhysicMgrPtr->mDbvtMaps.muiNbLeaves);
    BUArray<PSCollisionMap*> maps(room.Span());
    gpPhysicMgrPtr->mDbvtMaps.ForEachInBox(volume, [&](PSCollisionMap* pMap) {
        maps.Append(pMap);
        return true;
    });
    for (PSCollisionMap* pMap : maps) {
        if (pMap->mpNode && !Visit(pMap))
            return;
    }
}

bool CastAtMaps(const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK)
{
    bool bHit = false;
    const auto Cast = [&](PSCollisionMap* pMap) {
        bHit |= in.pSphere ? pMap->CheckRayIntersectionWithRadius(in, out, fMaxK)
                           : pMap->CheckRayIntersectionNoRadius(in, out, fMaxK);
        return !(bHit && (in.uiIntersectFlag & kIntersectFlag_FirstContact));
    };

    BUAABB volume;
    PSRequestUtils::FillRaycastVolume(volume, in.origin, in.origin + in.ray, in.fRadius);
    if (in.uiIntersectFlag & kIntersectFlag_ReportAllTriangles)
        ForEachMapRunningLogic(volume, Cast);
    else
        gpPhysicMgrPtr->mDbvtMaps.ForEachInBox(volume, Cast);
    return bHit;
}

/// The plane through the centre and one bound point that has the other on its negative side.
BUPlane GetBoundPlane(const TestArcCircleCollisionIn& arc, u32 uiBound)
{
    const BUVector3& vPoint = arc.vBoundPts[uiBound];
    const BUVector3 vNormal = Normalized(Cross(arc.circlePlane.mNormal, vPoint - arc.vCenter));
    const bool bFacesOther = Dot(vNormal, arc.vBoundPts[1 - uiBound] - vPoint) > 0.0f;
    return BUPlane::Through(arc.vCenter, bFacesOther ? -vNormal : vNormal);
}

} // namespace

bool PSRaycastMgrBC::MakeArc(const TestArcCircleCollisionInputData& in,
                             TestArcCircleCollisionIn& arc)
{
    const BUVector3 vNormal =
        NormalizedOr(Cross(in.vCenter - in.vBoundPts[0], in.vCenter - in.vBoundPts[1]), kvZero);
    if (vNormal == kvZero || !IsFinite(vNormal + in.fCircleRadius))
        return false;

    arc.vCenter = in.vCenter;
    arc.vBoundPts[0] = in.vBoundPts[0];
    arc.vBoundPts[1] = in.vBoundPts[1];
    arc.fCircleRadius = in.fCircleRadius;
    arc.circlePlane = BUPlane::Through(in.vCenter, vNormal);
    arc.vAbsCircleNormal = Abs(vNormal);
    for (u32 i = 0; i < 2; ++i) {
        arc.boundPlanes[i] = GetBoundPlane(arc, i);
        arc.vAbsBoundNormals[i] = Abs(arc.boundPlanes[i].mNormal);
    }
    arc.fNormalYIgnoreMin = in.fNormalYIgnoreMin;
    arc.fNormalYIgnoreMax = in.fNormalYIgnoreMax;
    arc.uiObjCollideWithFlags = in.uiObjCollisionWithType;
    arc.uiObjExcludeCollisionFlags = in.uiObjExcludeCollisionWithType;
    arc.uiEnvCollideWithFlags = in.uiEnvCollisionWithType;
    arc.uiEnvCollideExcludeFlags = in.uiEnvExcludeCollisionWithType;
    return true;
}

RayIntersectResults_e PSRaycastMgrBC::TestRayIntersection(const PSRayIntersectIn& query,
                                                          PSRayIntersectOut& out, PSRigidBody*)
{
    constexpr float kfMinSqrLength = 1e-8f;
    if (!IsCastable(query, kfMinSqrLength))
        return kRayIntersectResult_NoCollision;

    PSRayIntersectIn in = query;
    in.fRadius = BUMax(in.fRadius, 0.0f);
    PSColSphere sphere(in.origin, in.fRadius);
    in.pSphere = in.fRadius > 0.0f ? &sphere : nullptr;

    float fK = 1.0f;
    RayIntersectResults_e result = kRayIntersectResult_NoCollision;
    out.uiObjHandle = kGameObjHandleInvalid;
    if (in.uiEnvCollideWithFlags != 0 && CastAtMaps(in, out, fK))
        result = kRayIntersectResult_CollisionWithEnv;

    out.fK = fK;
    if (result != kRayIntersectResult_NoCollision && Dot(in.ray, out.normal) > 0.0f)
        out.normal = -out.normal;
    return result;
}

bool PSRaycastMgrBC::TestArcCircleCollision(const TestArcCircleCollisionInputData& in,
                                            TestArcCircleCollisionOutputData& out)
{
    // So that a point on the rim counts.
    constexpr float kfRimMargin = 1e-4f;

    out = {.uiStructId = out.uiStructId,
           .uiSizeOf = out.uiSizeOf,
           .vNormal = kvZero,
           .fOutDistance = in.fCircleRadius + kfRimMargin,
           .hEnvHandle = 0,
           .uiEnvColMatIndex = 0};
    TestArcCircleCollisionIn arc;
    if (!MakeArc(in, arc))
        return false;

    bool bHit = false;
    const BUSphere reach{in.vCenter, in.fCircleRadius};
    gpPhysicMgrPtr->mDbvtMaps.ForEachInBox(reach.ToAABB(), [&](PSCollisionMap* pMap) {
        bHit |= pMap->TestArcCircleCollision(arc, out);
        return true;
    });
    return bHit;
}

u32 PSRaycastMgrBC::QueueDelayedRaycast(const PSRayIntersectionIn& request)
{
    PSRayIntersectIn query = PSRequestUtils::ToQuery(request);

    // By the time of the launch no logic is running.
    if (query.hRaycastOwner == kGameObjHandleCurrent)
        query.hRaycastOwner = PSRequestUtils::ResolveRayOwner(kGameObjHandleCurrent);

    const OSInterruptLock lock;
    if (query.hRaycastOwner == kGameObjHandleInvalid || muiNbRequests == kMaxDelayedRaycasts)
        return 0;
    if (++muiCurrentRayIntersectHandle == 0)
        ++muiCurrentRayIntersectHandle;
    query.hRaycastHandle = muiCurrentRayIntersectHandle;
    mDelayedRaycasts[(muiFirstRequest + muiNbRequests++) % kMaxDelayedRaycasts] = query;
    return query.hRaycastHandle;
}

PSRayIntersectIn PSRaycastMgrBC::TakeFirstRequest()
{
    const OSInterruptLock lock;
    --muiNbRequests;
    const u32 uiNext = (muiFirstRequest + 1) % kMaxDelayedRaycasts;
    return mDelayedRaycasts[std::exchange(muiFirstRequest, uiNext)];
}

void PSRaycastMgrBC::LaunchRaycastJobs()
{
    for (u32 uiDue = muiNbRequests; uiDue != 0; --uiDue)
        PSRequestUtils::ExecuteDelayedRaycast(TakeFirstRequest());
}
