#include "API/APIGameObj.h"
#include "API/APIPhysic.h"
#include "BaseUtils/Math/BXMatrix.h"
#include "Logic/LogicClass.h"

#include <cmath>

namespace {

/// Hangs its body on a hinge along its far edge, and says once that it has been pushed open.
class Door final : public BaseObject {
public:
    explicit Door(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Shut, StateFn(&Door::WatchForOpening), StateFn(&Door::Hang));
        SetStateFn(kState_Open, nullptr);
        SetNextState(kState_Shut);
    }

private:
    enum States_e : u32 { kState_Shut, kState_Open, kState_Count };

    static constexpr float kHalfWidth = 0.8f;
    static constexpr float kLimit = 1.9f;     ///< Either way, in radians.
    static constexpr float kOpenAngle = 0.5f; ///< Past which it counts as open.

    void Hang(u32)
    {
        // It turns about its own vertical axis, at its far edge.
        const BUVector3 vPivot(0.0f, 0.0f, -kHalfWidth);
        const BUMatrix3 axes(kvAxisZ, kvAxisX, kvAxisY);
        mpHinge =
            gpAPIPhysic->ConstraintCreateHinge(kGameObjHandleCurrent, ToBXMatrix(axes), vPivot,
                                               kGameObjHandleInvalid, nullptr, nullptr, true);
        if (mpHinge)
            gpAPIPhysic->ConstraintHingeSetLimit(mpHinge, -kLimit, kLimit);
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &mvHinge);
        mvHinge += vPivot;
    }

    void WatchForOpening(float)
    {
        BUVector3 vMiddle{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vMiddle);
        const BUVector3 vOut = vMiddle - mvHinge;
        const float fAngle = std::atan2(std::fabs(vOut.x), vOut.z);
        if (fAngle < kOpenAngle)
            return;
        Say("The door swings open.");
        SetNextState(kState_Open);
    }

    void* mpHinge = nullptr;
    BUVector3 mvHinge{};
};

} // namespace

LOGIC_CLASS(Door);
