#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Math/BUDynBoundingVolumeTree.h"
#include "BaseUtils/Math/BUFrame.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"

class PSCollisionMap;
struct PSGetPrimInVolume;

enum PSPhysicMgrFlags_e : u32 {
    kPhysicMgrFlag_MaterialEnabled = 0x4,   ///< Since the last step.
    kPhysicMgrFlag_MaterialDisabled = 0x18, ///< Since the last step.
    kPhysicMgrFlag_TypesLost = 0x8,         ///< The half of that which wakes the bodies concerned.
    kPhysicMgrFlag_CachesOutdated = 0x10,   ///< The half that empties their caches.
    kPhysicMgrFlag_FixedStep = 0x400,
    kPhysicMgrFlag_MaterialsChanged = 0x200, ///< Some carry a change mark that is to be cleared.
};

/// Steps the collidables. It holds none yet, and no joints.
struct PSCollisionWorld {
    void RemovePhysicFromCurrentArray(PSCollidable*) {}
    void DeleteConstraintsOf(PSRigidBody*) {}

    BUArray<PSRigidBodyGO*> mEnvPriorityPhysicsArray;
};

/// Keeps the active collision maps. Owned by the engine root. It steps no bodies yet.
class PSPhysicMgr {
public:
    void Init() {}
    void Update(float) {}
    void Register(PSCollisionMap* pMap);
    void Unregister(PSCollisionMap* pMap);

    /// Gathers from all registered maps, and gives the numbers written.
    void GetPrimitivesInSphere(const PSGetPrimInVolume& in, u32& uiNbTriangles,
                               u32& uiNbEnvColPrims, u32& uiNbInstances);

    BUList<PSCollisionMap> mMapsList;
    BUDynBoundingVolumeTree<PSCollisionMap> mDbvtMaps;
    u32 muiColMapDeletionCount = 0; ///< Counts maps that come as well: either outdates the caches.
    u32 muiCollisionFlagsModifiedLastFrame = 0; ///< The types that materials have lost.
    u32 muiFlags = kPhysicMgrFlag_FixedStep;    ///< PSPhysicMgrFlags_e
    float mfLastFrameDeltaT = 0.0f;
    float mfLowerLimitY = -1000.0f;
    float mfFixedTimeStep = 1.0f / 60.0f;
    PSCollisionWorld mCollisionWorld;
    BUOwned<PSBroadPhaseMgr> mpBroadPhaseMgr = BUMakeOwned<PSBroadPhaseMgr>();
    BUOwned<PSManifoldMgr> mpManifoldMgr = BUMakeOwned<PSManifoldMgr>();
    PSRigidBodyGO mEnvPhysic;
    BUFrame mRootFrame{BUMatrix::Identity(), BUMatrix::Identity()};
};

inline PSPhysicMgr* gpPhysicMgrPtr = nullptr;
