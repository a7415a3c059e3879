/*
 * Tests a capsule, a segment along its local Y axis with a radius around it, by reducing each
 * question to a distance from that segment. The dimensions exist twice: mfLen and mfRadius as set,
 * and mAttrib with the scale that PrecalcData finds, along with the half axis in world space.
 * PrecalcData must therefore run before the world tests and again after the transform changes.
 * Pairs with a sphere or a hull are handed to the other shape's routine with the pair marked as
 * inverted; capsules and boxes are handled here and go to Report.
 */
#include "Engine/Physic/Collision/PSColSweptSphere.h"

#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSEnvColTests.h"
#include "Engine/Physic/Collision/PSShapeUtils.h"

namespace {

/// Nearest points that are closer than this give no direction.
constexpr float kfMinDistance = 1e-6f;

/// The fraction at which a ray is first within an endless cylinder through the origin: 0 if it
/// starts there, negative if never.
float GetRayCylinderEntry(const BUVector3& vOrigin, const BUVector3& vRay, const BUVector3& vAxis,
                          float fRadius)
{
    // Seen along its axis the cylinder is a circle. An axis without length leaves no room outside.
    const BUVector3 vUnitAxis = Normalized(vAxis);
    // The cross product drops the part along the axis and turns the rest by a right angle, which
    // keeps lengths. For the Y axis, (3, 7, 4) becomes (-4, 0, 3), 5 away from the axis. Origin
    // and ray are turned alike, so the fraction found holds for the real ray.
    const BUVector3 vFlatOrigin = Cross(vOrigin, vUnitAxis);
    if (SqrLength(vFlatOrigin) <= BUSqr(fRadius))
        return 0.0f;
    return GetRaySphereEntry(vFlatOrigin, Cross(vRay, vUnitAxis), fRadius);
}

} // namespace

void PSColSweptSphere::SetDims(float fHalfLength, float fRadius)
{
    // Sets the dimensions as if unscaled. It leaves mWorldVector alone, which only PrecalcData
    // works out from the transform.
    mAttrib.mfLen = mfLen = fHalfLength;
    mAttrib.mfRadius = mfRadius = fRadius;
    mfMaxRadius = fHalfLength + fRadius;
    mfMinRadius = fRadius;
}

void PSColSweptSphere::CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax)
{
    // The half length already contains the scale, so the direction is normalized to keep it from
    // counting twice. With half length 2 along (0.6, 0.8, 0) and radius 1, the half sizes are
    // (2.2, 2.6, 1) before the margin.
    const BUVector3 vHalfAxis = Normalized(transform.Up()) * mAttrib.mfLen;
    StoreBoundsWithMargin({transform.Trans(), Abs(vHalfAxis) + mAttrib.mfRadius}, vMin, vMax);
}

void PSColSweptSphere::GetOabb(BUBox& box)
{
    box = {kvZero, kvAxisY * mAttrib.mfLen + (mAttrib.mfRadius + kCollisionMargin)};
}

void PSColSweptSphere::PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix,
                                   const BUMatrix& local, bool bNormalize)
{
    mWorldTransform = ComposeTransform(pFrame, pObjMatrix, local);
    // Starts from the unscaled dimensions, so that repeated calls do not build up scale. The axis
    // vector is taken before Normalize and keeps the length that the matrix gives it.
    mAttrib = {mfRadius, mfLen, mWorldTransform.Up() * mfLen};
    if (bNormalize) {
        const BUVector3 vScale = mWorldTransform.GetScale();
        // Two scales across the axis have to become one radius, so their geometric mean is used:
        // scales of 4 and 1 in x and z double the radius.
        mAttrib.mfRadius *= BUFastSqrtf(vScale.x * vScale.z);
        mAttrib.mfLen *= vScale.y;
        mWorldTransform.Normalize();
    }
    mfMaxRadius = mAttrib.mfRadius + mAttrib.mfLen;
    mfMinRadius = mAttrib.mfRadius;
}

PSShape* PSColSweptSphere::Copy(PSShape*, void* pMemory) const
{
    auto* pCopy = Construct<PSColSweptSphere>(pMemory);
    pCopy->SetDims(mfLen, mfRadius);
    // Has to follow SetDims, which writes the unscaled dimensions into mAttrib.
    pCopy->mAttrib = mAttrib;
    return PSShape::Copy(pCopy, nullptr);
}

