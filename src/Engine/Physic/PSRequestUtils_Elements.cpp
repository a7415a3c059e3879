/*
 * Tests rays, with or without a radius, against environment triangles and shape primitives, and
 * spheres against triangles. The ray tests share fMaxK, the fraction of in.ray that is still open:
 * an accepted triangle lowers it to its own hit, which bounds the tests that follow. Point and
 * normal go into out first, then RecordHit completes out and replaces the contact that the next
 * test may compare itself with.
 */
#include "Engine/Physic/PSRequestUtils.h"

#include "Engine/Physic/Collision/PSColSphere.h"

namespace {

/// Whether the ray's masks and its side of the triangle allow a hit.
bool CanHit(const PSEnvMapColTri& tri, const PSRayIntersectIn& in, float fAlongNormal)
{
    // A ray that runs against the normal, or along the surface, gives a dot product of at most 0
    // and meets the front. A hit from behind needs a two-sided ray or a two-sided triangle.
    return tri.pColMaterial->Matches(in.uiEnvCollideWithFlags, in.uiEnvExcludeCollisionFlags) &&
           (fAlongNormal <= 0.0f || (in.uiIntersectFlag & kIntersectFlag_TwoSided) ||
            tri.mPrim.IsTwoSided());
}

void RecordHit(const PSEnvRayContact& hit, PSRayIntersectOut& out, PSEnvRayContact& contact)
{
    out.uiPrimID = kPrimIdNone;
    out.uiCollisionType = hit.pMaterial->uiCollisionType;
    hit.Describe(out);
    // For triangles the contact keeps the normal unturned, whereas out.normal may have been
    // flipped by GetReportedNormal. The tie-break in CheckRayIntersectionWithRadius compares
    // signed dot products and needs the unturned one.
    contact = hit;
}

// Turns the normal to face the ray's origin. With ray (0, 0, 1) and normal (0, 0, 1) the dot
// product is 1, so (0, 0, -1) is reported unless the keep flag is set.
BUVector3 GetReportedNormal(const BUVector3& vNormal, const PSRayIntersectIn& in)
{
    const bool bKeep = in.uiIntersectFlag & kIntersectFlag_KeepTriangleNormal;
    return !bKeep && Dot(vNormal, in.ray) > 0.0f ? -vNormal : vNormal;
}

/// The point that a sweep reports. False if the ray's options refuse it.
bool GetSweepPoint(const PSRayIntersectIn& in, const PSCheckColOut& sweep, BUVector3& vPoint)
{
    const bool bOverlaps = sweep.fColTime == 0.0f;
    const BUVector3 vCenter = in.origin + in.ray * sweep.fColTime;
    // The touched surface is one radius from the centre, against the sweep's normal. A sphere that
    // overlaps at time 0 has it nearer by the push size: radius 0.5 and push 0.2 leave 0.3.
    const BUVector3 vSurface =
        vCenter - sweep.normal * (bOverlaps ? in.fRadius - sweep.fPushSize : in.fRadius);

    if (in.uiIntersectFlag & kIntersectFlag_SurfacePointOnRay) {
        vPoint = vSurface;
        // The surface can lie past the ray's end although the centre does not. With radius 0.5 and
        // a ray of length 10 straight at a wall 10.3 away, the centre stops at 9.8, but the wall
        // has factor 1.03 and is refused.
        const float fAlong = vSurface.GetProjectionFactor(in.origin, in.ray);
        return fAlong >= 0.0f && fAlong <= 1.0f;
    }
    if (bOverlaps && (in.uiIntersectFlag & kIntersectFlag_PushOut))
        vPoint = in.origin + sweep.normal * (sweep.fPushSize + in.fRadius);
    else
        vPoint = in.uiIntersectFlag & kIntersectFlag_SurfacePoint ? vSurface : vCenter;
    return true;
}

} // namespace

bool PSRequestUtils::CheckRayIntersectionNoRadius(PSEnvMapColTri& tri, const PSRayIntersectIn& in,
                                                  PSRayIntersectOut& out, float& fMaxK,
                                                  PSEnvRayContact& contact)
{
    ThinRayCrossing crossing;
    return CrossesTriangle(tri.mPrim.Plane, tri.mPrim.Edges, in, fMaxK, crossing) &&
           TakeThinRayHit(tri, *tri.pColMaterial, tri.mPrim.Plane.mNormal, in, crossing, out, fMaxK,
                          contact);
}

// Material and normal are parameters of their own, so a caller may pass others than the
// triangle's. The two-sided flag is still read from tri.
bool PSRequestUtils::TakeThinRayHit(PSEnvMapColTri& tri, PSEnvColMaterial& material,
                                    const BUVector3& vNormal, const PSRayIntersectIn& in,
                                    const ThinRayCrossing& crossing, PSRayIntersectOut& out,
                                    float& fMaxK, PSEnvRayContact& contact)
{
    if (!material.Matches(in.uiEnvCollideWithFlags, in.uiEnvExcludeCollisionFlags) ||
        !(crossing.fAlongNormal <= 0.0f || (in.uiIntersectFlag & kIntersectFlag_TwoSided) ||
          tri.mPrim.IsTwoSided()))
        return false;
    fMaxK = crossing.fK;
    out.intersectionPoint = crossing.vPoint;
    out.normal = GetReportedNormal(vNormal, in);
    RecordHit({&material, &tri, vNormal}, out, contact);
    return true;
}

