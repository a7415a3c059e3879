/*
 * Solves when a moving sphere meets a point, a line or a segment, and how segments, lines and
 * triangles meet. The sweeps take the sphere's position relative to the target and measure time in
 * multiples of its velocity, up to fMaxT. CheckSphereSegmentCol starts from the result for the
 * endless line, then uses the centre's place along the segment to choose between its side and one
 * of its ends. An end is swept as a point through CheckSphereSphereCol. Nothing is kept between
 * calls.
 */
#include "Engine/Physic/Collision/PSShape.h"

namespace {

/// Sets the way out for a centre at `vAway` from the nearest point of a segment.
void SetPushOut(const PSSphereVectorColIn& in, const BUVector3& vAway, PSSphereVectorColOut& out)
{
    // A centre on the segment has no direction away from it, so any perpendicular serves and the
    // push is the whole radius. Otherwise radius 2 at distance 0.5 gives a push of 1.5.
    constexpr float kfOnSegmentSq = 1e-7f;
    if (SqrLength(vAway) < kfOnSegmentSq) {
        out.normal = in.vect.GetPerpNormal();
        out.fPushSize = in.fRadius;
        return;
    }
    const float fDistance = Length(vAway);
    out.normal = vAway / fDistance;
    out.fPushSize = in.fRadius - fDistance;
}

u32 SweepAgainstEnd(const PSSphereVectorColIn& in, const BUVector3& vFromEnd,
                    PSSphereVectorColOut& out)
{
    float fTime = 0.0f;
    const u32 uiResult =
        PSShape::CheckSphereSphereCol({vFromEnd, in.vel, in.fRadius, in.fMaxT}, fTime);
    // The output is still untouched here, so a caller must look at the result before reading it.
    if (uiResult & kSweep_NoContactMask)
        return uiResult;

    out.fTime = fTime;
    out.dep = in.vel * fTime;
    if (uiResult == kSweep_Within) {
        SetPushOut(in, vFromEnd, out);
        return kSweep_Overlap;
    }
    // At contact the centre, seen from the end, gives the normal. The fallback is for a radius so
    // small that the centre lands on the end itself.
    out.normal = NormalizedOr(vFromEnd + out.dep, in.vect.GetPerpNormal());
    out.fPushSize = 0.0f;
    return kSweep_Contact;
}

/// The parameter, from 0 to 1, of the point of a segment from the origin that is nearest to
/// another.
float GetNearestParam(const BUVector3& vPoint, const BUVector3& vSegment)
{
    const float fAlong = Dot(vPoint, vSegment);
    // A segment of no length gives exactly 0 and leaves here, before the division.
    if (fAlong <= 0.0f)
        return 0.0f;
    const float fSqrLength = SqrLength(vSegment);
    return fAlong >= fSqrLength ? 1.0f : fAlong / fSqrLength;
}

} // namespace

u32 PSShape::CheckSphereSphereCol(const PSSphereSphereColIn& in, float& fTime)
{
    // Solves |pos + vel t| = radius for the earlier root. From (0, 0, 4) with velocity (0, 0, -2)
    // and radius 2, the clearance is 12, the approach 8 and the discriminant 16, so the time is (8
    // - 4) / 4 = 1. Exact touching is not Within: it is a contact at time 0, or Behind if the
    // sphere is leaving.
    const float fClearance = SqrLength(in.pos) - BUSqr(in.fRadius);
    if (fClearance < 0.0f) {
        fTime = 0.0f;
        return kSweep_Within;
    }

    const float fSpeedSq = SqrLength(in.vel);
    const float fApproach = -Dot(in.pos, in.vel);
    const float fDiscriminant = BUSqr(fApproach) - fSpeedSq * fClearance;
    if (IsZero(fSpeedSq) || fDiscriminant < 0.0f)
        return kSweep_Miss;

    fTime = (fApproach - BUFastSqrtf(fDiscriminant)) / fSpeedSq;
    // Outside the radius both roots have the same sign, so a negative first root means that the
    // meeting lies in the past.
    if (fTime < 0.0f)
        return kSweep_Behind;
    return fTime > in.fMaxT ? kSweep_Beyond : kSweep_Contact;
}

