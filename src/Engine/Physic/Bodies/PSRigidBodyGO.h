#pragma once

#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/PSCollidable.h"

class BUStream;
class LDChunk;

/// The body of a game object, which owns it. It keeps two transforms with the same axes:
/// mTransform stands at the centre of mass and is integrated, mGOTransform stands at the model's
/// origin and is handed to the object.
///
/// Loaded on the loading thread, and the main thread's from its registration on.
class PSRigidBodyGO final : public PSRigidBody, public PSCollidable {
public:
    BU_POOLED(PSRigidBodyGO, 16, 256, 16, kMemoryHeap_Main);

    PSRigidBodyGO();

    /// Reads an object's physics chunk, and gives back the distance that is the object's business.
    /// See docs/formats/bodies.md.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream, float& fDistanceToDeactivate);

    /// Works out the mass and takes the owner's place, once the model is built and the owner
    /// stands.
    void FinalizeLoad();

    void Copy(PSCollidable* pDest) override;

    // Between the body and its object.

    void ResetFromOwner() override;
    void ResetPositions();

    /// With `bResetPrevious` the turn is not interpolated.
    void ResetRotations(bool bResetPrevious);
    void StorePreviousTransform();
    void ConvertTransformToQuaternion() { mGORotation = GetRotation(mGOTransform); }

    /// Derives mTransform and its inverse from mGOTransform.
    void CalculateTransform();
    void RigidBodyPrecalcData() override;

    /// Integrates mTransform, and derives mGOTransform from it.
    void RigidBodyUpdateTransform(float fDeltaT);
    void UpdateFrame(float fRatio, float fDeltaT) override;

    /// Puts the owner there, and brings its children's bodies along.
    void PlaceOwner(const BUMatrix& transform);
    void PostSynchroTransform();

    /// To be called after the owner's bones have been animated.
    void UpdateMovedColPrims();

    // As a rigid body.

    void OverrideActivationState(PSActivationState_e state) override;
    [[nodiscard]] bool IsRigidBodyRegistered() const override { return IsRegistered(); }
    [[nodiscard]] PSBroadPhaseHandle* GetRigidBodyBroadPhaseHandle() override
    {
        return mpBroadPhaseHandle;
    }
    void Translate(const BUVector3& vOffset) override;
    void FetchCenterOfMass(BUVector3& vWorld, BUVector3& vLocal) override
    {
        FetchCenterOfMassFromColModel(vWorld, vLocal);
    }
    void CalculateInertiaTensor() override { CalculateInertiaFromColModel(); }
    [[nodiscard]] bool IsKeyPhysics() const override
    {
        return mColModel.IsPrimActive(muiKeyCollisionPrimitiveID);
    }

    // As a collidable.

    [[nodiscard]] PSPhysicFlags_e GetPhysicFlags() const override { return muiFlags; }
    void RemovePhysicFlags(PSPhysicFlags_e uiFlags) override;
    void RemoveFlagsSafe(PSPhysicFlags_e uiFlags) override { muiFlags &= ~uiFlags; }
    void RemoveBodyFlags(u32 uiFlags) override { muiBodyFlags &= ~uiFlags; }
    void SetSolverBodyId(int iId) override { miSolverBodyId = iId; }
    [[nodiscard]] bool HasInfiniteMass() const override { return IsRigidBodyStatic(); }
    [[nodiscard]] bool IsStatic() const override { return IsRigidBodyStatic(); }

    [[nodiscard]] u64 GetCollisionType() const override
    {
        return mColModel.muiMergedCollisionFlagsType;
    }
    [[nodiscard]] u64 GetCollideFlagsObj() const override
    {
        return mColModel.muiMergedCollisionFlagsCollideObj;
    }
    [[nodiscard]] u64 GetCollideFlagsEnv() const override
    {
        return mColModel.muiMergedCollisionFlagsCollideEnv;
    }
    void GetAabb(BUVector3& vMin, BUVector3& vMax) override;
    void GetAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) override
    {
        mColModel.GetAabb(transform, vMin, vMax);
    }

    [[nodiscard]] bool IsActive() const override { return IsAwake(); }
    [[nodiscard]] PSActivationState_e GetActivationState() const override
    {
        return mActivationState;
    }
    void SetActivationState(PSActivationState_e state, bool bResetTimer) override
    {
        ChangeActivationState(state, bResetTimer);
    }
    void UpdateActivationState(float fDeltaT, float fTimeScale) override;

    void CollisionMapHasChanged(u32 uiMgrFlags, u64 uiChangedTypes) override;
    void PrecalcData() override { RigidBodyPrecalcData(); }
    void StoreInitPosition() override;
    void ApplyAndIntegrateForces(float fDeltaT, float fTimeScale) override
    {
        RigidBodyApplyAndIntegrateForces(fDeltaT, fTimeScale);
    }
    void AdjustVelocitiesFromTimescale(float fTimeScale) override;
    void ResetForces() override { mForce = mTorque = kvZero; }
    void UpdateTransform(float fDeltaT) override { RigidBodyUpdateTransform(fDeltaT); }
    void ResetVelocitiesFromTimescale(float fTimeScale) override;
    void ResetMovedPrimitives() override { RigidBodyResetMovedPrimitives(); }
    void StoreEndOfPhysicData() override { RigidBodyStoreEndOfPhysicData(); }

    void PreCollisionUpdate(float fDeltaT) override { RigidBodyPreCollisionUpdate(fDeltaT); }
    void PostCollisionUpdate(float fDeltaT) override { RigidBodyPostCollisionUpdate(fDeltaT); }
    void FinalCollisionUpdate(float fDeltaT) override { RigidBodyFinalCollisionUpdate(fDeltaT); }
    [[nodiscard]] bool HasActivePreModule() const override { return Runs(kModulePhase_Pre); }
    [[nodiscard]] bool HasActiveUpdateModule() const override { return Runs(kModulePhase_Update); }
    [[nodiscard]] bool HasActivePostModule() const override { return Runs(kModulePhase_Post); }
    [[nodiscard]] bool HasActiveFinalModule() const override { return Runs(kModulePhase_Final); }

    BUMatrix mGOTransform{true};
    BUQuaternion mGORotation = BUQuaternion::Identity();
    BUVector3 mOldGOPosition{0.0f}; ///< GetPivot as it was before the last step.
    BUQuaternion mOldGORotation = BUQuaternion::Identity();
    BUSpinLock miLocked; ///< Held while the owner handles a contact message; never by the logic.

private:
    [[nodiscard]] bool Runs(PSModulePhases_e phase) const { return mpActiveModules[phase]; }
    [[nodiscard]] bool LoadCollision(BUByteReader&& in);
    [[nodiscard]] BUVector3 CalculateKeyPosition() override;

    /// The point that moves in a straight line between two steps.
    [[nodiscard]] const BUVector3& GetPivot() const
    {
        return (muiFlags & kPhysicFlag_Rotates ? mTransform : mGOTransform).Trans();
    }
};