bool PSRequestUtils::CheckRayIntersectionWithRadius(PSEnvMapColTri& tri, const PSRayIntersectIn& in,
                                                    PSRayIntersectOut& out, float& fMaxK,
                                                    PSEnvRayContact& contact)
{
    constexpr float kfSameTime = 1e-4f;

    const BUVector3& vNormal = tri.mPrim.Plane.mNormal;
    const float fAlongNormal = Dot(in.ray, vNormal);
    if (!CanHit(tri, in, fAlongNormal))
        return false;

    PSCheckColOut sweep;
    // The velocity is the whole ray, so sweep times are fractions of it and compare directly with
    // fMaxK.
    const PSCheckColIn motion{.fMaxTime = fMaxK, .vel = in.ray, .bComputeContact = true};
    if (in.pSphere->CheckEnvCol(&tri.mPrim, motion, sweep) == kSweep_None)
        return false;
    // Two triangles met at nearly the same time, as at a shared edge, are decided by direction:
    // the one that the ray faces more squarely stays. If the earlier contact has dot product -0.9
    // and this one -0.2, this one is refused.
    if (contact.pMaterial && fMaxK - sweep.fColTime <= kfSameTime &&
        fAlongNormal > Dot(in.ray, contact.vNormal))
        return false;

    BUVector3 vPoint;
    // Nothing has been written yet, so a triangle refused here does not shorten the ray for those
    // tested later.
    if (!GetSweepPoint(in, sweep, vPoint))
        return false;

    fMaxK = sweep.fColTime;
    out.intersectionPoint = vPoint;
    out.normal = GetReportedNormal(vNormal, in);
    RecordHit({tri.pColMaterial, nullptr, vNormal}, out, contact);
    return true;
}

bool PSRequestUtils::CheckRayIntersectionEnvColPrim(
    const PSRayIntersectIn& in, PSRayIntersectOut& out, std::span<PSEnvColPrim* const> prims,
    std::span<PSEnvColPrimInstances* const> instances, float& fMaxK, PSEnvRayContact& contact)
{
    bool bHit = false;

    // Returns whether the query is over.
    const auto Test = [&](const PSEnvColPrim& prim, const PSEnvColPrimInstances* pInstance) {
        if (!prim.mpColMaterial->Matches(in.uiEnvCollideWithFlags, in.uiEnvExcludeCollisionFlags))
            return false;
        // The placed shape may live in this storage, so the storage has to last until the ray test
        // is done.
        PSShapeStorage storage;
        PSShape* pShape = pInstance ? pInstance->PlaceShape(prim, storage, true) : prim.mpShape;
        if (!pShape->TestColPrimRayIntersection(in, out, fMaxK))
            return false;
        // The shape test has just written out.normal, which is why the contact can be built from
        // it only now.
        RecordHit({prim.mpColMaterial, nullptr, out.normal}, out, contact);
        bHit = true;
        return (in.uiIntersectFlag & kIntersectFlag_FirstContact) != 0;
    };

    for (const PSEnvColPrim* pPrim : prims) {
        if (Test(*pPrim, nullptr))
            return true;
    }
    for (const PSEnvColPrimInstances* pInstance : instances) {
        for (const PSEnvColPrim* pPrim : *pInstance->mpEnvColPrimList) {
            if (Test(*pPrim, pInstance))
                return true;
        }
    }
    return bHit;
}

bool PSRequestUtils::TriangleTouchesSphere(const PSEnvColTriangleData& tri, const BUSphere& sphere)
{
    const float fSqrRadius = BUSqr(sphere.mfRadius);
    const float fSqrHeight = BUSqr(tri.Plane.GetDist(sphere.mOrigin));
    if (fSqrHeight > fSqrRadius)
        return false;

    // Beside the triangle, the nearest point lies on an edge that the centre is outside of. Past a
    // blunt corner that need not be the edge that it is farthest outside of.
    bool bAbove = true;
    for (u32 i = 0; i < 3; ++i) {
        const float fOutside = tri.Edges[i].GetDist(sphere.mOrigin);
        if (fOutside <= 0.0f)
            continue;
        // Height and distance outside the edge are at right angles, so their squares add up to a
        // lower bound for the distance to the triangle. With radius 5 and height 3, a centre 4
        // outside gives 25 and goes on, one 4.1 outside gives 25.81 and misses.
        if (fSqrHeight + BUSqr(fOutside) > fSqrRadius)
            return false;
        if (PSShape::PointSegmentDistanceSq(nullptr, sphere.mOrigin, tri.Vertex[i],
                                            tri.Vertex[tri.Next(i)]) <= fSqrRadius)
            return true;
        bAbove = false;
    }
    // Still true only if the centre is outside no edge; then the height alone decides, and it has
    // passed.
    return bAbove;
}

void PSRequestUtils::GetAABB(const PSEnvMapColTri& tri, BUVector3& vMin, BUVector3& vMax)
{
    const BUVector3* v = tri.mPrim.Vertex;
    vMin = Min(Min(v[0], v[1]), v[2]);
    vMax = Max(Max(v[0], v[1]), v[2]);
}