u32 PSShape::CheckSphereVectorCol(const PSSphereVectorColIn& in, float& fTime)
{
    // Seen along the line this is a circle against a point, with all lengths scaled alike.
    const BUVector3 vPos = Cross(in.pos, in.vect);
    // The cross product multiplies distances by the length of the line's vector, so the squared
    // radius is scaled by its square. At distance 2 from a vector of length 3, radius 1 compares
    // 36 with 9. Times are unaffected, as position and velocity scale alike.
    const float fClearance = SqrLength(vPos) - BUSqr(in.fRadius) * SqrLength(in.vect);
    if (fClearance < 0.0f) {
        fTime = 0.0f;
        return kSweep_Within;
    }

    const BUVector3 vVel = Cross(in.vel, in.vect);
    const float fSpeedSq = SqrLength(vVel);
    const float fApproach = -Dot(vPos, vVel);
    const float fDiscriminant = BUSqr(fApproach) - fSpeedSq * fClearance;
    // No speed across the line means motion along it, so the distance never changes and there is
    // no time to solve for.
    if (IsZero(fSpeedSq) || fDiscriminant < 0.0f)
        return kSweep_Miss;

    const float fRoot = BUFastSqrtf(fDiscriminant);
    const float fEntry = (fApproach - fRoot) / fSpeedSq;
    // Only an exit that is past as well counts as behind. An entry slightly below 0 with the exit
    // still ahead is rounding at the surface, and is held at 0 below.
    if (fEntry < 0.0f && fApproach + fRoot <= 0.0f)
        return kSweep_Behind;
    if (fEntry > in.fMaxT)
        return kSweep_Beyond;
    fTime = BUMax(fEntry, 0.0f);
    return kSweep_Contact;
}

u32 PSShape::CheckSphereSegmentCol(const PSSphereVectorColIn& in, PSSphereVectorColOut& out,
                                   u32 uiLineResult, float fLineTime)
{
    // A caller that has already swept the line can pass its result and time, which must belong to
    // the same input; kSweep_None asks for the sweep here.
    if (uiLineResult == kSweep_None)
        uiLineResult = CheckSphereVectorCol(in, fLineTime);
    // The segment is part of the line, so a sphere that does not reach the line reaches neither
    // the side nor an end.
    if (uiLineResult & kSweep_NoContactMask)
        return uiLineResult;

    const BUVector3 vMoved = (uiLineResult & kSweep_Contact) ? in.vel * fLineTime : kvZero;
    const BUVector3 vCenter = in.pos + vMoved;
    const float fAlong = Dot(vCenter, in.vect);
    const float fSqrLength = SqrLength(in.vect);
    // The line was met outside the segment, so the end is swept afresh from the starting position,
    // not from vCenter. A segment of no length also goes this way, which keeps the division below
    // from zero.
    if (fAlong <= 0.0f)
        return SweepAgainstEnd(in, in.pos, out);
    if (fAlong > fSqrLength)
        return SweepAgainstEnd(in, in.pos - in.vect, out);

    SetPushOut(in, vCenter - in.vect * (fAlong / fSqrLength), out);
    out.fTime = fLineTime;
    out.dep = vMoved;
    return (uiLineResult & kSweep_Within) ? kSweep_Overlap : kSweep_Contact;
}

// Here q is a direction, and the line runs both ways from p. The three triple products must not be
// negative, so only a q that runs against Cross(b - a, c - a) passes through the inside. Zero
// counts, so a line through an edge or corner passes.
bool PSShape::IntersectLineTriangle(const BUVector3& p, const BUVector3& q, const BUVector3& a,
                                    const BUVector3& b, const BUVector3& c)
{
    const BUVector3 pa = a - p;
    const BUVector3 pb = b - p;
    const BUVector3 pc = c - p;
    return Dot(Cross(q, pc), pb) >= 0.0f && Dot(Cross(q, pa), pc) >= 0.0f &&
           Dot(Cross(q, pb), pa) >= 0.0f;
}

