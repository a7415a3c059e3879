// Finds the environments' triangles under a decal, and maps its texture onto them.

#include "Engine/Graphics/Environment/GROctreePieces.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kfEpsilon = 1e-6f;
// Compared with the squared length of a cross product, which is twice the triangle's area:
// anything below about 0.0016 square units is dropped.
constexpr float kfMinSqrNormal = 1e-5f;
constexpr float kfMinSlope = 0.25f; ///< Of the projection to a triangle, as a sine.

struct GROctreeVertexData {
    BUVector3 vPosition;
    BUVector2 vTexCoord;
    u32 uiClipFlags; ///< A bit for each side of the box that it lies beyond.
};

/// Collects the triangles of one projection.
class GRProjectInEnvHelper {
public:
    GRProjectInEnvHelper(const BUMatrix& clippingMat, const BUMatrix& invViewToProj,
                         std::span<GRVertex> out, u32 uiFlagToCheck)
        : mClippingMat(clippingMat), mInvViewToProj(invViewToProj), mOut(out),
          muiFlagToCheck(uiFlagToCheck)
    {
    }

    /// Returns the number of vertices.
    u32 ProjectInEnv(const GRClipRaycastResults& pieces)
    {
        // Meshes are taken as lying in world space already, whereas instances bring a transform
        // and are read at their first LOD, whatever the distance.
        for (const GRClippableEnv* pPiece : pieces.meshes)
            AddValidTriangles(static_cast<const GROctreePrim&>(*pPiece), BUMatrix::Identity());
        for (const GRClippableEnv* pPiece : pieces.instances) {
            const auto& instance = static_cast<const GROctreeObjInstance&>(*pPiece);
            for (const GROctreeObjMesh& mesh : instance.pObj->pLODs[0].pMeshes)
                AddValidTriangles(mesh, instance.transform);
        }
        return muiCount;
    }

private:
    using Vertex = GROctreeVertexData;

    // Counts room in whole triangles, so the output does not end in part of one. Of 9 places, 6
    // used leave room for another.
    [[nodiscard]] bool IsFull() const { return muiCount + 3 > mOut.size(); }

    [[nodiscard]] Vertex TransformVertex(const BUVector3& vPosition) const
    {
        const BUVector3 v = mInvViewToProj.TransformPoint(vPosition);
        // The box is the unit cube here. Two bits per axis tell below 0 and above 1, with x in the
        // highest pair: (-0.2, 0.5, 1.3) gives 10 00 01.
        u32 uiClipFlags = 0;
        for (u32 i = 0; i < 3; ++i)
            uiClipFlags = uiClipFlags << 2 | std::signbit(v[i]) << 1 | std::signbit(1.0f - v[i]);
        return {vPosition, {v.x, v.y}, uiClipFlags};
    }

    void AddValidTriangles(const GROctreeObjMesh& mesh, const BUMatrix& world)
    {
        const u32 uiMaterialFlags = mesh.pMaterialInfo->pMaterial->muiFlags;
        if (IsFull() || !mesh.pMaterialInfo->IsEnabled() || !(uiMaterialFlags & muiFlagToCheck) ||
            (mesh.uiFlags & kOctreeMeshFlag_NoProjection))
            return;

        const u32 uiStride = mesh.GetStride();
        // Transforms the vertices once, up front, because triangles share them by index.
        MMAutoWorkBuffer<Vertex> vertices(mesh.uiVertexCount);
        for (u32 i = 0; i < vertices.GetCount(); ++i) {
            const BUVector3 vLocal = GRLoadPosition(mesh.pVertexBuffer + size_t{i} * uiStride);
            vertices[i] = TransformVertex(world.TransformPoint(vLocal));
        }

        GRDisplayListReader(mesh.displayList, mesh.iVertexFormat)
            .ForEachTriangle([&](u32 uiA, u32 uiB, u32 uiC) {
                AddTriangleInternal(vertices[uiA], vertices[uiB], vertices[uiC],
                                    uiMaterialFlags & kMaterialFlag_TwoSided, mesh.IsTransparent());
                return !IsFull();
            });
    }

