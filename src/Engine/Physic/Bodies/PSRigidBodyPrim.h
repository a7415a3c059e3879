#pragma once

#include "API/APIFlags.h"
#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/Collision/PSColPrimCache.h"

class PSPrimGroup;

/// Both hold for a body and all that hang from it.
enum PSBodyPrimFlags_e : u16 {
    kBodyPrimFlag_Blocked = 0x1,  ///< The environment lies between it and its parent.
    kBodyPrimFlag_Detached = 0x2, ///< The joint to its parent is switched off.
};
API_FLAG_OPERATORS(PSBodyPrimFlags_e)

/// One limb of a ragdoll, which owns it: a body of one primitive, which hangs on a bone.
class PSRigidBodyPrim final : public PSRigidBody {
public:
    BU_POOLED(PSRigidBodyPrim, 16, 40, 20, kMemoryHeap_Main);

    PSRigidBodyPrim(PSPrimGroup* pGroup, u16 uiIndex)
        : PSRigidBody(kBodyType_RigidBodyPrim), mpGroupOwner(pGroup), muiPrimIndex(uiIndex)
    {
    }

    /// Derives mTransform and its inverse from the bone.
    void CalculateTransform();
    void RigidBodyPrecalcData() override;
    void ResetFromOwner() override { CalculateTransform(); }

    [[nodiscard]] bool IsRigidBodyRegistered() const override
    {
        return muiRigidBodyEntityFlags & kEntityFlag_Registered;
    }
    [[nodiscard]] PSBroadPhaseHandle* GetRigidBodyBroadPhaseHandle() override;
    void Translate(const BUVector3& vOffset) override { mTransform.Trans() += vOffset; }
    void FetchCenterOfMass(BUVector3& vWorld, BUVector3& vLocal) override;
    void CalculateInertiaTensor() override { CalculateInertiaFromColModel(); }
    [[nodiscard]] bool IsKeyPhysics() const override { return !IsBlocked(); }

    [[nodiscard]] bool IsBlocked() const { return muiPrimFlags & kBodyPrimFlag_Blocked; }
    [[nodiscard]] bool IsDetached() const { return muiPrimFlags & kBodyPrimFlag_Detached; }
    void RemovePrimFlags(PSBodyPrimFlags_e uiFlags) { muiPrimFlags &= ~uiFlags; }

    PSPrimGroup* mpGroupOwner;
    bool mbRoot = false;
    PSRigidBodyPrim* mpParent = nullptr;
    BUSmallArray<PSRigidBodyPrim*, 10, 2> mChilds;
    u16 muiPrimIndex; ///< In its group.
    PSBodyPrimFlags_e muiPrimFlags{};
    PSColPrimCache mSubColPrimCache;

private:
    [[nodiscard]] BUVector3 CalculateKeyPosition() override { return mTransform.Trans(); }
    [[nodiscard]] const BUMatrix& GetObjectTransform() const;
};
