#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Math/BUDynBoundingVolumeTree.h"
#include "BaseUtils/Math/BUFrame.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/Wind/PSWindMgr.h"
#include "Engine/Physic/World/PSCollisionWorld.h"
#include "Engine/Physic/World/PSIslandMgr.h"

class PSBroadPhaseMgr;
class PSCollisionMap;
class PSManifoldMgr;
class PSNarrowPhaseMgrBC;
struct PSGetPrimInVolume;
struct PSGetPrimitivesFromViewRequest;

enum PSPhysicMgrFlags_e : u32 {
    kPhysicMgrFlag_Updating = 0x1,
    kPhysicMgrFlag_Paused = 0x2,
    kPhysicMgrFlag_MaterialEnabled = 0x4,   ///< Since the last step.
    kPhysicMgrFlag_MaterialDisabled = 0x18, ///< Since the last step.
    kPhysicMgrFlag_TypesLost = 0x8,         ///< The half of that which wakes the bodies concerned.
    kPhysicMgrFlag_CachesOutdated = 0x10,   ///< The half that empties their caches.
    kPhysicMgrFlag_SoftBodiesPaused = 0x40,
    kPhysicMgrFlag_DetectingCollisions = 0x80,
    kPhysicMgrFlag_SlowMotion = 0x100,
    kPhysicMgrFlag_MaterialsChanged = 0x200, ///< Some carry a change mark that is to be cleared.
    kPhysicMgrFlag_FixedStep = 0x400,
};
API_FLAG_OPERATORS(PSPhysicMgrFlags_e)

/// A cache of the environment that the logic has asked for, and names by its handle.
struct PSColPrimCacheRequest : BUListNode<PSColPrimCacheRequest> {
    [[nodiscard]] u32 GetKey() const { return muiCacheRequestUID; }

    PSColPrimCache mColPrimCache;
    u32 muiCacheRequestUID = 0;
};

/// Owns the simulation and the active collision maps, and turns each frame's time into steps.
/// Owned by the engine root. It steps on the main thread under mBroadPhaseCS; code that touches
/// bodies from another thread takes that lock, and so never sees half a step.
///
/// Steps and queries run logic while they walk the world. Whatever that logic registers,
/// unregisters or destroys through this class waits until the walk is over.
class PSPhysicMgr {
public:
    PSPhysicMgr();
    ~PSPhysicMgr();

    void Init() { mCollisionWorld.Init(); }

    /// Takes the frame's time in seconds, with the engine's time scale in it.
    void Update(float fDeltaT);

    /// Also sets how many steps one update may take: about a tenth of a second's worth.
    void SetFixedTimeStep(float fStep);

    /// True while Update runs, and so for logic that the update itself calls.
    [[nodiscard]] bool IsUpdating() const { return muiFlags & kPhysicMgrFlag_Updating; }

    [[nodiscard]] bool AreSoftBodiesPaused() const
    {
        return muiFlags & (kPhysicMgrFlag_SoftBodiesPaused | kPhysicMgrFlag_SlowMotion);
    }

    // Collidables, from any thread. One takes part from the next update on, or never if the broad
    // phase is full.

    void Register(PSCollidable* pCollidable, bool bExecutePrecalc);
    void Unregister(PSCollidable* pCollidable);

    /// Not yet attached to a body. Null for an unknown kind.
    [[nodiscard]] static PSModule* CreateModule(PSModuleTypes_e type);

    // In place of `delete`, for what the simulation may know. They accept null.

    void Destroy(PSCollidable* pCollidable);
    void Destroy(PSConstraint* pJoint);
    void Destroy(PSModule* pModule);

    [[nodiscard]] bool IsBeingWalked() const { return muiWalkDepth != 0; }

    // The environment. Main thread only, between updates.

    void Register(PSCollisionMap* pMap);
    void Unregister(PSCollisionMap* pMap);

    /// Gathers from all registered maps, and gives the numbers written.
    void GetPrimitivesInSphere(const PSGetPrimInVolume& in, u32& uiNbTriangles,
                               u32& uiNbEnvColPrims, u32& uiNbInstances);

