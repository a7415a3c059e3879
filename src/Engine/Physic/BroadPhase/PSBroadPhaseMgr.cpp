#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr PSEndPoint kLowerSentinel{0, 0};
constexpr PSEndPoint kUpperSentinel{PSEndPoint::kMaxPosition, 0};

bool OverlapOnOtherAxes(const PSBroadPhaseHandle& a, const PSBroadPhaseHandle& b, u32 uiAxis)
{
    return a.OverlapsOnAxis(b, (uiAxis + 1) % 3) && a.OverlapsOnAxis(b, (uiAxis + 2) % 3);
}

} // namespace

PSBroadPhaseMgr::PSBroadPhaseMgr() : mpPairCache(BUMakeOwned<PSOverlappingPairCache>())
{
    mpHandles.Allocate(kNbMaxHandle);
    for (u32 i = 1; i < kNbMaxHandle; ++i) {
        mpHandles[i].muiUniqueId = i;
        mpHandles[i].mMinEndPoint[0] = (i + 1) % kNbMaxHandle;
    }
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        mpEndPoints[uiAxis].Allocate(2 * kNbMaxHandle);
        Place(uiAxis, 0, kLowerSentinel);
        Place(uiAxis, 1, kUpperSentinel);
    }
}

PSBroadPhaseMgr::~PSBroadPhaseMgr() = default;

PSBroadPhaseHandle* PSBroadPhaseMgr::CreateHandle(PSCollidable* pOwner)
{
    const BUScopedLock lock(mHandlesCS);
    if (muiNextFreeHandle == 0)
        return nullptr;

    PSBroadPhaseHandle& handle = mpHandles[muiNextFreeHandle];
    muiNextFreeHandle = handle.mMinEndPoint[0];
    muiLastHandleUsed = BUMax(muiLastHandleUsed, handle.muiUniqueId);
    ++muiNbHandles;
    handle.mpOwner = pOwner;
    return &handle;
}

void PSBroadPhaseMgr::DestroyHandle(PSBroadPhaseHandle* pHandle, bool bRemovedBeforeRegistering)
{
    if (!pHandle)
        return;

    const BUScopedLock lock(mHandlesCS);
    // A handle of this manager's, given out and not yet given back: index 0 is never handed out.
    BUAssert(pHandle->muiUniqueId != 0 && pHandle == &mpHandles[pHandle->muiUniqueId]);
    BUAssert(muiNbHandles > 0 && pHandle->mpOwner); // A free handle has no owner.
    if (!bRemovedBeforeRegistering) {
        BUAssert(muiNbHandlesInEndPoint > 0);
        mpPairCache->RemovePairsContainingHandle(pHandle);
        for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis)
            DisableHandle(uiAxis, *pHandle);
        --muiNbHandlesInEndPoint;
    }

    if (pHandle->muiUniqueId == muiLastHandleUsed)
        --muiLastHandleUsed;
    pHandle->mpOwner = nullptr;
    pHandle->mMinEndPoint[0] = std::exchange(muiNextFreeHandle, pHandle->muiUniqueId);
    --muiNbHandles;
}

void PSBroadPhaseMgr::DisableHandle(u32 uiAxis, const PSBroadPhaseHandle& handle)
{
    u32 uiFree = handle.mMinEndPoint[uiAxis];
    for (u32 i = uiFree + 1; i <= GetUpperSentinel(); ++i) {
        if (i != handle.mMaxEndPoint[uiAxis])
            Place(uiAxis, uiFree++, mpEndPoints[uiAxis][i]);
    }
}

void PSBroadPhaseMgr::Place(u32 uiAxis, u32 uiIndex, PSEndPoint endPoint)
{
    mpEndPoints[uiAxis][uiIndex] = endPoint;
    IndexOf(endPoint, uiAxis) = uiIndex;
}

void PSBroadPhaseMgr::Quantize(u32* puiPositions, const BUVector3& vPoint, u32 uiIsMax) const
{
    const BUVector3 vScaled = Mul(vPoint - mWorldAabbMin, mQuantizeFactors);
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        const u32 uiPosition = BUMin(BUFloatToInt<u32>(vScaled[uiAxis]), PSEndPoint::kMaxPosition);
        puiPositions[uiAxis] = (uiPosition & ~1u) | uiIsMax;
    }
}

void PSBroadPhaseMgr::QuantizeBoxPlain(u32* puiMin, u32* puiMax, const BUAABB& box) const
{
    Quantize(puiMin, box.mMin, 0);
    Quantize(puiMax, box.mMax, 1);
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis)
        puiMax[uiAxis] = BUMax(puiMax[uiAxis], puiMin[uiAxis] | 1);
}

