#pragma once

#include "API/APICollision.h"
#include "BaseUtils/Math/BUShapes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// The fraction of its reach by which a ray's slab test may err, a generous bound on the
/// rounding of the fractions at which it enters and leaves a box.
constexpr float kfRaySegmentSlack = 1e-5f;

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

/// A box that holds every point at which a thin ray without radius can cross a lane of a block, so
/// that a ray whose segment misses it need not read the block. Made at load, in double precision,
/// with room for the rounding of the crossing test; a ray grows it by `fPerHeight` for each metre
/// that its rounding can leave a crossing off its triangle's plane, and by `fPerReach` for each
/// metre that it can move a crossing across an edge. A block that no box bounds spans all space.
struct alignas(32) PSRayBlockBounds {
    float fMin[3];
    float fPerHeight;
    float fMax[3];
    float fPerReach;
};

/// The bounds of the lanes of a block; an empty lane is one with no normal.
PSRayBlockBounds PSBoundRayTriangleBlock(const PSRayTriangleBlock& block);

/// Bounds that hold both: the box of the two, grown as the more by each measure of rounding.
PSRayBlockBounds PSJoinRayBlockBounds(const PSRayBlockBounds& a, const PSRayBlockBounds& b);

/// What a thin ray without radius needs to try a block's bounds, set once for each query.
struct PSThinRaySegment {
    /// False where the bounds cannot serve the ray: a radius, a number that is not finite, or a
    /// reach so long that rounding could move its crossings farther than the bounds allow.
    /// `fMaxPlaneDist` and `fMaxNormal` bound |d| and each |n| of the planes that it will meet.
    [[nodiscard]] bool Set(const PSRayIntersectIn& in, float fMaxK, float fMaxPlaneDist,
                           float fMaxNormal);

    alignas(16) float fOrigin[4];  ///< The fourth is 0.
    alignas(16) float fInverse[4]; ///< 0 on an axis along which the ray barely moves.
    u32 uiStill;                   ///< Bit i is set where fInverse[i] is 0.
    float fHeightSlack;            ///< How far off a plane, in metres, a crossing may lie.
    float fPointSlack;             ///< How far, in metres, rounding may move a crossing's point.
};

/// Whether the segment of the ray as far as `fMaxK` (no more than the reach it was set with) may
/// come to the box: false only where no lane of the block can be crossed.
bool PSMayCrossBlockPlain(const PSThinRaySegment& ray, const PSRayBlockBounds& bounds, float fMaxK);

#if defined(__SSE2__)
inline bool PSMayCrossBlockSse2(const PSThinRaySegment& ray, const PSRayBlockBounds& bounds,
                                float fMaxK)
{
    const __m128 vMinAndHeight = _mm_load_ps(bounds.fMin);
    const __m128 vMaxAndReach = _mm_load_ps(bounds.fMax);
    const __m128 vGrowth = _mm_add_ps(
        _mm_mul_ps(_mm_set1_ps(ray.fHeightSlack),
                   _mm_shuffle_ps(vMinAndHeight, vMinAndHeight, 0xFF)),
        _mm_mul_ps(_mm_set1_ps(ray.fPointSlack), _mm_shuffle_ps(vMaxAndReach, vMaxAndReach, 0xFF)));
    const __m128 vOrigin = _mm_load_ps(ray.fOrigin);
    const __m128 vLow = _mm_sub_ps(_mm_sub_ps(vMinAndHeight, vGrowth), vOrigin);
    const __m128 vHigh = _mm_sub_ps(_mm_add_ps(vMaxAndReach, vGrowth), vOrigin);

    // An axis along which the ray barely moves must hold its origin; the fourth lane is ignored.
    const auto uiHeld = static_cast<u32>(_mm_movemask_ps(
        _mm_and_ps(_mm_cmple_ps(vLow, _mm_setzero_ps()), _mm_cmpge_ps(vHigh, _mm_setzero_ps()))));
    if (((uiHeld | ~ray.uiStill) & 7) != 7)
        return false;

    // Elsewhere the slabs' fractions, which are never NaN: the limits are finite and so are the
    // inverses. Still axes and the fourth lane give [0, fMaxK].
    const __m128 vInverse = _mm_load_ps(ray.fInverse);
    const __m128 vAtLow = _mm_mul_ps(vLow, vInverse);
    const __m128 vAtHigh = _mm_mul_ps(vHigh, vInverse);
    const __m128 vMoves = _mm_cmpneq_ps(vInverse, _mm_setzero_ps());
    __m128 vNear = _mm_max_ps(_mm_min_ps(vAtLow, vAtHigh), _mm_setzero_ps());
    const __m128 vMaxK = _mm_set1_ps(fMaxK);
    __m128 vFar = _mm_or_ps(_mm_and_ps(vMoves, _mm_min_ps(_mm_max_ps(vAtLow, vAtHigh), vMaxK)),
                            _mm_andnot_ps(vMoves, vMaxK));
    vNear = _mm_max_ps(vNear, _mm_shuffle_ps(vNear, vNear, _MM_SHUFFLE(2, 3, 0, 1)));
    vNear = _mm_max_ps(vNear, _mm_shuffle_ps(vNear, vNear, _MM_SHUFFLE(1, 0, 3, 2)));
    vFar = _mm_min_ps(vFar, _mm_shuffle_ps(vFar, vFar, _MM_SHUFFLE(2, 3, 0, 1)));
    vFar = _mm_min_ps(vFar, _mm_shuffle_ps(vFar, vFar, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_comile_ss(vNear, _mm_add_ss(vFar, _mm_set_ss(fMaxK * kfRaySegmentSlack)));
}
#endif

inline bool PSMayCrossBlock(const PSThinRaySegment& ray, const PSRayBlockBounds& bounds,
                            float fMaxK)
{
#if defined(__SSE2__)
    return PSMayCrossBlockSse2(ray, bounds, fMaxK);
#else
    return PSMayCrossBlockPlain(ray, bounds, fMaxK);
#endif
}

/// Where a thin ray crosses the planes of the lanes of a block.
struct PSRayTriangleCrossings {
    float fAlongNormal[PSRayTriangleBlock::kLanes];
    float fK[PSRayTriangleBlock::kLanes];
    float fPoint[3][PSRayTriangleBlock::kLanes]; ///< By axis.
};

/// The same, one lane after another through the one-triangle test: what hosts without vector
/// registers run, and what a test compares the vector form with.
u32 PSCrossTriangleBlockPlain(const PSRayTriangleBlock& block, const PSRayIntersectIn& in,
                              float fMaxK, PSRayTriangleCrossings& crossings);

#if defined(__SSE2__)
/// The dot product with a point, plus the distance, in the order of BUPlane::GetDist.
inline __m128 PSGetDistInLanes(const float (&fNormal)[3][4], const float (&fDist)[4], __m128 x,
                               __m128 y, __m128 z)
{
    const __m128 vXY =
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(fNormal[0]), x), _mm_mul_ps(_mm_load_ps(fNormal[1]), y));
    return _mm_add_ps(_mm_add_ps(vXY, _mm_mul_ps(_mm_load_ps(fNormal[2]), z)), _mm_load_ps(fDist));
}

