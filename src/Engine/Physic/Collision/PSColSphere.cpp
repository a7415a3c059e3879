/*
 * Answers contact, ray, overlap and arc tests for a sphere by comparing distances from its world
 * centre with sums of radii. These tests read mWorldTransform and mfMaxRadius, so PrecalcData must
 * have run first, unless the constructor that takes a centre and a radius has filled both. The
 * general CheckCollisionRB picks a routine by the other shape's tag; the routines here measure the
 * gap, compare it with the pair's threshold and pass normal, point and signed depth to Report. The
 * ray and arc tests take their limit by reference and lower it on a hit, so one variable can be
 * carried from test to test to find the nearest.
 */
#include "Engine/Physic/Collision/PSColSphere.h"

#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Engine/Physic/Collision/PSEnvColTests.h"
#include "Engine/Physic/Collision/PSShapeUtils.h"

namespace {

/// The one scale that a sphere takes from three: that of x if another agrees, else the smallest.
float PickScale(const BUVector3& vScale)
{
    constexpr float kfSameScale = 1e-4f;
    // Agreement of y and z alone is not looked for: (2, 5, 2) gives 2 because x and z agree, while
    // (3, 2, 2) falls through to the smallest, which is also 2.
    const bool bAgreed =
        BUAbs(vScale.x - vScale.z) < kfSameScale || BUAbs(vScale.x - vScale.y) < kfSameScale;
    return bAgreed ? vScale.x : MinComponent(vScale);
}

} // namespace

PSColSphere::PSColSphere(const BUVector3& vCenter, float fRadius) : PSColSphere()
{
    mWorldTransform.Trans() = vCenter;
    SetRadius(fRadius);
}

void PSColSphere::CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax)
{
    // Only the translation of the matrix counts: turning a sphere does not change its bounds, and
    // any scale must already be in mfMaxRadius.
    vMin = transform.Trans() - mfMaxRadius;
    vMax = transform.Trans() + mfMaxRadius;
}

void PSColSphere::GetOabb(BUBox& box)
{
    box = {kvZero, BUVector3(2.0f * mfMaxRadius)};
}

void PSColSphere::PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix,
                              const BUMatrix& local, bool bNormalize)
{
    mWorldTransform = ComposeTransform(pFrame, pObjMatrix, local);
    // Starting again from the unscaled radius keeps repeated calls from multiplying the scale in
    // twice. The scale has to be read before Normalize takes it out of the matrix.
    mfMaxRadius = mfSphereRadius;
    if (bNormalize) {
        mfMaxRadius *= PickScale(mWorldTransform.GetScale());
        mWorldTransform.Normalize();
    }
}

PSShape* PSColSphere::Copy(PSShape*, void* pMemory) const
{
    auto* pCopy = Construct<PSColSphere>(pMemory);
    pCopy->mfSphereRadius = mfSphereRadius;
    return PSShape::Copy(pCopy, nullptr);
}

BUVector3 PSColSphere::GetSupportVertexWithoutMargin(const BUVector3&) const
{
    return kvZero;
}

void PSColSphere::CalculateInertiaTensor(BUMatrix3& tensor, float fMass,
                                         const BUVector3& vOffset) const
{
    // Half that of a solid ball. Games are tuned to how easily it rolls.
    constexpr float kfMomentFactor = 0.2f;
    // The moment is the same about all three axes before the shift by the offset: mass 10 and
    // radius 0.5 give 0.2 * 10 * 0.25 = 0.5.
    tensor =
        GetShiftedInertia(BUVector3(kfMomentFactor * fMass * BUSqr(mfMaxRadius)), fMass, vOffset);
}

u32 PSColSphere::CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold, PSColTestContactInfo* pOut)
{
    return TestSphereStaticColWithEnv(
        {{mWorldTransform.Trans(), mfMaxRadius}, &pTri->mPrim, fThreshold}, pOut);
}

u32 PSColSphere::CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair)
{
    // The tag alone justifies the casts below, so mShape must match the real class. A shape with
    // no case here gives no contacts.
    switch (pOther->mShape) {
    case kCMColPrimType_Sphere: return CheckCollisionRB(static_cast<PSColSphere*>(pOther), pair);
    case kCMColPrimType_SweptSphere:
        return CheckCollisionRB(static_cast<PSColSweptSphere*>(pOther), pair);
    case kCMColPrimType_Box: return CheckCollisionRB(static_cast<PSColBox*>(pOther), pair);
    case kCMColPrimType_ConvexHull:
        // The hull's routine runs with the hull as first shape, so the pair has to be marked as
        // swapped before the call, or Report would pass the contact on with the bodies the wrong
        // way round.
        pair.bInverted = true;
        return static_cast<PSColConvexHull*>(pOther)->CheckCollisionRB(this, mWorldTransform, pair);
    default: return 0;
    }
}

