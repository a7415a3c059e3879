/*
 * Answers ray, sphere and arc queries against the rigid bodies by first narrowing them to the
 * handles whose boxes overlap the query's. ForEachCandidate quantises that box, finds its place
 * among the sorted ends with BeginSearch, and lets CheckForVisitedHandles mark the overlapping ids
 * in a work buffer. The marked handles are then visited in order of id, and the query runs its own
 * test on the bodies behind them. Marking is finished before the first visit, so logic that a
 * visit sets off does not disturb a walk along the axes.
 */
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Engine/Physic/World/PSWorldUtils.h"

#include <algorithm>

namespace {

/// A body may have moved a little since its box was last updated.
constexpr float kfQueryMargin = 1.0f;

/// The box around the whole circle of an arc.
BUAABB GetBounds(const TestArcCircleCollisionIn& arc)
{
    constexpr float kfMinHalfSize = 1e-4f;
    BUVector3 vHalfSize;
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        // A circle reaches its radius times the sine between its normal and the axis: radius 2
        // about +y gives (2, 0.0001, 2). BUMax keeps a normal slightly over unit length from
        // making this negative.
        const float fSqrSine = BUMax(1.0f - BUSqr(arc.circlePlane.mNormal[uiAxis]), 0.0f);
        vHalfSize[uiAxis] = BUMax(arc.fCircleRadius * BUFastSqrtf(fSqrSine), kfMinHalfSize);
    }
    return {arc.vCenter - vHalfSize, arc.vCenter + vHalfSize};
}

/// Tells a ray's owner of a hit. False if there is no such object.
bool ReportHit(const PSRayIntersectIn& in, const PSRayIntersectOut& hit, float fK)
{
    const GameObjHandle hOwner = PSRequestUtils::ResolveRayOwner(in.hRaycastOwner);
    if (hOwner == kGameObjHandleInvalid)
        return false;
    PSRayIntersectionOut result = PSRequestUtils::MakeResult(in);
    PSRequestUtils::FillHitResult(result, hit, kRayIntersectResult_CollisionWithObj);
    result.fK = fK;
    gpGameObjMgrPtr->SendMessage(hOwner, kMessage_RayHitObject, &result);
    return true;
}

} // namespace

/// Where a query's box lies among the sorted ends.
struct PSBroadPhaseMgr::Search {
    u32 uiFirst[3]; ///< The first end that is not below the box.
    u32 uiEnd[3];   ///< The first that is above it.

    // No handle outside this range is marked.
    u32 uiMinHandle = kNbMaxHandle;
    // Starts below uiMinHandle, so the walk over the ids does nothing when no handle is marked.
    u32 uiMaxHandle = 0;

    [[nodiscard]] bool Overlaps(const PSBroadPhaseHandle& handle, u32 uiAxis) const
    {
        // Compares places and not positions. With uiFirst 3 and uiEnd 6, ends at 1 and 9 overlap
        // by enclosing the box, while ends at 6 and 8 do not.
        return handle.mMinEndPoint[uiAxis] < uiEnd[uiAxis] &&
               handle.mMaxEndPoint[uiAxis] >= uiFirst[uiAxis];
    }
};

PSBroadPhaseMgr::Search PSBroadPhaseMgr::BeginSearch(const BUAABB& box) const
{
    u32 uiMin[3], uiMax[3];
    QuantizeBox(uiMin, uiMax, box);

    Search search;
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        const PSEndPoint* pAxis = mpEndPoints[uiAxis].data();
        const auto firstFrom = [&](u32 uiPosition) {
            return static_cast<u32>(std::lower_bound(pAxis + 1, pAxis + GetUpperSentinel(),
                                                     PSEndPoint{uiPosition, 0},
                                                     PSSortNewHandleCompareFunc()) -
                                    pAxis);
        };
        search.uiFirst[uiAxis] = firstFrom(uiMin[uiAxis]);
        // A quantised maximum is odd, so the next position belongs to minima: after 7 the search
        // starts from 8. The largest position plus one still fits in a u32.
        search.uiEnd[uiAxis] = firstFrom(uiMax[uiAxis] + 1);
    }
    return search;
}

void PSBroadPhaseMgr::CheckForVisitedHandles(std::span<bool> visited, Search& search) const
{
    // On any axis, an overlapping box begins before the query's ends and ends after it begins.
    // So each of six stretches names them all, and the shortest is walked.
    u32 uiScanAxis = 0, uiFrom = 1, uiTo = GetUpperSentinel();
    const auto offer = [&](u32 uiAxis, u32 uiOfferedFrom, u32 uiOfferedTo) {
        if (uiOfferedTo - uiOfferedFrom < uiTo - uiFrom) {
            uiScanAxis = uiAxis;
            uiFrom = uiOfferedFrom;
            uiTo = uiOfferedTo;
        }
    };
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        offer(uiAxis, 1, search.uiEnd[uiAxis]);
        offer(uiAxis, search.uiFirst[uiAxis], GetUpperSentinel());
    }

    // A box with both ends in the stretch comes up twice, which only sets its flag again.
    for (u32 i = uiFrom; i < uiTo; ++i) {
        const u32 uiId = mpEndPoints[uiScanAxis][i].muiHandleId;
        const PSBroadPhaseHandle& handle = mpHandles[uiId];
        if (search.Overlaps(handle, 0) && search.Overlaps(handle, 1) &&
            search.Overlaps(handle, 2)) {
            visited[uiId] = true;
            search.uiMinHandle = BUMin(search.uiMinHandle, uiId);
            search.uiMaxHandle = BUMax(search.uiMaxHandle, uiId);
        }
    }
}

