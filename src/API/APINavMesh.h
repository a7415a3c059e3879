#pragma once

#include "API/APINavMeshTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUShapes.h"

struct BaseArgs;

// The walkable surfaces of the loaded packages. A search that finds nothing gives kNavIndexNone,
// which as the mesh to search stands for all of an environment's. A segment meets a triangle only
// from its front, and the distance to a triangle is that to its centre.
//
// FindTriIdxFromRay gives any triangle that the segment crosses, looking first around the previous
// one. FindNavMeshTriIdxFromRay does so too, but goes on in all environments, as the two entries
// after it do, and tells in which environment and mesh the triangle lies.
#define APINavMesh_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    ENTRY(FindNavMeshIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                              \
    ENTRY(FindGroupIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                                \
    ENTRY(GetGroupData, BaseArgs*(EnvironmentHandle, u32 uiGroup))                                 \
    ENTRY(FindTriIdxFromRay, u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vStart,           \
                                 const BUVector3& vEnd, u32 uiPreviousTri))                        \
    ENTRY(FindNearestTriIdxFromPoint,                                                              \
          u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vPos, float fMaxDistance))           \
    ENTRY(GetTriCount, u32(EnvironmentHandle, u32 uiMesh))                                         \
    ENTRY(GetTriangles, const NMNavMeshTriInfos*(EnvironmentHandle, u32 uiMesh))                   \
    ENTRY(FindNearestTriIdxFromRay,                                                                \
          u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vStart, const BUVector3& vEnd))      \
    ENTRY(GetNeighborRemoteEnvHandle, EnvironmentHandle(EnvironmentHandle, u32 uiIndex))           \
    ENTRY(FindNavMeshTriIdxFromRay,                                                                \
          u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vStart, const BUVector3& vEnd,       \
              u32 uiPreviousTri, EnvironmentHandle& hOutEnv, u32& uiOutMesh))                      \
    ENTRY(FindNavMeshNearestTriIdxFromPoint, u32(const BUVector3& vPos, float fMaxDistance,        \
                                                 EnvironmentHandle& hOutEnv, u32& uiOutMesh))      \
    ENTRY(FindNavMeshNearestTriIdxFromRay, u32(const BUVector3& vStart, const BUVector3& vEnd,     \
                                               EnvironmentHandle& hOutEnv, u32& uiOutMesh))        \
    ENTRY(GetNavMeshCount, u32(EnvironmentHandle))                                                 \
    ENTRY(GetNavMeshBBox, BUBox(EnvironmentHandle, u32 uiMesh))

API_DECLARE_TABLE(APINavMesh, 14);
