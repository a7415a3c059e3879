#include "Engine/Physic/Collision/PSEnvColTests_SweptSphere.h"

#include <optional>

namespace {

using Data = TestSweptSphereStaticColWithEnvData;
using Work = TestSweptSphereStaticColWithEnvWorkData;

/// A capsule whose upper end rises less than this share of its radius over its centre lies flat.
constexpr float kfFlatRise = 0.5f;
/// The least distance between two contacts, as a share of the radius.
constexpr float kfContactSpacing = 0.5f;

/// False if the plane of the triangle or of an edge keeps the capsule away.
bool Prepare(const Data& data, Work& work)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const float fReach = data.fSweepRadius + data.fContactThreshold;
    const float fDistance = tri.Plane.GetDist(data.vSweepWorldPos);
    const float fRise = Dot(tri.Plane.mNormal, data.vSweepWorldVector);
    if (BUAbs(fDistance) - BUAbs(fRise) > fReach)
        return false;

    const float fSide = tri.IsTwoSided() ? BUSign(fDistance) : 1.0f;
    work.triPlane = fSide < 0.0f ? -tri.Plane : tri.Plane;
    work.vWorldVector = data.vSweepWorldVector * BUSign(fRise * fSide);
    work.uiCanPushFlags = tri.IsTwoSided() ? kEnvColPush_Both : kEnvColPush_Up;
    work.f2ContactThreshold = kfContactSpacing * data.fSweepRadius;
    work.fDistFromPlane = fDistance * fSide;
    work.fOffsetFromPlane = BUAbs(fRise);

    for (u32 i = 0; i < 3; ++i) {
        work.fSweepEdgeDist[i] = tri.Edges[i].GetDist(data.vSweepWorldPos);
        work.fSweepEdgeVectorOffset[i] = Dot(tri.Edges[i].mNormal, work.vWorldVector);
        if (work.fSweepEdgeDist[i] - BUAbs(work.fSweepEdgeVectorOffset[i]) > fReach)
            return false;
    }
    return true;
}

/// The face, for a steep capsule: only the place where its axis is nearest to the plane counts.
PSEnvColResult_e TestSweptSphereStaticColWithEnvPlane(const Data& data, Work& work,
                                                      PSColTestContactInfo* pOut)
{
    if (!work.CrossesPlane() && work.fDistFromPlane <= 0.0f)
        return kEnvCol_Clear;
    const float fNearest = work.CrossesPlane() ? work.GetPlaneCrossing() : -1.0f;

    for (u32 i = 0; i < 3; ++i) {
        if (work.GetOutsideAt(i, fNearest) > 0.0f)
            work.uiTestEdgesFlags |= 1 << i;
    }
    if (work.uiTestEdgesFlags != 0)
        return kEnvCol_Nothing;

    // An axis that pierces the triangle may have a shorter way out over any of the edges.
    work.uiTestEdgesFlags = Work::kuiAllEdges;
    if (work.fDistFromPlane < 0.0f) {
        pOut->fDepth = -work.GetHeightAt(1.0f) - data.fSweepRadius;
        return kEnvCol_Nothing;
    }
    const float fLowest = work.GetHeightAt(-1.0f);
    *pOut = ContactBelow(data.vSweepWorldPos + work.vWorldVector * fNearest, work.triPlane.mNormal,
                         work.GetHeightAt(fNearest));
    pOut->fDepth = fLowest - data.fSweepRadius;
    work.uiContactCount = 1;
    return fLowest >= 0.0f ? kEnvCol_Finished : kEnvCol_Better;
}

/// The axis factors between which its line lies over the triangle.
struct AxisSpan {
    float fIn = -kfFloatMax;
    float fOut = kfFloatMax;
};

/// Also names the edges that the axis reaches over. Nothing if no part of it is over the triangle.
std::optional<AxisSpan> ClipAxisToTriangle(Work& work)
{
    AxisSpan span;
    for (u32 i = 0; i < 3; ++i) {
        const float fOutward = work.fSweepEdgeVectorOffset[i];
        const float fCrossing = -work.fSweepEdgeDist[i] / fOutward;
        if (work.GetOutsideAt(i, -1.0f) > 0.0f) {
            work.uiTestEdgesFlags |= 1 << i;
            span.fIn = fOutward < 0.0f ? BUMax(span.fIn, BUMax(fCrossing, -1.0f)) : kfFloatMax;
        } else if (fOutward > 0.0f) {
            if (fCrossing <= 1.0f)
                work.uiTestEdgesFlags |= 1 << i;
            span.fOut = BUMin(span.fOut, BUMax(fCrossing, -1.0f));
        }
    }
    if (span.fIn > BUMin(span.fOut, 1.0f))
        return std::nullopt;
    return span;
}

