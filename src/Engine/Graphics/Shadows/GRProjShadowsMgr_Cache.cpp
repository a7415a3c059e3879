// The two levels of environment triangles under each shadow: when they hold, and their builds.

#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/Environment/GROctreePieces.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/Shadows/GRProjShadowsMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using L2Vtx = GRProjShadowCacheL2Vtx;
using L1Vtx = GRProjShadowCacheL1Vtx;

/// A material with this flag takes no projected shadow.
constexpr u32 kMaterialFlag_TakesNoShadow = 0x4;

// An L1 sphere gets this much slack over the caster's own: for a radius of 2 it is built at 2.02,
// so a caster of unchanged size may drift by less than 0.02 before the level is rebuilt.
constexpr float kfL1SphereScale = 1.01f;
// Compared with twice the signed area of a triangle in texture coordinates, so a triangle seen
// edge-on does not count as facing the light.
constexpr float kfMinFacing = 0.000001f;
constexpr float kfMinSqrNormal = 0.000001f;

/// Surfaces that the projection meets at less than this sine are smeared, and left out.
constexpr float kfMinSlope = 0.25f;

// One bit for each side of a volume that a vertex lies beyond, in the same order for both levels.
constexpr u32 kClipMaxX = 0x01000000, kClipMinX = 0x02000000, kClipMaxY = 0x04000000,
              kClipMinY = 0x08000000, kClipMaxZ = 0x10000000, kClipMinZ = 0x20000000;

u32 Below(float f, u32 uiBit)
{
    // Tests the sign bit rather than f < 0, so -0.0 counts as beyond the side while +0.0 is still
    // inside. A vertex at exactly 1.0 passes the 1.0f - t.x test.
    return std::signbit(f) ? uiBit : 0;
}

bool Holds(const BUSphere& built, const BUSphere& now)
{
    // The new sphere lies inside the built one when its centre has moved by less than the
    // difference of the radii. With radii 10 and 8 the room is 2, and a move of 1.5 holds as 2.25
    // < 4. The sign is tested first because squaring would lose it; with no room at all, even an
    // unmoved sphere fails.
    const float fRoom = built.mfRadius - now.mfRadius;
    return fRoom >= 0.0f && SqrDistance(now.mOrigin, built.mOrigin) < fRoom * fRoom;
}

/// A box is outside a plane when all of it lies on the outer side.
bool IsBoxOutside(const BUBox& box, std::span<const BUPlane> planes)
{
    // The sum of absolute products is how far the box reaches along the plane's normal. One plane
    // with the whole box on its positive side is enough to reject it. A box near a corner of the
    // volume may pass although it is outside, which costs time but loses no triangle, as the
    // triangles are tested again later.
    return std::ranges::any_of(planes, [&](const BUPlane& plane) {
        const float fDist = plane.GetDist(box.mOrigin);
        const BUVector3& n = plane.mNormal;
        const BUVector3& e = box.mHalfDims;
        return fDist > 0.0f && fDist >= BUAbs(e.x * n.x) + BUAbs(e.y * n.y) + BUAbs(e.z * n.z);
    });
}

GROctree& OwnerOf(const GRClippableEnv& piece)
{
    // The cast is unchecked, so the pieces passed here must be owned by a GROctree.
    return *static_cast<GROctree*>(piece.mpOwnerEnv);
}

} // namespace

void GRProjCachedShadowsMgrBC::ProcessCache(GRProjShadowCache& cache, const BUSphere& sphere,
                                            GRProjShadowCasterInfos& caster, float fL2Ratio)
{
    // The check has to come first: it clears the valid bits that GenerateCache goes by, and sets
    // the spheres that the new levels will be held against.
    VerifyCache(cache, sphere, fL2Ratio);
    GenerateCache(cache, caster);
}