/// Lane for lane the arithmetic of PSRequestUtils::CrossesTriangle, which it must match: the same
/// operations in the same order, and comparisons that treat NaN as it does.
inline u32 PSCrossTriangleBlockSse2(const PSRayTriangleBlock& block, const PSRayIntersectIn& in,
                                    float fMaxK, PSRayTriangleCrossings& crossings)
{
    constexpr float kfMinApproach = 1e-6f;
    constexpr float kfMinEdgeReach = 1e-4f;

    const __m128 vRayX = _mm_set1_ps(in.ray.x);
    const __m128 vRayY = _mm_set1_ps(in.ray.y);
    const __m128 vRayZ = _mm_set1_ps(in.ray.z);
    const __m128 vOriginX = _mm_set1_ps(in.origin.x);
    const __m128 vOriginY = _mm_set1_ps(in.origin.y);
    const __m128 vOriginZ = _mm_set1_ps(in.origin.z);

    // Dot(in.ray, normal): the ray's components come first in each product.
    const __m128 vAlong = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vRayX, _mm_load_ps(block.fNormal[0])),
                                                _mm_mul_ps(vRayY, _mm_load_ps(block.fNormal[1]))),
                                     _mm_mul_ps(vRayZ, _mm_load_ps(block.fNormal[2])));
    const __m128 vAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 vOk = _mm_cmpnlt_ps(_mm_and_ps(vAlong, vAbsMask), _mm_set1_ps(kfMinApproach));

    // BUClamp is BUMin(BUMax(value, low), high), and BUMax(a, b) is a > b ? a : b, which is what
    // maxps gives for (a, b), zeros and NaN included; minps likewise for BUMin.
    const __m128 vHeight =
        PSGetDistInLanes(block.fNormal, block.fDist, vOriginX, vOriginY, vOriginZ);
    const __m128 vClamped =
        _mm_min_ps(_mm_max_ps(vHeight, _mm_set1_ps(-in.fRadius)), _mm_set1_ps(in.fRadius));
    const __m128 vK = _mm_div_ps(_mm_sub_ps(vClamped, vHeight), vAlong);
    vOk = _mm_and_ps(
        vOk, _mm_and_ps(_mm_cmpge_ps(vK, _mm_setzero_ps()), _mm_cmple_ps(vK, _mm_set1_ps(fMaxK))));

    const __m128 vPointX = _mm_add_ps(vOriginX, _mm_mul_ps(vRayX, vK));
    const __m128 vPointY = _mm_add_ps(vOriginY, _mm_mul_ps(vRayY, vK));
    const __m128 vPointZ = _mm_add_ps(vOriginZ, _mm_mul_ps(vRayZ, vK));
    const __m128 vReach = _mm_set1_ps(BUMax(in.fRadius, kfMinEdgeReach));
    for (u32 e = 0; e < 3; ++e) {
        const __m128 vDist =
            PSGetDistInLanes(block.fEdgeNormal[e], block.fEdgeDist[e], vPointX, vPointY, vPointZ);
        vOk = _mm_and_ps(vOk, _mm_cmpngt_ps(vDist, vReach));
    }

    _mm_storeu_ps(crossings.fAlongNormal, vAlong);
    _mm_storeu_ps(crossings.fK, vK);
    _mm_storeu_ps(crossings.fPoint[0], vPointX);
    _mm_storeu_ps(crossings.fPoint[1], vPointY);
    _mm_storeu_ps(crossings.fPoint[2], vPointZ);
    return static_cast<u32>(_mm_movemask_ps(vOk));
}
#endif

/// Bit i is set where the ray crosses the triangle in lane i no farther than `fMaxK`. For those
/// lanes `crossings` holds what the one-triangle test gives, to the bit. The others are undefined.
inline u32 PSCrossTriangleBlock(const PSRayTriangleBlock& block, const PSRayIntersectIn& in,
                                float fMaxK, PSRayTriangleCrossings& crossings)
{
#if defined(__SSE2__)
    return PSCrossTriangleBlockSse2(block, in, fMaxK, crossings);
#else
    return PSCrossTriangleBlockPlain(block, in, fMaxK, crossings);
#endif
}
