/*
 * Finds the one contact, if any, between a sphere and a triangle by where the sphere's centre
 * lies. The plane test comes first and fixes the side; then a centre over the face touches the
 * plane directly, while one beyond an edge goes on to that edge, and past the edge's end to a
 * corner. Depth is negative where the two overlap, and the output is written only when 1 is
 * returned.
 */
#include "Engine/Physic/Collision/PSEnvColTests_Shared.h"

namespace {

using Data = TestSphereStaticColWithEnvData;

/// The side of the triangle that the centre is on.
struct Side {
    BUVector3 vNormal;
    float fHeight; ///< Of the centre; never negative.
};

/// An interior feature pushes along the face normal, until the sphere would rest on it.
u32 RestOnInteriorFeature(const Data& data, const Side& side, const BUVector3& vFeature,
                          float fSqrSideways, PSColTestContactInfo* pOut)
{
    // The centre, the feature and the centre's foot on the plane form a right triangle. With
    // radius 5 and 3 sideways, the sphere rests at height 4, so a centre at height 3.5 gives depth
    // -0.5. A negative square means that the sphere passes beside the feature, and has no root.
    const float fSqrRestHeight = BUSqr(data.sphereInfo.mfRadius) - fSqrSideways;
    if (fSqrRestHeight < 0.0f)
        return 0;
    const float fDepth = side.fHeight - BUFastSqrtf(fSqrRestHeight);
    if (fDepth > data.fContactThreshold)
        return 0;
    *pOut = {fDepth, side.vNormal, vFeature};
    return 1;
}

u32 TouchCorner(const Data& data, const Side& side, u32 uiCorner, PSColTestContactInfo* pOut)
{
    const auto& [vCenter, fRadius] = data.sphereInfo;
    const BUVector3& vCorner = data.pEnvPrim->Vertex[uiCorner];
    const BUVector3 vToCenter = vCenter - vCorner;
    const float fSqrDistance = SqrLength(vToCenter);
    if (fSqrDistance > BUSqr(fRadius + data.fContactThreshold))
        return 0;
    // Taking the height out of the squared distance leaves the part within the plane.
    if (data.pEnvPrim->IsPointInterior(uiCorner))
        return RestOnInteriorFeature(data, side, vCorner, fSqrDistance - BUSqr(side.fHeight), pOut);

    *pOut = {BUFastSqrtf(fSqrDistance) - fRadius, NormalizedOr(vToCenter, side.vNormal), vCorner};
    return 1;
}

/// For a centre that lies fOutside beyond an edge. The threshold does not extend an edge's reach.
u32 TouchBoundary(const Data& data, const Side& side, u32 uiEdge, float fOutside,
                  PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const auto& [vCenter, fRadius] = data.sphereInfo;
    const bool bInterior = tri.IsEdgeInterior(uiEdge);
    const float fSqrToLine = BUSqr(side.fHeight) + BUSqr(fOutside);
    // An interior edge skips the distance test because its depth is measured along the normal and
    // checked against the threshold later.
    if (fOutside > fRadius || (!bInterior && fSqrToLine > BUSqr(fRadius)))
        return 0;

    const auto edge = PSEnvColEdge::OfTriangle(tri.Vertex, uiEdge);
    const float fAlong = edge.FactorOf(vCenter);
    if (!edge.Covers(fAlong))
        return TouchCorner(data, side, fAlong < 0.0f ? uiEdge : NextCorner(uiEdge), pOut);
    if (bInterior)
        return RestOnInteriorFeature(data, side, edge.At(fAlong), BUSqr(fOutside), pOut);

    const float fDepth = BUFastSqrtf(fSqrToLine) - fRadius;
    if (fDepth > data.fContactThreshold)
        return 0;
    // The two legs are perpendicular, so subtracting their sum from the centre gives its foot on
    // the edge.
    const BUVector3 vToCenter = side.vNormal * side.fHeight + tri.Edges[uiEdge].mNormal * fOutside;
    *pOut = {fDepth, NormalizedOr(vToCenter, side.vNormal), vCenter - vToCenter};
    return 1;
}

} // namespace

u32 TestSphereStaticColWithEnv(const Data& data, PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const auto& [vCenter, fRadius] = data.sphereInfo;
    const float fDistance = tri.Plane.GetDist(vCenter);
    if (BUAbs(fDistance) >= fRadius + data.fContactThreshold ||
        (fDistance < 0.0f && !tri.IsTwoSided()))
        return 0;
    const Side side{tri.Plane.mNormal * BUSign(fDistance), BUAbs(fDistance)};

    u32 uiOuterEdge = 0;
    float fOutside = 0.0f;
    for (u32 i = 0; i < 3; ++i) {
        // Starting from zero, a centre exactly on an edge still counts as over the face.
        if (const float fBeyond = tri.Edges[i].GetDist(vCenter); fBeyond > fOutside) {
            fOutside = fBeyond;
            uiOuterEdge = i;
        }
    }
    if (fOutside > 0.0f)
        return TouchBoundary(data, side, uiOuterEdge, fOutside, pOut);

    *pOut = {side.fHeight - fRadius, side.vNormal, vCenter - side.vNormal * side.fHeight};
    // The plane test has already kept this depth below the threshold.
    return 1;
}
