#pragma once

#include "API/APICollision.h"
#include "BaseUtils/Math/BUShapes.h"

/// The planes of four triangles as a thin ray tests them, each number in a row of four, so that
/// one pass of vector arithmetic tests all four. A lane that holds no triangle is all zeros.
struct alignas(64) PSRayTriangleBlock {
    static constexpr u32 kLanes = 4;

    void Set(u32 uiLane, const BUPlane& plane, const BUPlane (&edges)[3]);

    [[nodiscard]] BUVector3 GetNormal(u32 uiLane) const
    {
        return {fNormal[0][uiLane], fNormal[1][uiLane], fNormal[2][uiLane]};
    }

    float fNormal[3][kLanes]; ///< By axis.
    float fDist[kLanes];
    float fEdgeNormal[3][3][kLanes]; ///< By edge and axis.
    float fEdgeDist[3][kLanes];
};

/// Where a thin ray crosses the planes of the lanes of a block.
struct PSRayTriangleCrossings {
    float fAlongNormal[PSRayTriangleBlock::kLanes];
    float fK[PSRayTriangleBlock::kLanes];
    float fPoint[3][PSRayTriangleBlock::kLanes]; ///< By axis.
};

/// Bit i is set where the ray crosses the triangle in lane i no farther than `fMaxK`. For those
/// lanes `crossings` holds what the one-triangle test gives, to the bit. The others are undefined.
u32 PSCrossTriangleBlock(const PSRayTriangleBlock& block, const PSRayIntersectIn& in, float fMaxK,
                         PSRayTriangleCrossings& crossings);

/// The same, one lane after another through the one-triangle test: what hosts without vector
/// registers run, and what a test compares the vector form with.
u32 PSCrossTriangleBlockPlain(const PSRayTriangleBlock& block, const PSRayIntersectIn& in,
                              float fMaxK, PSRayTriangleCrossings& crossings);