BUVector3 PSColSweptSphere::GetSupportVertexWithoutMargin(const BUVector3& vDir) const
{
    // The sign of y picks the end of the segment, and the radius then reaches out from there. The
    // collision margin is left out of it, as the name of the method promises.
    const BUVector3 vUnit = Normalized(GetSupportDirection(vDir));
    return kvAxisY * (BUSign(vUnit.y) * mAttrib.mfLen) +
           vUnit * (mAttrib.mfRadius - kCollisionMargin);
}

void PSColSweptSphere::CalculateInertiaTensor(BUMatrix3& tensor, float fMass,
                                              const BUVector3& vOffset) const
{
    // A capsule's twelfth is the single-precision 0.08333333, a little under 1/12.
    constexpr float kfTwelfth = 0.08333333f;

    const BUVector3 vFull = (kvAxisY * mfLen + (mAttrib.mfRadius + kCollisionMargin)) * 2.0f;
    const BUVector3 vSqr = Mul(vFull, vFull);
    // The moments are those of a solid box around the capsule. Full sizes of (1, 3, 1) and mass 12
    // give about (10, 2, 10), so it turns most easily about its long axis.
    const BUVector3 vMoments =
        BUVector3(vSqr.y + vSqr.z, vSqr.x + vSqr.z, vSqr.x + vSqr.y) * (fMass * kfTwelfth);
    tensor = GetShiftedInertia(vMoments, fMass, vOffset);
}

u32 PSColSweptSphere::CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold,
                                    PSColTestContactInfo* pOut)
{
    return TestSweptSphereStaticColWithEnv(
        {mWorldTransform.Trans(), mAttrib.mWorldVector, mAttrib.mfRadius, &pTri->mPrim, fThreshold},
        pOut);
}

u32 PSColSweptSphere::CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair)
{
    switch (pOther->mShape) {
    case kCMColPrimType_Sphere:
        // The sphere's routine treats the sphere as the first shape, so the pair is marked as
        // swapped before the call.
        pair.bInverted = true;
        return static_cast<PSColSphere*>(pOther)->CheckCollisionRB(this, pair);
    case kCMColPrimType_SweptSphere:
        return CheckCollisionRB(static_cast<PSColSweptSphere*>(pOther), pair);
    case kCMColPrimType_Box: return CheckCollisionRB(static_cast<PSColBox*>(pOther), pair);
    case kCMColPrimType_ConvexHull:
        pair.bInverted = true;
        return static_cast<PSColConvexHull*>(pOther)->CheckCollisionRB(this, mWorldTransform, pair);
    default: return 0;
    }
}

u32 PSColSweptSphere::CheckCollisionRB(PSColSweptSphere* pOther, PSCheckColPrimVsPrim& pair)
{
    const float fRadii = mAttrib.mfRadius + pOther->mAttrib.mfRadius;
    float fMine, fOther;
    // Yields the squared distance and, for each axis, the fraction at which the two come nearest;
    // GetAxisPoint turns these back into points.
    const float fSqrDistance = SegmentSegmentDistanceSq(&fMine, &fOther, GetStart(), GetEnd(),
                                                        pOther->GetStart(), pOther->GetEnd());
    if (fSqrDistance >= BUSqr(fRadii + pair.GetThreshold()))
        return 0;

    const BUVector3 vOnOtherAxis = pOther->GetAxisPoint(fOther);
    // Axes that cross have no direction between their nearest points, so the contact then points
    // up with the sum of the radii as overlap.
    const BUVector3 vNormal =
        NormalizedOr(GetAxisPoint(fMine) - vOnOtherAxis, kvAxisY, BUSqr(kfMinDistance));
    pair.Report(vNormal, vOnOtherAxis + vNormal * pOther->mAttrib.mfRadius,
                BUFastSqrtf(fSqrDistance) - fRadii);
    return 1;
}

