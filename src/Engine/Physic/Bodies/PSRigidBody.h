#pragma once

#include "BaseUtils/Containers/BUSmallArray.h"
#include "Engine/Physic/Bodies/PSBody.h"
#include "Engine/Physic/Modules/PSModule.h"
#include "Engine/Physic/PSColModel.h"

#include <array>
#include <bit>

class GOGameObj;
class PSCollidable;
class PSConstraint;
struct PSBroadPhaseHandle;

/// A rigid body: its shape, mass and motion, and the modules and joints that act on it. It is the
/// body of a game object or a part of a ragdoll, and belongs to the main thread.
///
/// Velocities are in world space, in units and radians a second, at the centre of mass. During a
/// step they are stored multiplied by the body's time scale.
class PSRigidBody : public PSBody {
public:
    /// One for each signed axis on which a contact's normal can lean most.
    static constexpr u32 kNbEnvManifolds = 6;

    /// Under a smaller time scale nothing changes the velocities.
    static constexpr float kfMinTimeScale = 0.05f;

    /// In `muiLastFrameIteration`: mPositionAtEndOfPhysic holds.
    static constexpr u32 kEndPositionValid = 0xFFFFFFFF;

    using PSBody::PSBody;

    /// Takes its joints and its modules with it.
    ~PSRigidBody() override;

    void UpdateDeactivation(float fDeltaT, float fTimeScale) override;
    [[nodiscard]] virtual bool IsRigidBodyRegistered() const = 0;
    [[nodiscard]] virtual PSBroadPhaseHandle* GetRigidBodyBroadPhaseHandle() = 0;
    virtual void Translate(const BUVector3& vOffset) = 0;
    virtual void FetchCenterOfMass(BUVector3& vWorld, BUVector3& vLocal) = 0;
    virtual void CalculateInertiaTensor() = 0;

    /// Brings the transforms, the world inertia and the primitives' poses up to date.
    virtual void RigidBodyPrecalcData() = 0;
    void UpdatePrecalcIfNeeded();

    /// Copies the shape, the mass and the settings; not the motion, the modules or the joints.
    /// Both bodies have their owners already.
    void Copy(PSRigidBody* pDest);

    [[nodiscard]] GOGameObj* GetRigidBodyOwner() const { return mpRigidBodyOwner; }
    [[nodiscard]] bool IsRigidBodyStatic() const { return muiFlags & kPhysicFlag_Static; }
    [[nodiscard]] bool IsImmovable() const { return muiFlags & kPhysicFlags_Immovable; }

    /// The body itself, or its ragdoll; and its index among that one's rigid bodies.
    [[nodiscard]] PSCollidable& GetCollidable();
    [[nodiscard]] u32 GetIndexInCollidable() const;

    /// Accepts null, and the older, shorter records.
    void SetPhysicParams(const PSPhysicParams* pParams);

    // Mass. One that is not positive and finite is infinite.

    void SetMass(float fMass);
    void InitMassFromPrimitives();

    /// Shares a mass among the active primitives, in the proportion of their original masses.
    void DistributeMassOverPrimitives(float fMass);

    /// To be called when the mass, the owner's parent or kPhysicFlag_DynamicAsChild has changed.
    void UpdateStaticFlag();
    void CalculateInertiaFromNewMass();
    void RecalculateCenterOfMass();
    void FetchCenterOfMassFromColModel(BUVector3& vWorld, BUVector3& vLocal);
    void FetchCenterOfMassLocal(BUVector3& vLocal) const { vLocal = mCenterOfMass; }

    /// From now on the primitives no longer decide it.
    void SetCenterOfMass(const BUVector3& vLocal);
    void CalculateWorldInertia();

    /// Takes the place of the owner, or of the bone, without moving through what lies between.
    virtual void ResetFromOwner() = 0;

    // Impulses. An offset is from the centre of mass, along the world's axes.

    void ApplyWorldImpulse(const BUVector3& vImpulse)
    {
        mLinearVelocity += vImpulse * mfInverseMass;
    }
    void ApplyWorldImpulse(const BUVector3& vImpulse, const BUVector3& vWorldPoint)
    {
        ApplyBodyWorldImpulse(vImpulse, vWorldPoint - mTransform.Trans());
    }
    void ApplyBodyWorldImpulse(const BUVector3& vImpulse, const BUVector3& vOffset);

    [[nodiscard]] BUVector3 GetVelocityInLocalPoint(const BUVector3& vOffset) const
    {
        return mLinearVelocity + Cross(mAngularVelocity, vOffset);
    }

