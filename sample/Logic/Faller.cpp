#include "API/APIPhysic.h"
#include "Logic/LogicClass.h"

namespace {

/// Wakes its body, which the world puts to sleep where it is placed, so that it falls.
class Faller final : public BaseObject {
public:
    explicit Faller(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Falling, nullptr, StateFn(&Faller::Drop));
        SetNextState(kState_Falling);
    }

private:
    enum States_e : u32 { kState_Falling, kState_Count };

    void Drop(u32)
    {
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr, kPSActivationState_Active);
    }
};

} // namespace

LOGIC_CLASS(Faller);
