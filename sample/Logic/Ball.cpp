#include "API/APIInput.h"
#include "API/APIPhysic.h"
#include "Logic/LogicClass.h"

namespace {

/// Rolls its body the way that the stick points, and lets it run out when the stick is let go.
class Ball final : public BaseObject {
public:
    explicit Ball(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Rolling, StateFn(&Ball::Roll));
        SetNextState(kState_Rolling);
    }

private:
    enum States_e : u32 { kState_Rolling, kState_Count };

    static constexpr float kTopSpeed = 9.0f;
    static constexpr float kGrip = 50.0f; ///< Force for each unit of speed that it is short of.

    void Roll(float)
    {
        const float* pfPad = gpAPIInput->GetPadInput(0);
        const BUVector3 vWanted(pfPad[kPadInput_StickX], 0.0f, -pfPad[kPadInput_StickY]);

        BUVector3 vVelocity{};
        gpAPIPhysic->GetLinearVelocity(kGameObjHandleCurrent, nullptr, vVelocity);
        const BUVector3 vLacking = ProjectOnPlane(vWanted * kTopSpeed - vVelocity, kvAxisY);
        gpAPIPhysic->ApplyForce(kGameObjHandleCurrent, nullptr, vLacking * kGrip);
    }
};

} // namespace

LOGIC_CLASS(Ball);