u32 PSColSphere::CheckCollisionRB(PSColSphere* pOther, PSCheckColPrimVsPrim& pair)
{
    constexpr float kfMinDistance = 1e-7f;

    const BUVector3& vOtherCenter = pOther->mWorldTransform.Trans();
    const BUVector3 vAway = mWorldTransform.Trans() - vOtherCenter;
    const float fRadii = mfMaxRadius + pOther->mfMaxRadius;
    // The threshold lets a contact be reported shortly before touching. With radii 1 and 2 and a
    // threshold of 0.1, a distance of 3.05 gives a depth of 0.05 and 2.8 gives -0.2, while 3.1 or
    // more gives none.
    if (SqrLength(vAway) >= BUSqr(fRadii + pair.GetThreshold()))
        return 0;

    // Centres that coincide have no direction between them, so the contact then points up, with
    // the whole sum of the radii as overlap.
    const BUVector3 vNormal = NormalizedOr(vAway, kvAxisY, BUSqr(kfMinDistance));
    pair.Report(vNormal, vOtherCenter + vNormal * pOther->mfMaxRadius, Length(vAway) - fRadii);
    return 1;
}

u32 PSColSphere::CheckCollisionRB(PSColSweptSphere* pCapsule, PSCheckColPrimVsPrim& pair)
{
    const BUVector3& vCenter = mWorldTransform.Trans();
    const float fCapsuleRadius = pCapsule->mAttrib.mfRadius;
    const float fRadii = mfMaxRadius + fCapsuleRadius;
    float fT;
    const float fSqrDistance =
        PointSegmentDistanceSq(&fT, vCenter, pCapsule->GetStart(), pCapsule->GetEnd());
    if (fSqrDistance > BUSqr(fRadii + pair.GetThreshold()))
        return 0;

    const float fDepth = BUFastSqrtf(fSqrDistance) - fRadii;
    const BUVector3 vOnAxis = pCapsule->GetAxisPoint(fT);
    // No normalized direction equals kvZero, so it serves here as the mark for a centre that lies
    // on the capsule's axis.
    const BUVector3 vNormal = NormalizedOr(vCenter - vOnAxis, kvZero);
    if (vNormal != kvZero)
        pair.Report(vNormal, vOnAxis + vNormal * fCapsuleRadius, fDepth);
    else
        pair.Report(kvAxisY, fT < 0.5f ? pCapsule->GetStart() : pCapsule->GetEnd(), fDepth);
    return 1;
}

u32 PSColSphere::CheckCollisionRB(PSColBox* pBox, PSCheckColPrimVsPrim& pair)
{
    constexpr float kfMinDistance = 1e-6f;

    BUVector3 vOnBox;
    // For a centre inside the box the closest point is the centre itself. The distance is then 0
    // and the depth is -mfMaxRadius, however far inside it lies.
    ClosestPtPointOBB(mWorldTransform.Trans(), pBox, vOnBox);
    const BUVector3 vAway = mWorldTransform.Trans() - vOnBox;
    if (SqrLength(vAway) > BUSqr(mfMaxRadius + pair.GetThreshold()))
        return 0;

    // A centre inside the box is sent upwards.
    pair.Report(NormalizedOr(vAway, kvAxisY, BUSqr(kfMinDistance)), vOnBox,
                Length(vAway) - mfMaxRadius);
    return 1;
}

void PSColSphere::ClosestPtPointOBB(const BUVector3& vPoint, const PSColBox* pBox,
                                    BUVector3& vClosest)
{
    const BUVector3& vDims = pBox->mAttrib.mDims;
    // In the box's own space the closest point comes from clamping each coordinate to the half
    // sizes: with half sizes (1, 2, 3), the point (4, 0, -5) goes to (1, 0, -3).
    const BUVector3 vLocal = pBox->mWorldTransform.InverseTransformPoint(vPoint);
    const BUVector3 vClamped = Clamped(vLocal, -vDims, vDims);

    // A point inside skips the way back, whose rounding would pass for a direction.
    vClosest = vClamped == vLocal ? vPoint : pBox->mWorldTransform.TransformPoint(vClamped);
}

