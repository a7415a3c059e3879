#include "Engine/Physic/Collision/PSEnvColTests_Hull.h"

#include "BaseUtils/Containers/BUInlineArray.h"

#include <initializer_list>
#include <optional>

namespace {

using Data = TestConvexHullStaticColWithEnvData;
using Work = TestHullStaticColWithEnvWorkData;

/// A walk towards a plane gives up after this many faces, however many the hull has.
constexpr u32 kuiMaxWalkLength = 256;

/// How far beyond the threshold the ray from an interior corner reaches.
constexpr float kfCornerRayLength = 1.0f;

/// Where a plane cuts one face of a hull.
struct HullPlaneEdgeIntersectionOut {
    BUVector3 vInterPt[2];
    u32 uiFaceIdx;
    u32 uiEdgeIdx[2]; ///< The sides of the face that the points lie on.
};

/// A direction across an edge of the triangle and an edge of the hull.
struct EdgeCrossing {
    float fGap = -kfFloatMax;
    BUVector3 vNormal{};
    PSEnvColEdge hullEdge{};
};

/// The best direction across the sides of one face.
EdgeCrossing FindBestCrossing(const PSHullFace& face, const PSEnvColEdge& edge,
                              const BUVector3& vOutward)
{
    const BUVector3 vLow = edge.At(Dot(face.GetNormal(), edge.vVector) < 0.0f ? 1.0f : 0.0f);
    EdgeCrossing best;
    for (u32 i = 0; i < face.GetNbSides(); ++i) {
        const u32 uiSide = face.Previous(i);
        const BUPlane& sidePlane = face.GetSidePlane(uiSide);
        const BUVector3 vAcross = Cross(face.GetSide(uiSide).vVector, 0.5f * edge.vVector);
        if (sidePlane.GetDist(vLow) < 0.0f || SqrLength(vAcross) < kfEnvColSqrEpsilon)
            continue;
        const BUVector3 vNormal = Normalized(vAcross) * BUSign(-Dot(vAcross, face.GetNormal()));
        if (Dot(vNormal, vOutward) < 0.0f || Dot(vNormal, sidePlane.mNormal) > 0.0f)
            continue;
        if (const float fGap = Dot(face.GetCorner(i) - vLow, vNormal); fGap >= best.fGap)
            best = {fGap, vNormal, face.GetSide(uiSide)};
    }
    return best;
}

/// The best direction across the edges that form the hull's outline when seen along the edge, of
/// those that really pass it. This visits every face, so it is kept for edges close to the hull.
EdgeCrossing FindBestOutlineCrossing(const CMConvexHullDef& hull, const PSEnvColEdge& edge,
                                     const BUVector3& vOutward, float fThreshold)
{
    EdgeCrossing best;
    if (Distance(hull.BBox.mOrigin, edge.NearestTo(hull.BBox.mOrigin)) >
        Length(hull.BBox.mHalfDims) + fThreshold)
        return best;

    for (u32 uiFace = 0; uiFace < hull.uiFaceCount; ++uiFace) {
        const PSHullFace face(hull, uiFace);
        const float fAhead = Dot(face.GetNormal(), edge.vVector);
        for (u32 k = 0; fAhead > 0.0f && k < face.GetNbSides(); ++k) {
            const BUVector3& vOtherNormal = face.GetNeighbour(k).GetNormal();
            const float fBehind = -Dot(vOtherNormal, edge.vVector);
            if (fBehind <= 0.0f)
                continue;
            // The one blend of the two faces' normals that stands square to the edge.
            const BUVector3 vNormal =
                -NormalizedOr(face.GetNormal() * fBehind + vOtherNormal * fAhead, face.GetNormal());
            const float fGap = Dot(face.GetCorner(k) - edge.vStart, vNormal);
            if (fGap > best.fGap && Dot(vNormal, vOutward) >= 0.0f)
                best = {fGap, vNormal, face.GetSide(k)};
        }
    }
    const bool bPasses = edge.Covers(edge.FactorFacing(best.hullEdge)) &&
                         edge.Covers(best.hullEdge.FactorFacing(edge));
    return bPasses ? best : EdgeCrossing{};
}

/// Walks downhill, around the lowest corner of each face, to a face that reaches through a plane.
bool WalkToPlane(PSHullFace& face, const BUPlane& plane)
{
    BUInlineArray<u32, kuiMaxWalkLength> visited;
    PSHullFace::Lowest lowest = face.FindLowestCorner(plane);
    while (lowest.fHeight >= 0.0f) {
        const PSHullFace from = face;
        const u32 uiPivot = lowest.uiCorner;
        lowest = {};
        for (const u32 uiSide : {from.Previous(uiPivot), uiPivot}) {
            const PSHullFace candidate = from.GetNeighbour(uiSide);
            if (lowest.fHeight < 0.0f || visited.Contains(candidate.GetIndex()))
                continue;
            if (const auto found = candidate.FindLowestCorner(plane);
                found.fHeight < lowest.fHeight) {
                lowest = found;
                face = candidate;
            }
        }
        if (face == from || visited.IsFull())
            return false;
        visited.Append(face.GetIndex());
    }
    return true;
}

/// False unless the plane crosses two sides of the face.
bool CutFace(const PSHullFace& face, const BUPlane& plane, HullPlaneEdgeIntersectionOut& out)
{
    out.uiFaceIdx = face.GetIndex();
    u32 uiCount = 0;
    float fFrom = plane.GetDist(face.GetCorner(face.Previous(0)));
    for (u32 i = 0; i < face.GetNbSides() && uiCount < 2; ++i) {
        const float fTo = plane.GetDist(face.GetCorner(i));
        if ((fFrom < 0.0f) != (fTo < 0.0f)) {
            out.uiEdgeIdx[uiCount] = face.Previous(i);
            out.vInterPt[uiCount++] = face.GetSide(face.Previous(i)).At(fFrom / (fFrom - fTo));
        }
        fFrom = fTo;
    }
    return uiCount == 2;
}

/// Of the faces that a plane cuts, finds the one that looks most along a direction.
bool TestConvexHullStaticColWithEnvTriEdgeInteriorGetMaxIntersections(
    const CMConvexHullDef& hull, BUPlane plane, const BUVector3& vDirection,
    HullPlaneEdgeIntersectionOut& out)
{
    // Starting opposite could strand the climb on the far side of the hull.
    PSHullFace face = PSHullFace::Facing(hull, vDirection);
    if (plane.GetDist(face.GetCorner(0)) < 0.0f)
        plane = -plane;
    if (!WalkToPlane(face, plane))
        return false;

    for (u32 uiStep = 0; uiStep < hull.uiFaceCount && CutFace(face, plane, out); ++uiStep) {
        const PSHullFace from = face;
        for (const u32 uiSide : out.uiEdgeIdx) {
            if (Dot(from.GetNeighbour(uiSide).GetNormal(), vDirection) >
                Dot(face.GetNormal(), vDirection))
                face = from.GetNeighbour(uiSide);
        }
        if (face == from)
            return true;
    }
    return false;
}

/// A point of the hull, right over or under the line of an interior edge.
struct CutPoint {
    BUVector3 vPoint;
    float fHeight;
    float fAlong; ///< As a factor of the edge.