void GRProjCachedShadowsMgrBC::VerifyCache(GRProjShadowCache& cache, const BUSphere& sphere,
                                           float fL2Ratio)
{
    const GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    const u16 uiFrame = static_cast<u16>(graphics.muiRenderedFrame);
    // A second call in the same frame leaves here, so the age below counts frames of use and not
    // calls.
    if (cache.mui16LastUsedFrame == uiFrame)
        return;

    bool bL2 = Holds(cache.mL2Sphere, sphere);
    // L1 is cut from the triangles of L2, so it is not kept once the caster has left the L2
    // sphere.
    bool bL1 = bL2 && Holds(cache.mL1Sphere, sphere);
    const u16 uiUnregisterCount = static_cast<u16>(graphics.muiOctreeUnregisterCount);
    // Looking up the handles is needed only if some environment was unregistered since the last
    // look. One handle that no longer resolves drops both levels, as their triangles are not
    // sorted by environment.
    if (bL2 && uiUnregisterCount != cache.muiOctreeUnregisterCount) {
        for (const u32 hOctree : cache.mpOctreeHandles.Span().first(cache.muiOctreeCount)) {
            if (!GRGraphicsMgrBase::sOctreeHandles.GetObj(hOctree))
                bL1 = bL2 = false;
        }
        cache.muiOctreeUnregisterCount = uiUnregisterCount;
    }

    // An L1 that has held this long belongs to a caster that hardly moves, so its L2 is given up
    // while bL1 stays as it was and L1 goes on being drawn. The age stays at the limit, so when L1
    // fails at last, L2 is dropped in the same call and both are built again.
    u16 uiAge = cache.mui16L1Age + 1;
    if (uiAge >= GRProjShadowCache::kMaxL1Age) {
        uiAge = GRProjShadowCache::kMaxL1Age;
        bL2 = false;
    }

    if (!bL2) {
        cache.FreeL2();
        cache.muiCacheState &= ~GRProjShadowCache::kCacheState_L2Valid;
        // The wider sphere sets how far the caster may go before the environment is searched
        // again: a radius of 2 with a ratio of 1.5 gives 3, which leaves room for a move of less
        // than 1.
        cache.mL2Sphere = {sphere.mOrigin, sphere.mfRadius * fL2Ratio};
    }
    if (!bL1) {
        cache.muiCacheState &= ~GRProjShadowCache::kCacheState_L1Valid;
        cache.mui16L1Age = 0;
        // The counts must be zero here, because GenerateCache skips the L1 build when L2 has no
        // vertices and still marks L1 valid. Old counts would then keep the old triangles drawn.
        // The block itself stays, to be used again.
        cache.muiL1NbTris = cache.muiL1NbV = 0;
        cache.mL1Sphere = {sphere.mOrigin, sphere.mfRadius * kfL1SphereScale};
    } else {
        cache.mui16L1Age = uiAge;
    }
    cache.mui16LastUsedFrame = uiFrame;
}

/// The scratch state of one build, from the calling thread's work buffer.
class GRProjShadowsMgrImp::CacheBuilder {
public:
    // The third column gives depth in the projection, so its direction in space is the one the
    // shadow is cast along. It is brought to unit length for the slope test in IsTriangleValid.
    // The counters start at zero and nothing resets them, so a builder serves one build; the
    // caster is held by reference and must outlive it.
    explicit CacheBuilder(const GRProjShadowCasterInfos& caster)
        : mCaster(caster),
          mvProjDir(NormalizedOr(caster.mL2InvViewToProjMat.Column(2).XYZ(), {0.0f, 0.0f, 1.0f}))
    {
    }