/// Visits the handles whose boxes overlap one, in the order of their ids, until `visit` says false.
template <class Visit>
void PSBroadPhaseMgr::ForEachCandidate(const BUAABB& box, Visit visit) const
{
    const PSScopedWalk walk;
    // Indexed by handle id, so it has to reach the highest id in use; slot 0 is the sentinels'.
    MMAutoWorkBuffer<bool> visited(muiLastHandleUsed + 1);
    visited.Fill(false);
    Search search = BeginSearch(box);
    CheckForVisitedHandles(visited.Span(), search);
    for (u32 uiId = search.uiMinHandle; uiId <= search.uiMaxHandle; ++uiId) {
        if (visited[uiId] && !visit(mpHandles[uiId]))
            break;
    }
}

void PSBroadPhaseMgr::ExecuteAABBRayCast(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                         float& fMaxK, const BUSphere& rayBSphere,
                                         RayIntersectResults_e& result) const
{
    // testBody can lower fMaxK, so the full reach is kept for restoring it and for the end of the
    // segment.
    const float fWholeK = fMaxK;
    const float fMargin = kfQueryMargin + in.fRadius;
    const BUVector3 vEnd = in.origin + in.ray * fWholeK;

    // Returns whether the hit is all that the ray asked for.
    const auto testBody = [&](PSRigidBody& body, bool bDoEarlyRejections) {
        if (!body.TestRayIntersection(in, out, fMaxK, rayBSphere, bDoEarlyRejections))
            return false;
        result = kRayIntersectResult_CollisionWithObj;
        out.uiObjHandle = body.mpRigidBodyOwner->GetHandle();
        if (in.uiIntersectFlag & kIntersectFlag_FirstContact)
            return true;
        // Putting the reach back lets farther bodies be reported too: after a hit at 0.4 of 1, one
        // at 0.7 still counts. If the owner is gone, the reach stays lowered.
        if ((in.uiIntersectFlag & kIntersectFlag_ReportAllObjects) && ReportHit(in, out, fMaxK))
            fMaxK = fWholeK;
        return false;
    };

    BUAABB volume;
    PSRequestUtils::FillRaycastVolume(volume, in.origin, vEnd, fMargin);
    ForEachCandidate(volume, [&](const PSBroadPhaseHandle& handle) {
        // The volume around a slanting ray is mostly empty, so boxes that the segment itself
        // misses are dropped before their bodies are tested.
        if (!ToBox(GetBox(handle).Grown(fMargin)).IntersectSegment(in.origin, vEnd))
            return true;
        // The walk stops on false, hence the negation. With kIntersectFlag_FirstContact a body may
        // end it though one with a higher id lies nearer.
        if (PSRigidBodyGO* pBody = AsRigidBody(*handle.mpOwner))
            return !testBody(*pBody, false);

        PSPrimGroup* pGroup = AsPrimGroup(*handle.mpOwner);
        if (pGroup && pGroup->GetActivationState() != kPSActivationState_Disabled) {
            for (PSRigidBodyPrim* pPrim : pGroup->mppPrims) {
                if (testBody(*pPrim, true))
                    break;
            }
        }
        return true;
    });
}

u32 PSBroadPhaseMgr::ExecuteAABBSphereCast(const PSSphereCastIn& in) const
{
    u32 uiNbTouched = 0;
    const BUSphere reach{in.origin, kfQueryMargin + in.fRadius};
    ForEachCandidate(reach.ToAABB(), [&](const PSBroadPhaseHandle& handle) {
        bool bTouched = false;
        handle.mpOwner->ForEachRigidBody(
            [&](PSRigidBody& body) { bTouched |= body.TestSphereCast(in, nullptr); });
        // Adds 0 or 1, so a collidable counts once however many of its bodies are touched.
        uiNbTouched += bTouched;
        return true;
    });
    return uiNbTouched;
}

bool PSBroadPhaseMgr::ExecuteAABBArcCollision(const TestArcCircleCollisionIn& in, float& fOutDist,
                                              BUVector3& vCollisionPoint) const
{
    bool bHit = false;
    ForEachCandidate(GetBounds(in), [&](const PSBroadPhaseHandle& handle) {
        handle.mpOwner->ForEachRigidBody([&](PSRigidBody& body) {
            // Unlike a short-circuiting ||, this still tests the remaining bodies once bHit is
            // set.
            bHit |= body.TestArcIntersection(in, fOutDist, vCollisionPoint);
        });
        return true;
    });
    return bHit;
}