    /// Slides towards another point until it is over the edge itself.
    [[nodiscard]] CutPoint ClampedTowards(const CutPoint& other) const
    {
        if (PSEnvColEdge::Covers(fAlong))
            return *this;
        const float fT = BUInvLerp(BUSaturate(fAlong), fAlong, other.fAlong);
        return {Lerp(vPoint, other.vPoint, fT), Lerp(fHeight, other.fHeight, fT),
                BUSaturate(fAlong)};
    }
};

using CutContacts = BUInlineArray<CutPoint, 2>;

/// Where the hull's underside, from low to high, rests on an edge. Nowhere if it passes its end.
CutContacts RestCutOnEdge(const Data& data, Work& work, u32 uiEdge, const CutPoint& low,
                          const CutPoint& high)
{
    CutContacts contacts;
    const bool bLowOverEdge = PSEnvColEdge::Covers(low.fAlong);
    if (high.fHeight < low.fHeight + kfEnvColEpsilon) {
        if (!bLowOverEdge && BUSaturate(low.fAlong) == BUSaturate(high.fAlong))
            return contacts;
        CutPoint first = low.ClampedTowards(high), second = high.ClampedTowards(low);
        first.fHeight = second.fHeight = low.fHeight;
        const bool bClose = SqrDistance(first.vPoint, second.vPoint) < BUSqr(work.fTolerance);
        if (bClose)
            first.vPoint = 0.5f * (first.vPoint + second.vPoint);
        contacts.Append(first);
        if (!bClose)
            contacts.Append(second);
    } else if (bLowOverEdge) {
        contacts.Append(low);
        const CutPoint second = high.ClampedTowards(low);
        if (high.fHeight < BUMin(data.fContactThreshold, low.fHeight + work.fTolerance) &&
            SqrDistance(low.vPoint, second.vPoint) > BUSqr(work.fTolerance))
            contacts.Append(second);
    } else {
        work.uiTestPtInterior[low.fAlong < 0.0f ? uiEdge : NextCorner(uiEdge)] = 1;
    }
    return contacts;
}

/// Gives the search to a push along the triangle's normal. True if that push may make contacts.
bool AcceptPush(const Data& data, Work& work, float fSide, float fGap)
{
    work.fBestContactDepth = fGap;
    work.uiContactCount = 0;
    return fSide > 0.0f || data.pEnvPrim->IsTwoSided();
}

struct RayEntry {
    float fFactor; ///< Negative if the ray starts inside.
    PSHullFace face;
};

/// Where a ray's line enters the hull, unless that is beyond the ray's end.
std::optional<RayEntry>
TestConvexHullStaticColWithEnvPointInteriorTestRay(const CMConvexHullDef& hull,
                                                   const BUVector3& vOrigin, const BUVector3& vRay)
{
    PSHullFace face = PSHullFace::Facing(hull, -vRay);
    for (u32 uiStep = 0; uiStep < hull.uiFaceCount; ++uiStep) {
        const float fApproach = -Dot(vRay, face.GetNormal());
        const float fOutside = face.GetPlane().GetDist(vOrigin);
        if (fApproach <= 0.0f || fOutside > fApproach)
            break;

        const RayEntry entry{fOutside / fApproach, face};
        const BUVector3 vOnPlane = vOrigin + vRay * entry.fFactor;
        float fFarthest = 0.0f;
        for (u32 k = 0; k < entry.face.GetNbSides(); ++k) {
            if (const float fBeyond = entry.face.GetSidePlane(k).GetDist(vOnPlane);
                fBeyond > fFarthest) {
                fFarthest = fBeyond;
                face = entry.face.GetNeighbour(k);
            }
        }
        if (IsZero(fFarthest))
            return entry;
    }
    return std::nullopt;
}

} // namespace