    /// Gathers what a camera sees, as far as there is room. The caller sets the request's mask,
    /// outputs and capacities, and gets its counts. Returns whether there was any triangle.
    bool GetEnvPrimitiveFromView(const BUMatrix& view, const BUMatrix& projection,
                                 PSGetPrimitivesFromViewRequest& request);

    // The logic's own caches. A handle is never 0 and never used again.

    [[nodiscard]] u32 CreateColPrimCacheRequest();
    [[nodiscard]] PSColPrimCacheRequest* GetColPrimCacheRequest(u32 uiHandle) const;
    void DestroyColPrimCacheRequest(u32 uiHandle);

    /// Two unit vectors at right angles to a unit normal and to each other.
    static void PlaneSpace(const BUVector3& vNormal, BUVector3& vP, BUVector3& vQ);

    /// The frame of every primitive that hangs on no bone.
    BUFrame mRootFrame{BUMatrix::Identity(), BUMatrix::Identity()};
    PSCollisionWorld mCollisionWorld;
    BUOwned<PSBroadPhaseMgr> mpBroadPhaseMgr;
    BUOwned<PSManifoldMgr> mpManifoldMgr;
    BUOwned<PSNarrowPhaseMgrBC> mpNarrowPhaseMgr;
    PSIslandMgr mIslandMgr;

    /// The second body of every contact with the environment and every joint with the world.
    PSRigidBodyGO mEnvPhysic;
    PSWindMgr mWindMgr;
    BUList<PSCollisionMap> mMapsList;
    BUDynBoundingVolumeTree<PSCollisionMap> mDbvtMaps;

    float mfLastFrameDeltaT = 0.0f; ///< The length of the last update's steps.
    float mfLowerLimitY = -1000.0f; ///< A body that moves below this tells its owner.
    float mfFixedTimeStep = 0.0f;
    int miMaxPhysicStep = 1;
    u32 muiTotalPhysicSteps = 0;    ///< How many the current update means to take.
    u32 muiFrameCount = 0;          ///< All steps so far.
    u32 muiColMapDeletionCount = 0; ///< Counts maps that come as well: either outdates the caches.
    float mfRemainingTime = 0.0f;   ///< Not yet simulated.
    PSPhysicMgrFlags_e muiFlags = kPhysicMgrFlag_FixedStep;
    u32 muiCollisionFlagsModifiedLastFrame = 0; ///< The types that materials have lost.
    BUCriticalSection mBroadPhaseCS{"Physics"};

private:
    friend class PSScopedWalk;

    struct Change {
        void (*pApply)(PSPhysicMgr& physicMgr, void* pSubject);
        void* pSubject;
    };

    void RunSteps(float fScaledDeltaT);
    void ShowResults(float fDeltaT, float fScaledDeltaT);

    /// Makes a change now, or after the walk that is under way.
    void WhenSafe(Change change);
    void EndWalk();
    void RegisterNow(PSCollidable& collidable, bool bExecutePrecalc);
    void UnregisterNow(PSCollidable& collidable);

    u32 muiWalkDepth = 0;
    BUArray<Change> mDeferredChanges{32, 32};
    BUHash<PSColPrimCacheRequest> mColPrimCacheRequests{31};
    u32 muiNextColPrimCacheRequestsHandle = 1;
    BUCriticalSection mColPrimCacheRequestCS{"ColPrimCaches"};
};

inline PSPhysicMgr* gpPhysicMgrPtr = nullptr;

/// Keeps every collidable, pair, manifold, joint and module in place for its lifetime, whatever
/// logic runs meanwhile, and keeps other threads out. Walks may nest.
class PSScopedWalk {
public:
    PSScopedWalk() { ++gpPhysicMgrPtr->muiWalkDepth; }
    ~PSScopedWalk() { gpPhysicMgrPtr->EndWalk(); }

private:
    BUScopedLock<BUCriticalSection> mLock{gpPhysicMgrPtr->mBroadPhaseCS};
};
