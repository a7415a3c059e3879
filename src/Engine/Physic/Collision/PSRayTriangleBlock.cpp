#include "Engine/Physic/Collision/PSRayTriangleBlock.h"

#include "Engine/Physic/PSRequestUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
/// The dot product with a point, plus the distance, in the order of BUPlane::GetDist.
__m128 GetDist(const float (&fNormal)[3][4], const float (&fDist)[4], __m128 x, __m128 y, __m128 z)
{
    const __m128 vXY =
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(fNormal[0]), x), _mm_mul_ps(_mm_load_ps(fNormal[1]), y));
    return _mm_add_ps(_mm_add_ps(vXY, _mm_mul_ps(_mm_load_ps(fNormal[2]), z)), _mm_load_ps(fDist));
}

/// Lane for lane the arithmetic of PSRequestUtils::CrossesTriangle, which it must match: the same
/// operations in the same order, and comparisons that treat NaN as it does.
u32 CrossTriangleBlockSse2(const PSRayTriangleBlock& block, const PSRayIntersectIn& in, float fMaxK,
                           PSRayTriangleCrossings& crossings)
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
    const __m128 vHeight = GetDist(block.fNormal, block.fDist, vOriginX, vOriginY, vOriginZ);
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
            GetDist(block.fEdgeNormal[e], block.fEdgeDist[e], vPointX, vPointY, vPointZ);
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

} // namespace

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

u32 PSCrossTriangleBlock(const PSRayTriangleBlock& block, const PSRayIntersectIn& in, float fMaxK,
                         PSRayTriangleCrossings& crossings)
{
#if defined(__SSE2__)
    return CrossTriangleBlockSse2(block, in, fMaxK, crossings);
#else
    return PSCrossTriangleBlockPlain(block, in, fMaxK, crossings);
#endif
}