    void AddTriangleInternal(const Vertex& a, const Vertex& b, const Vertex& c, bool bTwoSided,
                             bool bTrans)
    {
        // Rejects only if all three corners lie beyond the same side. A large triangle can cross
        // the box with its corners beyond different sides, so it goes on to the plane test.
        if (a.uiClipFlags & b.uiClipFlags & c.uiClipFlags)
            return;

        // A front runs clockwise, and v runs downwards.
        const BUVector2 vAB = b.vTexCoord - a.vTexCoord, vBC = c.vTexCoord - b.vTexCoord;
        // Twice the signed area in texture space: (0,0), (1,0), (1,1) gives 1 * 1 - 0 * 0 = 1, a
        // front. Triangles seen edge-on come out near 0 and count as backs.
        const bool bFacing = vAB.x * vBC.y - vBC.x * vAB.y >= kfEpsilon;
        if ((!bFacing && !bTwoSided) || !TakesProjection(a.vPosition, b.vPosition, c.vPosition))
            return;

        // The results run the other way round: anticlockwise, seen from the projection's start.
        const bool bBothSides = bTwoSided && bTrans;
        // An opaque two-sided triangle gives one result, turned towards the projection whichever
        // way it lay. A transparent one gives both windings and so uses up two triangles of the
        // limit.
        if (bFacing || bBothSides)
            Output(c, b, a);
        if (!bFacing || bBothSides)
            Output(a, b, c);
    }

    /// Whether the triangle's plane crosses the box, and steeply enough not to smear the texture.
    [[nodiscard]] bool TakesProjection(const BUVector3& vA, const BUVector3& vB,
                                       const BUVector3& vC) const
    {
        const BUVector3 vCross = Cross(vA - vB, vA - vC);
        if (Dot(vCross, vCross) < kfMinSqrNormal)
            return false;
        const BUVector3 vNormal = Normalized(vCross);
        // How far the box reaches from its centre along the normal, by half axis; the plane
        // crosses the box if the centre is no further away than the sum. With half axes of 1, 1
        // and 2 and a surface square to the projection, the reach is 0, 0, 2: a centre 1.5 away
        // passes, one 2.5 away does not.
        const BUVector3 vReach = Abs(mClippingMat.InverseTransformVector(vNormal));
        const float fDistance = BUAbs(Dot(vNormal, mClippingMat.Trans() - vA));
        // The z part alone measures the slope: surfaces less than about 14.5 degrees from the
        // projection's direction are refused.
        return fDistance - vReach.x - vReach.y - vReach.z <= kfEpsilon &&
               vReach.z >= kfMinSlope * Length(mClippingMat.At());
    }

    void Output(const Vertex& a, const Vertex& b, const Vertex& c)
    {
        // Asked again because one triangle of the mesh may lead to two calls.
        if (IsFull())
            return;
        for (const Vertex* pVertex : {&a, &b, &c})
            mOut[muiCount++] = {pVertex->vPosition, 0xFFFFFFFF, pVertex->vTexCoord};
    }

    const BUMatrix& mClippingMat;
    const BUMatrix& mInvViewToProj;
    std::span<GRVertex> mOut;
    u32 muiFlagToCheck;
    u32 muiCount = 0;
};

} // namespace

void GRGraphicsMgrBase::ComputeClippingPlanes(float fHalfWidth, float fNear, float fFar,
                                              const BUMatrix& viewMat, BUPlane* pPlanes)
{
    const auto side = [&](const BUVector3& vNormal, float fDistance) {
        // The plane passes through the point fDistance along the normal from the view's origin, so
        // points inside give a negative value. With the origin at 0 and the far side at 10, the
        // constant is -10 and a point at 4 gives -6. The view's axes need unit length for this.
        return BUPlane{vNormal, -Dot(vNormal, viewMat.Trans()) - fDistance};
    };
    pPlanes[0] = side(viewMat.At(), fFar);
    pPlanes[1] = side(-viewMat.At(), fNear);
    pPlanes[2] = side(-viewMat.Right(), fHalfWidth);
    pPlanes[3] = side(viewMat.Right(), fHalfWidth);
    pPlanes[4] = side(-viewMat.Up(), fHalfWidth);
    pPlanes[5] = side(viewMat.Up(), fHalfWidth);
}