    void BuildL2(GRProjShadowCache& cache)
    {
        // The triangles are gathered in scratch lists of the largest size allowed, then copied to
        // a block of the exact size, as their number is not known beforehand.
        MMAutoWorkBuffer<u16> indices(3 * kMaxL2Tris);
        MMAutoWorkBuffer<L2Vtx> vertices(kMaxL2Verts);
        MMAutoWorkBuffer<GRClippableEnv*> pieces(kL2ClipBufferBytes / 4);
        mpIndices = indices.data();
        mpVertices = vertices.data();

        GRClipShadowResults found =
            gpGraphicsMgrPtr->mClipMgr.ClipForProjectedShadows(pieces.Span(), mCaster.mpL2Planes);
        const u32 uiMeshes = ProjectInOctree(found.meshes);
        const u32 uiInstances = ProjectInOctreeInstances(found.instances);
        // Each list is cut to the pieces moved to its front, so that InitOctreeHandles ties the
        // cache only to environments that gave a triangle.
        found.meshes = found.meshes.first(uiMeshes);
        found.instances = found.instances.first(uiInstances);

        cache.FreeL2();
        // The projection stops short of the scratch lists' room.
        BUAssert(muiNbTris <= kMaxL2Tris && muiNbV <= kMaxL2Verts);
        if (muiNbTris > 0) {
            InitOctreeHandles(cache, found);
            // One block holds both arrays, vertices first because they need the stricter
            // alignment. A triangle takes three 16-bit indices, 6 bytes, so 10 triangles add 60
            // bytes after the vertices.
            const size_t uiVertexBytes = size_t{muiNbV} * sizeof(L2Vtx);
            cache.mL2Block.Allocate(static_cast<u32>(uiVertexBytes + muiNbTris * 6));
            cache.mpL2VData = reinterpret_cast<L2Vtx*>(cache.mL2Block.data());
            cache.mpL2IData = reinterpret_cast<u16*>(cache.mL2Block.data() + uiVertexBytes);
            std::memcpy(cache.mpL2VData, mpVertices, uiVertexBytes);
            std::memcpy(cache.mpL2IData, mpIndices, muiNbTris * 6);
            cache.muiL2NbTris = muiNbTris;
            cache.muiL2NbV = muiNbV;
        } else {
            // With no triangles the cache depends on no environment. It is still marked valid
            // below, so that empty surroundings are not searched again each frame.
            InitOctreeHandles(cache, {});
        }
        cache.muiCacheState |= GRProjShadowCache::kCacheState_L2Valid;
    }

    void BuildL1(GRProjShadowCache& cache)
    {
        MMAutoWorkBuffer<u16> indices(3 * kMaxL1Tris);
        MMAutoWorkBuffer<L1Vtx> vertices(kMaxL1Verts);
        ProjectInCache(cache, indices.data(), vertices.data());
        BUAssert(muiNbTris <= kMaxL1Tris && muiNbV <= kMaxL1Verts);
        cache.muiL1NbTris = muiNbTris;
        cache.muiL1NbV = muiNbV;
        // The old block and pointers are left as they are; a triangle count of zero is what tells
        // the drawing to leave them alone.
        if (muiNbTris == 0)
            return;

        const u32 uiVertexBytes = muiNbV * sizeof(L1Vtx);
        const u32 uiNeeded = uiVertexBytes + muiNbTris * 6;
        // The block grows but is not shrunk here: after a build of 900 bytes, one of 600 uses the
        // same block.
        if (uiNeeded > cache.muiCurL1Size) {
            cache.mL1Block.Allocate(uiNeeded);
            cache.muiCurL1Size = uiNeeded;
        }
        // The pointers are set again even when the block was kept, since the indices start after
        // the vertices and move with their number.
        cache.mpL1VData = reinterpret_cast<L1Vtx*>(cache.mL1Block.data());
        cache.mpL1IData = reinterpret_cast<u16*>(cache.mL1Block.data() + uiVertexBytes);
        std::memcpy(cache.mpL1VData, vertices.data(), uiVertexBytes);
        std::memcpy(cache.mpL1IData, indices.data(), muiNbTris * 6);
    }

private:
    /// Keeps, at the front of the list, the meshes that gave a triangle; returns their count.
    u32 ProjectInOctree(std::span<GRClippableEnv*> meshes)
    {
        u32 uiKept = 0;
        for (GRClippableEnv* pPiece : meshes) {
            const auto& prim = static_cast<const GROctreePrim&>(*pPiece);
            if (IsBoxOutside(prim.bBox, mCaster.mpL2Planes))
                continue;
            // Compacting in place is sound because uiKept never passes the piece being read, so a
            // write lands only on an entry already visited.
            if (AddMesh(prim, nullptr))
                meshes[uiKept++] = pPiece;
        }
        return uiKept;
    }

