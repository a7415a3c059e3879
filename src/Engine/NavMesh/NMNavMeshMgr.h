#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Math/BUDynBoundingVolumeTree.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class NMNavMeshMap;

/// Knows the navigation maps of all loaded packages, which own them, and searches them together.
/// It lives as long as the program. Any thread: maps register as soon as they are loaded.
class NMNavMeshMgr {
public:
    void Init() {}

    /// A map without an octree is listed, but no search meets it.
    NMNavMeshMap* Register(NMNavMeshMap* pMap);
    void Unregister(NMNavMeshMap* pMap);

    // These give a triangle with its environment and mesh; all three are all ones if there is none.

    u32 FindNearestTriIdxFromPoint(const BUVector3& vPos, float fMaxDistance,
                                   EnvironmentHandle& hOutEnv, u32& uiOutMesh);
    u32 FindNearestTriIdxFromRay(const BUVector3& vStart, const BUVector3& vEnd,
                                 EnvironmentHandle& hOutEnv, u32& uiOutMesh);

private:
    BUCriticalSection mLock;
    BUList<NMNavMeshMap> mNMMapsList;
    BUDynBoundingVolumeTree<NMNavMeshMap> mDbvtNMMaps;
};

inline NMNavMeshMgr guiNavMeshMgrBuf;
