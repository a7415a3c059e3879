#pragma once

#include "API/APIPhysicTypes.h"
#include "BaseUtils/Containers/BUSmallArray.h"
#include "Engine/Physic/Collision/PSColPrimCache.h"

class PSRigidBody;
struct PSBroadPhaseHandle;
struct PSPair;

enum CollidableType_e : s32 {
    kCollidableType_RigidBodyGO,
    kCollidableType_SoftBody,
    kCollidableType_PrimGroup,
    kCollidableType_Count,
};

inline constexpr u16 kIslandTagNone = 0xFFFF;

/// Anything that the broad phase sorts and the collision world steps: the body of an object, a
/// ragdoll or a soft body. Its virtual operations are the stages of a step. Main thread only once
/// it is registered; whoever owns it unregisters it before deleting it.
class PSCollidable {
public:
    explicit PSCollidable(CollidableType_e type) : miType(type) {}
    PSCollidable(const PSCollidable&) = delete;
    PSCollidable& operator=(const PSCollidable&) = delete;
    virtual ~PSCollidable();

    /// Copies the settings, but not the owner or the place in the world.
    virtual void Copy(PSCollidable* pDest);

    [[nodiscard]] virtual PSPhysicFlags_e GetPhysicFlags() const { return {}; }
    virtual void RemovePhysicFlags(PSPhysicFlags_e) {}
    virtual void StoreEndOfPhysicData() {}
    virtual void ResetMovedPrimitives() {}

    /// Shows the state that lies `fRatio` of the way from the last step but one to the last.
    virtual void UpdateFrame(float fRatio, float fDeltaT) = 0;
    virtual void ResetForces() = 0;
    virtual void UpdateTransform(float fDeltaT) = 0;
    [[nodiscard]] virtual bool HasInfiniteMass() const = 0;
    virtual void SetRegistered(bool bRegistered);
    virtual void SetSolverBodyId(int iId) = 0;
    [[nodiscard]] virtual u64 GetCollisionType() const = 0;
    [[nodiscard]] virtual u64 GetCollideFlagsObj() const = 0;
    [[nodiscard]] virtual u64 GetCollideFlagsEnv() const = 0;
    virtual void RemoveBodyFlags(u32) {}

    /// Clears physics flags and does nothing else.
    virtual void RemoveFlagsSafe(PSPhysicFlags_e) {}
    [[nodiscard]] virtual bool IsActive() const = 0;
    virtual void UpdateActivationState(float fDeltaT, float fTimeScale) = 0;
    virtual void SetActivationState(PSActivationState_e state, bool bResetTimer) = 0;
    [[nodiscard]] virtual PSActivationState_e GetActivationState() const = 0;
    virtual void AdjustVelocitiesFromTimescale(float) {}
    virtual void ResetVelocitiesFromTimescale(float) {}
    virtual void ApplyAndIntegrateForces(float /*fDeltaT*/, float /*fTimeScale*/) {}
    virtual void CollisionMapHasChanged(u32 /*uiMgrFlags*/, u64 /*uiChangedTypes*/) {}
    virtual void PrecalcData() {}
    virtual void StoreInitPosition() {}
    virtual void PreCollisionUpdate(float) {}
    virtual void PostCollisionUpdate(float) {}
    virtual void FinalCollisionUpdate(float) {}
    [[nodiscard]] virtual bool HasActivePreModule() const { return false; }
    [[nodiscard]] virtual bool HasActiveUpdateModule() const { return false; }
    [[nodiscard]] virtual bool HasActivePostModule() const { return false; }
    [[nodiscard]] virtual bool HasActiveFinalModule() const { return false; }
    [[nodiscard]] virtual bool IsStatic() const = 0;

    /// The world box for the broad phase.
    virtual void GetAabb(BUVector3& vMin, BUVector3& vMax) = 0;
    virtual void GetAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) = 0;

    [[nodiscard]] CollidableType_e GetType() const { return miType; }
    [[nodiscard]] GOGameObj* GetOwner() const { return mpOwner; }
    [[nodiscard]] bool IsRegistered() const { return muiEntityFlags & kEntityFlag_Registered; }

    /// An object's body has one, a ragdoll many and a soft body none.
    [[nodiscard]] u32 GetNbRigidBodies() const;
    [[nodiscard]] PSRigidBody& GetRigidBody(u32 uiIndex);

    template <class VisitFn>
    void ForEachRigidBody(VisitFn&& Visit)
    {
        for (u32 i = 0; i < GetNbRigidBodies(); ++i)
            Visit(GetRigidBody(i));
    }

    // The rigid bodies keep copies of these three, for code that holds only a body.

    void SetOwner(GOGameObj* pOwner);
    void AddEntityFlags(PSEntityFlags_e uiFlags);
    void RemoveEntityFlags(PSEntityFlags_e uiFlags);
    void SendEntityFlagsToRigidBody();
    void SetIslandTag(u16 uiTag);

    void SetBroadPhaseHandle(PSBroadPhaseHandle* pHandle) { mpBroadPhaseHandle = pHandle; }
    [[nodiscard]] PSBroadPhaseHandle* GetBroadPhaseHandle() const { return mpBroadPhaseHandle; }

    void ResetColPrimCache() { mColPrimCache.Reset(); }

    /// Brings the cache up to date first, except that a static body keeps what it has.
    PSColPrimCache& GetColPrimCache(bool bForce);

    GOGameObj* mpOwner = nullptr;
    CollidableType_e miType;
    PSEntityFlags_e muiEntityFlags{};
    u16 muiIslandTag = kIslandTagNone;
    PSBroadPhaseHandle* mpBroadPhaseHandle = nullptr;
    PSColPrimCache mColPrimCache;
    BUSphere mColModelBSphere{kvZero, 0.0f};

    /// While it sleeps farther than both from every camera, it is left out of the frame.
    float mfUpdateFrequencyVisibleDistance = kfFloatMax;
    float mfUpdateFrequencyHiddenDistance = kfFloatMax;
    float mfTimeScale = 1.0f;
    float mfCurrentFrameTimeScale = 0.0f;
    BUSmallArray<PSPair*, 8, 8> mObjPairReferences;
};