/// Takes the contacts of the axis at the two ends of its span.
PSEnvColResult_e RestLevel(const Data& data, Work& work, const PSColTestContactInfo& first,
                           const PSColTestContactInfo& second, PSColTestContactInfo* pOut)
{
    const bool bMerged =
        SqrDistance(first.vContactPoint, second.vContactPoint) <= BUSqr(work.f2ContactThreshold);
    pOut[0] = first;
    pOut[1] = second;
    if (bMerged) {
        pOut[0].fDepth = 0.5f * (first.fDepth + second.fDepth);
        pOut[0].vContactPoint = 0.5f * (first.vContactPoint + second.vContactPoint);
    }
    pOut[0].fDepth -= data.fSweepRadius;
    pOut[1].fDepth -= data.fSweepRadius;
    if (pOut[0].fDepth > data.fContactThreshold)
        return kEnvCol_Clear;
    work.uiContactCount = bMerged || pOut[1].fDepth > data.fContactThreshold ? 1 : 2;
    return kEnvCol_Finished;
}

/// Takes the contacts of the axis at its own lower end and at the higher end of its span.
PSEnvColResult_e RestTilted(const Data& data, Work& work, const PSColTestContactInfo& low,
                            const PSColTestContactInfo& high, PSColTestContactInfo* pOut)
{
    pOut[0] = {low.fDepth - data.fSweepRadius, low.vNormal, low.vContactPoint};
    work.uiContactCount = 1;

    if (SqrDistance(low.vContactPoint, high.vContactPoint) > BUSqr(work.f2ContactThreshold)) {
        // Straight down from the axis, a tilted cylinder is thicker than its radius.
        const float fSqrAxis = SqrLength(work.vWorldVector);
        const float fStretch = BUFastSqrtf(fSqrAxis / (fSqrAxis - BUSqr(work.fOffsetFromPlane)));
        const float fDepth = high.fDepth - data.fSweepRadius * fStretch;
        if (fDepth < data.fContactThreshold && fDepth > pOut[0].fDepth)
            pOut[work.uiContactCount++] = {fDepth, high.vNormal, high.vContactPoint};
    }
    if (low.fDepth > 0.0f)
        return kEnvCol_Finished;
    work.uiTestEdgesFlags = Work::kuiAllEdges;
    return kEnvCol_Better;
}

/// The face, for a capsule that lies flat and may need two contacts to keep still.
PSEnvColResult_e TestSweptSphereStaticColWithEnvPlaneParallel(const Data& data, Work& work,
                                                              PSColTestContactInfo* pOut)
{
    const std::optional<AxisSpan> span = ClipAxisToTriangle(work);
    if (!span)
        return kEnvCol_Nothing;
    const float fIn = BUMax(span->fIn, -1.0f);
    const float fOut = BUMin(span->fOut, 1.0f);

    const float fSide = BUSign(work.GetHeightAt(fIn) + work.GetHeightAt(fOut));
    if (fSide < 0.0f && !data.pEnvPrim->IsTwoSided())
        return kEnvCol_Clear;
    const auto AxisContactAt = [&](float fFactor) {
        return ContactBelow(data.vSweepWorldPos + work.vWorldVector * fFactor,
                            work.triPlane.mNormal * fSide, work.GetHeightAt(fFactor) * fSide);
    };
    const PSColTestContactInfo in = AxisContactAt(fIn), out = AxisContactAt(fOut);
    if (work.fOffsetFromPlane < kfEnvColEpsilon)
        return RestLevel(data, work, in, out, pOut);

    // Where the axis goes on down beyond the triangle, it is the edge that holds the capsule.
    if (in.fDepth < out.fDepth)
        return fIn == span->fIn ? kEnvCol_Nothing : RestTilted(data, work, in, out, pOut);
    return fOut == span->fOut ? kEnvCol_Nothing : RestTilted(data, work, out, in, pOut);
}

/// False if the capsule is clear of the triangle.
bool TestInteriorCorner(const Data& data, Work& work, u32 uiCorner, PSColTestContactInfo* pOut)
{
    const BUVector3& vCorner = data.pEnvPrim->Vertex[uiCorner];
    const BUVector3& vUp = work.triPlane.mNormal;
    float fBottom = 0.0f, fTop = 0.0f;
    if (TestVectorAgainstSweptSphere(data.vSweepWorldPos - work.vWorldVector,
                                     2.0f * work.vWorldVector, vCorner, vUp, data.fSweepRadius,
                                     fBottom, fTop) == 0)
        return false;

    const auto Offer = [&](PSEnvColPush_e push, float fDepth, const BUVector3& vNormal) {
        if (!(work.GetRequestedPushes(uiCorner) & push) || fDepth <= pOut->fDepth)
            return true;
        *pOut = {fDepth, vNormal, vCorner};
        work.uiContactCount = 1;
        return fDepth <= data.fContactThreshold;
    };
    return Offer(kEnvColPush_Up, fBottom, vUp) && Offer(kEnvColPush_Down, -fTop, -vUp);
}

/// False if the capsule is clear of the triangle.
bool TestRoundedCorner(const Data& data, Work& work, u32 uiCorner, PSColTestContactInfo* pOut)
{
    const BUVector3& vCorner = data.pEnvPrim->Vertex[uiCorner];
    const BUVector3 vToAxis =
        BUVector3(vCorner).ProjectClamped(data.vSweepWorldPos, work.vWorldVector, -1.0f, 1.0f) -
        vCorner;
    const float fDepth = Length(vToAxis) - data.fSweepRadius;
    if (fDepth > data.fContactThreshold)
        return false;
    if (fDepth > pOut->fDepth) {
        *pOut = {fDepth, NormalizedOr(vToAxis, work.triPlane.mNormal, kfEnvColSqrEpsilon), vCorner};
        work.uiContactCount = 1;
    }
    return true;
}

