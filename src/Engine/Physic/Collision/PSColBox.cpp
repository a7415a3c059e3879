/*
 * Answers collision, ray, sphere and arc tests for a box. SetDims sets the unscaled half extents;
 * PrecalcData must then run before the world-space tests, as it sets the pose, its inverse and the
 * scaled extents they read. The ray and sphere tests carry their input into the box's space, where
 * the faces lie across the axes, and turn the result back into world space. Tests against other
 * shapes are handed on by type.
 */
#include "Engine/Physic/Collision/PSColBox.h"

#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Engine/Physic/Collision/PSEnvColTests.h"
#include "Engine/Physic/Collision/PSShapeUtils.h"

namespace {

/// The face of a box that is nearest to a point inside it. Ties go to the lower axis.
struct NearestFace {
    // For half extents (1, 2, 3) and the point (0.5, 0, -2.5) the depths are (0.5, 2, 0.5), so
    // axis 0 wins the tie, with side 1.
    NearestFace(const BUVector3& vLocal, const BUVector3& vDims)
    {
        const BUVector3 vDepths = vDims - Abs(vLocal);
        fDepth = MinComponent(vDepths);
        uiAxis = vDepths.x == fDepth ? 0 : vDepths.y == fDepth ? 1 : 2;
        fSide = vLocal[uiAxis] > 0.0f ? 1.0f : -1.0f;
    }

    u32 uiAxis;
    float fSide;
    float fDepth; ///< Negative if the point is outside after all.
};

/// The part of a ray that lies within the planes seen so far.
struct RayInterval {
    /// Keeps the fractions t with t * fDenom >= fNumer. Returns false if none is left.
    bool Clip(float fDenom, float fNumer, u32 uiAxis)
    {
        // A positive fDenom can raise the entry, a negative one can lower the exit. Comparing
        // products leaves the division to planes that narrow the interval.
        if (fDenom > 0.0f) {
            if (fNumer > fDenom * fExit)
                return false;
            if (fNumer > fDenom * fEntry) {
                fEntry = fNumer / fDenom;
                uiEntryAxis = uiAxis;
            }
            return true;
        }
        if (fDenom < 0.0f) {
            if (fNumer > fDenom * fEntry)
                return false;
            if (fNumer > fDenom * fExit)
                fExit = fNumer / fDenom;
            return true;
        }
        // The ray runs along the plane, so it is wholly within it or wholly outside.
        return fNumer <= 0.0f;
    }

    float fEntry = 0.0f;
    float fExit = 1.0f;
    u32 uiEntryAxis = 0;
};

// An inside point goes to the nearest face, an outside one to the nearest point of the box: with
// half extents of 1, (0.2, 0.9, 0) becomes (0.2, 1, 0) and (2, 0.5, 0) becomes (1, 0.5, 0).
BUVector3 MoveToSurface(BUVector3 vLocal, const BUVector3& vDims)
{
    const NearestFace face(vLocal, vDims);
    if (face.fDepth > 0.0f)
        vLocal[face.uiAxis] = face.fSide * vDims[face.uiAxis];
    return Clamped(vLocal, -vDims, vDims);
}

} // namespace

void PSColBox::SetDims(const BUVector3& vHalfExtents)
{
    mOriginalDims = Clamped(vHalfExtents, BUVector3(kMinHalfExtent), BUVector3(kfFloatMax));
    SetScaledDims(mOriginalDims);
}

void PSColBox::SetScaledDims(const BUVector3& vDims)
{
    mAttrib.mDims = vDims;
    mfMaxRadius = Length(vDims);
    mfMinRadius = MinComponent(vDims);
}

void PSColBox::CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax)
{
    StoreBoundsWithMargin(transform.TransformBox({kvZero, mAttrib.mDims}), vMin, vMax);
}

void PSColBox::GetOabb(BUBox& box)
{
    box = {kvZero, mOriginalDims + kCollisionMargin};
}

void PSColBox::PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix, const BUMatrix& local,
                           bool bNormalize)
{
    mWorldTransform = ComposeTransform(pFrame, pObjMatrix, local);
    // Starts from the unscaled extents, so repeated calls do not compound the scale. The scale
    // must be read before Normalize takes it out of the pose: extents of 1 under a scale of 2
    // become 2 with unit axes.
    SetScaledDims(bNormalize ? Mul(mOriginalDims, mWorldTransform.GetScale()) : mOriginalDims);
    if (bNormalize)
        mWorldTransform.Normalize();
    BUPoseMath::InvertAffine(mWorldTransform, mAttrib.mInvMatrix);
}

void PSColBox::Translate(const BUVector3& vOffset)
{
    PSShape::Translate(vOffset);
    // The inverse maps p to R * p + t; after a shift by d it must give R * (p - d) + t, so R * d
    // comes off t.
    mAttrib.mInvMatrix.Trans() -= mAttrib.mInvMatrix.TransformVector(vOffset);
}

PSShape* PSColBox::Copy(PSShape*, void* pMemory) const
{
    auto* pCopy = Construct<PSColBox>(pMemory);
    pCopy->SetDims(mOriginalDims);
    return PSShape::Copy(pCopy, nullptr);
}

