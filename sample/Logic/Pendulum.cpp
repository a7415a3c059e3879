#include "API/APIGameObj.h"
#include "API/APIPhysic.h"
#include "BaseUtils/Math/BXMatrix.h"
#include "Logic/LogicClass.h"

namespace {

/// Hangs its body from a point above it on a cone joint, and sets it swinging round that point.
class Pendulum final : public BaseObject {
public:
    explicit Pendulum(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Swinging, nullptr, StateFn(&Pendulum::Hang));
        SetNextState(kState_Swinging);
    }

    ~Pendulum() override
    {
        if (mpJoint)
            gpAPIPhysic->ConstraintRemove(mpJoint);
    }

private:
    enum States_e : u32 { kState_Swinging, kState_Count };

    static constexpr float kLength = 2.2f;     ///< From the weight's centre up to the pivot.
    static constexpr float kSwingLimit = 1.0f; ///< Radians from the vertical, either way.
    static constexpr float kTwistLimit = 0.3f;
    static constexpr float kPush = 7.0f; ///< Newton-seconds, across, to set it going.

    void Hang(u32)
    {
        BUVector3 vAt{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vAt);
        // The cone opens downwards about the joint's first axis.
        const BXMatrix3 axes = ToBXMatrix(BUMatrix3(-kvAxisY, kvAxisX, kvAxisZ));
        const BUVector3 vUp(0.0f, kLength, 0.0f);
        mpJoint = gpAPIPhysic->ConstraintCreateCone(kGameObjHandleCurrent, axes, vUp,
                                                    kGameObjHandleInvalid, axes, vAt + vUp, true);
        if (mpJoint)
            gpAPIPhysic->ConstraintConeSetLimit(mpJoint, kSwingLimit, kSwingLimit, kTwistLimit);
        // It starts asleep where it was placed, and would not feel the push.
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr,
                                        kPSActivationState_AlwaysActive);
        gpAPIPhysic->ApplyImpulse(kGameObjHandleCurrent, nullptr, {kPush, 0.0f, kPush * 0.6f},
                                  kImpulseFlag_None, nullptr, kImpulseFlag_None);
    }

    void* mpJoint = nullptr;
};

} // namespace

LOGIC_CLASS(Pendulum);