bool GRGraphicsMgrBase::ComputeClippingPlanesFromDecalInfo(const BUVector3& vFrom,
                                                           const BUVector3& vTo,
                                                           const BUVector3& vUp, float fRadius,
                                                           BUPlane* pPlanes, BUMatrix& clippingMat,
                                                           BUMatrix& invViewToProj)
{
    const float fFar = Distance(vFrom, vTo);
    // The negated comparisons make NaN fail as well. vUp is only tested for being finite: the
    // caller must give it unit length and a right angle to the direction, as the view's right axis
    // is their plain cross product.
    if (!(fFar > 0.0f) || !std::isfinite(fFar) || !IsFinite(vUp) || !(fRadius >= 0.0f))
        return false;

    const BUVector3 vDir = (vTo - vFrom) / fFar;
    const BUMatrix view(Cross(vUp, vDir), vUp, vDir, vFrom);
    // Maps -fRadius to fRadius onto 0 to 1, flipped for y because v runs downwards, and 0 to fFar
    // onto 0 to 1 in depth. With a radius of 2, x = 1 becomes 0.75 and y = 1 becomes 0.25.
    const BUMatrix projection(BUMatrix3::Diagonal({0.5f / fRadius, -0.5f / fRadius, 1.0f / fFar}),
                              {0.5f, 0.5f, 0.0f});
    invViewToProj = view.Inverted() * projection;

    const BUVector3 vHalfLength = vDir * (0.5f * fFar);
    clippingMat = {view.Right() * fRadius, vUp * fRadius, vHalfLength, vFrom + vHalfLength};
    ComputeClippingPlanes(fRadius, 0.0f, fFar, view, pPlanes);
    return true;
}

bool GRGraphicsMgr::ProjectInOctrees(const BUVector3& vFrom, const BUVector3& vTo,
                                     const BUVector3& vUp, float fRadius, u32& uiVertexCount,
                                     GRVertex*& pDecalVertex, u32 uiMaxTriangles, u32 uiFlagToCheck,
                                     bool bUseWorkBuffer)
{
    MMWorkBuffer& workBuffer = MMWorkBuffer::ForThisThread();
    const u32 uiSize = GetProjectionBufferSize(uiMaxTriangles);
    const std::span out(static_cast<GRVertex*>(workBuffer.Get(uiSize)), uiSize / sizeof(GRVertex));

    BUPlane planes[kProjectionPlaneCount];
    BUMatrix clippingMat, invViewToProj;
    uiVertexCount = 0;
    // A radius of 0 passes the tests inside the call but would put 0.5 / 0 into the matrix that
    // the helper uses, so it is ruled out here.
    if (fRadius > 0.0f && ComputeClippingPlanesFromDecalInfo(vFrom, vTo, vUp, fRadius, planes,
                                                             clippingMat, invViewToProj)) {
        MMAutoWorkBuffer<GRClippableEnv*> pieces(kRaycastBufferCount);
        uiVertexCount = GRProjectInEnvHelper(clippingMat, invViewToProj, out, uiFlagToCheck)
                            .ProjectInEnv(mClipMgr.ClipForRaycast(pieces.Span(), planes));
    }

    if (bUseWorkBuffer) {
        // Handed over even if nothing was found, so the caller can give it back without looking at
        // the result.
        pDecalVertex = out.data();
    } else {
        // Sized to what was found, not to the maximum.
        pDecalVertex = uiVertexCount > 0 ? new GRVertex[uiVertexCount] : nullptr;
        std::copy_n(out.data(), uiVertexCount, pDecalVertex);
        workBuffer.Free(uiSize, out.data());
    }
    return uiVertexCount > 0;
}
