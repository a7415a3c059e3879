/*
 * Finds when a moving sphere first meets a triangle, from either side. Run drops paths that stay
 * too far from the plane, then splits on whether the sphere already reaches the plane at the
 * start. Each branch tries the face first and hands over to SweepEdges when the centre lies
 * outside some edges. A hit ends in Overlap or Contact, which fill the time, normal and push size;
 * with kSweep_None those fields keep their old values, so callers must look at the result first.
 */
#include "Engine/Physic/Collision/PSColSphere.h"

#include "Engine/Physic/Collision/PSEnvMapColTri.h"

namespace {

// Compared with heights, with times and with a product of climb and height, so a change shifts all
// of these limits together.
constexpr float kfSlack = 1e-5f;

/// The edges of a triangle beyond which a point lies.
struct OutsideEdges {
    OutsideEdges(const PSEnvColTriangleData& tri, const BUVector3& vPoint)
    {
        // Distances of 0.2, -1 and 0.5 give the mask 101 in binary and edge 2 as the farthest.
        // With an empty mask uiFarthest is still 0 and names no edge.
        for (u32 i = 0; i < 3; ++i) {
            const float fDistance = tri.Edges[i].GetDist(vPoint);
            if (fDistance > 0.0f)
                uiMask |= 1 << i;
            if (fDistance > fFarthest) {
                fFarthest = fDistance;
                uiFarthest = i;
            }
        }
    }

    u32 uiMask = 0;
    u32 uiFarthest = 0;
    float fFarthest = 0.0f;
};

/// One sweep of a sphere against a triangle. The steps return PSSweepResults_e.
struct TriangleSweep {
    u32 Run()
    {
        const float fHeight = tri.Plane.GetDist(vStart);
        const float fClimb = Dot(in.vel, tri.Plane.mNormal);
        const float fHalfRise = 0.5f * fClimb * in.fMaxTime;
        // The left side is the least height reached on the way, less the radius. From height 5
        // with a climb of -2 over time 1, it is |5 - 1| - 1 = 3, so a sphere of radius 1 stays
        // clear. A path through the plane gives a negative value and goes on.
        if (BUAbs(fHeight + fHalfRise) - BUAbs(fHalfRise) - fRadius > kfSlack)
            return kSweep_None;
        return BUAbs(fHeight) - kfSlack < fRadius ? StartInPlane(fHeight)
                                                  : ApproachPlane(fHeight, fClimb);
    }

    u32 StartInPlane(float fHeight)
    {
        constexpr float kfOnEdgeSq = 1e-7f;

        const OutsideEdges edges(tri, vStart);
        if (!edges.uiMask)
            return Overlap(tri.Plane.mNormal * BUSign(fHeight), fRadius - BUAbs(fHeight));
        // A cheap bound before the exact projection: height 0.6 and 0.9 beyond an edge give 0.36 +
        // 0.81 = 1.17, so a sphere of radius 1 does not touch yet and has to be swept.
        if (BUSqr(fHeight) + BUSqr(edges.fFarthest) >= BUSqr(fRadius))
            return SweepEdges(edges.uiMask);

        BUVector3 vOnEdge = vStart;
        vOnEdge.ProjectClamped(tri.Vertex[edges.uiFarthest], tri.GetEdgeVector(edges.uiFarthest),
                               0.0f, 1.0f);
        const BUVector3 vAway = vStart - vOnEdge;
        if (SqrLength(vAway) >= BUSqr(fRadius))
            return SweepEdges(edges.uiMask);
        // A centre practically on the edge gives no usable direction, so the face normal stands in
        // and the push is the full radius.
        if (SqrLength(vAway) < kfOnEdgeSq)
            return Overlap(tri.Plane.mNormal, fRadius);
        return Overlap(Normalized(vAway), fRadius - Length(vAway));
    }

    u32 ApproachPlane(float fHeight, float fClimb)
    {
        // Rejects motion that is level or leads away from the plane, and so also keeps a climb of
        // 0 out of the division below.
        if (fClimb * fHeight >= -kfSlack)
            return kSweep_None;
        // The time at which the near side of the sphere touches the plane: height 5, radius 1 and
        // climb -2 give (1 - 5) / -2 = 2.
        const float fArrival = (BUSign(fHeight) * fRadius - fHeight) / fClimb;
        if (fArrival - kfSlack > in.fMaxTime)
            return kSweep_None;

        const float fTime = BUClampF(fArrival, 0.0f, in.fMaxTime);
        const OutsideEdges edges(tri, vStart + in.vel * fTime);
        if (edges.uiMask)
            return SweepEdges(edges.uiMask);
        return Contact(tri.Plane.mNormal * BUSign(fHeight), fTime);
    }

    /// Past a corner the sphere must reach the lines of both edges, so the later one decides.
    u32 SweepEdges(u32 uiEdgeMask)
    {
        PSSphereVectorColIn latest{};
        u32 uiLatestResult = kSweep_None;
        // Below any valid time, so that an edge met at time 0 is still taken. The mask must not be
        // empty, or the segment test would get a zeroed edge.
        float fLatestTime = -1.0f;
        for (u32 i = 0; i < 3; ++i) {
            if (!(uiEdgeMask & 1 << i))
                continue;
            const PSSphereVectorColIn edge{{vStart - tri.Vertex[i], in.vel, fRadius, in.fMaxTime},
                                           tri.GetEdgeVector(i)};
            float fTime = 0.0f;
            const u32 uiResult = PSShape::CheckSphereVectorCol(edge, fTime);
            if (uiResult & kSweep_NoContactMask)
                return kSweep_None;
            if (fTime > fLatestTime) {
                latest = edge;
                uiLatestResult = uiResult;
                fLatestTime = fTime;
            }
        }

        PSSphereVectorColOut hit;
        const u32 uiResult =
            PSShape::CheckSphereSegmentCol(latest, hit, uiLatestResult, fLatestTime);
        if (uiResult & kSweep_NoContactMask)
            return kSweep_None;
        return uiResult == kSweep_Overlap ? Overlap(hit.normal, hit.fPushSize)
                                          : Contact(hit.normal, hit.fTime);
    }

    u32 Overlap(const BUVector3& vNormal, float fPushSize)
    {
        out.fColTime = 0.0f;
        out.normal = vNormal;
        out.fPushSize = fPushSize;
        return kSweep_Overlap;
    }

    u32 Contact(const BUVector3& vNormal, float fTime)
    {
        out.fColTime = fTime;
        out.normal = vNormal;
        out.fPushSize = 0.0f;
        return kSweep_Contact;
    }

    // The references are only borrowed for one Run, and the initializer in CheckEnvCol depends on
    // the order of these fields.
    const PSEnvColTriangleData& tri;
    const PSCheckColIn& in;
    PSCheckColOut& out;
    BUVector3 vStart;
    float fRadius;
};

} // namespace

u32 PSColSphere::CheckEnvCol(const PSEnvColTriangleData* pTri, const PSCheckColIn& in,
                             PSCheckColOut& out) const
{
    const BUVector3& vCenter = mWorldTransform.Trans();
    const u32 uiResult = TriangleSweep{*pTri, in, out, vCenter + in.transOffset, mfMaxRadius}.Run();
    // Cleared for every result, so a miss or an overlap leaves no contacts from an earlier call.
    out.uiNbContact = 0;
    if (uiResult == kSweep_Contact && in.bComputeContact)
        out.contact[out.uiNbContact++] = vCenter - out.normal * mfMaxRadius;
    return uiResult;
}
