#include "Engine/Physic/Collision/PSColConvexHull.h"

#include "API/CMConvexHullDef.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSEnvColTests.h"
#include "Engine/Physic/Collision/PSGJKPair.h"
#include "Engine/Physic/Collision/PSShapeUtils.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"

namespace {

/// Moves a point along a ray, each time up to a plane that separates it from the core grown by a
/// radius, until it touches. All in the hull's space; the normal stays zero for a start inside.
///
/// The simplex holds corners of the bare core, and the radius is added to the planes. Points of the
/// rounded surface would all differ, and close in on a large face only slowly.
bool CastRay(const PSColConvexHull& hull, const BUVector3& vFrom, const BUVector3& vRay,
             float fRadius, float fMaxK, float& fK, BUVector3& vNormal)
{
    constexpr u32 kMaxRefinements = 32;
    constexpr float kfTouching = 1e-3f;

    PSVoronoiSimplexSolver simplex;
    simplex.Reset();
    fK = 0.0f;
    vNormal = kvZero;
    BUVector3 vPoint = vFrom;
    BUVector3 vAway = vPoint - hull.GetSupportVertexWithoutMargin(-vRay);
    for (u32 i = 0; i < kMaxRefinements && Length(vAway) > fRadius + kfTouching; ++i) {
        const BUVector3 vDir = Normalized(vAway);
        const BUVector3 vSupport = hull.GetSupportVertexWithoutMargin(vDir);
        const float fClearance = Dot(vDir, vPoint - vSupport) - fRadius;
        if (fClearance > 0.0f) {
            const float fApproach = -Dot(vDir, vRay);
            if (fApproach <= kfEpsilonSq)
                return false;
            fK += fClearance / fApproach;
            if (fK > fMaxK)
                return false;
            vPoint = vFrom + vRay * fK;
            vNormal = vDir;
            simplex.MovePoints0(vPoint);
        }

        if (!simplex.IsInSimplex(vPoint - vSupport))
            simplex.AddVertex(vPoint - vSupport, vPoint, vSupport);
        if (!simplex.Closest(vAway)) {
            // A simplex without an answer does not mean a hit: start anew.
            simplex.Reset();
            simplex.AddVertex(vPoint - vSupport, vPoint, vSupport);
            simplex.Closest(vAway);
        }
    }
    if (fK > 0.0f)
        vNormal = NormalizedOr(vAway, vNormal);
    return fK <= fMaxK;
}

} // namespace

void PSColConvexHull::SetHullDef(CMConvexHullDef* pDef)
{
    // The definition's inner radius is not trusted: the origin need not even lie within the hull.
    constexpr float kfAssumedMinRadius = 0.05f;

    mpHullDef = pDef;
    mfMaxRadius = pDef->fRadius;
    mfMinRadius = kfAssumedMinRadius;
}

void PSColConvexHull::InitVerticesData()
{
    mfMaxRadius = Length(Abs(mpHullDef->BBox.mOrigin) + mpHullDef->BBox.mHalfDims);
}

void PSColConvexHull::CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax)
{
    StoreBoundsWithMargin(transform.TransformBox(mpHullDef->BBox), vMin, vMax);
}

void PSColConvexHull::GetOabb(BUBox& box)
{
    box = {mpHullDef->BBox.mOrigin, mpHullDef->BBox.mHalfDims + kCollisionMargin};
}

void PSColConvexHull::PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix,
                                  const BUMatrix& local, bool bNormalize)
{
    BUMatrix carrier = GetCarrierTransform(pFrame, pObjMatrix);
    if (bNormalize)
        carrier.Normalize();
    mWorldTransform = local * carrier;
    BUPoseMath::InvertAffine(mWorldTransform, mInvMatrix);
}

void PSColConvexHull::Translate(const BUVector3& vOffset)
{
    PSShape::Translate(vOffset);
    mInvMatrix.Trans() -= mInvMatrix.TransformVector(vOffset);
}

PSShape* PSColConvexHull::Copy(PSShape*, void* pMemory) const
{
    auto* pCopy = Construct<PSColConvexHull>(pMemory);
    pCopy->mpHullDef = mpHullDef;
    pCopy->mfLocalBoundingSphereRadius = mfLocalBoundingSphereRadius;
    pCopy->muiHullDataSize = muiHullDataSize;
    return PSShape::Copy(pCopy, nullptr);
}