    u32 ProjectInOctreeInstances(std::span<GRClippableEnv*> instances)
    {
        u32 uiKept = 0;
        for (GRClippableEnv* pPiece : instances) {
            const auto& instance = static_cast<const GROctreeObjInstance&>(*pPiece);
            if (IsBoxOutside(instance.aabb, mCaster.mpL2Planes))
                continue;
            bool bGave = false;
            // The |= calls AddMesh for each mesh even after one has given a triangle; a
            // short-circuiting || would skip the rest. Only the first level of detail is
            // projected, whatever level is on screen.
            for (const GROctreeObjMesh& mesh : instance.pObj->pLODs[0].pMeshes)
                bGave |= AddMesh(mesh, &instance.transform);
            if (bGave)
                instances[uiKept++] = pPiece;
        }
        return uiKept;
    }

    [[nodiscard]] static bool TakesShadows(const GROctreeObjMesh& mesh)
    {
        return mesh.pMaterialInfo->IsEnabled() &&
               !(mesh.pMaterialInfo->pMaterial->muiFlags & kMaterialFlag_TakesNoShadow) &&
               !(mesh.uiFlags & kOctreeMeshFlag_NoProjection);
    }

    /// Whether the mesh gave a triangle.
    bool AddMesh(const GROctreeObjMesh& mesh, const BUMatrix* pWorld)
    {
        // A mesh of 16384 vertices or more is skipped whole, so the scratch copy below stays
        // bounded.
        if (!TakesShadows(mesh) || mesh.uiVertexCount >= kMaxL2Verts)
            return false;
        const bool bTwoSided = mesh.pMaterialInfo->pMaterial->muiFlags & kMaterialFlag_TwoSided;
        const bool bBothFaces = mesh.IsTransparent();

        // The vertices are made anew for each mesh, with their marks at kNotEmitted. Triangles of
        // one mesh therefore share vertices in the L2 list, and those of different meshes do not.
        MMAutoWorkBuffer<L2Vtx> vertices(mesh.uiVertexCount);
        TransformVertices(mesh, pWorld, vertices.data());
        const u32 uiTrisBefore = muiNbTris;
        GRDisplayListReader(mesh.displayList, mesh.iVertexFormat)
            .ForEachTriangle([&](u32 uiP, u32 uiQ, u32 uiR) {
                // Walked as the GPU sees them; the tests take the corners the other way round.
                L2Vtx& a = vertices[uiP];
                L2Vtx& b = vertices[uiR];
                L2Vtx& c = vertices[uiQ];
                bool bFacesLight = false;
                // A rejected triangle answers true so that the walk goes on; false is kept for
                // full lists.
                if (!IsTriangleValid(a, b, c, bTwoSided, bFacesLight))
                    return true;
                if (!bTwoSided)
                    return AddL2Tri(a, b, c);
                // An opaque two-sided mesh gives one triangle, wound so that it faces the light:
                // as it is, or reversed by the next statement. A transparent one gives both
                // windings, which are two triangles on the same three vertices.
                if ((bBothFaces || bFacesLight) && !AddL2Tri(a, b, c))
                    return false;
                return !(bBothFaces || !bFacesLight) || AddL2Tri(c, b, a);
            });
        return muiNbTris > uiTrisBefore;
    }

    void TransformVertices(const GROctreeObjMesh& mesh, const BUMatrix* pWorld, L2Vtx* pOut) const
    {
        const BUMatrix& toTexture = mCaster.mL2InvViewToProjMat;
        const u32 uiStride = mesh.GetStride();
        for (u32 i = 0; i < mesh.uiVertexCount; ++i) {
            BUVector3 v = GRLoadPosition(mesh.pVertexBuffer + size_t{i} * uiStride);
            if (pWorld)
                v = pWorld->TransformPoint(v);
            const BUVector3 t = toTexture.TransformPoint(v);
            // Inside means 0 to 1 on all three axes here, so a vertex at (1.2, 0.5, -0.1) gets
            // kClipMaxX and kClipMinZ. The position stored is the one in world space; u and v
            // serve the facing test.
            pOut[i] = {.uiClipFlags = Below(t.x, kClipMinX) | Below(1.0f - t.x, kClipMaxX) |
                                      Below(t.y, kClipMinY) | Below(1.0f - t.y, kClipMaxY) |
                                      Below(t.z, kClipMinZ) | Below(1.0f - t.z, kClipMaxZ),
                       .uiL2Index = L2Vtx::kNotEmitted,
                       .uiL1Index = L2Vtx::kNotEmitted,
                       .coord = v,
                       .u = t.x,
                       .v = t.y};
        }
    }

