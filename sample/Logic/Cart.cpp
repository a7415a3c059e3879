#include "API/APIGameObj.h"
#include "API/APIPhysic.h"
#include "API/APIPhysicModules.h"
#include "Logic/LogicClass.h"

namespace {

/// Carries its body on four sprung wheels, and pushes it to and fro along its length.
class Cart final : public BaseObject {
public:
    explicit Cart(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Rolling, StateFn(&Cart::Push), StateFn(&Cart::Mount));
        SetNextState(kState_Rolling);
    }

private:
    enum States_e : u32 { kState_Rolling, kState_Count };

    static constexpr u32 kNbWheels = 4;
    static constexpr u32 kRollingContext = 0x1;
    static constexpr float kPush = 90.0f;   ///< Newtons along its length.
    static constexpr float kLegTime = 3.0f; ///< Seconds before it pushes the other way.

    void Mount(u32)
    {
        // Bones 1 to 4 are the wheels; the springs are the defaults.
        PSWheelData wheels[kNbWheels];
        for (u32 i = 0; i < kNbWheels; ++i) {
            wheels[i].uiBoneID = static_cast<BoneID>(i + 1);
            wheels[i].fRadius = 0.35f;
            wheels[i].fFriction = 0.3f;
        }
        const PSVehicleSuspensionParams params{.uiNbWheels = kNbWheels, .pWheelData = wheels};
        const u32 hModule = gpAPIPhysic->ModuleCreate(kGameObjHandleCurrent, nullptr,
                                                      kPSModuleType_VehicleSuspension);
        gpAPIPhysic->ModuleSetParams(hModule, &params);

        // A module runs while its context shares a bit with its body's.
        gpAPIPhysic->ModuleSetContext(hModule, kRollingContext);
        gpAPIPhysic->SetContext(kGameObjHandleCurrent, nullptr, kRollingContext);
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr,
                                        kPSActivationState_AlwaysActive);
    }

    void Push(float fDeltaT)
    {
        mfLegTime += fDeltaT;
        if (mfLegTime > kLegTime) {
            mfLegTime -= kLegTime;
            mfDirection = -mfDirection;
        }
        BUVector3 vAlong{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, &vAlong, nullptr);
        gpAPIPhysic->ApplyForce(kGameObjHandleCurrent, nullptr, vAlong * (kPush * mfDirection));
    }

    float mfLegTime = 0.0f;
    float mfDirection = 1.0f;
};

} // namespace

LOGIC_CLASS(Cart);
