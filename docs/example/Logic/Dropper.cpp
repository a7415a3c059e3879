#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "API/APILogic.h"
#include "API/APIMessages.h"
#include "API/APIPhysic.h"
#include "Logic/Example.h"

namespace {

/// A message of this logic's own, in the range that the engine leaves to the logic.
constexpr u32 kMessage_LiftCrate = kMessage_LogicFirst;

/// Holds its crate in the air until button A drops it. Its body says when it meets the floor; two
/// seconds later a delayed message of its own lifts it back up, to be dropped again.
class Dropper final : public BaseObject {
public:
    explicit Dropper(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Held, StateFn(&Dropper::WaitForA), StateFn(&Dropper::Hold));
        SetStateFn(kState_Falling, nullptr);
        SetStateFn(kState_Landed, nullptr);
        SetNextState(kState_Held);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_PrimCollisionWithEnv && mbFalling) {
            mbFalling = false;
            Say("The crate lands on the floor.");
            gpAPILogic->PostDelayedMessage(kGameObjHandleCurrent, nullptr, kMessage_LiftCrate,
                                           nullptr, 0, 0, kMsgTimeDelayType_Scaled, kLiftDelay, 0);
            SetNextState(kState_Landed);
            return 1;
        }
        if (uiMessage == kMessage_LiftCrate) {
            SetNextState(kState_Held);
            return 1;
        }
        return BaseObject::HandleMessage(uiMessage, pData);
    }

private:
    enum States_e : u32 { kState_Held, kState_Falling, kState_Landed, kState_Count };

    static constexpr float kLiftDelay = 2.0f; ///< Seconds on the floor.
    static constexpr float kPressed = 0.5f;   ///< A button reads 1 while it is down.

    /// Puts the crate where it was at the start, and holds it there asleep, out of gravity's way.
    void Hold(u32)
    {
        if (!mbStarted) {
            gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr,
                                 &mvStart);
            mbStarted = true;
        } else {
            gpAPIGameObj->SetPos(kGameObjHandleCurrent, nullptr, &kvAxisY, &kvAxisZ, &mvStart);
            Say("The crate is back up.");
        }
        gpAPIPhysic->SetLinearVelocity(kGameObjHandleCurrent, nullptr, kvZero);
        gpAPIPhysic->SetAngularVelocity(kGameObjHandleCurrent, nullptr, kvZero);
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr,
                                        kPSActivationState_Disabled);
    }

    /// The pad as it is in this frame, and as it was in the last: a press is the change.
    void WaitForA(float)
    {
        const float* pfPad = gpAPIInput->GetPadInput(0);
        const float* pfLast = gpAPIInput->GetLastPadInput(0);
        if (!pfPad || !pfLast || pfPad[kPadInput_A] < kPressed || pfLast[kPadInput_A] >= kPressed)
            return;
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr, kPSActivationState_Active);
        mbFalling = true;
        Say("The crate drops.");
        SetNextState(kState_Falling);
    }

    BUVector3 mvStart{};
    bool mbStarted = false;
    bool mbFalling = false;
};

} // namespace

BaseObject* NewDropper(const BaseArgs* pArgs)
{
    return new Dropper(pArgs);
}
