#include "API/APIGameObj.h"
#include "API/APILight.h"
#include "API/APIMessages.h"
#include "Logic/Example.h"

namespace {

/// Changes its light between a warm and a cool colour every two seconds, on an engine timer, and
/// says which it has turned.
class Lamp final : public BaseObject {
public:
    explicit Lamp(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Shining, nullptr, StateFn(&Lamp::Start));
        SetNextState(kState_Shining);
    }

    ~Lamp() override
    {
        if (muiTimer != kNoTimer)
            gpAPIGameObj->TimerKill(muiTimer);
    }

    /// The timer's tick comes as a message to the object that made it.
    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage != kMessage_Timer || static_cast<GOTimer_MsgData*>(pData)->uiTag != kTickTag)
            return BaseObject::HandleMessage(uiMessage, pData);
        mbWarm = !mbWarm;
        gpAPILight->SetColor(kGameObjHandleCurrent, nullptr, mbWarm ? kWarm : kCool);
        Say(mbWarm ? "The lamp turns warm." : "The lamp turns cool.");
        return 1;
    }

private:
    enum States_e : u32 { kState_Shining, kState_Count };

    static constexpr u32 kNoTimer = 0;
    static constexpr u32 kTickTag = 1;       ///< Tells this timer's ticks from others'.
    static constexpr float kInterval = 2.0f; ///< Seconds.
    static constexpr BUVector3 kWarm = {1.0f, 0.85f, 0.6f};
    static constexpr BUVector3 kCool = {0.55f, 0.7f, 1.0f};

    void Start(u32)
    {
        muiTimer = gpAPIGameObj->TimerCreate(kGameObjHandleCurrent, nullptr, kTickTag);
        gpAPIGameObj->TimerSetInterval(muiTimer, kInterval);
        gpAPIGameObj->TimerStart(muiTimer);
    }

    u32 muiTimer = kNoTimer;
    bool mbWarm = true;
};

} // namespace

BaseObject* NewLamp(const BaseArgs* pArgs)
{
    return new Lamp(pArgs);
}
