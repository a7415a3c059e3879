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
    /* The environment's navigation mesh of that name; kNavIndexNone if none. */                   \
    ENTRY(FindNavMeshIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                              \
    /* The environment's triangle group of that name; kNavIndexNone if none. */                    \
    ENTRY(FindGroupIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                                \
    /* A triangle group's parameter block; null if none. */                                        \
    ENTRY(GetGroupData, BaseArgs*(EnvironmentHandle, u32 uiGroup))                                 \
    /* A triangle of the mesh that the world segment crosses; kNavIndexNone if none. */            \
    ENTRY(FindTriIdxFromRay, u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vStart,           \
                                 const BUVector3& vEnd, u32 uiPreviousTri))                        \
    /* The mesh's triangle nearest a world point within that many metres; kNavIndexNone if none.   \
     */                                                                                            \
    ENTRY(FindNearestTriIdxFromPoint,                                                              \
          u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vPos, float fMaxDistance))           \
    /* How many triangles the mesh has; 0 for none. */                                             \
    ENTRY(GetTriCount, u32(EnvironmentHandle, u32 uiMesh))                                         \
    /* The mesh's triangles, owned by its environment; null for none. */                           \
    ENTRY(GetTriangles, const NMNavMeshTriInfos*(EnvironmentHandle, u32 uiMesh))                   \
    /* The triangle of the mesh that the world segment crosses first; kNavIndexNone if none. */    \
    ENTRY(FindNearestTriIdxFromRay,                                                                \
          u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vStart, const BUVector3& vEnd))      \
    /* The handle of another environment of the same package, by its index there; checks nothing.  \
     */                                                                                            \
    ENTRY(GetNeighborRemoteEnvHandle, EnvironmentHandle(EnvironmentHandle, u32 uiIndex))           \
    /* FindTriIdxFromRay going on into all environments; where it found the triangle goes to the   \
     * two outputs. */                                                                             \
    ENTRY(FindNavMeshTriIdxFromRay,                                                                \
          u32(EnvironmentHandle, u32 uiMesh, const BUVector3& vStart, const BUVector3& vEnd,       \
              u32 uiPreviousTri, EnvironmentHandle& hOutEnv, u32& uiOutMesh))                      \
    /* The triangle of any environment nearest a world point within that many metres, and where it \
     * lies. */                                                                                    \
    ENTRY(FindNavMeshNearestTriIdxFromPoint, u32(const BUVector3& vPos, float fMaxDistance,        \
                                                 EnvironmentHandle& hOutEnv, u32& uiOutMesh))      \
    /* The triangle of any environment that the world segment crosses first, and where it lies. */ \
    ENTRY(FindNavMeshNearestTriIdxFromRay, u32(const BUVector3& vStart, const BUVector3& vEnd,     \
                                               EnvironmentHandle& hOutEnv, u32& uiOutMesh))        \
    /* How many navigation meshes the environment has; 0 for a bad handle. */                      \
    ENTRY(GetNavMeshCount, u32(EnvironmentHandle))                                                 \
    /* A mesh's box in world space and metres; an empty box for none. */                           \
    ENTRY(GetNavMeshBBox, BUBox(EnvironmentHandle, u32 uiMesh))

API_DECLARE_TABLE(APINavMesh, 14);
