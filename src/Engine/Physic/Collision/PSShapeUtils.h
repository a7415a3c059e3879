#pragma once

// What the kinds of shape have in common but keep from their users.

#include "BaseUtils/Math/BUFrame.h"
#include "Engine/Physic/Collision/PSColRecords.h"

/// A squared length below this is rounding noise.
inline constexpr float kfEpsilonSq = kfFloatEpsilon * kfFloatEpsilon;

/// frame x object, where the object's matrix may be null.
inline BUMatrix GetCarrierTransform(const BUFrame* pFrame, const BUMatrix* pObjMatrix)
{
    return pObjMatrix ? pFrame->GetWorldMat() * *pObjMatrix : pFrame->GetWorldMat();
}

/// The direction in which capsules and hulls look for a support point; not normalised.
inline BUVector3 GetSupportDirection(const BUVector3& vDir)
{
    constexpr float kfMinSqrLength = 1e-4f;
    return SqrLength(vDir) < kfMinSqrLength ? kvAxisX : vDir;
}

inline void StoreBoundsWithMargin(const BUBox& box, BUVector3& vMin, BUVector3& vMax)
{
    vMin = box.GetMin() - kCollisionMargin;
    vMax = box.GetMax() + kCollisionMargin;
}

/// Whether a hit is to be moved from the centre of the ray's sphere on to the surface.
inline bool WantsSurfacePoint(const PSRayIntersectIn& in)
{
    constexpr float kfMinThickness = 1e-4f;
    return in.fRadius > kfMinThickness && (in.uiIntersectFlag & kIntersectFlag_SurfacePoint);
}

inline bool WantsPushOut(const PSSphereCastIn& in, const PSSphereCastOut* pOut)
{
    return pOut && (in.uiIntersectFlag & kIntersectFlag_CastPushOut);
}

/// The normal of a round surface at a point. At the very centre it opposes the ray.
BUVector3 CalculateNormalFromIntersectionAndWorldPos(const BUVector3& vPoint,
                                                     const BUVector3& vCenter,
                                                     const BUVector3& vRay);

/// The fraction at which a ray from outside enters a sphere; negative if it never does.
float GetRaySphereEntry(const BUVector3& vFromCenter, const BUVector3& vRay, float fRadius);

/// Tests an arc against the faces of a box, leaving out those whose slope it ignores.
bool TestArcVsBox(const TestArcCircleCollisionIn& in, const BUMatrix& pose,
                  const BUVector3& vHalfDims, float& fDist, BUVector3& vPoint);

/// The moments of inertia of a solid box about its own axes.
BUVector3 GetSolidBoxMoments(const BUVector3& vHalfDims, float fMass);

/// The tensor of a body with those moments, about a point from which it lies at `vOffset`.
BUMatrix3 GetShiftedInertia(const BUVector3& vMoments, float fMass, const BUVector3& vOffset);
