#include "API/API3dObj.h"
#include "Logic/LogicClass.h"

namespace {

/// Shows the authored text of its object's text materials, once it is placed.
class Label final : public BaseObject {
public:
    explicit Label(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Shown, nullptr, StateFn(&Label::Show));
        SetNextState(kState_Shown);
    }

private:
    enum States_e : u32 { kState_Shown, kState_Count };
    static constexpr u32 kEverySlot = 0xFFFFFFFF;

    void Show(u32)
    {
        gpAPI3dObj->MaterialResetText(kGameObjHandleCurrent, nullptr, kEverySlot, kEverySlot);
    }
};

} // namespace

LOGIC_CLASS(Label);