PSEnvColResult_e TestConvexHullStaticColWithEnvTriEdge(const Data& data, Work& work, u32 uiEdge,
                                                       PSColTestContactInfo* pOut)
{
    const PSEnvColEdge edge = work.GetEdge(uiEdge);
    const BUVector3 vOutward = Cross(edge.vVector, work.hullSpaceTriPlane.mNormal);
    const auto GapOf = [&edge](const PSHullFace& face) {
        return face.GetPlane().GetDist(edge.At(0.5f)) -
               BUAbs(0.5f * Dot(face.GetNormal(), edge.vVector));
    };

    PSHullFace face = PSHullFace::Facing(*data.pHull, -vOutward);
    const float fFaceGap =
        face.Climb(GapOf(face), data.fContactThreshold, [&](const PSHullFace& other) {
            return Dot(other.GetNormal(), vOutward) < 0.0f ? GapOf(other) : -kfFloatMax;
        });
    const float fThirdGap =
        face.GetPlane().GetDist(work.vHullSpaceTriVertex[PreviousCorner(uiEdge)]);
    if (fFaceGap > data.fContactThreshold)
        return fThirdGap > data.fContactThreshold ? kEnvCol_Clear : kEnvCol_Nothing;

    // An edge much longer than the hull is wide draws the walk to a face that lies parallel to it,
    // which need not border on the hull edge that crosses it.
    const float fBar = work.fBestContactDepth + kfEnvColEpsilon;
    EdgeCrossing crossing =
        fThirdGap < fFaceGap ? EdgeCrossing{} : FindBestCrossing(face, edge, vOutward);
    if (crossing.fGap < fBar)
        crossing = FindBestOutlineCrossing(*data.pHull, edge, vOutward, data.fContactThreshold);
    if (crossing.fGap > data.fContactThreshold)
        return kEnvCol_Clear;
    if (crossing.fGap < fBar)
        return kEnvCol_Nothing;

    if (AcceptPush(data, work, BUSign(Dot(crossing.vNormal, work.hullSpaceTriPlane.mNormal)),
                   crossing.fGap)) {
        const float fAlong = BUSaturate(edge.FactorFacing(crossing.hullEdge));
        pOut[work.uiContactCount++] =
            ToWorld(data, {crossing.fGap, crossing.vNormal, edge.At(fAlong)});
    }
    return kEnvCol_Better;
}