PSEnvColResult_e TestRequestedEdges(const Data& data, Work& work, PSColTestContactInfo* pOut)
{
    for (u32 i = 0; i < 3; ++i) {
        if (!(work.uiTestEdgesFlags >> i & 1))
            continue;
        const PSEnvColResult_e result = TestSweptSphereEdge(data, i, work, pOut);
        if (result == kEnvCol_Finished || result == kEnvCol_Clear)
            return result;
    }
    return kEnvCol_Nothing;
}

PSEnvColResult_e TestRequestedCorners(const Data& data, Work& work, PSColTestContactInfo* pOut)
{
    for (u32 i = 0; i < 3; ++i) {
        if (work.GetRequestedPushes(i) == 0)
            continue;
        const auto Test =
            data.pEnvPrim->IsPointInterior(i) ? TestInteriorCorner : TestRoundedCorner;
        if (!Test(data, work, i, pOut))
            return kEnvCol_Clear;
    }
    return kEnvCol_Finished;
}

} // namespace

u32 TestSweptSphereStaticColWithEnv(const Data& data, PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    if (SqrLength(data.vSweepWorldVector) < kfEnvColSqrEpsilon)
        return TestSphereStaticColWithEnv(
            {{data.vSweepWorldPos, data.fSweepRadius}, &tri, data.fContactThreshold}, pOut);

    Work work;
    if (!Prepare(data, work))
        return 0;
    pOut->fDepth =
        BUAbs(work.fDistFromPlane) - work.fOffsetFromPlane - data.fSweepRadius - kfEnvColEpsilon;

    PSEnvColResult_e result = work.fOffsetFromPlane > kfFlatRise * data.fSweepRadius
                                  ? TestSweptSphereStaticColWithEnvPlane(data, work, pOut)
                                  : TestSweptSphereStaticColWithEnvPlaneParallel(data, work, pOut);
    if (result == kEnvCol_Nothing || result == kEnvCol_Better)
        result = TestRequestedEdges(data, work, pOut);
    if (result == kEnvCol_Nothing) {
        // An impaled capsule leaves over the nearest edge, even if that leads behind the triangle.
        if (work.uiTestPtsFlags == 0)
            return work.uiContactCount;
        result = TestRequestedCorners(data, work, pOut);
    }

    if (result == kEnvCol_Clear || work.uiContactCount == 0)
        return 0;
    return tri.IsTwoSided() || Dot(pOut->vNormal, tri.Plane.mNormal) > 0.0f ? work.uiContactCount
                                                                            : 0;
}

u32 TestVectorAgainstSweptSphere(const BUVector3& vSweepStart, const BUVector3& vSweepVector,
                                 const BUVector3& vVectorStart, const BUVector3& vVectorVector,
                                 float fRadius, float& fT0, float& fT1)
{
    // Moves a crossing of the endless cylinder onto a cap, if it lies beyond the axis.
    const PSEnvColEdge axis{vSweepStart, vSweepVector};
    const auto FitToCap = [&](float& fT, float fRoot) {
        const float fAlong = axis.FactorOf(vVectorStart + vVectorVector * fT);
        if (axis.Covers(fAlong))
            return true;
        const BUVector3 vFromCap = vVectorStart - axis.At(BUSaturate(fAlong));
        const float fApproach = Dot(vFromCap, vVectorVector);
        const float fSqrSpeed = SqrLength(vVectorVector);
        const float fDiscriminant =
            BUSqr(fApproach) - fSqrSpeed * (SqrLength(vFromCap) - BUSqr(fRadius));
        if (fDiscriminant < 0.0f)
            return false;
        fT = (fRoot * BUFastSqrtf(fDiscriminant) - fApproach) / fSqrSpeed;
        return true;
    };

    const BUVector3 vSideways = Cross(vVectorVector, vSweepVector);
    const BUVector3 vOffset = Cross(vVectorStart - vSweepStart, vSweepVector);
    const float fA = SqrLength(vSideways);
    const float fB = Dot(vOffset, vSideways);
    const float fC = SqrLength(vOffset) - BUSqr(fRadius) * SqrLength(vSweepVector);
    if (fA < kfEnvColSqrEpsilon) {
        constexpr float kfFarAway = 1e10f;
        if (fC > 0.0f)
            return 0;
        fT0 = -kfFarAway;
        fT1 = kfFarAway;
    } else {
        const float fDiscriminant = fB * fB - fA * fC;
        if (fDiscriminant < 0.0f)
            return 0;
        fT0 = (-fB - BUFastSqrtf(fDiscriminant)) / fA;
        fT1 = (-fB + BUFastSqrtf(fDiscriminant)) / fA;
    }
    return FitToCap(fT0, -1.0f) && FitToCap(fT1, 1.0f) ? 2 : 0;
}
