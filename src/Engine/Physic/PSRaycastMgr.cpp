/*
 * Casts rays, spheres and arcs at the collision maps and at rigid bodies. Where a query covers
 * both, the maps go first, and the distance limit travels on by reference, so that a hit shortens
 * the search for what follows. Rays are wrapped in a PreparedRay before a cast, which gives them
 * their sweep sphere and their bounds. Delayed rays wait in a ring whose indices change only under
 * an interrupt lock: QueueDelayedRaycast appends at its end, and LaunchRaycastJobs takes them from
 * its front and executes them.
 */
#include "Engine/Physic/PSRaycastMgr.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSInterrupt.h"

namespace {

/// A query with the sphere that a thick ray sweeps.
class PreparedRay : public PSRayIntersectIn {
public:
    explicit PreparedRay(const PSRayIntersectIn& query)
        : PSRayIntersectIn(query), mSphere(origin, fRadius)
    {
        fRadius = BUMax(fRadius, 0.0f);
        // CastAtMaps takes a null sphere as the sign of a thin ray, so zero and negative radii
        // both end up there.
        pSphere = fRadius > 0.0f ? &mSphere : nullptr;
    }
    // pSphere points into this very object, so a copy would go on pointing at the sphere of the
    // original.
    PreparedRay(const PreparedRay&) = delete;