bool PSShape::IntersectLineSegmentTriangle(const BUVector3& vStart, const BUVector3& vLine,
                                           const BUVector3& a, const BUVector3& b,
                                           const BUVector3& c, float& fK)
{
    constexpr float kfMinSlope = 1e-8f;

    const BUVector3 u = b - a;
    const BUVector3 v = c - a;
    const BUVector3 vNormal = Cross(u, v);
    const float fSlope = Dot(vNormal, vLine);
    // Also drops triangles without area, whose normal is zero; the determinant below is minus the
    // squared length of that normal.
    if (BUAbs(fSlope) < kfMinSlope)
        return false;
    const float fHitK = -Dot(vNormal, vStart - a) / fSlope;
    // On entry fK is the furthest fraction allowed, and a hit lowers it. Passing the same fK from
    // triangle to triangle thus keeps the nearest hit.
    if (fHitK < 0.0f || fHitK > fK)
        return false;

    // The hit is a + s u + t v.
    const BUVector3 w = vStart + vLine * fHitK - a;
    const float fUU = Dot(u, u), fUV = Dot(u, v), fVV = Dot(v, v);
    const float fWU = Dot(w, u), fWV = Dot(w, v);
    const float fDeterminant = fUV * fUV - fUU * fVV;
    const float fS = (fUV * fWV - fVV * fWU) / fDeterminant;
    const float fT = (fUV * fWU - fUU * fWV) / fDeterminant;
    // Written as a negation so that a NaN is refused too.
    if (!(fS >= 0.0f && fT >= 0.0f && fS + fT <= 1.0f))
        return false;
    fK = fHitK;
    return true;
}

float PSShape::PointSegmentDistanceSq(float* pfT, const BUVector3& vPoint, const BUVector3& vStart,
                                      const BUVector3& vEnd)
{
    const BUVector3 vSegment = vEnd - vStart;
    const BUVector3 vOffset = vPoint - vStart;
    const float fT = GetNearestParam(vOffset, vSegment);
    if (pfT)
        *pfT = fT;
    return SqrLength(vOffset - vSegment * fT);
}

float PSShape::SegmentSegmentDistanceSq(float* pfS, float* pfT, const BUVector3& vStart0,
                                        const BUVector3& vEnd0, const BUVector3& vStart1,
                                        const BUVector3& vEnd1)
{
    // A limit on the angle, not on the area: short segments can cross too.
    constexpr float kfParallelSineSq = 1e-10f;

    const BUVector3 v0 = vEnd0 - vStart0;
    const BUVector3 v1 = vEnd1 - vStart1;
    const BUVector3 vOffset = vStart0 - vStart1;
    const BUVector3 vNormal = Cross(v0, v1);
    const float fDeterminant = SqrLength(vNormal);

    // Start where the two lines come nearest, or at an end if they are parallel. Projecting there
    // and back then settles every region in which a parameter is held at an end.
    float fS = 0.0f;
    // If either segment has no length both sides are 0, and the strict comparison skips the
    // division.
    if (fDeterminant > kfParallelSineSq * SqrLength(v0) * SqrLength(v1))
        fS = BUSaturate(Dot(vNormal, Cross(v1, vOffset)) / fDeterminant);
    // The order matters, as each step uses the parameter just held. For (0,0,0)-(1,0,0) and
    // (3,-1,0)-(3,1,0) the lines meet at s = 3, held at 1; then t = 0.5, s stays 1 and the squared
    // distance is 4.
    const float fT = GetNearestParam(vOffset + v0 * fS, v1);
    fS = GetNearestParam(v1 * fT - vOffset, v0);

    if (pfS)
        *pfS = fS;
    if (pfT)
        *pfT = fT;
    return SqrLength(vOffset + v0 * fS - v1 * fT);
}
