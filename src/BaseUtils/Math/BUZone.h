#pragma once

#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"

/// Tests on a zone: an upright prism from local y = 0 to its height, over a polygon of either
/// winding whose points' y is ignored.
struct BUZone {
    /// The floor and the ceiling belong to the zone.
    static bool IsPointInZone(const BUVector3& vPoint, float fHeight, const BUVector3* pvBottomPts,
                              u32 uiNbPts)
    {
        if (vPoint.y < 0.0f || vPoint.y > fHeight)
            return false;

        // Each wall crossed on the way in from -x changes sides.
        bool bInside = false;
        for (u32 i = 0, j = uiNbPts - 1; i < uiNbPts; j = i++) {
            const BUVector3& vFrom = pvBottomPts[j];
            const BUVector3& vTo = pvBottomPts[i];
            if ((vFrom.z < vPoint.z) != (vTo.z < vPoint.z) &&
                Lerp(vFrom.x, vTo.x, BUInvLerp(vPoint.z, vFrom.z, vTo.z)) < vPoint.x)
                bInside = !bInside;
        }
        return bInside;
    }

    /// The nearest point on the walls. The first of equally near walls wins.
    static void GetNearestPointOnEdge(const BUVector3& vPoint, BUVector3& vOutNearest,
                                      const BUVector3* pvBottomPts, u32 uiNbPts, float fHeight)
    {
        const auto Flat = [](const BUVector3& v) { return BUVector2(v.x, v.z); };

        BUVector2 vNearest = Flat(vPoint);
        float fMinDistSqr = kfFloatMax;
        for (u32 i = 0, j = uiNbPts - 1; i < uiNbPts; j = i++) {
            BUVector2 vCandidate;
            const float fDistSqr = GetDistanceSqrToSegment(Flat(vPoint), Flat(pvBottomPts[j]),
                                                           Flat(pvBottomPts[i]), vCandidate);
            if (fDistSqr < fMinDistSqr) {
                fMinDistSqr = fDistSqr;
                vNearest = vCandidate;
            }
        }
        vOutNearest = {vNearest.x, BUClampF(vPoint.y, 0.0f, fHeight), vNearest.y};
    }

    static float GetDistanceSqrToSegment(const BUVector2& vPoint, const BUVector2& vFirst,
                                         const BUVector2& vSecond, BUVector2& vOutNearest)
    {
        // A segment without length gives NaN here, which the clamp turns into its start.
        const BUVector2 vSegment = vSecond - vFirst;
        const float fT = BUSaturate(Dot(vPoint - vFirst, vSegment) / vSegment.SqrLength());
        vOutNearest = vFirst + vSegment * fT;
        return (vOutNearest - vPoint).SqrLength();
    }
};
