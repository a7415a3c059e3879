#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Physic/Bodies/PSRigidBodyPrim.h"
#include "Engine/Physic/PSCollidable.h"

enum PSPrimGroupFlags_e : u32 {
    kPrimGroupFlag_SphereDirty = 0x1,
    kPrimGroupFlag_Blocked = 0x2,  ///< The environment lies between some body and its parent.
    kPrimGroupFlag_RaysCast = 0x4, ///< The first search for such bodies has been made.
};
API_FLAG_OPERATORS(PSPrimGroupFlags_e)

/// A ragdoll: a tree of bodies, each with one primitive on a bone, that the broad phase sees as
/// one. It collides them with each other, and notices when the environment comes between two.
/// Owned by its game object; main thread only.
///
/// The engine builds none. A subclass brings the bodies, and says how they are stepped.
class PSPrimGroup : public PSCollidable {
public:
    PSPrimGroup() : PSCollidable(kCollidableType_PrimGroup) {}
    ~PSPrimGroup() override { DeletePrims(); }

    [[nodiscard]] u32 GetNbPrims() const { return mppPrims.GetCount(); }

    [[nodiscard]] u64 GetCollisionType() const override { return muiMergedCollisionFlagsType; }
    [[nodiscard]] u64 GetCollideFlagsObj() const override
    {
        return muiMergedCollisionFlagsCollideObj;
    }
    [[nodiscard]] u64 GetCollideFlagsEnv() const override
    {
        return muiMergedCollisionFlagsCollideEnv;
    }

    /// Merges the attached bodies' spheres and masks, and refreshes the caches.
    void UpdateColModelBSphere();
    void UpdateColModelBSphereIfNeeded();
    void MarkBSphereDirty();
    void UpdatePrimSubCache();

    /// Collides the bodies that overlap and that no joint holds together.
    void DoPrimPrimCollision();

    /// Marks the bodies whose joints are pulled apart, and frees those that see their parent again.
    void HandleRagdollDeformation();
    void ResetEnvDeepestCollision();

    // Rays from bodies to their children. Those that return a result say whether any was blocked.

    void LaunchInitialEnvRaycasts();
    bool LaunchRaycastsWithChildren(PSRigidBodyPrim* pBody) { return CastToChildren(pBody, true); }

    /// These two cast only the rays that were blocked before.
    void UpdateEnvRaycasts();
    bool UpdatePrimEnvRaycast(PSRigidBodyPrim* pBody) { return CastToChildren(pBody, false); }

    static void AddFlagsPrimAndChildren(PSRigidBodyPrim* pBody, PSBodyPrimFlags_e uiFlags);
    static void RemoveFlagsPrimAndChildren(PSRigidBodyPrim* pBody, PSBodyPrimFlags_e uiFlags);

    /// Only for a group that is not registered.
    void DeletePrims();

    BUSmallArray<PSManifold*, 40, 8> mManifoldsBetweenPrims;
    PSPrimGroupFlags_e muiPrimGroupFlags{};
    BUHeapArray<PSRigidBodyPrim*> mppPrims; ///< Owned.
    u32 muiRootIndex = 0;
    u64 muiMergedCollisionFlagsType = 0;
    u64 muiMergedCollisionFlagsCollideObj = 0;
    u64 muiMergedCollisionFlagsCollideEnv = 0;

private:
    void UpdateManifoldsBetweenPrims();
    void RefreshCacheForRays();
    bool CastToChildren(PSRigidBodyPrim* pBody, bool bRetestAll);
    bool IsSightBlocked(const PSRigidBodyPrim& from, const PSRigidBodyPrim& to);

    BUCriticalSection mDirtyCS; ///< Guards kPrimGroupFlag_SphereDirty.
};
