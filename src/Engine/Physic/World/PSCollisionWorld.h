#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUMathFwd.h"
#include "BaseUtils/Multithread/BUSpinLock.h"

class PSCollidable;
class PSConstraint;
class PSConstraintSolver;
class PSRigidBody;
class PSRigidBodyGO;
class PSSoftBody;
struct PSBroadPhaseHandle;
struct PSObjPrimitiveInfo;

struct PSCollidableWaitingToBeRegistered {
    PSBroadPhaseHandle* mpBroadPhaseHandle;
    bool mbExecutePrecalc;
};

/// Asks the next step to check a primitive's contacts against its new flags and masks.
struct PSManifoldRefreshQuery : BUListNode<PSManifoldRefreshQuery> {
    BU_POOLED(PSManifoldRefreshQuery, 16, 32, 32, kMemoryHeap_Main);

    [[nodiscard]] u32 GetKey() const { return muiUniqueKey; }

    u32 muiUniqueKey;
    PSBroadPhaseHandle* mpBroadPhaseHandle;
    u32 muiPrimId;
    const PSObjPrimitiveInfo* mpColPrim;
};

enum PSIslandState_e : u8 {
    kIslandState_Awake = 1,
    kIslandState_Asleep = 2,
};

/// Holds all that is simulated, picks what takes part in each frame, and steps that.
/// Owned by the physics manager, and used under its lock; its own locks come after that one.
class PSCollisionWorldBC {
public:
    PSCollisionWorldBC();
    ~PSCollisionWorldBC();

    void Init();
    [[nodiscard]] PSConstraintSolver& GetConstraintSolver() { return *mpConstraintSolver; }

    // A frame: these in order, with any number of steps.

    void SetupInternalArrays();
    void UpdateSingleStep(float fDeltaT);
    /// Either this, which also remembers where the steps left each collidable, or the other two.
    void SynchronizeFixGameObjectTransform(float fRatio, float fDeltaT);
    void SynchronizeVariableGameObjectTransform();
    void EndOfPhysicData();
    void UpdateSoftBodyQuick(float fScaledDeltaT);
    void DrawSoftBodies();
    void FreeInternalArrays();

    // Collidables come and go through the physics manager.

    void AddWaitingCollidable(PSCollidableWaitingToBeRegistered entry);
    void RemoveCollidable(PSCollidable* pCollidable);
    void RemovePhysicFromCurrentArray(PSCollidable* pCollidable);

    /// Takes a joint over, until PSPhysicMgr::Destroy or the end of one of its bodies.
    void AddConstraint(PSConstraint* pJoint, bool bNoCollision);

    /// Hands a joint back. False, without touching it, for one that is not in the world.
    bool RemoveConstraint(PSConstraint* pJoint);
    void DeleteConstraintsOf(PSRigidBody* pBody);

    /// Ignores a null handle, and a primitive that is queued already.
    void QueueManifoldRefresh(PSBroadPhaseHandle* pHandle, u32 uiPrimId,
                              const PSObjPrimitiveInfo* pInfo);

    // What takes part in the current frame. The soft-body manager changes its list only under the
    // physics lock, so that lock guards the soft bodies' arrays as well.
    BUArray<PSCollidable*> mCollidablesArrays{64, 32}; ///< Objects' bodies, then ragdolls.
    BUArray<PSSoftBody*> mSoftBodyArrays{32, 16};
    BUArray<PSSoftBody*> mSoftBodyQuickArrays{32, 16};       ///< Updated once, after the steps.
    BUArray<PSRigidBodyGO*> mEnvPriorityPhysicsArray{32, 8}; ///< They count as environment.

    /// By island tag. In the work buffer for the length of an update.
    std::span<PSIslandState_e> mpIslandStates;

    BUArray<PSConstraint*> mConstraints{64, 16};

private:
    // Preparing a frame.

    void AddingNewHandlesToBroadPhaseMgr();
    bool CompleteRegistering(PSCollidable& collidable, bool bExecutePrecalc);
    BUArray<PSCollidable*>& GetMasterArray(const PSCollidable& collidable);
    void PrepareCollidables();
    void PrepareCollidable(PSCollidable& collidable);
    void PrepareSoftBodies();

    // The stages of a step.

    void ProcessQueuedManifoldRefresh();
    void PreCollisionStage(float fDeltaT);
    void DoCollisionDetection();
    void DoSelfCollisionDetection();
    static void CleanCollisionMap();
    void ProcessCollision(float fDeltaT);
    void PostCollisionStage(float fDeltaT);
    void SolveSoftBodies(float fDeltaT);

    void ListKeyPhysics(PSCollidable& collidable);

    /// Puts a body back if its key primitive has passed through the environment since `vFrom`.
    static void RestrainKeyPhysics(PSRigidBody& body, BUVector3 vFrom, bool bUseSmallThreshold);

    void RemoveCollidableWaitingForManifoldRefresh(PSCollidable* pCollidable);
    void DeleteRefreshQuery(PSManifoldRefreshQuery* pQuery);

    BUOwned<PSConstraintSolver> mpConstraintSolver;
    BUArray<PSRigidBody*> mKeyPhysics{64, 64}; ///< Those that are about to be restrained.

    BUArray<PSCollidable*> mMasterCollidableRBOArray{64, 32};
    BUArray<PSCollidable*> mMasterCollidablePrimGroupArray{64, 32};
    BUCriticalSection mMasterPhysicsArrayCS{"Collidables"};

    BUArray<PSCollidableWaitingToBeRegistered> mCollidablesWaitingForRegister{192, 64, true};
    BUCriticalSection mCSCollidableWFR{"WaitingCollidables"};

    BUHash<PSManifoldRefreshQuery> mHashManifoldRefresh{23};
    BUSpinLockRE mRefreshManifoldSpinLock;
};

using PSCollisionWorldImp = PSCollisionWorldBC;
class PSCollisionWorld final : public PSCollisionWorldImp {};