#if defined(__SSE2__)
namespace {

/// min(BUFloatToInt<u32>(x), kMaxPosition) in each lane: 0 for what is not above zero (NaNs
/// too), the largest position from 2³¹ up, and what the truncation gives in between, where it
/// is below 2³¹ and exact.
__m128i ToPositions(__m128 vScaled)
{
    const __m128 positive = _mm_cmpgt_ps(vScaled, _mm_setzero_ps());
    const __m128 beyond = _mm_cmpge_ps(vScaled, _mm_set1_ps(2147483648.0f));
    const __m128i truncated = _mm_and_si128(_mm_cvttps_epi32(vScaled), _mm_castps_si128(positive));
    const __m128i largest = _mm_set1_epi32(static_cast<int>(PSEndPoint::kMaxPosition));
    return _mm_or_si128(_mm_andnot_si128(_mm_castps_si128(beyond), truncated),
                        _mm_and_si128(_mm_castps_si128(beyond), largest));
}

__m128 LoadCorner(const BUVector3& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}

void StoreThree(u32* puiDest, __m128i positions)
{
    puiDest[0] = static_cast<u32>(_mm_cvtsi128_si32(positions));
    puiDest[1] = static_cast<u32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(positions, 0x55)));
    puiDest[2] = static_cast<u32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(positions, 0xAA)));
}

} // namespace

void PSBroadPhaseMgr::QuantizeBox(u32* puiMin, u32* puiMax, const BUAABB& box) const
{
    // Each corner's lanes are ((corner − world's minimum) · factor), as the plain one scales them.
    const __m128 vWorldMin = LoadCorner(mWorldAabbMin);
    const __m128 vFactors = LoadCorner(mQuantizeFactors);
    const __m128i evenOnly = _mm_set1_epi32(~1);
    const __m128i odd = _mm_set1_epi32(1);
    const __m128i min = _mm_and_si128(
        ToPositions(_mm_mul_ps(_mm_sub_ps(LoadCorner(box.mMin), vWorldMin), vFactors)), evenOnly);
    const __m128i max = _mm_or_si128(
        _mm_and_si128(
            ToPositions(_mm_mul_ps(_mm_sub_ps(LoadCorner(box.mMax), vWorldMin), vFactors)),
            evenOnly),
        odd);
    // Positions stay below 2³¹, so the signed comparison orders them as the unsigned one does.
    const __m128i minOdd = _mm_or_si128(min, odd);
    const __m128i minAbove = _mm_cmpgt_epi32(minOdd, max);
    StoreThree(puiMin, min);
    StoreThree(puiMax,
               _mm_or_si128(_mm_and_si128(minAbove, minOdd), _mm_andnot_si128(minAbove, max)));
}
#else
void PSBroadPhaseMgr::QuantizeBox(u32* puiMin, u32* puiMax, const BUAABB& box) const
{
    QuantizeBoxPlain(puiMin, puiMax, box);
}
#endif

BUAABB PSBroadPhaseMgr::GetBox(const PSBroadPhaseHandle& handle) const
{
    const auto getCorner = [this](const u32* puiIndices) {
        BUVector3 vScaled;
        for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis)
            vScaled[uiAxis] =
                static_cast<float>(mpEndPoints[uiAxis][puiIndices[uiAxis]].muiPosition);
        return Div(vScaled, mQuantizeFactors) + mWorldAabbMin;
    };
    return {getCorner(handle.mMinEndPoint), getCorner(handle.mMaxEndPoint)};
}

void PSBroadPhaseMgr::UpdateAabb(PSBroadPhaseHandle* pHandle, const BUVector3& vMin,
                                 const BUVector3& vMax)
{
    if (!pHandle)
        return;
    u32 uiMin[3], uiMax[3];
    QuantizeBox(uiMin, uiMax, {vMin, vMax});
    UpdateAabbUint32(pHandle, uiMin, uiMax);
}

void PSBroadPhaseMgr::UpdateAabbUint32(PSBroadPhaseHandle* pHandle, const u32* puiMin,
                                       const u32* puiMax)
{
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        const u32& uiMinIndex = pHandle->mMinEndPoint[uiAxis];
        const u32& uiMaxIndex = pHandle->mMaxEndPoint[uiAxis];
        PSEndPoint* pAxis = mpEndPoints[uiAxis].data();
        const u32 uiOldMin = std::exchange(pAxis[uiMinIndex].muiPosition, puiMin[uiAxis]);
        const u32 uiOldMax = std::exchange(pAxis[uiMaxIndex].muiPosition, puiMax[uiAxis]);

        // The box grows before it shrinks, so that its ends never pass each other.
        if (puiMin[uiAxis] < uiOldMin)
            SortDown(uiAxis, uiMinIndex);
        if (puiMax[uiAxis] > uiOldMax)
            SortUp(uiAxis, uiMaxIndex);
        if (puiMin[uiAxis] > uiOldMin)
            SortUp(uiAxis, uiMinIndex);
        if (puiMax[uiAxis] < uiOldMax)
            SortDown(uiAxis, uiMaxIndex);
    }
}

