/*
 * Turns a few base points into a smooth curve, winds helices round such a curve, and wraps it in a
 * tube of vertices and strip indices or in a box. The curve is an array of points that the other
 * steps read, so it has to be built first. Nothing is kept between calls but a table of ring
 * cosines and sines, built when first asked for. The caller provides the arrays and has to make
 * them large enough.
 */
#include "Engine/Graphics/FX/GRWebUtils.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Used both as the shortest squared step that may be compared and as the tolerance of that
// comparison.
constexpr float kfTinySqrLength = 0.00001f;
constexpr float kfTinyLength = 0.000001f;
constexpr u32 kQuarters = 4;

/// Every ring's cosines and sines, one list after another.
struct CosSinLists {
    // The sum of the sizes 3 to 32: 528 for 1 to 32, less 3 for sizes 1 and 2.
    static constexpr u32 kPairs = (GRWebUtils::kMaxRingSize + 1) * GRWebUtils::kMaxRingSize / 2 -
                                  (GRWebUtils::kMinRingSize - 1) * GRWebUtils::kMinRingSize / 2;

    // The lists lie end to end: size 3 starts at pair 0, size 4 at 3, size 5 at 7. The pointers
    // lead into this very object, so a copy would still point at the original. Sizes below 3 stay
    // null.
    CosSinLists()
    {
        u32 uiNext = 0;
        for (u32 n = GRWebUtils::kMinRingSize; n <= GRWebUtils::kMaxRingSize; ++n) {
            pLists[n] = &pairs[uiNext];
            for (u32 k = 0; k < n; ++k) {
                const double fAngle = 2.0 * std::numbers::pi * k / n;
                pairs[uiNext++] = {static_cast<float>(std::cos(fAngle)),
                                   static_cast<float>(std::sin(fAngle))};
            }
        }
    }

    std::array<BUVector2, kPairs> pairs;
    const BUVector2* pLists[GRWebUtils::kMaxRingSize + 1] = {};
};
static_assert(CosSinLists::kPairs == 525);

} // namespace

namespace GRWebUtils {

bool CanSkipPosition(const BUVector3* pA, const BUVector3* pB, const BUVector3* pC,
                     const BUVector3* pD)
{
    BUVector3 vU = *pB - *pA, vV = *pD - *pC;
    const float fU = vU.SqrLength(), fV = vV.SqrLength();
    if (fU < kfTinySqrLength || fV < kfTinySqrLength)
        return false;
    // Divided by the squared length, so that only steps of the same length agree.
    vU = vU / fU;
    // Steps of 1 and 2 along x become 1 and 0.5, whose squared difference of 0.25 is far above the
    // tolerance.
    vV = vV / fV;
    return SqrDistance(vU, vV) <= kfTinySqrLength;
}

} // namespace GRWebUtils

namespace {

/// Whether the newest point only continues the run that the two before it make, towards vNext.
bool CanSkipNewest(const BUVector3* pOut, int c, const BUVector3& vNext)
{
    // Needs c >= 2. Slot c holds the newest point, which the next Emit overwrites whether it
    // replaces or appends.
    return GRWebUtils::CanSkipPosition(&pOut[c - 2], &pOut[c - 1], &pOut[c], &vNext);
}

/// Writes the point as the newest; unless it replaces that one, it is also the next one's start.
void Emit(BUVector3* pOut, int& c, const BUVector3& vPoint, bool bReplace)
{
    pOut[c] = vPoint;
    if (bReplace)
        return;
    pOut[c + 1] = vPoint;
    ++c;
}

} // namespace

