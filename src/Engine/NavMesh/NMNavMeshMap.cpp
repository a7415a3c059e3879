/*
 * Finds navigation triangles by segment or by point, and answers lookups by index and CRC. A ray
 * search that may take any crossing first walks the triangles linked to a previous one, then turns
 * to the octree or, in FindNavMeshTriIdxFromRay, to the manager's search of all maps. Each octree
 * leaf has a list in mLeaves, whose triangles may belong to different meshes and are filtered by
 * IsInMesh. The distance bound is shared by the tests and shrinks with each hit, so a later hit
 * cannot be farther than an earlier one.
 */
#include "Engine/NavMesh/NMNavMeshMap.h"

#include "BaseUtils/Containers/BUInlineArray.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/NavMesh/NMNavMeshMgr.h"
#include "Engine/Physic/Collision/PSShape.h"

namespace {

/// Whether the segment crosses the triangle no farther than `fK`, which then becomes its fraction.
bool Crosses(const BUVector3& vStart, const BUVector3& vLine, const NMNavMeshTriInfos& tri,
             float& fK)
{
    const BUVector3* v = tri.pvPoints;
    // Only the second call is given fK, so a miss in the first leaves the bound as it was.
    return PSShape::IntersectLineTriangle(vStart, vLine, v[0], v[1], v[2]) &&
           PSShape::IntersectLineSegmentTriangle(vStart, vLine, v[0], v[1], v[2], fK);
}

bool IsInMesh(const NMNavOctreeInfo& item, u32 uiMesh)
{
    return uiMesh == kNavIndexNone || item.uiNavMeshIndex == uiMesh;
}

/// Looks for a crossing in a triangle and those a few steps from it.
struct NeighborSearch {
    static constexpr u32 kMaxSteps = 3;

    /// Where links are one-way, every step may lead to three new triangles.
    static constexpr u32 kMaxVisited = 1 + 3 + 9 + 27;

    u32 From(u32 uiTri, u32 uiStepsLeft)
    {
        visited.Append(uiTri);
        if (Crosses(vStart, vLine, mesh.triangles[uiTri], fK))
            return uiTri;
        if (uiStepsLeft == 0)
            return kNavIndexNone;

        // Depth first, so the first crossing met in link order wins, not the nearest. The loader
        // admits only indices of this mesh or values above kNavMaxLocalNeighbor, so what passes
        // the test below is in range for mesh.triangles.
        for (const u32 uiNeighbor : mesh.triangles[uiTri].puiNeighbors) {
            if (uiNeighbor > kNavMaxLocalNeighbor || visited.Contains(uiNeighbor))
                continue;
            if (const u32 uiFound = From(uiNeighbor, uiStepsLeft - 1); uiFound != kNavIndexNone)
                return uiFound;
        }
        return kNavIndexNone;
    }

    const NMNavMesh& mesh;
    const BUVector3& vStart;
    const BUVector3& vLine;
    float& fK;
    BUInlineArray<u32, kMaxVisited> visited = {};
};

} // namespace

const NMNavMesh* NMNavMeshMap::GetNavMesh(u32 uiMesh) const
{
    return uiMesh < GetNavMeshCount() ? &mNavMeshes[uiMesh] : nullptr;
}

const NMNavMeshTriInfos* NMNavMeshMap::GetTriangles(u32 uiMesh) const
{
    return uiMesh < GetNavMeshCount() ? mNavMeshes[uiMesh].triangles.data() : nullptr;
}

u32 NMNavMeshMap::GetTriCount(u32 uiMesh) const
{
    return uiMesh < GetNavMeshCount() ? static_cast<u32>(mNavMeshes[uiMesh].triangles.size()) : 0;
}

u32 NMNavMeshMap::FindNavMeshIndexFromCRC(u32 uiCRC, bool) const
{
    return mNavMeshCRCTable.FindID(uiCRC);
}

u32 NMNavMeshMap::FindGroupIndexFromCRC(u32 uiCRC) const
{
    return mGroupCRCTable.FindID(uiCRC);
}

BaseArgs* NMNavMeshMap::GetGroupData(u32 uiGroup) const
{
    const GLParamBlock* pBlock =
        uiGroup < mGroups.GetCount() ? mGroups[uiGroup].pParamBlock : nullptr;
    return pBlock ? pBlock->GetData() : nullptr;
}

