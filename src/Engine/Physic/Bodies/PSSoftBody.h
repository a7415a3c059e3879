#pragma once

#include "API/APIResourceTypes.h"
#include "API/APISoftBodyTypes.h"
#include "API/APIWindTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Bodies/PSBody.h"
#include "Engine/Physic/PSCollidable.h"
#include "Engine/Physic/SoftBody/SBRecords.h"

/// Particles joined by links. Owned by the soft-body manager and stepped by the collision world, on
/// the main thread.
///
/// A step predicts where the particles go, moves them a few times over to satisfy the anchors, the
/// collisions and the links, and takes their velocities from how far they came. Rigid bodies push
/// it and feel nothing; it passes through the environment and through other soft bodies.
class PSSoftBody : public PSBody, public PSCollidable {
public:
    BU_POOLED(PSSoftBody, 16, 8, 4, kMemoryHeap_Main);

    static constexpr u32 kMaxParticles = 0xFFFF;
    static constexpr s32 kNoWeb = -1;

    PSSoftBody(SBCreationFlags_e uiCreationFlags, SBSpringSystemTypes_e type);
    ~PSSoftBody() override;

    [[nodiscard]] bool IsQuick() const { return muiCreationFlags & kSBCreationFlag_Quick; }

    // Building, in this order.

    /// Particles that go take their links and anchors along. Ignores a count above kMaxParticles.
    virtual void AllocSpringParticles(u32 uiCount);
    void CreateNewLink(u32 uiFirst, u32 uiSecond);
    void FinalizeInit();

    /// Makes each link's present length its rest length.
    void UpdateConstants();

    /// To be called when a mass has changed.
    void UpdateLinkRatios();

    /// Takes a rest length for each link; -1 keeps the one that it has.
    void SetLinkDistance(const float* pfDistances);

    // A step, in this order.

    void ResetCollisions() { mCollisionConstraints.Clear(); }
    void PredictMotion(float fDeltaT);
    void CheckRigidCollision(PSRigidBody* pBody);

    /// Only a soft mesh has particles that follow its object.
    virtual void SynchParticlePositionFromGO(bool /*bInfiniteMassOnly*/) {}
    void SolveConstraints();

    /// One that has an owner leaves its state to its island and to the logic.
    void UpdateActivationState(float fDeltaT, float fTimeScale) override;
    void UpdateDeactivation(float fDeltaT, float fTimeScale) override;

    // Anchors. A request for an object or a particle that does not exist does nothing.

    void ParticleAddChild(const SBParticleChildParams& params);

    /// Removes the object's first anchor, whichever particle it holds.
    void ParticleRemoveChild(const SBParticleChildParams& params);
    void RemoveAnchorsOf(const GOGameObj* pObj);
    void RemoveAllAnchors();

    // Drawing.

    /// Shows it as a web through its particles, in place of any earlier one. Returns the web's id.
    s32 SetTexture(ResourceHandle hTexture);
    void DrawSystem();
    void GetParticlePositions(BUVector3* pPositions) const;

    // As a collidable.

    void Copy(PSCollidable*) override {}
    void UpdateFrame(float, float) override {}
    void ResetForces() override {}
    void UpdateTransform(float) override {}
    [[nodiscard]] bool HasInfiniteMass() const override { return true; }
    [[nodiscard]] bool IsStatic() const override { return false; }
    void SetSolverBodyId(int iId) override { miSolverBodyId = iId; }
    [[nodiscard]] u64 GetCollisionType() const override { return muiCollisionFlagsType; }
    [[nodiscard]] u64 GetCollideFlagsObj() const override { return muiCollisionFlagsCollideObj; }
    [[nodiscard]] u64 GetCollideFlagsEnv() const override { return muiCollisionFlagsCollideEnv; }
    [[nodiscard]] bool IsActive() const override { return IsAwake(); }
    [[nodiscard]] PSActivationState_e GetActivationState() const override
    {
        return mActivationState;
    }
    void SetActivationState(PSActivationState_e state, bool bResetTimer) override
    {
        ChangeActivationState(state, bResetTimer);
    }
    void GetAabb(BUVector3& vMin, BUVector3& vMax) override
    {
        vMin = mAABB.mMin;
        vMax = mAABB.mMax;
    }
    void GetAabb(const BUMatrix&, BUVector3& vMin, BUVector3& vMax) override
    {
        GetAabb(vMin, vMax);
    }

    BUArray<SBSpringParticle> mSpringParticlesArray{16, 8};
    BUArray<SBLink> mLinkArray{16, 8};
    BUArray<SBRigidCollision> mCollisionConstraints{16, 8};
    BUArray<SBAnchor> mAnchors{2, 1};
    const SBCreationFlags_e muiCreationFlags;
    const SBSpringSystemTypes_e mSpringSystemType;
    SBSpringSystemParams mSBParams;
    bool mbUpdateNeeded = true; ///< The next step begins with UpdateConstants.
    BUAABB mAABB{kvZero, kvZero};
    u64 muiCollisionFlagsType = 0;
    u64 muiCollisionFlagsCollideObj = 0;
    u64 muiCollisionFlagsCollideEnv = 0;
    u64 muiCollisionFlagsDisable = 0; ///< Types that it never collides with.
    float mfCollisionMargin = 0.05f;  ///< The radius of a particle.
    u32 muiSpecificWindID = kWindIDNone;
    s32 miGRWebIndex = kNoWeb;

private:
    void UpdateLinkRatio(SBLink& link) const;
    void ApplyForces();
    void UpdateAabbAndEnvCache();
    void SolveRigidBodiesCollision();
    void SolveLinks();
    void UpdateVelocities();

    void PrepareAnchors();
    void SolveAnchors();
    void RemoveAnchorPoint(u32 uiIndex);
    [[nodiscard]] bool IsAnchoredToActiveBody() const;

    void RemoveWeb();

    float mfDeltaT = 0.0f; ///< Of the current step.
};