    bool IsTriangleValid(const L2Vtx& a, const L2Vtx& b, const L2Vtx& c, bool bTwoSided,
                         bool& bFacesLight) const
    {
        // Only a side shared by all three corners rejects the triangle. With corners beyond MaxX,
        // MinZ and MaxX it is kept, since its middle may still cross the volume.
        if (a.uiClipFlags & b.uiClipFlags & c.uiClipFlags)
            return false;
        // Twice the signed area in texture space. Corners at (0,0), (0,1) and (1,0) give -1, which
        // faces the light.
        const float s = (b.u - a.u) * (c.v - b.v) - (c.u - b.u) * (b.v - a.v);
        bFacesLight = s <= -kfMinFacing;
        if (!bFacesLight && !bTwoSided)
            return false;
        const BUVector3 vNormal = Cross(a.coord - b.coord, a.coord - c.coord);
        const float fSqr = Dot(vNormal, vNormal);
        // The length test must come before the slope test, as a zero normal would pass the latter
        // with 0 >= 0. Multiplying the limit by the length saves normalizing the normal.
        return fSqr >= kfMinSqrNormal &&
               BUAbs(Dot(mvProjDir, vNormal)) >= kfMinSlope * std::sqrt(fSqr);
    }

    bool AddL2Tri(L2Vtx& a, L2Vtx& b, L2Vtx& c)
    {
        // Room for three new vertices is asked for even if some are shared: at 16381 vertices the
        // triangle still fits, at 16382 it is refused. Nothing has been written by then, so the
        // lists stay whole.
        if (muiNbV + 2 >= kMaxL2Verts || muiNbTris >= kMaxL2Tris)
            return false;
        u16* pOut = mpIndices + 3 * muiNbTris++;
        // Swapping the last two corners undoes the swap made in AddMesh, so the stored triangle
        // has the GPU's winding again. The reversed call with c, b, a comes out with the opposite
        // one.
        for (L2Vtx* pVertex : {&a, &c, &b}) {
            if (pVertex->uiL2Index == L2Vtx::kNotEmitted) {
                pVertex->uiL2Index = static_cast<u16>(muiNbV);
                mpVertices[muiNbV++] = *pVertex;
            }
            *pOut++ = pVertex->uiL2Index;
        }
        return true;
    }

    void ProjectInCache(GRProjShadowCache& cache, u16* pIndices, L1Vtx* pVertices)
    {
        mpIndices = pIndices;
        mpL1Vertices = pVertices;
        const std::span l2(cache.mpL2VData, cache.muiL2NbV);
        // This overwrites the clip flags stored in the L2 vertices with those of the narrow
        // volume, so it must run before the triangles are tested.
        UpdateClipping(l2);
        for (u32 t = 0; t < cache.muiL2NbTris; ++t) {
            const u16* pTri = cache.mpL2IData + 3 * t;
            L2Vtx& a = l2[pTri[0]];
            L2Vtx& b = l2[pTri[1]];
            L2Vtx& c = l2[pTri[2]];
            if (a.uiClipFlags & b.uiClipFlags & c.uiClipFlags)
                continue;
            // The test above has removed triangles with all corners before the near end, so one
            // that gets here with this bit has corners on both sides of it.
            const bool bCrossesNear = (a.uiClipFlags | b.uiClipFlags | c.uiClipFlags) & kClipMinZ;
            // Once the lists are full the remaining triangles are left out, and those already
            // added are still used.
            if (!(bCrossesNear ? AddL1PartBeyondNear(a, b, c) : AddL1Tri(a, b, c)))
                break;
        }
    }

    bool AddL1Tri(L2Vtx& a, L2Vtx& b, L2Vtx& c)
    {
        if (muiNbV + 2 >= kMaxL1Verts || muiNbTris >= kMaxL1Tris)
            return false;
        u16* pOut = mpIndices + 3 * muiNbTris++;
        for (L2Vtx* pVertex : {&a, &b, &c})
            *pOut++ = EmitL1(*pVertex);
        return true;
    }

