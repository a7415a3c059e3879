#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Physic/Modules/PSModule.h"

struct BUFrame;

struct PSWheel {
    PSWheelData mData;
    BUVector3 mHardPositionObjS{0.0f}; ///< Where it is mounted.
    bool mbMounted = false;            ///< False if the object had no such bone.

    // Worked out anew in every step.
    BUVector3 mHardPositionWS{0.0f}; ///< Where its ray starts.
    BUVector3 mWheelDirectionWS{0.0f};
    BUVector3 mContactNormal{0.0f};
    BUVector3 mContactPointWS{0.0f};
    float mfSuspensionLength = 0.0f;
    float mfSuspensionRelativeVelocity = 0.0f; ///< Negative while it shortens.
    float mfClippedInvContactDotSuspension = 1.0f;
    float mfWheelSuspensionForce = 0.0f;
    PSRigidBody* pGroundObj = nullptr; ///< Null in the air.
};

/// Carries the body of a 3D object on sprung rays, one for each wheel, and sets the wheels' bones
/// on the ground. It has no engine, brakes or steering.
class PSVehicleSuspension final : public PSModule {
public:
    PSVehicleSuspension() : PSModule(kPSModuleType_VehicleSuspension, kDefaultBaseFlags) {}

    void FinalUpdate(float fDeltaT) override;
    void SetParams(const void* pRecord) override;
    void GetParams(void*) override {}
    [[nodiscard]] u32 GetActiveFlags() const override { return kModulePhaseFlag_Final; }

    void CreateWheels(u32 uiCount, const PSWheelData* pData);

private:
    /// Null if there is none. An object without a hierarchy has one frame for all wheels.
    [[nodiscard]] BUFrame* GetBone(const PSWheel& wheel) const;

    void UpdateWheelPosition(PSWheel& wheel) const;
    void UpdateRayCast(PSWheel& wheel) const;
    void UpdateSuspension(PSWheel& wheel) const;
    void ApplySuspensionForce(const PSWheel& wheel, float fDeltaT) const;
    void UpdateFriction(const PSWheel& wheel, float fDeltaT) const;
    void ApplyTransform(const PSWheel& wheel) const;

    BUHeapArray<PSWheel> mpWheels;
};