u32 PSColSweptSphere::CheckCollisionRB(PSColBox* pBox, PSCheckColPrimVsPrim& pair)
{
    constexpr float kfAtCenterSq = 1e-6f;

    float fT;
    BUVector3 vLocal;
    const float fSqrDistance = GetSegmentBoxDistanceSq(fT, vLocal, GetStart(), GetEnd(), pBox);
    if (fSqrDistance >= BUSqr(mfRadius + pair.GetThreshold()))
        return 0;

    // An axis that enters the box is sent away from the box's centre.
    const BUVector3 vOnAxis = GetAxisPoint(fT);
    // The nearest point comes back in the box's own space and must go to world space before it is
    // compared with the capsule's axis.
    const BUVector3 vOnBox = pBox->mWorldTransform.TransformPoint(vLocal);
    const float fDistance = BUFastSqrtf(fSqrDistance);
    // When the two nearest points coincide, their difference would be only rounding error, so it
    // is used as a direction only beyond the minimum distance.
    const BUVector3 vNormal =
        fDistance > kfMinDistance
            ? NormalizedOr(vOnAxis - vOnBox, kvAxisY)
            : NormalizedOr(vOnAxis - pBox->mWorldTransform.Trans(), kvAxisY, kfAtCenterSq);
    pair.Report(vNormal, vOnBox, fDistance - mfRadius);
    return 1;
}

bool PSColSweptSphere::TestColPrimRayIntersection(const PSRayIntersectIn& in,
                                                  PSRayIntersectOut& out, float& fMaxK)
{
    const float fReach = in.fRadius + mfRadius;
    // The endless cylinder encloses the capsule, so a ray that misses it, or enters it after the
    // limit, cannot hit the capsule within the limit.
    float fK = GetRayCylinderEntry(in.origin - mWorldTransform.Trans(), in.ray,
                                   mAttrib.mWorldVector, fReach);
    if (fK < 0.0f || fK > fMaxK)
        return false;

    // A ray that enters the cylinder beyond an end can meet only that end's cap.
    float fT;
    PointSegmentDistanceSq(&fT, in.origin + in.ray * fK, GetStart(), GetEnd());
    const BUVector3 vOnAxis = GetAxisPoint(fT);
    if (fT == 0.0f || fT == 1.0f) {
        const BUVector3 vFromEnd = in.origin - vOnAxis;
        // The cap is tested as a sphere from the start of the ray, not from the cylinder entry, so
        // that fK stays a fraction of the whole ray.
        fK = SqrLength(vFromEnd) < BUSqr(fReach) ? 0.0f
                                                 : GetRaySphereEntry(vFromEnd, in.ray, fReach);
        // The cap may be met later than the cylinder, so the limit applies again: with a limit of
        // 0.5, an entry at 0.2 passes above, but a cap met at 0.6 is a miss.
        if (fK < 0.0f || fK > fMaxK)
            return false;
    }

    fMaxK = fK;
    out.intersectionPoint = in.origin + in.ray * fK;
    out.normal = CalculateNormalFromIntersectionAndWorldPos(out.intersectionPoint, vOnAxis, in.ray);
    // Pushing out applies only to a cast that starts in contact. It moves the point to where a
    // sphere of the cast's radius just touches.
    if (IsZero(fK) && (in.uiIntersectFlag & kIntersectFlag_PushOut))
        out.intersectionPoint = vOnAxis + out.normal * fReach;
    else if (WantsSurfacePoint(in))
        out.intersectionPoint = vOnAxis + out.normal * mAttrib.mfRadius;
    return true;
}

bool PSColSweptSphere::TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut)
{
    const BUVector3 vHalfAxis = Normalized(mAttrib.mWorldVector) * mAttrib.mfLen;
    const BUVector3 vTop = mWorldTransform.Trans() + vHalfAxis;
    const BUVector3 vBottom = mWorldTransform.Trans() - vHalfAxis;
    const float fReach = in.fRadius + mAttrib.mfRadius;
    float fT;
    // The fraction runs from vTop to vBottom, so the Lerp below has to take them in the same
    // order. Unlike the sphere's own test, an exact touch counts as a hit here.
    if (PointSegmentDistanceSq(&fT, in.origin, vTop, vBottom) > BUSqr(fReach))
        return false;
    if (WantsPushOut(in, pOut)) {
        // From the axis itself any way out will do, as long as it is not along the axis.
        const BUVector3 vOnAxis = Lerp(vTop, vBottom, fT);
        pOut->normal =
            NormalizedOr(in.origin - vOnAxis, vHalfAxis.GetPerpNormal(), BUSqr(kfMinDistance));
        pOut->colPos = vOnAxis + pOut->normal * fReach;
    }
    return true;
}
