#include "Engine/Physic/Collision/PSRayTriangleBlock.h"

#include "Engine/Physic/PSRequestUtils.h"

void PSRayTriangleBlock::Set(u32 uiLane, const BUPlane& plane, const BUPlane (&edges)[3])
{
    for (u32 i = 0; i < 3; ++i) {
        fNormal[i][uiLane] = plane.mNormal[i];
        for (u32 e = 0; e < 3; ++e)
            fEdgeNormal[e][i][uiLane] = edges[e].mNormal[i];
    }
    fDist[uiLane] = plane.mfDist;
    for (u32 e = 0; e < 3; ++e)
        fEdgeDist[e][uiLane] = edges[e].mfDist;
}

u32 PSCrossTriangleBlockPlain(const PSRayTriangleBlock& block, const PSRayIntersectIn& in,
                              float fMaxK, PSRayTriangleCrossings& crossings)
{
    u32 uiCrossed = 0;
    for (u32 uiLane = 0; uiLane < PSRayTriangleBlock::kLanes; ++uiLane) {
        const BUPlane plane{block.GetNormal(uiLane), block.fDist[uiLane]};
        BUPlane edges[3];
        for (u32 e = 0; e < 3; ++e) {
            edges[e] = {{block.fEdgeNormal[e][0][uiLane], block.fEdgeNormal[e][1][uiLane],
                         block.fEdgeNormal[e][2][uiLane]},
                        block.fEdgeDist[e][uiLane]};
        }
        PSRequestUtils::ThinRayCrossing crossing;
        if (!PSRequestUtils::CrossesTriangle(plane, edges, in, fMaxK, crossing))
            continue;
        uiCrossed |= 1u << uiLane;
        crossings.fAlongNormal[uiLane] = crossing.fAlongNormal;
        crossings.fK[uiLane] = crossing.fK;
        for (u32 i = 0; i < 3; ++i)
            crossings.fPoint[i][uiLane] = crossing.vPoint[i];
    }
    return uiCrossed;
}
