/*
 * Converts between the records that game code exchanges and those that the physics works with: ray
 * requests, ray results and triangles. It also turns box-like shapes into triangles, building each
 * from three corners with ComputePrimFromPoints. The conversions copy field by field, and fields
 * without a counterpart keep their defaults.
 */
#include "Engine/Physic/PSRequestUtils.h"

#include "Engine/Physic/Collision/PSColBox.h"

namespace {

// Leaves the bit field alone, so each caller has to deal with it.
void CopyGeometry(GLEnvColTriangleData& out, const PSEnvColTriangleData& in)
{
    out.Plane = in.Plane;
    for (u32 i = 0; i < 3; ++i) {
        out.Vertex[i] = in.Vertex[i];
        out.Edges[i] = in.Edges[i];
    }
}

BUVector3 GetHalfDims(PSShape& shape)
{
    if (shape.mShape == kCMColPrimType_Box)
        return static_cast<PSColBox&>(shape).mAttrib.mDims;
    // A convex hull is represented by its bounding box, so its triangles are those of a box and
    // not of the hull itself.
    BUBox box;
    shape.GetOabb(box);
    return box.mHalfDims;
}

} // namespace

// The raycast handle is not part of a request and stays at its default; a caller that needs it
// must set it afterwards.
PSRayIntersectIn PSRequestUtils::ToQuery(const PSRayIntersectionIn& request)
{
    return {.origin = request.start,
            .ray = request.ray,
            .fRadius = request.fRadius,
            .uiObjCollisionFlags = request.uiObjCollisionWithType,
            .uiObjExcludeCollisionFlags = request.uiObjExcludeCollisionWithType,
            .uiEnvCollideWithFlags = request.uiEnvCollisionWithType,
            .uiEnvExcludeCollisionFlags = request.uiEnvExcludeCollisionWithType,
            .hExcludeObj = request.hExcludeObjHandle,
            .uiIntersectFlag = request.uiFlags,
            .uiTag = request.uiTag,
            .hRaycastOwner = request.hPhysicOwner,
            .uiCustomValue = request.uiCustomValue};
}

PSRayIntersectionIn PSRequestUtils::ToRequest(const PSRayIntersectIn& query)
{
    return {.start = query.origin,
            .ray = query.ray,
            .fRadius = query.fRadius,
            .uiFlags = query.uiIntersectFlag,
            .uiObjCollisionWithType = query.uiObjCollisionFlags,
            .uiEnvCollisionWithType = query.uiEnvCollideWithFlags,
            .uiObjExcludeCollisionWithType = query.uiObjExcludeCollisionFlags,
            .uiEnvExcludeCollisionWithType = query.uiEnvExcludeCollisionFlags,
            .hExcludeObjHandle = query.hExcludeObj,
            .hPhysicOwner = query.hRaycastOwner,
            .uiTag = query.uiTag,
            .uiCustomValue = query.uiCustomValue};
}

// Fills in only what lets the owner recognise its query. FillHitResult leaves these fields alone,
// so it can be applied on top.
PSRayIntersectionOut PSRequestUtils::MakeResult(const PSRayIntersectIn& query)
{
    return {.hRayIntersectHandle = query.hRaycastHandle,
            .uiTag = query.uiTag,
            .uiCustomValue = query.uiCustomValue};
}

void PSRequestUtils::FillHitResult(PSRayIntersectionOut& result, const PSRayIntersectOut& hit,
                                   RayIntersectResults_e kind)
{
    // The flag tells the reader whether triangleHit means anything, as it is written only if there
    // is a triangle.
    result.uiFlags = hit.pTriangleHit ? kResultFlag_HasTriangle : kResultFlag_None;
    result.colPos = hit.intersectionPoint;
    result.normal = hit.normal;
    result.hGameObj = hit.uiObjHandle;
    result.uiPrimID = hit.uiPrimID;
    result.fK = hit.fK;
    result.uiEnvCollisionType = hit.uiCollisionType;
    result.iResult = kind;
    result.hEnvHandle = hit.hEnvHandle;
    result.uiEnvColMatIndex = hit.uiEnvColMatIndex;
    if (hit.pTriangleHit)
        ConvertColMapTri2GLColTri(result.triangleHit, *hit.pTriangleHit);
}

void PSRequestUtils::ConvertColMapTri2GLColTri(GLEnvColTriangle& out, const PSEnvMapColTri& in)
{
    out.pColMaterial = in.pColMaterial;
    out.mPrim.uiBitField = in.mPrim.uiBitField;
    CopyGeometry(out.mPrim, in.mPrim);
}

void PSRequestUtils::ComputePrimFromPoints(GLEnvColTriangle& tri, const BUVector3& v0,
                                           const BUVector3& v1, const BUVector3& v2)
{
    PSEnvColTriangleData data;
    // SetVertices derives the plane and edges in a temporary of the physics type, from which they
    // are copied.
    data.SetVertices(v0, v1, v2);
    CopyGeometry(tri.mPrim, data);
}

// Returns how many triangles were written, which is 0 for shapes other than boxes and hulls.
// pTriangles needs space for uiRoom entries, and 12 hold the whole box.
u32 PSRequestUtils::ConvertToTriangles(PSShape* pShape, PSEnvColMaterial* pMaterial,
                                       GLEnvColTriangle* pTriangles, u32 uiRoom)
{
    // Bits 0, 1 and 2 of a corner's number put it on the positive side of x, y and z.
    constexpr u8 kFaces[6][4] = {{6, 7, 3, 2}, {4, 5, 1, 0}, {3, 7, 5, 1},
                                 {6, 2, 0, 4}, {2, 3, 1, 0}, {7, 6, 4, 5}};

    if (pShape->mShape != kCMColPrimType_Box && pShape->mShape != kCMColPrimType_ConvexHull)
        return 0;

    const BUVector3 vHalfDims = GetHalfDims(*pShape);
    const BUMatrix& pose = pShape->mWorldTransform;
    const auto GetCorner = [&](u32 uiCorner) {
        const auto Side = [&](u32 uiBit) { return uiCorner & uiBit ? 1.0f : -1.0f; };
        // Corner 5 is 1 + 4, so it lies at (+x, -y, +z) of the half dimensions before the pose is
        // applied.
        return pose.TransformPoint(Mul(vHalfDims, {Side(1), Side(2), Side(4)}));
    };

    u32 uiCount = 0;
    // Only whole faces are written, at two triangles each: room for 7 gives 3 faces and 6
    // triangles.
    for (const auto& face : std::span(kFaces, BUMin<size_t>(std::size(kFaces), uiRoom / 2))) {
        // Splits the face into a fan around its first corner: corners 0, 1, 2 and then 0, 2, 3.
        for (u32 i = 1; i <= 2; ++i) {
            GLEnvColTriangle& tri = pTriangles[uiCount++] = {pMaterial, {}};
            ComputePrimFromPoints(tri, GetCorner(face[0]), GetCorner(face[i]),
                                  GetCorner(face[i + 1]));
            // The box's centre must be behind every face. If it is in front, the normal points
            // inwards and the plane is negated; the order of the vertices stays.
            if (tri.mPrim.Plane.GetDist(pose.Trans()) > 0.0f)
                tri.mPrim.Plane = -tri.mPrim.Plane;
        }
    }
    return uiCount;
}
