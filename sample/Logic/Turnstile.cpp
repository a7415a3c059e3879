#include "API/APIPhysic.h"
#include "BaseUtils/Math/BXMatrix.h"
#include "Logic/LogicClass.h"

namespace {

/// Hangs its body on an upright axle through its middle, and turns it there at a steady speed by a
/// torque that makes up what the speed lacks.
class Turnstile final : public BaseObject {
public:
    explicit Turnstile(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Turning, StateFn(&Turnstile::Turn), StateFn(&Turnstile::Mount));
        SetNextState(kState_Turning);
    }

    ~Turnstile() override
    {
        if (mpAxle)
            gpAPIPhysic->ConstraintRemove(mpAxle);
    }

private:
    enum States_e : u32 { kState_Turning, kState_Count };

    static constexpr float kSpeed = 1.2f; ///< Radians a second, anticlockwise from above.
    static constexpr float kGrip = 40.0f; ///< Newton-metres for each radian a second it lacks.

    void Mount(u32)
    {
        const BUMatrix3 axes(kvAxisZ, kvAxisX, kvAxisY);
        mpAxle = gpAPIPhysic->ConstraintCreateHinge(kGameObjHandleCurrent, ToBXMatrix(axes), kvZero,
                                                    kGameObjHandleInvalid, nullptr, nullptr, true);
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr,
                                        kPSActivationState_AlwaysActive);
    }

    void Turn(float)
    {
        BUVector3 vSpin{};
        gpAPIPhysic->GetAngularVelocity(kGameObjHandleCurrent, nullptr, vSpin);
        gpAPIPhysic->ApplyTorque(kGameObjHandleCurrent, nullptr,
                                 kvAxisY * (kGrip * (kSpeed - vSpin.y)));
    }

    void* mpAxle = nullptr;
};

} // namespace

LOGIC_CLASS(Turnstile);