namespace GRWebUtils {

int InterpolateSamplePositions(int iNbBase, int iCurNbSamplePoints, const BUVector3* pBase,
                               BUVector3* pPositions, HermiteInterpolateFactors* pFactors)
{
    if (iNbBase < 2)
        return 0;
    const int s = BUMax(iCurNbSamplePoints, 0);
    for (int k = 1; k <= s; ++k) {
        // The ends are left out, as the base points supply them: three samples lie at 0.25, 0.5
        // and 0.75. The weights depend on t alone, so one set serves all segments; pFactors needs
        // room for s of them.
        const float fT = static_cast<float>(k) / static_cast<float>(s + 1);
        const float fT2 = fT * fT, fT3 = fT2 * fT;
        pFactors[k - 1] = {2 * fT3 - 3 * fT2 + 1, fT3 - 2 * fT2 + fT, fT3 - fT2,
                           -2 * fT3 + 3 * fT2};
    }

    int c = 0;
    // Each segment emits its start and its samples, and the last base point follows after the
    // loop. With 3 base points and 2 samples that is at most 6 emits, so the copy that Emit writes
    // ahead reaches index 6, the last of the 7 places.
    for (int i = 0; i + 1 < iNbBase; ++i) {
        Emit(pPositions, c, pBase[i], c >= 2 && CanSkipNewest(pPositions, c, pBase[i + 1]));
        const BUVector3& vP1 = pBase[i];
        const BUVector3& vP2 = pBase[i + 1];
        // An end has no neighbour, so one is mirrored: for points at 0 and 1 it lies at -1, which
        // makes the tangent there equal to the segment itself.
        const BUVector3 vP0 = i > 0 ? pBase[i - 1] : vP1 * 2.0f - vP2;
        const BUVector3 vP3 = i + 2 < iNbBase ? pBase[i + 2] : vP2 * 2.0f - vP1;
        // Half the way between the two neighbours of a point. The segments on both sides of it get
        // the same tangent, so the curve passes without a kink.
        const BUVector3 vM0 = (vP2 - vP1) * 0.5f + (vP1 - vP0) * 0.5f;
        const BUVector3 vM1 = (vP2 - vP1) * 0.5f + (vP3 - vP2) * 0.5f;
        for (int k = 0; k < s; ++k) {
            const HermiteInterpolateFactors& f = pFactors[k];
            const BUVector3 vQ = vP1 * f.fA0 + vM0 * f.fA1 + vM1 * f.fA2 + vP2 * f.fA3;
            Emit(pPositions, c, vQ, c > 1 && CanSkipNewest(pPositions, c, vQ));
        }
    }
    pPositions[c] = pBase[iNbBase - 1];
    return c + 1;
}

int RefreshWebSubString(const float* pfCosTable, const float* pfDistanceSeg, float fDistance,
                        float fCurrentNumberOfSPPM, float fWidth, float fStartAngle,
                        const float* pfOffsetDistance, const float* pfOffsetAngleCurvePerMeter,
                        int iNbInterpolatedPositions, const BUVector3* pPositions,
                        BUVector3* pNewPos)
{
    // Rounded down, and the spacing then stretched to fit: 1.5 units at 3 points each give 4
    // points, 0.375 apart. pNewPos needs room for iCount.
    const int iCount = static_cast<int>(fDistance * fCurrentNumberOfSPPM);
    if (iCount <= 0 || iNbInterpolatedPositions < 2)
        return 0;
    const float fSpacing = fDistance / static_cast<float>(iCount);

    int j = 0;
    // fDone runs along the whole curve, fAlong only within the current segment.
    float fDone = 0.0f, fAlong = 0.0f, fAngle = fStartAngle;
    u32 uiQuarter = 0;
    BUVector3 vP, vD, vX, vY;
    const auto enterSegment = [&] {
        vP = pPositions[j];
        const BUVector3 vTo =
            j + 1 < iNbInterpolatedPositions ? pPositions[j + 1] : vP + (vP - pPositions[j - 1]);
        vD = NormalizedOr(vTo - vP, kvZero);
        // A nearly vertical direction is crossed with x instead, as its product with y would
        // almost vanish.
        const BUVector3 vUp = BUAbs(Dot(vD, kvAxisY)) > 0.99f ? kvAxisX : kvAxisY;
        vX = Cross(vUp, vD);
        vY = Cross(vD, vX);
    };
    enterSegment();

    int iWritten = 0;
    while (iWritten < iCount) {
        const float fT = fDone / fDistance;
        while (uiQuarter + 1 < kQuarters && fT > static_cast<float>(uiQuarter + 1) / kQuarters)
            ++uiQuarter;
        // At 0.6 of the length the quarter is 2 and fIn is 0.4, so the values lie between keys 2
        // and 3. Stopping at quarter 3 keeps the upper key within the five.
        const float fIn = (fT - static_cast<float>(uiQuarter) / kQuarters) * kQuarters;
        const float fR = Lerp(pfOffsetDistance[uiQuarter], pfOffsetDistance[uiQuarter + 1], fIn);
        const float fW = Lerp(pfOffsetAngleCurvePerMeter[uiQuarter],
                              pfOffsetAngleCurvePerMeter[uiQuarter + 1], fIn);
        const u32 uiIndex = BUFloatToInt<u32>(fAngle * kCosTableSize / kfTwoPi) % kCosTableSize;
        const float fCos = pfCosTable[uiIndex];
        // The sine is the cosine three quarters of a turn ahead, 48 of 64 entries: index 16 wraps
        // to 0, where the cosine is 1.
        const float fSin = pfCosTable[(uiIndex + 48) % kCosTableSize];
        const float fRadius = fR + 1.5f * fWidth;
        pNewPos[iWritten++] = vP + vD * fAlong + vX * (fRadius * fCos) + vY * (fRadius * fSin);

        fDone += fSpacing;
        fAlong += fSpacing;
        fAngle += fW / fCurrentNumberOfSPPM;
        bool bNewSegment = false;
        // One step may pass several short segments. With ends at 0.1, 0.15 and 0.4, a step to 0.2
        // passes two and leaves 0.05 in the third.
        while (j + 1 < iNbInterpolatedPositions && fDone > pfDistanceSeg[j + 1]) {
            fAlong -= pfDistanceSeg[j + 1] - pfDistanceSeg[j];
            ++j;
            bNewSegment = true;
        }
        // Past the last point the curve has run out.
        if (j + 1 >= iNbInterpolatedPositions)
            break;
        if (bNewSegment)
            enterSegment();
        // Rounding in the subtractions above can leave a tiny negative rest.
        fAlong = BUMax(fAlong, 0.0f);
    }
    return iWritten;
}

void CalculateClippingBox(BUBox& box, const BUVector3* pPositions, int iNbInterpolatedPositions,
                          float fWidth)
{
    BUAABB bounds{kvZero, kvZero};
    // Without points the box lies round the origin; otherwise it starts inverted, so that the
    // origin does not widen it.
    if (iNbInterpolatedPositions > 0) {
        bounds = BUAABB::Empty();
        for (int i = 0; i < iNbInterpolatedPositions; ++i) {
            bounds.mMin = Min(bounds.mMin, pPositions[i]);
            bounds.mMax = Max(bounds.mMax, pPositions[i]);
        }
    }
    // The points are only the tube's axis, so its radius is added on all sides.
    bounds = bounds.Grown(fWidth);
    box = {bounds.GetCenter(), bounds.GetSize() * 0.5f};
}

const BUVector2* GetCosSinList(u32 uiRingSize)
{
    static const CosSinLists sLists;
    return uiRingSize <= kMaxRingSize ? sLists.pLists[uiRingSize] : nullptr;
}

void GenerateVertices(const BUVector3& vCamPos, const BUVector3& vCamAt,
                      const BUVector3* pPositions, int iNbInterpolatedPositions,
                      u16 uiNextLODVtxCount, float fTextOffsetU, float fTextOffsetV, float fWidth,
                      float fVTiling, bool bFaceCam, u16& uiVtxCount, WebVertex* pOutVtxBuf,
                      u16& uiIndiceCount, u16* puiOutIndiceBuf)
{
    const u32 uiMax = BUClamp<u32>(uiNextLODVtxCount, kMinRingSize, kMaxRingSize);
    const u32 uiVtxCapacity = uiVtxCount, uiIdxCapacity = uiIndiceCount;
    u32 uiNext = uiMax, uiSize = 0;
    const BUVector2* pCosSin = nullptr;
    float fUStep = 0.0f, fLo = 0.0f, fHi = 0.0f;
    BUVector3 vPrevDir = kvAxisY, vPrevA = kvZero, vPrevB = kvZero;
    float fV = fTextOffsetV, fLength = 0.0f;
    u32 uiVtx = 0, uiIdx = 0, uiReported = 0;

    for (int i = 0; i < iNbInterpolatedPositions; ++i) {
        const BUVector3& vP = pPositions[i];
        if (uiNext != uiSize) {
            uiSize = uiNext;
            pCosSin = GetCosSinList(uiSize);
            fUStep = 1.0f / static_cast<float>(uiSize);
            // A ring that is n vertices short of the full size stays so between 0.5n and 0.5n +
            // 0.5 units from the camera: 6 short from 3.0 to 3.5. Both bounds are squared, to
            // compare without a root.
            const float fShrunk = static_cast<float>(uiMax - uiSize);
            fLo = (0.5f * fShrunk) * (0.5f * fShrunk);
            fHi = (0.5f + 0.5f * fShrunk) * (0.5f + 0.5f * fShrunk);
        }
        // The most a ring can need: two indices per vertex, two when the next ring grows and two
        // to close. A ring is written whole or not at all.
        if (uiVtx + uiSize > uiVtxCapacity || uiIdx + 2 * uiSize + 4 > uiIdxCapacity)
            break;
        // Taken after the room check, so that when the loop stops, the ring before is still left
        // out: its indices point at vertices that were not written.
        uiReported = uiIdx;

        const float fSqrDistance = SqrDistance(vP, vCamPos);
        if (fSqrDistance > fHi && uiSize > kMinRingSize)
            uiNext = uiSize - 1;
        else if (fSqrDistance < fLo && uiSize < uiMax)
            uiNext = uiSize + 1;

        // The last point goes on in the direction of the one before it, so a curve of a single
        // point must not be passed.
        const BUVector3 vQ =
            i + 1 < iNbInterpolatedPositions ? pPositions[i + 1] : vP + (vP - pPositions[i - 1]);
        const float fStep = Distance(vQ, vP);
        fLength += fStep;
        // A repeated point has no direction of its own and keeps the previous one.
        const BUVector3 vDir = fStep < kfTinyLength ? vPrevDir : (vQ - vP) / fStep;
        vPrevDir = vDir;

        BUVector3 vA, vB;
        const BUVector3 vAcross = bFaceCam ? vCamAt - vDir * Dot(vCamAt, vDir) : kvZero;
        if (bFaceCam && !(vAcross == kvZero)) {
            vB = Normalized(vAcross);
        } else {
            // Either choice is at right angles to vDir; the second would shrink to almost nothing
            // on a nearly vertical tube.
            vB = BUAbs(vDir.y) > 0.99f ? BUVector3(0.0f, -vDir.z, vDir.y)
                                       : BUVector3(vDir.z, 0.0f, -vDir.x);
        }
        vA = Cross(vDir, vB);
        // An axis that has swung to the opposite side is turned back, or the strip would twist
        // between two rings.
        if (Dot(vA, vPrevA) < 0.0f)
            vA = -vA;
        if (Dot(vB, vPrevB) < 0.0f)
            vB = -vB;
        vPrevA = vA;
        vPrevB = vB;

        for (u32 k = 0; k < uiSize; ++k) {
            const u32 v = uiVtx + k;
            puiOutIndiceBuf[uiIdx++] = static_cast<u16>(v);
            puiOutIndiceBuf[uiIdx++] = static_cast<u16>(v + uiSize);
            pOutVtxBuf[v] = {vP + vB * (fWidth * pCosSin[k].x) + vA * (fWidth * pCosSin[k].y),
                             fTextOffsetU + static_cast<float>(k) * fUStep, fV};
        }
        // A ring of 4 at vertex 0 pairs 3 with 7. If the next ring has only 3, its last vertex is
        // 6, so the index drops by one; if it has 5, an extra pair 3, 8 takes in the additional
        // vertex.
        if (uiNext + 1 == uiSize) {
            --puiOutIndiceBuf[uiIdx - 1];
        } else if (uiNext == uiSize + 1) {
            puiOutIndiceBuf[uiIdx++] = static_cast<u16>(uiVtx + uiSize - 1);
            puiOutIndiceBuf[uiIdx++] = static_cast<u16>(uiVtx + uiSize - 1 + uiNext);
        }
        // Closes the ring at its first vertex. The next ring starts with the index that ends this
        // one, which gives triangles without area and lets the strip run on.
        puiOutIndiceBuf[uiIdx++] = static_cast<u16>(uiVtx);
        puiOutIndiceBuf[uiIdx++] = static_cast<u16>(uiVtx + uiSize);

        // fVTiling is the length that one repeat of the texture covers and must not be zero: 3
        // units at a tiling of 2 reach 1.5.
        fV = fTextOffsetV + fLength / fVTiling;
        uiVtx += uiSize;
    }
    uiVtxCount = static_cast<u16>(uiVtx);
    uiIndiceCount = static_cast<u16>(uiReported);
}

} // namespace GRWebUtils