u32 NMNavMeshMap::FindTriIdxNearPrevious(u32 uiMesh, const BUVector3& vStart,
                                         const BUVector3& vLine, u32 uiTriIndexPrev,
                                         float& fK) const
{
    // A mesh index out of range has a triangle count of 0, so this one test refuses it along with
    // a bad previous triangle.
    if (uiTriIndexPrev >= GetTriCount(uiMesh))
        return kNavIndexNone;
    NeighborSearch search{mNavMeshes[uiMesh], vStart, vLine, fK};
    return search.From(uiTriIndexPrev, NeighborSearch::kMaxSteps);
}

void NMNavMeshMap::FindTriIdxFromRay(u32 uiMesh, const BUVector3& vStart, const BUVector3& vLine,
                                     u32 uiTriIndexPrev, bool bNearest, float& fK,
                                     NMNavOctreeInfo& outInfo) const
{
    // On a miss uiNavMeshIndex still holds the mesh asked for, so uiPrimIndex alone tells whether
    // there was a hit.
    outInfo = {uiMesh, bNearest
                           ? kNavIndexNone
                           : FindTriIdxNearPrevious(uiMesh, vStart, vLine, uiTriIndexPrev, fK)};
    if (outInfo.uiPrimIndex != kNavIndexNone)
        return;

    mOctree.CastRay(vStart, vLine, fK, !bNearest, [&](const PSOctreeNode& leaf) {
        for (const NMNavOctreeInfo& item : mLeaves[leaf.uiIndex]) {
            // Each hit lowers fK, so when the nearest is wanted the scan goes on and a farther
            // triangle no longer passes.
            if (IsInMesh(item, uiMesh) && Crosses(vStart, vLine, GetTriangle(item), fK)) {
                outInfo = item;
                if (!bNearest)
                    break;
            }
        }
        return outInfo.uiPrimIndex != kNavIndexNone;
    });
}

u32 NMNavMeshMap::FindNavMeshTriIdxFromRay(u32 uiMesh, const BUVector3& vStart,
                                           const BUVector3& vLine, u32 uiTriIndexPrev,
                                           bool bNearest, EnvironmentHandle& hOutEnv,
                                           u32& uiOutMesh) const
{
    if (uiMesh >= GetNavMeshCount())
        return kNavIndexNone;

    float fK = 1.0f;
    const u32 uiTri = bNearest ? kNavIndexNone
                               : FindTriIdxNearPrevious(uiMesh, vStart, vLine, uiTriIndexPrev, fK);
    // The fallback may answer from another map, so the index it returns means something only
    // together with hOutEnv and uiOutMesh.
    if (uiTri == kNavIndexNone)
        return guiNavMeshMgrBuf.FindNearestTriIdxFromRay(vStart, vStart + vLine, hOutEnv,
                                                         uiOutMesh);
    hOutEnv = mhEnvHandle;
    uiOutMesh = uiMesh;
    return uiTri;
}

void NMNavMeshMap::FindNearestTriIdxFromPoint(u32 uiMesh, const BUVector3& vPoint,
                                              float& fMaxDistance, NMNavOctreeInfo& outInfo) const
{
    outInfo = {uiMesh, kNavIndexNone};
    float fBest = BUSqr(fMaxDistance);
    // Clamping gives the point of the box closest to vPoint. For a box from 0 to 2 on each axis
    // and the point (5, 1, 1) that is (2, 1, 1), at a squared distance of 9, so a bound of 2
    // (squared 4) passes the box over.
    const auto CouldBeNearer = [&](const BUBox& box) {
        return SqrDistance(vPoint, Clamped(vPoint, box.GetMin(), box.GetMax())) <= fBest;
    };
    mOctree.ForEachLeaf(CouldBeNearer, [&](const PSOctreeNode& leaf) {
        for (const NMNavOctreeInfo& item : mLeaves[leaf.uiIndex]) {
            const float fSqrDistance = SqrDistance(vPoint, GetTriangle(item).vCenter);
            if (IsInMesh(item, uiMesh) && fSqrDistance < fBest) {
                fBest = fSqrDistance;
                outInfo = item;
            }
        }
    });
    // Without a hit the caller's distance stays as it was.
    if (outInfo.uiPrimIndex != kNavIndexNone)
        fMaxDistance = BUFastSqrtf(fBest);
}