    /// A triangle drawn whole would take the shadow all along it, as the drawing limits the
    /// shadow's depth only on its far side: a large face that reached from beyond the caster to
    /// between the caster and its light would be darkened where the light falls on it. So only
    /// the part on the far side of the volume's near end is kept, as one or two triangles.
    bool AddL1PartBeyondNear(L2Vtx& a, L2Vtx& b, L2Vtx& c)
    {
        struct Corner {
            L2Vtx* pKept; ///< None for a point where an edge crosses the near end.
            BUVector3 vCut;
        };
        // Cutting a triangle with one plane leaves at most four corners. With a alone beyond the
        // near end they are a and two cuts; with a and b beyond, they are a, b, the cut of bc and
        // the cut of ca.
        Corner polygon[4];
        u32 uiCorners = 0;
        L2Vtx* const pTriangle[3] = {&a, &b, &c};
        for (u32 i = 0; i < 3; ++i) {
            L2Vtx& p = *pTriangle[i];
            L2Vtx& q = *pTriangle[(i + 1) % 3];
            const bool bPBeyond = !(p.uiClipFlags & kClipMinZ);
            if (bPBeyond)
                polygon[uiCorners++] = {&p, kvZero};
            // Cut from the kept corner, so that the two triangles of an edge meet at one point.
            if (bPBeyond != !(q.uiClipFlags & kClipMinZ))
                polygon[uiCorners++] = {nullptr, bPBeyond ? CutAtNear(p, q) : CutAtNear(q, p)};
        }

        // The caller sends only triangles that cross the near end, so there are 3 or 4 corners and
        // this gives 1 or 2. With fewer corners the unsigned subtraction would wrap.
        const u32 uiTris = uiCorners - 2;
        if (muiNbV + uiCorners - 1 >= kMaxL1Verts || muiNbTris + uiTris > kMaxL1Tris)
            return false;
        u16 puiIndices[4];
        for (u32 i = 0; i < uiCorners; ++i) {
            if (polygon[i].pKept) {
                puiIndices[i] = EmitL1(*polygon[i].pKept);
            } else {
                puiIndices[i] = static_cast<u16>(muiNbV);
                mpL1Vertices[muiNbV++] = {polygon[i].vCut};
            }
        }
        for (u32 t = 0; t < uiTris; ++t) {
            u16* pOut = mpIndices + 3 * muiNbTris++;
            // A fan around the first corner, which keeps the winding: four corners give 0-1-2 and
            // 0-2-3.
            pOut[0] = puiIndices[0];
            pOut[1] = puiIndices[t + 1];
            pOut[2] = puiIndices[t + 2];
        }
        return true;
    }

    u16 EmitL1(L2Vtx& vertex)
    {
        // The mark lets triangles share a vertex. There is no room check here; the callers make it
        // before they write anything.
        if (vertex.uiL1Index == L2Vtx::kNotEmitted) {
            vertex.uiL1Index = static_cast<u16>(muiNbV);
            mpL1Vertices[muiNbV++] = {vertex.coord};
        }
        return vertex.uiL1Index;
    }

    /// Where the edge from a kept corner to one before the near end crosses it. Clip-space depth
    /// runs linearly along an edge, for a parallel projection and a perspective one alike.
    [[nodiscard]] BUVector3 CutAtNear(const L2Vtx& kept, const L2Vtx& before) const
    {
        const BUMatrix& clip = mCaster.mInvViewToProjMat;
        const float fKept = clip.Transform({kept.coord, 1.0f}).z;
        const float fBefore = clip.Transform({before.coord, 1.0f}).z;
        const float fSpan = fKept - fBefore;
        // Depth is zero at the near end, so depths of 3 and -1 give 3 / 4, a cut three quarters of
        // the way from the kept corner. The fallback of 0 avoids dividing by zero when both depths
        // are zero, and yields the kept corner.
        const float fT = fSpan > 0.0f ? fKept / fSpan : 0.0f;
        return kept.coord + (before.coord - kept.coord) * fT;
    }