    // A sphere around the whole sweep. A ray of (10, 0, 0) from the origin with radius 1 gives the
    // centre (5, 0, 0) and the radius 6.
    [[nodiscard]] BUSphere GetBounds() const
    {
        return {origin + ray * 0.5f, 0.5f * Length(ray) + fRadius};
    }

private:
    PSColSphere mSphere;
};

bool IsCastable(const PSRayIntersectIn& in, float fMinSqrLength)
{
    // A NaN or an infinity in any of the three carries over into the sum, so one test covers them
    // all. The limit is a squared length: 1e-8 stands for 0.0001.
    return SqrLength(in.ray) >= fMinSqrLength && IsFinite(in.origin + in.ray + in.fRadius);
}

/// Calls `Visit(map)` for the maps in a volume until it returns false. The calls may run logic that
/// switches environments on and off.
template <class VisitFn>
void ForEachMapRunningLogic(const BUAABB& volume, VisitFn&& Visit)
{
    // There is room for every leaf of the tree, so the list cannot overflow however large the
    // volume is.
    MMAutoWorkBuffer<PSCollisionMap*> room(gpPhysicMgrPtr->mDbvtMaps.muiNbLeaves);
    BUArray<PSCollisionMap*> maps(room.Span());
    // The walk is finished before the first visit, because logic that switches an environment
    // could change the tree in the middle of it.
    gpPhysicMgrPtr->mDbvtMaps.ForEachInBox(volume, [&](PSCollisionMap* pMap) {
        maps.Append(pMap);
        return true;
    });
    for (PSCollisionMap* pMap : maps) {
        // Read just before the visit, since an earlier visit may have switched this map's
        // environment off after it was collected.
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
        // False ends the walk. Without kIntersectFlag_FirstContact it goes on after a hit, because
        // a later map may hold a nearer one.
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

bool CastAtEnvironment(const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK,
                       PSRigidBody* pBody)
{
    if (in.uiEnvCollideWithFlags == 0)
        return false;
    // The cache belongs to a body, so without one the flag has no effect and the maps are asked.
    if (!pBody || !(in.uiIntersectFlag & kIntersectFlag_UseCache))
        return CastAtMaps(in, out, fMaxK);
    PSEnvRayContact contact;
    return pBody->GetCollidable().GetColPrimCache(true).CheckRayIntersection(in, out, fMaxK,
                                                                             contact);
}

bool CastAtBody(const PreparedRay& in, PSRayIntersectOut& out, float& fMaxK, PSRigidBodyGO& body)
{
    if (!body.TestRayIntersection(in, out, fMaxK, in.GetBounds(), true))
        return false;
    // The test has lowered the limit to the hit, so it doubles as the hit's place along the ray.
    out.fK = fMaxK;
    out.uiObjHandle = body.GetOwner()->GetHandle();
    return true;
}

/// The plane through the centre and one bound point that has the other on its negative side.
BUPlane GetBoundPlane(const TestArcCircleCollisionIn& arc, u32 uiBound)
{
    const BUVector3& vPoint = arc.vBoundPts[uiBound];
    const BUVector3 vNormal = Normalized(Cross(arc.circlePlane.mNormal, vPoint - arc.vCenter));
    // With the centre at the origin, the circle's normal (0, 0, 1) and the points (1, 0, 0) and
    // (0, 1, 0), bound 0 first gets the normal (0, 1, 0). The other point lies on that side, so it
    // is flipped to (0, -1, 0).
    const bool bFacesOther = Dot(vNormal, arc.vBoundPts[1 - uiBound] - vPoint) > 0.0f;
    return BUPlane::Through(arc.vCenter, bFacesOther ? -vNormal : vNormal);
}

} // namespace

bool PSRaycastMgrBC::MakeArc(const TestArcCircleCollisionInputData& in,
                             TestArcCircleCollisionIn& arc)
{
    const BUVector3 vNormal =
        NormalizedOr(Cross(in.vCenter - in.vBoundPts[0], in.vCenter - in.vBoundPts[1]), kvZero);
    // Points in a line give a zero normal, and a NaN or an infinite radius fails the second test.
    // Nothing has been written to `arc` by then.
    if (vNormal == kvZero || !IsFinite(vNormal + in.fCircleRadius))
        return false;

    arc.vCenter = in.vCenter;
    arc.vBoundPts[0] = in.vBoundPts[0];
    arc.vBoundPts[1] = in.vBoundPts[1];
    arc.fCircleRadius = in.fCircleRadius;
    arc.circlePlane = BUPlane::Through(in.vCenter, vNormal);
    arc.vAbsCircleNormal = Abs(vNormal);
    for (u32 i = 0; i < 2; ++i) {
        // GetBoundPlane reads the centre, both points and the circle's plane from `arc`, so those
        // have to be filled in before this loop.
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
                                                          PSRayIntersectOut& out,
                                                          PSRigidBody* pBody)
{
    constexpr float kfMinSqrLength = 1e-8f;
    if (!IsCastable(query, kfMinSqrLength))
        return kRayIntersectResult_NoCollision;

    const PreparedRay in(query);
    float fK = 1.0f;
    // Cleared first, so that a hit on the environment cannot carry a handle left over from an
    // earlier query.
    out.uiObjHandle = kGameObjHandleInvalid;
    const bool bHitEnv = CastAtEnvironment(in, out, fK, pBody);
    RayIntersectResults_e result =
        bHitEnv ? kRayIntersectResult_CollisionWithEnv : kRayIntersectResult_NoCollision;

    // With kIntersectFlag_FirstContact a hit on the environment settles the answer, even if a body
    // might be nearer.
    const bool bDone = bHitEnv && (in.uiIntersectFlag & kIntersectFlag_FirstContact);
    if (!bDone && in.uiObjCollisionFlags != 0)
        gpPhysicMgrPtr->mpBroadPhaseMgr->ExecuteAABBRayCast(in, out, fK, in.GetBounds(), result);

    out.fK = fK;
    // Turns the normal against the ray: for a ray along (0, 0, 1), the normal (0, 0, 1) becomes
    // (0, 0, -1).
    if (result != kRayIntersectResult_NoCollision && Dot(in.ray, out.normal) > 0.0f)
        out.normal = -out.normal;
    return result;
}

RayIntersectResults_e PSRaycastMgrBC::TestRayIntersectionVsEnvPhysics(
    const PSRayIntersectIn& query, PSRayIntersectOut& out, std::span<PSRigidBodyGO* const> bodies)
{
    RayIntersectResults_e result = kRayIntersectResult_NoCollision;
    if (query.uiObjCollisionFlags == 0)
        return result;

    const PreparedRay in(query);
    for (PSRigidBodyGO* pBody : bodies) {
        // Each body works on a copy that starts from the nearest distance so far. With `out.fK` at
        // 1, bodies hit at 0.6, 0 and 0.3 leave 0.3: the hit at 0 is dropped with its copy and
        // does not shorten the search.
        PSRayIntersectOut hit = out;
        if (CastAtBody(in, hit, hit.fK, *pBody) && hit.fK != 0.0f) {
            out = hit;
            result = kRayIntersectResult_CollisionWithObj;
        }
    }
    return result;
}

RayIntersectResults_e PSRaycastMgrBC::TestRayIntersectionVsObj(const PSRayIntersectIn& query,
                                                               PSRayIntersectOut& out,
                                                               GOGameObj* pObj, float& fK)
{
    constexpr float kfMinSqrLength = 1e-4f;
    // The shortest ray here is 0.01 long, not 0.0001. The body is checked for null before the cast
    // reads it, and the temporary PreparedRay lives until the whole condition is done, so its
    // sphere outlasts the cast.
    if (!IsCastable(query, kfMinSqrLength) || !pObj->GetPhysic() ||
        query.uiObjCollisionFlags == 0 ||
        !CastAtBody(PreparedRay(query), out, fK, *pObj->GetPhysic()))
        return kRayIntersectResult_NoCollision;
    return kRayIntersectResult_CollisionWithObj;
}

u32 PSRaycastMgrBC::TestSphereCast(PSSphereCastIn& in)
{
    return in.uiObjCollisionWithType != 0
               ? gpPhysicMgrPtr->mpBroadPhaseMgr->ExecuteAABBSphereCast(in)
               : 0;
}

bool PSRaycastMgrBC::TestArcCircleCollision(const TestArcCircleCollisionInputData& in,
                                            TestArcCircleCollisionOutputData& out)
{
    // So that a point on the rim counts.
    constexpr float kfRimMargin = 1e-4f;

    // The new value is built before it is assigned, so the caller's two header fields survive. The
    // distance starts as the search limit: a radius of 2 gives 2.0001. It keeps that value if
    // nothing is met.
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
        // `|=` does not short-circuit, so every map in the box is tested, also after a hit.
        bHit |= pMap->TestArcCircleCollision(arc, out);
        return true;
    });
    if (arc.uiObjCollideWithFlags == 0 || !gpPhysicMgrPtr->mpBroadPhaseMgr->ExecuteAABBArcCollision(
                                              arc, out.fOutDistance, out.vColPos))
        return bHit;

    // A body has taken the place of what a map may have reported, so the triangle, handle and
    // material of that hit must not stay in the answer.
    out.uiFlags &= ~kResultFlag_HasTriangle;
    out.uiEnvCollisionType = 0;
    out.hEnvHandle = kEnvironmentHandleInvalid;
    out.uiEnvColMatIndex = kColMatIndexNone;
    return true;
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
    // 0 means refusal, so the counter steps over it when it wraps: 0xFFFFFFFF is followed by 1. A
    // refused request has already returned and uses up no handle.
    if (++muiCurrentRayIntersectHandle == 0)
        ++muiCurrentRayIntersectHandle;
    query.hRaycastHandle = muiCurrentRayIntersectHandle;
    // The slot after the last waiting request: with the first at 250 and 10 waiting, 260 % 256
    // gives slot 4.
    mDelayedRaycasts[(muiFirstRequest + muiNbRequests++) % kMaxDelayedRaycasts] = query;
    return query.hRaycastHandle;
}

PSRayIntersectIn PSRaycastMgrBC::TakeFirstRequest()
{
    const OSInterruptLock lock;
    BUAssert(muiNbRequests > 0);
    --muiNbRequests;
    const u32 uiNext = (muiFirstRequest + 1) % kMaxDelayedRaycasts;
    // The request is copied out while the lock is still held; afterwards its slot may be filled
    // again.
    return mDelayedRaycasts[std::exchange(muiFirstRequest, uiNext)];
}

void PSRaycastMgrBC::LaunchRaycastJobs()
{
    // The count is read once. If 3 rays wait and answering one of them queues another, 3 run now
    // and the new one stays for the next launch.
    for (u32 uiDue = muiNbRequests; uiDue != 0; --uiDue)
        PSRequestUtils::ExecuteDelayedRaycast(TakeFirstRequest());
}