    // Integration.

    void RigidBodyApplyAndIntegrateForces(float fDeltaT, float fTimeScale);
    void AddExternalForces(float fTimeScale);
    void ApplyGravity() { mForce += mPhysicParams.vGravity * mfMass; }
    void UpdateVelocity(float fDeltaT);

    /// False, and a plain copy, if the velocities are too small to move it. `result` may be `from`.
    bool IntegrateTransform(const BUMatrix& from, const BUVector3& vLinear,
                            const BUVector3& vAngular, float fDeltaT, BUMatrix& result) const;
    void UpdateNewTransform(float fDeltaT);

    // Modules. The body owns those that are attached.

    void AddModule(PSModule* pModule);
    void AddModuleToList(PSModule* pModule);
    void RemoveModule(PSModule* pModule) { RemoveModuleFromList(pModule); }
    void RemoveModuleFromList(PSModule* pModule);
    void ChangeModulePriority(PSModule* pModule, u32 uiPriority);
    void SortModuleFromPriorities();

    /// Rebuilds the chains; to be called when a context or a module's phases have changed.
    void UpdateShouldExecutePhysModules();

    /// Reaches every module, whatever its context.
    void DoAction(u32 uiAction, void* pData);
    void RigidBodyPreCollisionUpdate(float fDeltaT);

    /// True if a module wants no response to the manifold. `uiResponse` is PSContactResponse_e.
    bool RigidBodyCollisionUpdate(PSManifold* pManifold, float fDeltaT, u32& uiResponse);
    void RigidBodyPostCollisionUpdate(float fDeltaT);
    void RigidBodyFinalCollisionUpdate(float fDeltaT);

    /// Whether the body consumes the root motion of its animation.
    bool IsMoveByAnimEnabled(bool& bHasModule, bool& bInContext) const;

    // Joints.

    void AddConstraintReference(PSConstraint* pJoint);
    void RemoveConstraintReference(PSConstraint* pJoint);

    /// Bodies that a joint holds together do not collide.
    [[nodiscard]] bool ShouldCollideWithOverride(const PSRigidBody* pOther) const;

    // Contacts with the environment. A registered body of finite mass has all six manifolds, any
    // other has none.

    /// The widest gap at which a manifold keeps a point, for a body of that bounding radius.
    [[nodiscard]] static float GetContactThreshold(float fRadius)
    {
        return BUMin(0.1f * fRadius, 10.0f);
    }

    void AllocEnvManifold(PSRigidBody* pPhysicEnv);
    void ReleaseEnvManifold();
    void ChangeEnvManifoldContactThreshold(float fRadius);
    void RefreshOldEnvCollisions();
    void RefreshEnvManifolds();

    /// Wakes the body if it touches a material that was changed.
    void CheckDirtyEnvPrimitives();
    void RigidBodyResetMovedPrimitives();

    [[nodiscard]] std::span<PSManifold* const> GetEnvManifolds() const
    {
        return {mppEnvManifolds.data(), mppEnvManifolds[0] ? kNbEnvManifolds : 0};
    }

    /// Visits, in their order, the environment manifolds that hold points, without reading the
    /// others: most of a body's six are empty, and a step's walks over them would each fetch
    /// six manifolds from memory for nothing. The visit may remove points.
    template <class Visit>
    void ForEachEnvManifoldInUse(Visit visit) const
    {
        for (u32 uiInUse = muiEnvManifoldsInUse; uiInUse != 0; uiInUse &= uiInUse - 1)
            visit(*mppEnvManifolds[std::countr_zero(uiInUse)]);
    }

    /// Tells the owner, if any, while holding the lock of the owner's body.
    void SendContactMessage(u32 uiMessage, void* pData) const;

    // Queries. They miss a body without an owner.