PSEnvColResult_e TestConvexHullStaticColWithEnvTriEdgeInterior(const Data& data, Work& work,
                                                               u32 uiEdge,
                                                               PSColTestContactInfo* pOut)
{
    const PSEnvColEdge edge = work.GetEdge(uiEdge);
    const BUPlane wall = work.GetWall(uiEdge);
    float fBar = work.fBestContactDepth + kfEnvColEpsilon;
    PSEnvColResult_e result = kEnvCol_Nothing;

    for (const float fSide : {1.0f, -1.0f}) {
        // While the hull goes on down over the triangle, its height at the edge says nothing.
        if (wall.GetDist(work.DeepestVertex(fSide)) <= 0.0f)
            continue;
        const BUPlane plane = work.GetPlane(fSide);
        HullPlaneEdgeIntersectionOut cut;
        if (!TestConvexHullStaticColWithEnvTriEdgeInteriorGetMaxIntersections(*data.pHull, wall,
                                                                              -plane.mNormal, cut))
            break;

        const auto Measure = [&](const BUVector3& v) {
            return CutPoint{v, plane.GetDist(v), edge.FactorOf(v)};
        };
        CutPoint low = Measure(cut.vInterPt[0]), high = Measure(cut.vInterPt[1]);
        if (low.fHeight > high.fHeight)
            std::swap(low, high);
        if (low.fHeight <= fBar)
            continue;
        if (low.fHeight > data.fContactThreshold)
            return kEnvCol_Clear;
        const CutContacts contacts = RestCutOnEdge(data, work, uiEdge, low, high);
        if (contacts.GetCount() == 0)
            continue;

        fBar = low.fHeight;
        result = kEnvCol_Better;
        if (!AcceptPush(data, work, fSide, fBar))
            break;
        for (const CutPoint& point : contacts)
            pOut[work.uiContactCount++] =
                ContactBelow(data.mMatrix.TransformPoint(point.vPoint),
                             data.pEnvPrim->Plane.mNormal * fSide, point.fHeight);
    }
    return result;
}

PSEnvColResult_e TestConvexHullStaticColWithEnvPointInterior(const Data& data, Work& work,
                                                             u32 uiCorner,
                                                             PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const BUVector3& vCorner = work.vHullSpaceTriVertex[uiCorner];
    const float fRayLength = kfCornerRayLength + data.fContactThreshold;
    PSEnvColResult_e result = kEnvCol_Nothing;

    for (const float fSide : {1.0f, -1.0f}) {
        const auto entry = TestConvexHullStaticColWithEnvPointInteriorTestRay(
            *data.pHull, vCorner, work.GetPlane(fSide).mNormal * fRayLength);
        if (!entry)
            return kEnvCol_Nothing;
        const auto GapOf = [&](u32 i) {
            return Dot(entry->face.GetNormal(), work.vHullSpaceTriVertex[i]);
        };
        const bool bNearestCorner =
            GapOf(uiCorner) <= BUMin(GapOf(NextCorner(uiCorner)), GapOf(PreviousCorner(uiCorner)));
        const float fDepth = entry->fFactor * fRayLength;
        if (!bNearestCorner || fDepth <= work.fBestContactDepth)
            continue;
        if (fDepth > data.fContactThreshold)
            return kEnvCol_Clear;
        if (AcceptPush(data, work, fSide, fDepth))
            pOut[work.uiContactCount++] = {fDepth, tri.Plane.mNormal * fSide, tri.Vertex[uiCorner]};
        result = kEnvCol_Better;
    }
    return result;
}
