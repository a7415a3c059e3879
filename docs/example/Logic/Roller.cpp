#include "API/APIInput.h"
#include "API/APIPhysic.h"
#include "Logic/Example.h"

namespace {

/// Rolls its ball across the floor the way that the stick of pad 0 points, as seen through the
/// camera, and lets it run out when the stick is let go.
class Roller final : public BaseObject {
public:
    explicit Roller(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Rolling, StateFn(&Roller::Roll));
        SetNextState(kState_Rolling);
    }

private:
    enum States_e : u32 { kState_Rolling, kState_Count };

    static constexpr float kTopSpeed =
        2.0f;                            ///< Metres a second, with the stick pushed all the way.
    static constexpr float kGrip = 4.0f; ///< Newtons for each metre a second it is short of.

    void Roll(float)
    {
        const float* pfPad = gpAPIInput->GetPadInput(0);
        if (!pfPad)
            return;
        // The world is left-handed, and the camera looks down -z: +x is to the left on the screen
        // and -z away from it. The pad's stick reads +1 when pushed right and -1 when pushed up.
        const BUVector3 vWanted(-pfPad[kPadInput_StickX], 0.0f, pfPad[kPadInput_StickY]);

        BUVector3 vVelocity{};
        gpAPIPhysic->GetLinearVelocity(kGameObjHandleCurrent, nullptr, vVelocity);
        BUVector3 vLacking = vWanted * kTopSpeed - vVelocity;
        vLacking.y = 0.0f; // Gravity keeps it on the floor.
        gpAPIPhysic->ApplyForce(kGameObjHandleCurrent, nullptr, vLacking * kGrip);
    }
};

} // namespace

BaseObject* NewRoller(const BaseArgs* pArgs)
{
    return new Roller(pArgs);
}
