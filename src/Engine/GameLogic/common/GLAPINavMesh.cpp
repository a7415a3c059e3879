/*
 * Answers the logic's questions about navigation meshes. An environment handle holds a package
 * part and an index: the package manager finds the package, the package finds the map by that
 * index, and the map answers for one mesh or group. A gap along this path gives kNavIndexNone,
 * zero, null or a default box, according to the return type. The two searches without an
 * environment go straight to the global navigation mesh manager, which also reports where the
 * triangle was found.
 */
#include "Engine/GameLogic/common/GLAPINavMesh.h"

#include "Engine/NavMesh/NMNavMeshMap.h"
#include "Engine/NavMesh/NMNavMeshMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

GL_DEFINE_API(APINavMesh);

namespace {

// Shared by the two ray searches that stay within one mesh; they differ only in the previous
// triangle and in bNearest.
u32 FindCrossing(EnvironmentHandle hEnv, u32 uiMesh, const BUVector3& vStart, const BUVector3& vEnd,
                 u32 uiPreviousTri, bool bNearest)
{
    float fK = 1.0f;
    // Without a map, the index returned is the one a newly built NMNavOctreeInfo holds.
    NMNavOctreeInfo found;
    // The map wants a start and a displacement, not two points: from (2,0,0) to (10,0,0) it gets
    // (8,0,0). The displacement is not normalised, so it carries the length of the segment. What
    // the search leaves in fK is dropped.
    if (const NMNavMeshMap* pMap = GLAPINavMesh::GetNavMeshMap(hEnv))
        pMap->FindTriIdxFromRay(uiMesh, vStart, vEnd - vStart, uiPreviousTri, bNearest, fK, found);
    return found.uiPrimIndex;
}

} // namespace

const NMNavMeshMap* GLAPINavMesh::GetNavMeshMap(EnvironmentHandle hEnv)
{
    // The whole handle selects the package; its index part then selects the environment inside it.
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetNavMeshMap(EnvironmentHandleGetIdx(hEnv)) : nullptr;
}

u32 GLAPINavMesh::FindNavMeshIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    // Mesh lookup by CRC and the mesh count are answered by the package, whereas groups and
    // triangles are answered by the map.
    return pPackage ? pPackage->FindNavMeshIndexFromCRC(EnvironmentHandleGetIdx(hEnv), uiCRC)
                    : kNavIndexNone;
}

u32 GLAPINavMesh::GetNavMeshCount(EnvironmentHandle hEnv)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetNavMeshCount(EnvironmentHandleGetIdx(hEnv)) : 0;
}

u32 GLAPINavMesh::FindGroupIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const NMNavMeshMap* pMap = GetNavMeshMap(hEnv);
    return pMap ? pMap->FindGroupIndexFromCRC(uiCRC) : kNavIndexNone;
}

BaseArgs* GLAPINavMesh::GetGroupData(EnvironmentHandle hEnv, u32 uiGroup)
{
    const NMNavMeshMap* pMap = GetNavMeshMap(hEnv);
    return pMap ? pMap->GetGroupData(uiGroup) : nullptr;
}

u32 GLAPINavMesh::GetTriCount(EnvironmentHandle hEnv, u32 uiMesh)
{
    const NMNavMeshMap* pMap = GetNavMeshMap(hEnv);
    return pMap ? pMap->GetTriCount(uiMesh) : 0;
}

const NMNavMeshTriInfos* GLAPINavMesh::GetTriangles(EnvironmentHandle hEnv, u32 uiMesh)
{
    const NMNavMeshMap* pMap = GetNavMeshMap(hEnv);
    return pMap ? pMap->GetTriangles(uiMesh) : nullptr;
}

BUBox GLAPINavMesh::GetNavMeshBBox(EnvironmentHandle hEnv, u32 uiMesh)
{
    const NMNavMeshMap* pMap = GetNavMeshMap(hEnv);
    // Either the map or the mesh can be missing, and both cases end in the default box below.
    const NMNavMesh* pMesh = pMap ? pMap->GetNavMesh(uiMesh) : nullptr;
    return pMesh ? pMesh->box : BUBox{};
}

EnvironmentHandle GLAPINavMesh::GetNeighborRemoteEnvHandle(EnvironmentHandle hEnv, u32 uiIndex)
{
    // Only builds a handle: it keeps the package part and replaces the index. From package 3,
    // environment 1, an index of 4 gives package 3, environment 4. Nothing checks here that this
    // environment exists, so the searches made with it may still find no map.
    return MakeEnvironmentHandle(EnvironmentHandleGetPak(hEnv), uiIndex);
}

u32 GLAPINavMesh::FindTriIdxFromRay(EnvironmentHandle hEnv, u32 uiMesh, const BUVector3& vStart,
                                    const BUVector3& vEnd, u32 uiPreviousTri)
{
    return FindCrossing(hEnv, uiMesh, vStart, vEnd, uiPreviousTri, false);
}

u32 GLAPINavMesh::FindNearestTriIdxFromRay(EnvironmentHandle hEnv, u32 uiMesh,
                                           const BUVector3& vStart, const BUVector3& vEnd)
{
    // This entry has no previous triangle to offer, hence kNavIndexNone.
    return FindCrossing(hEnv, uiMesh, vStart, vEnd, kNavIndexNone, true);
}

u32 GLAPINavMesh::FindNearestTriIdxFromPoint(EnvironmentHandle hEnv, u32 uiMesh,
                                             const BUVector3& vPos, float fMaxDistance)
{
    NMNavOctreeInfo found;
    if (const NMNavMeshMap* pMap = GetNavMeshMap(hEnv))
        pMap->FindNearestTriIdxFromPoint(uiMesh, vPos, fMaxDistance, found);
    return found.uiPrimIndex;
}

u32 GLAPINavMesh::FindNavMeshTriIdxFromRay(EnvironmentHandle hEnv, u32 uiMesh,
                                           const BUVector3& vStart, const BUVector3& vEnd,
                                           u32 uiPreviousTri, EnvironmentHandle& hOutEnv,
                                           u32& uiOutMesh)
{
    const NMNavMeshMap* pMap = GetNavMeshMap(hEnv);
    // Without a map, hOutEnv and uiOutMesh are not written, so check the returned index before
    // using them.
    return pMap ? pMap->FindNavMeshTriIdxFromRay(uiMesh, vStart, vEnd - vStart, uiPreviousTri,
                                                 false, hOutEnv, uiOutMesh)
                : kNavIndexNone;
}

u32 GLAPINavMesh::FindNavMeshNearestTriIdxFromPoint(const BUVector3& vPos, float fMaxDistance,
                                                    EnvironmentHandle& hOutEnv, u32& uiOutMesh)
{
    // The manager is a global object and not a pointer, so there is no null case and no package
    // lookup.
    return guiNavMeshMgrBuf.FindNearestTriIdxFromPoint(vPos, fMaxDistance, hOutEnv, uiOutMesh);
}

u32 GLAPINavMesh::FindNavMeshNearestTriIdxFromRay(const BUVector3& vStart, const BUVector3& vEnd,
                                                  EnvironmentHandle& hOutEnv, u32& uiOutMesh)
{
    // Takes the two end points as they are, unlike the map's ray searches, which take a
    // displacement.
    return guiNavMeshMgrBuf.FindNearestTriIdxFromRay(vStart, vEnd, hOutEnv, uiOutMesh);
}