bool PSColSphere::TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                             float& fMaxK)
{
    const BUVector3& vCenter = mWorldTransform.Trans();
    // Adding the cast's radius to the sphere's turns a thick ray into a thin one against a larger
    // sphere, so the point found is the centre of the moving sphere at the hit.
    const float fReach = mfMaxRadius + in.fRadius;
    if (SqrDistance(in.origin, vCenter) < BUSqr(fReach)) {
        fMaxK = 0.0f;
        out.normal = CalculateNormalFromIntersectionAndWorldPos(in.origin, vCenter, in.ray);
        const bool bPushOut = in.uiIntersectFlag & kIntersectFlag_PushOut;
        out.intersectionPoint = bPushOut ? vCenter + out.normal * fReach : in.origin;
    } else {
        const float fK = GetRaySphereEntry(in.origin - vCenter, in.ray, fReach);
        // fMaxK is the limit on entry and the fraction of the ray at the hit on return. A miss
        // leaves it and the output untouched, which TestArcIntersection relies on when it tries
        // two sides in turn.
        if (fK < 0.0f || fK > fMaxK)
            return false;
        fMaxK = fK;
        out.intersectionPoint = in.origin + in.ray * fK;
        out.normal = NormalizedOr(out.intersectionPoint - vCenter, -Normalized(in.ray));
    }

    // This comes last because it replaces the point chosen above, which lies fReach from the
    // centre, with one on this sphere's own surface along the same normal.
    if (WantsSurfacePoint(in))
        out.intersectionPoint = vCenter + out.normal * mfMaxRadius;
    return true;
}

bool PSColSphere::TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut)
{
    const float fReach = mfMaxRadius + in.fRadius;
    // Only the position in.origin is tested, not a path. Spheres that just touch do not count as
    // overlapping.
    if (SqrDistance(in.origin, mWorldTransform.Trans()) >= BUSqr(fReach))
        return false;
    if (WantsPushOut(in, pOut)) {
        pOut->normal = NormalizedOr(in.origin - mWorldTransform.Trans(), kvAxisY);
        pOut->colPos = mWorldTransform.Trans() + pOut->normal * fReach;
    }
    return true;
}

bool PSColSphere::TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                                      BUVector3& vPoint)
{
    constexpr float kfAtCenter = 1e-5f;

    const BUVector3& vCenter = mWorldTransform.Trans();
    const float fHeight = in.circlePlane.GetDist(vCenter);
    const float outside[2] = {in.boundPlanes[0].GetDist(vCenter),
                              in.boundPlanes[1].GetDist(vCenter)};
    // The offset from the arc's centre to the sphere's, flattened into the plane of the circle.
    // The sector's side planes are positive on the outside, so a sphere more than its radius
    // beyond one cannot reach in.
    const BUVector3 vInPlane = vCenter - in.circlePlane.mNormal * fHeight - in.vCenter;
    if (BUAbs(fHeight) > mfMaxRadius || outside[0] > mfMaxRadius || outside[1] > mfMaxRadius ||
        SqrLength(vInPlane) > BUSqr(mfMaxRadius + in.fCircleRadius))
        return false;

    // A sphere that reaches in from beside the sector is met first along that side.
    PSRayIntersectOut sideHit;
    // Both sides share this limit, so the second replaces the first hit only if it is met no
    // farther out.
    float fSideK = 1.0f;
    bool bSideHit = false;
    for (u32 i = 0; i < 2; ++i) {
        if (outside[i] < 0.0f)
            continue;
        const BUVector3 vSide = Normalized(in.vBoundPts[i] - in.vCenter) * in.fCircleRadius;
        bSideHit |=
            TestColPrimRayIntersection({.origin = in.vCenter, .ray = vSide}, sideHit, fSideK);
    }

    const float fHitDist =
        bSideHit ? Distance(sideHit.intersectionPoint, in.vCenter) : Length(vInPlane) - mfMaxRadius;
    // fDist holds the nearest hit so far and is lowered only by a strictly nearer one; a tie keeps
    // the earlier hit. The negated test also turns away a distance that is not a number.
    if (!(fHitDist < fDist))
        return false;
    fDist = fHitDist;
    if (bSideHit)
        vPoint = sideHit.intersectionPoint;
    else
        vPoint = fDist <= kfAtCenter ? in.vCenter : in.vCenter + Normalized(vInPlane) * fDist;
    return true;
}
