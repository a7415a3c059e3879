// Rays, sphere casts and arcs against one rigid body.

#include "Engine/Physic/Bodies/PSRigidBody.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"

namespace {

/// Whether a sphere lies clear of the whole line along which a ray runs.
bool IsBesideRay(const BUSphere& sphere, const PSRayIntersectIn& in)
{
    // The squared cross product is the squared distance from the line times the ray's squared
    // length, so neither a root nor a division is needed. With a ray of (10, 0, 0), a centre 3 to
    // the side and radii adding up to 2, 900 is more than 400 and the sphere is clear. A ray of no
    // length gives 0 on both sides and rejects nothing.
    return SqrLength(Cross(sphere.mOrigin - in.origin, in.ray)) >
           BUSqr(sphere.mfRadius + in.fRadius) * SqrLength(in.ray);
}

void ReportSphereCastHit(const PSSphereCastIn& in, GameObjHandle hHit)
{
    SphereCastHit_MsgData data{hHit};
    // Only a caller whose size field matches the whole structure gets its tag, origin and radius
    // back; others get just the handle.
    if (in.uiSizeof == sizeof(PSSphereCastIn))
        data = {hHit, in.uiTag, in.origin, in.fRadius};
    gpGameObjMgrPtr->SendMessage(in.hOwner, kMessage_SphereCastHit, &data);
}

} // namespace

// Has to come before PassesFilter, which uses the owner without testing it. One shared type bit is
// enough for a match.
bool PSRigidBody::AnswersQueries(u64 uiTypes) const
{
    return mpRigidBodyOwner && !(mpRigidBodyOwner->miGOFlags & kGOFlag_Killed) && !IsDisabled() &&
           (uiTypes & mColModel.muiMergedCollisionFlagsType);
}

// Flagged and unflagged bodies exclude each other: a query sees one kind or the other. Both tests
// are turned into bool first, as they come from different bits.
bool PSRigidBody::PassesFilter(u32 uiOptions, GameObjHandle hExcluded) const
{
    const bool bWantsFlagged = uiOptions & kIntersectFlag_FlaggedBodies;
    const bool bFlagged = muiRigidBodyEntityFlags & kEntityFlag_PairingGroup;
    const bool bWantsEnv = uiOptions & kIntersectFlag_EnvPriorityOnly;
    return bWantsFlagged == bFlagged && (!bWantsEnv || (muiFlags & kPhysicFlag_EnvPriority)) &&
           hExcluded != mpRigidBodyOwner->GetHandle();
}

u32 PSRigidBody::PrepareForQuery()
{
    // Posing can run logic, which can switch primitives.
    const u32 uiActiveBefore = mColModel.muiBitFieldFlagsActive;
    UpdatePrecalcIfNeeded();
    // Only primitives active both before and after the posing are tested: 6 before and 3 after
    // leave 2, the second primitive alone.
    return uiActiveBefore & mColModel.muiBitFieldFlagsActive;
}

bool PSRigidBody::TestRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                      float& fMaxK, const BUSphere& rayBSphere,
                                      bool bDoEarlyRejections)
{
    if (!AnswersQueries(in.uiObjCollisionFlags) ||
        !PassesFilter(in.uiIntersectFlag, in.hExcludeObj))
        return false;

    // The posing comes before the bounds are used, so that the early rejection and the exact test
    // see the same pose.
    const u32 uiPrims = PrepareForQuery();
    const BUSphere& bounds = mColModel.mWorldBSphere;
    // The sphere around the ray limits the reach along it, and the line test then drops bodies
    // that lie off to the side.
    if (bDoEarlyRejections &&
        (!rayBSphere.IsOverlapping(bounds.mOrigin, bounds.mfRadius + in.fRadius) ||
         IsBesideRay(bounds, in)))
        return false;
    return mColModel.TestRayIntersection(in, out, fMaxK, uiPrims);
}

bool PSRigidBody::TestSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut)
{
    if (!AnswersQueries(in.uiObjCollisionWithType) ||
        !PassesFilter(in.uiIntersectFlag, in.hExcludeObjHandle))
        return false;

    // The overlap of bounds is the cheap test and goes first.
    const u32 uiPrims = PrepareForQuery();
    if (!mColModel.mWorldBSphere.IsOverlapping(in.origin, in.fRadius) ||
        !mColModel.TestSphereCast(in, pOut, uiPrims))
        return false;
    // Sent only for a hit, once for this body, to the object that asked for the cast.
    ReportSphereCastHit(in, mpRigidBodyOwner->GetHandle());
    return true;
}

bool PSRigidBody::TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                                      BUVector3& vPoint)
{
    // The order of evaluation matters: the body is posed only if it answers the query at all.
    return AnswersQueries(in.uiObjCollideWithFlags) &&
           mColModel.TestArcIntersection(in, fDist, vPoint, PrepareForQuery());
}