// An end that moves passes the others one by one, in order, and a pair begins or ends where a
// minimum passes a maximum. Each end that it passes steps aside at once; the moving end itself is
// written only where it comes to rest, since nothing reads its place on this axis meanwhile.

void PSBroadPhaseMgr::SortDown(u32 uiAxis, u32 uiIndex)
{
    PSEndPoint* pAxis = mpEndPoints[uiAxis].data();
    const PSEndPoint sinking = pAxis[uiIndex];
    for (; sinking.muiPosition < pAxis[uiIndex - 1].muiPosition; --uiIndex) {
        const PSEndPoint rising = pAxis[uiIndex - 1];
        Pass(uiAxis, rising, sinking);
        Place(uiAxis, uiIndex, rising);
    }
    Place(uiAxis, uiIndex, sinking);
}

void PSBroadPhaseMgr::SortUp(u32 uiAxis, u32 uiIndex)
{
    // A rising end passes equal ones too, as a sinking one stays above them: the end that moved
    // last comes after the others at its place. Equal ends are both minima or both maxima, so
    // passing them begins or ends no pair.
    PSEndPoint* pAxis = mpEndPoints[uiAxis].data();
    const PSEndPoint rising = pAxis[uiIndex];
    for (; !pAxis[uiIndex + 1].IsSentinel() && rising.muiPosition >= pAxis[uiIndex + 1].muiPosition;
         ++uiIndex) {
        const PSEndPoint sinking = pAxis[uiIndex + 1];
        Pass(uiAxis, rising, sinking);
        Place(uiAxis, uiIndex, sinking);
    }
    Place(uiAxis, uiIndex, rising);
}

inline void PSBroadPhaseMgr::Pass(u32 uiAxis, PSEndPoint rising, PSEndPoint sinking)
{
    if (rising.IsMax() != sinking.IsMax()) {
        PSBroadPhaseHandle& a = mpHandles[rising.muiHandleId];
        PSBroadPhaseHandle& b = mpHandles[sinking.muiHandleId];
        if (OverlapOnOtherAxes(a, b, uiAxis)) {
            if (rising.IsMax())
                mpPairCache->AddPair(&a, &b);
            else
                mpPairCache->RemovePair(&a, &b);
        }
    }
}

void PSBroadPhaseMgr::MergeNewCollidable(std::span<const PSEndPoint> xAxis,
                                         std::span<const PSEndPoint> yAxis,
                                         std::span<const PSEndPoint> zAxis)
{
    // Both ends of each new handle on every axis, and room for them beside the ones in place.
    BUAssert(xAxis.size() == yAxis.size() && xAxis.size() == zAxis.size() && xAxis.size() % 2 == 0);
    BUAssert(muiNbHandlesInEndPoint + xAxis.size() / 2 <= muiNbHandles);
    MergeAxis(0, xAxis);
    MergeAxis(1, yAxis);
    MergeAxis(2, zAxis);
    muiNbHandlesInEndPoint += static_cast<u32>(xAxis.size() / 2);

    for (const PSEndPoint& endPoint : xAxis) {
        if (!endPoint.IsMax())
            FindPairs(mpHandles[endPoint.muiHandleId]);
    }
}

void PSBroadPhaseMgr::MergeAxis(u32 uiAxis, std::span<const PSEndPoint> newEndPoints)
{
    // From the top down, so that every entry has moved before its place is taken.
    const PSEndPoint* pAxis = mpEndPoints[uiAxis].data();
    u32 uiNbNew = static_cast<u32>(newEndPoints.size());
    u32 uiOld = GetUpperSentinel() - 1;
    Place(uiAxis, GetUpperSentinel() + uiNbNew, kUpperSentinel);
    while (uiNbNew > 0) {
        const u32 uiIndex = uiOld + uiNbNew;
        if (pAxis[uiOld].muiPosition > newEndPoints[uiNbNew - 1].muiPosition)
            Place(uiAxis, uiIndex, pAxis[uiOld--]);
        else
            Place(uiAxis, uiIndex, newEndPoints[--uiNbNew]);
    }
}

void PSBroadPhaseMgr::FindPairs(PSBroadPhaseHandle& handle)
{
    for (u32 i = handle.mMinEndPoint[0] + 1; i < GetUpperSentinel(); ++i) {
        const PSEndPoint& endPoint = mpEndPoints[0][i];
        PSBroadPhaseHandle& other = mpHandles[endPoint.muiHandleId];
        if (endPoint.IsMax() && &other != &handle && handle.OverlapsOnAxis(other, 0) &&
            OverlapOnOtherAxes(handle, other, 0))
            mpPairCache->AddPair(&handle, &other);
    }
}