    /// Against the narrow volume, in its clip space.
    void UpdateClipping(std::span<L2Vtx> vertices) const
    {
        const BUMatrix& clip = mCaster.mInvViewToProjMat;
        for (L2Vtx& vertex : vertices) {
            const BUVector4 p = clip.Transform({vertex.coord, 1.0f});
            // Comparing with w instead of dividing by it also works for points behind a
            // perspective caster, where w is not positive. For x = 3 and w = 2, w - x is -1 and
            // sets kClipMaxX.
            vertex.uiClipFlags = Below(p.w - p.x, kClipMaxX) | Below(p.w + p.x, kClipMinX) |
                                 Below(p.w - p.y, kClipMaxY) | Below(p.w + p.y, kClipMinY) |
                                 Below(p.z, kClipMinZ) | Below(p.w - p.z, kClipMaxZ);
            // An L2 level outlives many L1 builds. Without this reset, a vertex would keep its
            // index from the build before and point into the wrong place of the new list.
            vertex.uiL1Index = L2Vtx::kNotEmitted;
        }
    }

    /// The environments that gave triangles, each once. Their scratch field is the main thread's.
    static void InitOctreeHandles(GRProjShadowCache& cache, const GRClipShadowResults& pieces)
    {
        BUAssert(GEEngineMgr::IsOnMainThread());
        const size_t uiPieces = pieces.meshes.size() + pieces.instances.size();
        if (uiPieces == 0) {
            cache.mpOctreeHandles.Destroy();
            cache.muiOctreeCount = 0;
            return;
        }

        // As many as there are pieces at most, so no count of environments overflows the list.
        MMAutoWorkBuffer<GROctree*> octrees(static_cast<u32>(uiPieces));
        u32 uiCount = 0;
        for (const auto list : {pieces.meshes, pieces.instances}) {
            for (const GRClippableEnv* pPiece : list) {
                GROctree& octree = OwnerOf(*pPiece);
                // The all-ones value means not listed yet, which finds duplicates without a
                // search. It has to be put back below, or the next build would take these
                // environments for listed and miss them.
                if (octree.muiUniqueIdx == 0xFFFFFFFF) {
                    octree.muiUniqueIdx = uiCount;
                    octrees[uiCount++] = &octree;
                }
            }
        }

        // Rounding up to four saves allocations when the number changes a little: 5 and 7
        // environments both use 8 slots. The spare slots are not filled, so readers must stop at
        // muiOctreeCount.
        const u32 uiRounded = (uiCount + 3) & ~3u;
        if (cache.mpOctreeHandles.GetCount() != uiRounded)
            cache.mpOctreeHandles.Allocate(uiRounded);
        for (u32 i = 0; i < uiCount; ++i) {
            cache.mpOctreeHandles[i] = octrees[i]->mHandle;
            octrees[i]->muiUniqueIdx = 0xFFFFFFFF;
        }
        cache.muiOctreeCount = static_cast<u16>(BUMin(uiCount, 0xFFFFu));
        // VerifyCache compares this with the current number, and looks the handles up only when
        // they differ.
        cache.muiOctreeUnregisterCount =
            static_cast<u16>(gpGraphicsMgrPtr->muiOctreeUnregisterCount);
    }

    const GRProjShadowCasterInfos& mCaster;
    BUVector3 mvProjDir;
    u16* mpIndices = nullptr;
    L2Vtx* mpVertices = nullptr;
    L1Vtx* mpL1Vertices = nullptr;
    u32 muiNbTris = 0;
    u32 muiNbV = 0;
};

void GRProjShadowsMgrImp::GenerateCache(GRProjShadowCache& cache, GRProjShadowCasterInfos& caster)
{
    // This also covers a cache whose L2 was given up for its age: nothing is rebuilt while its L1
    // holds.
    if (cache.IsL1Valid())
        return;
    if (!cache.IsL2Valid())
        CacheBuilder(caster).BuildL2(cache);
    // A second builder is made because the counters of the first still hold the L2 totals.
    if (cache.muiL2NbV > 0)
        CacheBuilder(caster).BuildL1(cache);
    cache.muiCacheState |= GRProjShadowCache::kCacheState_L1Valid;
}
