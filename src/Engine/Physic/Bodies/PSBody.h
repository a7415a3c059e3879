#pragma once

#include "API/APIPhysicTypes.h"
#include "BaseUtils/Math/BUMatrix.h"

enum BodyType_e : u32 {
    kBodyType_RigidBodyGO,
    kBodyType_RigidBodyPrim,
    kBodyType_SoftBody,
    kBodyType_Count,
};

/// In a body's `muiBodyFlags`: this step has changed its transform.
inline constexpr u32 kBodyFlag_Moved = 0x1;

inline constexpr int kSolverBodyNone = -1;  ///< The solver has not met the body in this step.
inline constexpr int kSolverBodyNever = -2; ///< The body takes no part in solving.

/// What rigid and soft bodies share: a transform, and whether they are awake. A body starts asleep.
class PSBody {
public:
    explicit PSBody(BodyType_e type) : miBodyType(type) {}
    PSBody(const PSBody&) = delete;
    PSBody& operator=(const PSBody&) = delete;
    virtual ~PSBody() = default;

    /// The only way out of kPSActivationState_AlwaysActive and kPSActivationState_Disabled.
    virtual void OverrideActivationState(PSActivationState_e state)
    {
        mActivationState = state;
        if (state == kPSActivationState_Active)
            mfInactiveTime = 0.0f;
    }

    /// Counts the time at rest.
    virtual void UpdateDeactivation(float fDeltaT, float fTimeScale) = 0;

    /// Leaves a body alone that is always active or disabled.
    void ChangeActivationState(PSActivationState_e state, bool bResetTimer)
    {
        if (mActivationState == kPSActivationState_AlwaysActive || IsDisabled())
            return;
        if (state != mActivationState)
            muiBodyFlags &= ~kBodyFlag_Moved;
        mActivationState = state;
        if (bResetTimer)
            mfInactiveTime = 0.0f;
    }

    void Wake() { ChangeActivationState(kPSActivationState_Active, true); }

    [[nodiscard]] bool IsSleeping() const
    {
        return mActivationState == kPSActivationState_Sleeping;
    }
    [[nodiscard]] bool IsDisabled() const
    {
        return mActivationState == kPSActivationState_Disabled;
    }
    [[nodiscard]] bool IsAwake() const { return !IsSleeping() && !IsDisabled(); }
    [[nodiscard]] BodyType_e GetBodyType() const { return miBodyType; }

    void Copy(PSBody* pDest) const
    {
        pDest->mActivationState = mActivationState;
        pDest->mfInactiveTime = mfInactiveTime;
        pDest->mTransform = mTransform;
        pDest->mInverseTransform = mInverseTransform;
    }

    PSActivationState_e mActivationState = kPSActivationState_Sleeping;
    float mfInactiveTime = 0.0f;     ///< Seconds at rest, in the body's own time.
    float mfDeactivationTime = 2.0f; ///< After that many it is ready to sleep.
    int miSolverBodyId = kSolverBodyNone;
    BUMatrix mTransform{true}; ///< Its translation is the centre of mass.
    BUMatrix mInverseTransform{true};
    u32 muiBodyFlags = 0;
    BodyType_e miBodyType;
};