BUVector3 PSColBox::GetSupportVertexWithoutMargin(const BUVector3& vDir) const
{
    return Mul(mAttrib.mDims - kCollisionMargin, {BUSign(vDir.x), BUSign(vDir.y), BUSign(vDir.z)});
}

void PSColBox::CalculateInertiaTensor(BUMatrix3& tensor, float fMass,
                                      const BUVector3& vOffset) const
{
    // A rod would spin wildly about its length, so it takes the inertia of a cube as long.
    constexpr float kfRodRatio = 5.0f;

    BUVector3 vDims = mAttrib.mDims;
    for (u32 i = 0; i < 3; ++i) {
        // Half extents (6, 1, 1) become (6, 6, 6); (6, 1, 2) stay, since 6 / 2 is only 3.
        if (vDims[i] / vDims[(i + 1) % 3] > kfRodRatio &&
            vDims[i] / vDims[(i + 2) % 3] > kfRodRatio)
            vDims.Set(vDims[i]);
    }
    tensor = GetShiftedInertia(GetSolidBoxMoments(vDims, fMass), fMass, vOffset);
}

u32 PSColBox::CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold, PSColTestContactInfo* pOut)
{
    return TestBoxStaticColWithEnv(
        {mAttrib.mDims, mWorldTransform, mAttrib.mInvMatrix, &pTri->mPrim, fThreshold}, pOut);
}

u32 PSColBox::CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair)
{
    switch (pOther->mShape) {
    case kCMColPrimType_Sphere:
        // Tells that the other shape runs the test, with the roles swapped.
        pair.bInverted = true;
        return static_cast<PSColSphere*>(pOther)->CheckCollisionRB(this, pair);
    case kCMColPrimType_SweptSphere:
        pair.bInverted = true;
        return static_cast<PSColSweptSphere*>(pOther)->CheckCollisionRB(this, pair);
    case kCMColPrimType_Box: return CheckCollisionRB(static_cast<PSColBox*>(pOther), pair);
    case kCMColPrimType_ConvexHull:
        pair.bInverted = true;
        return static_cast<PSColConvexHull*>(pOther)->CheckCollisionRB(this, mWorldTransform, pair);
    default: return 0;
    }
}

bool PSColBox::TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                          float& fMaxK)
{
    // A thick ray meets the box grown by its radius, square corners and all.
    const BUVector3 vReach = mAttrib.mDims + in.fRadius;
    const BUVector3 vOrigin = mAttrib.mInvMatrix.TransformPoint(in.origin);
    const BUVector3 vRay = mAttrib.mInvMatrix.TransformVector(in.ray);
    RayInterval inside;
    for (u32 i = 0; i < 3; ++i) {
        // With a reach of 1, an origin at -3 and a ray of 8 along an axis, the two planes give an
        // entry of 2 / 8 = 0.25 and an exit of 4 / 8 = 0.5.
        if (!inside.Clip(vRay[i], -vOrigin[i] - vReach[i], i) ||
            !inside.Clip(-vRay[i], vOrigin[i] - vReach[i], i))
            return false;
    }
    // fMaxK comes in as the farthest fraction still wanted and leaves as the hit's; a miss leaves
    // it as it was.
    if (inside.fEntry > fMaxK)
        return false;

    fMaxK = inside.fEntry;
    if (IsZero(fMaxK) && (in.uiIntersectFlag & kIntersectFlag_PushOut)) {
        const NearestFace face(vOrigin, mAttrib.mDims);
        out.normal = mWorldTransform.Axis(face.uiAxis) * face.fSide;
        // The depth is measured to the box itself and is negative between it and the grown box: at
        // 1.2, with a half extent of 1 and a radius of 0.5, the point moves by -0.2 + 0.5 to 1.5.
        out.intersectionPoint = in.origin + out.normal * (face.fDepth + in.fRadius);
    } else {
        const BUVector3& vAxis = mWorldTransform.Axis(inside.uiEntryAxis);
        out.normal = Dot(vAxis, in.ray) > 0.0f ? -vAxis : vAxis;
        out.intersectionPoint = in.origin + in.ray * fMaxK;
    }

    if (WantsSurfacePoint(in)) {
        const BUVector3 vLocal = mAttrib.mInvMatrix.TransformPoint(out.intersectionPoint);
        out.intersectionPoint =
            mWorldTransform.TransformPoint(MoveToSurface(vLocal, mAttrib.mDims));
    }
    return true;
}

bool PSColBox::TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut)
{
    const BUVector3& vDims = mAttrib.mDims;
    const BUVector3 vLocal = mAttrib.mInvMatrix.TransformPoint(in.origin);
    // Without a push-out this is a plain overlap test, and pOut is not written here.
    if (!WantsPushOut(in, pOut))
        return BUAABB{-vDims, vDims}.IntersectWithSphere({vLocal, in.fRadius});

    // Only a centre that is inside is pushed out.
    const NearestFace face(vLocal, vDims);
    if (!(face.fDepth > 0.0f))
        return false;
    pOut->normal = mWorldTransform.Axis(face.uiAxis) * face.fSide;
    pOut->colPos = in.origin + pOut->normal * (face.fDepth + in.fRadius);
    return true;
}

bool PSColBox::TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                                   BUVector3& vPoint)
{
    return TestArcVsBox(in, mWorldTransform, mAttrib.mDims, fDist, vPoint);
}