    bool TestRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK,
                             const BUSphere& rayBSphere, bool bDoEarlyRejections);

    /// A hit is also sent to the cast's owner.
    bool TestSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut);
    bool TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist, BUVector3& vPoint);

    /// Whether its key primitive is kept from passing through the environment.
    [[nodiscard]] virtual bool IsKeyPhysics() const = 0;

    /// Remembers where the key primitive is, to catch moves made before the next frame.
    void RigidBodyStoreEndOfPhysicData();

    // Copies of the collidable's.
    GOGameObj* mpRigidBodyOwner = nullptr;
    u32 muiRigidBodyEntityFlags = 0;
    u16 muiRigidBodyIslandTag = 0xFFFF;

    // What the solver and the motion read of every body in every step, on the two cache lines
    // after the transforms, so that a walk over many bodies fetches few lines of each.
    PSPhysicFlags_e muiFlags = kPhysicFlag_NeedsPrecalc;
    float mfRBCurrentFrameTimeScale = 0.0f;
    float mfAngularFactor = 1.0f; ///< Scales the turning effect of impulses.
    float mfMass = kfFloatMax;    ///< The largest float stands for infinite.
    float mfInverseMass = 0.0f;
    BUVector3 mLinearVelocity{0.0f};
    BUVector3 mAngularVelocity{0.0f};
    BUMatrix3 mWorldInverseInertia{};
    PSModule* mpActiveModules[kModulePhase_Count] = {}; ///< The head of each phase's chain.
    u32 muiKeyCollisionPrimitiveID = kPrimIdNone;
    u32 muiLastFrameIteration = 0;

    PSColModel mColModel;
    PSPhysicParams mPhysicParams;
    float mfSqLinVelActivityThreshold = BUSqr(mPhysicParams.fLinearThreshold);
    float mfSqAngVelActivityThreshold = BUSqr(mPhysicParams.fAngularThreshold);
    float mfFixedLinearDamping = 1.0f; ///< The factor for one step.
    float mfFixedAngularDamping = 1.0f;
    u32 muiContext = 0;              ///< Modules run while theirs shares a bit with it.
    BUVector3 mCenterOfMass{0.0f};   ///< In the model's space.
    BUVector3 mTransformScale{1.0f}; ///< The lengths of the owner's right, up and at axes.
    BUVector3 mInitPosition{0.0f};   ///< Of the key primitive, at the start of the step.
    BUVector3 mPositionAtEndOfPhysic{0.0f};
    BUAABB mCurrentAABB{kvZero, kvZero}; ///< As the broad phase last asked for it.
    std::array<PSManifold*, kNbEnvManifolds> mppEnvManifolds = {};
    u8 muiEnvManifoldsInUse = 0;      ///< A bit for each of them that holds points.
    float mfEnvDeepestContact = 0.0f; ///< In this step; negative.
    float mfManifoldThresholdSphereRadius = -1.0f;

    BUVector3 mTorque{0.0f};
    BUVector3 mForce{0.0f};
    BUVector3 mAdditionalForce{0.0f}; ///< What callers have added for the next step.
    BUVector3 mAdditionalTorque{0.0f};
    BUMatrix3 mInverseInertia{}; ///< Of mInertia.

    BUSmallArray<PSConstraint*, 16, 8> mConstraintReferences;

    // What a step does not read lies last, so that what it does read shares fewer cache lines.
    BUMatrix3 mInertia{};                   ///< About the centre of mass, in the model's space.
    BUSmallArray<PSModule*, 8, 2> mModules; ///< By priority.

protected:
    /// Where the key primitive is now. Only for a key-physics body.
    [[nodiscard]] virtual BUVector3 CalculateKeyPosition() = 0;

    void CalculateInertiaFromColModel();
    void CalculateInverseTransform();
    void ClearInertia();

    /// Tells the owner if the body is moving below the world's floor.
    void CheckLowerLimit(float fHeight);

    /// The rotation of a transform that has this body's scale. Inline, as it runs two or three
    /// times for every moving body in every step, and its result then stays in registers.
    [[nodiscard]] BUQuaternion GetRotation(const BUMatrix& transform) const
    {
        if (!(muiFlags & kPhysicFlag_Scaled))
            return transform.ToQuat();
        return BUMatrix3(Normalized(transform.Right()), Normalized(transform.Up()),
                         Normalized(transform.At()))
            .ToQuat();
    }
    static void ScaleAxes(BUMatrix& transform, const BUVector3& vScale)
    {
        for (u32 i = 0; i < 3; ++i)
            transform.Axis(i) *= vScale[i];
    }

private:
    [[nodiscard]] bool IsCarriedByParent() const;
    [[nodiscard]] bool AreModulesAsleep() const;
    [[nodiscard]] bool AnswersQueries(u64 uiTypes) const;
    [[nodiscard]] bool PassesFilter(u32 uiOptions, GameObjHandle hExcluded) const;

    /// Poses the primitives, and returns those that can be tested.
    u32 PrepareForQuery();

    template <class RunFn>
    void RunModules(PSModulePhases_e phase, RunFn&& Run);
};