BUVector3 PSColConvexHull::GetSupportVertexWithoutMargin(const BUVector3& vDir) const
{
    const BUVector3 vAlong = GetSupportDirection(vDir);
    const BUVector3* pBest = &kvZero;
    float fBest = -kfFloatMax;
    for (const BUVector3& vVertex :
         std::span(mpHullDef->pOffsetVertices, mpHullDef->uiVertexCount)) {
        const float fAlong = Dot(vAlong, vVertex);
        if (fAlong > fBest) {
            fBest = fAlong;
            pBest = &vVertex;
        }
    }
    return *pBest;
}

void PSColConvexHull::CalculateInertiaTensor(BUMatrix3& tensor, float fMass,
                                             const BUVector3& vOffset) const
{
    tensor =
        GetShiftedInertia(GetSolidBoxMoments(mpHullDef->BBox.mHalfDims, fMass), fMass, vOffset);
}

u32 PSColConvexHull::CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold,
                                   PSColTestContactInfo* pOut)
{
    if (mpHullDef->uiFaceCount == 0)
        return 0;
    return TestConvexHullStaticColWithEnv(
        {mWorldTransform, mInvMatrix, mpHullDef, &pTri->mPrim, fThreshold}, pOut);
}

u32 PSColConvexHull::CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair)
{
    switch (pOther->mShape) {
    case kCMColPrimType_Sphere:
    case kCMColPrimType_SweptSphere:
    case kCMColPrimType_Box:
    case kCMColPrimType_ConvexHull:
        return CheckCollisionRB(static_cast<PSConvexPrim*>(pOther), pOther->mWorldTransform, pair);
    default: return 0;
    }
}

u32 PSColConvexHull::CheckCollisionRB(PSConvexPrim* pOther, const BUMatrix& otherTransform,
                                      PSCheckColPrimVsPrim& pair)
{
    const float fReach = pOther->GetMargin() + kCollisionMargin + pair.GetThreshold();
    return PSGJKPair(this, pOther)
        .GetClosestPoints({BUSqr(fReach), mWorldTransform, otherTransform}, pair);
}

bool PSColConvexHull::TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                                 float& fMaxK)
{
    float fK;
    BUVector3 vNormal;
    if (mpHullDef->uiVertexCount == 0 ||
        !CastRay(*this, mInvMatrix.TransformPoint(in.origin), mInvMatrix.TransformVector(in.ray),
                 in.fRadius + kCollisionMargin, fMaxK, fK, vNormal))
        return false;

    fMaxK = fK;
    out.normal = NormalizedOr(mWorldTransform.TransformVector(vNormal), kvAxisX, kfEpsilonSq);
    out.intersectionPoint = in.origin + in.ray * fK;
    if (WantsSurfacePoint(in))
        out.intersectionPoint -= out.normal * in.fRadius;
    return true;
}

bool PSColConvexHull::TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut)
{
    if (mpHullDef->uiVertexCount == 0)
        return false;

    PSColSphere sphere(in.origin, in.fRadius);
    PSCheckColPrimVsPrim pair;
    if (!WantsPushOut(in, pOut))
        return CheckCollisionRB(&sphere, pair);

    PSManifold manifold;
    pair.pManifold = &manifold;
    if (!CheckCollisionRB(&sphere, pair))
        return false;

    // The contact's normal is the hull's way out; the sphere's is the opposite.
    const PSManifoldPoint& contact = *manifold.mpContactPoints[0];
    pOut->normal = -contact.mNormal;
    pOut->colPos = contact.mWorldPoint0 + pOut->normal * in.fRadius;
    return true;
}

bool PSColConvexHull::TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                                          BUVector3& vPoint)
{
    if (mpHullDef->uiVertexCount == 0 || !mpHullDef->pVertices)
        return false;

    BUAABB bounds = BUAABB::Empty();
    for (const BUVector3& vVertex : std::span(mpHullDef->pVertices, mpHullDef->uiVertexCount))
        bounds.InsertPoint(mWorldTransform.TransformPoint(vVertex));
    const BUBox box = ToBox(bounds);
    return TestArcVsBox(in, BUMatrix::Translation(box.mOrigin), box.mHalfDims, fDist, vPoint);
}
