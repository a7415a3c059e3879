/*
 * Finds the point of a triangle nearest to an arc's centre by reducing the problem to one line.
 * The circle's plane cuts the triangle to a chord, the two bound planes trim the chord to the
 * sector, and the centre is projected onto what remains.
 */
#include "Engine/Physic/PSRequestUtils.h"

namespace {

constexpr float kfMinChordLengthSq = 1e-8f;

/// Where the triangle's edges pass through a plane. A corner on the plane counts for neither edge.
bool CutTriangle(const BUVector3 (&corners)[3], const BUPlane& plane, BUVector3 (&ends)[2])
{
    const float heights[3] = {plane.GetDist(corners[0]), plane.GetDist(corners[1]),
                              plane.GetDist(corners[2])};
    u32 uiCount = 0;
    for (u32 i = 0; i < 3 && uiCount < 2; ++i) {
        const u32 j = (i + 1) % 3;
        // Heights of 3 and -1 have a negative product, and the cut lies 3 / 4 of the way along the
        // edge.
        if (heights[i] * heights[j] < 0.0f)
            ends[uiCount++] = Lerp(corners[i], corners[j], heights[i] / (heights[i] - heights[j]));
    }
    return uiCount == 2;
}

} // namespace

bool PSRequestUtils::TestArcVsTriangle(const TestArcCircleCollisionIn& in, const BUVector3& v0,
                                       const BUVector3& v1, const BUVector3& v2, float& fDist,
                                       BUVector3& vPoint)
{
    BUVector3 ends[2];
    if (!CutTriangle({v0, v1, v2}, in.circlePlane, ends))
        return false;

    const BUVector3 vChord = ends[1] - ends[0];
    float fFirst = 0.0f;
    float fLast = 1.0f;
    for (const BUPlane& bound : in.boundPlanes) {
        const float fStart = bound.GetDist(ends[0]);
        const float fSlope = Dot(vChord, bound.mNormal);
        // Keeps the part where the distance to the bound is not positive. A start of -3 with slope
        // 4 ends it at 0.75; a start of 1 with slope -4 begins it at 0.25.
        if (fSlope > 0.0f)
            fLast = BUMin(fLast, -fStart / fSlope);
        else if (fSlope < 0.0f)
            fFirst = BUMax(fFirst, -fStart / fSlope);
        else if (fStart > 0.0f)
            return false;
    }
    if (!(fFirst < fLast) || SqrLength(vChord) < kfMinChordLengthSq)
        return false;

    BUVector3 vNearest = in.vCenter;
    vNearest.ProjectClamped(ends[0], vChord, fFirst, fLast);
    const float fSqrDistance = SqrDistance(in.vCenter, vNearest);

    // An arc that began inside a sphere has a negative distance, which nothing beats.
    if (fDist < 0.0f || fSqrDistance > BUSqr(fDist))
        return false;
    fDist = BUFastSqrtf(fSqrDistance);
    vPoint = vNearest;
    return true;
}
