#include "API/APIGameObj.h"
#include "API/APILight.h"
#include "API/APIMessages.h"
#include "Logic/LogicClass.h"

namespace {

/// A warning lamp on its light: a timer of the engine ticks at a steady pace, and on each fourth
/// tick the lamp dims until the next, and the shadow that it throws fades with it, so that it
/// shines, winks and shines again.
class Beacon final : public BaseObject {
public:
    explicit Beacon(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Shining, StateFn(&Beacon::Shine), StateFn(&Beacon::Wind));
        SetNextState(kState_Shining);
    }

    ~Beacon() override
    {
        if (muiTimer != kNoTimer)
            gpAPIGameObj->TimerKill(muiTimer);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage != kMessage_Timer || !pData)
            return 0;
        const auto* pTick = static_cast<const GOTimer_MsgData*>(pData);
        if (pTick->uiTag != kTickTag || pTick->hTimer != muiTimer)
            return 0;
        muiTicks = (muiTicks + 1) % kTicksPerRound;
        const float fShare = muiTicks == kTicksPerRound - 1 ? kDimmed : 1.0f;
        gpAPILight->SetIntensity(kGameObjHandleCurrent, nullptr, mfIntensity * fShare);
        LightShadowCast shadow = mShadow;
        shadow.fOpacity *= fShare;
        gpAPILight->SetLightShadowCast(kGameObjHandleCurrent, nullptr, shadow);
        return 1;
    }

private:
    enum States_e : u32 { kState_Shining, kState_Count };

    static constexpr u32 kNoTimer = 0;
    static constexpr u32 kTickTag = 0xBEAC;
    static constexpr float kTick = 0.5f; ///< Seconds of game time between ticks.
    static constexpr u32 kTicksPerRound = 4;
    static constexpr float kDimmed = 0.1f; ///< Share of its brightness while it winks.

    void Wind(u32)
    {
        mfIntensity = gpAPILight->GetIntensity(kGameObjHandleCurrent, nullptr);
        gpAPILight->GetLightShadowCast(kGameObjHandleCurrent, nullptr, mShadow);
        if (muiTimer == kNoTimer)
            muiTimer = gpAPIGameObj->TimerCreate(kGameObjHandleCurrent, nullptr, kTickTag);
        gpAPIGameObj->TimerSetInterval(muiTimer, kTick);
        gpAPIGameObj->TimerUseScale(muiTimer, true);
        gpAPIGameObj->TimerStart(muiTimer);
    }

    void Shine(float) {}

    u32 muiTimer = kNoTimer;
    u32 muiTicks = 0;
    float mfIntensity = 1.0f;
    LightShadowCast mShadow{};
};

} // namespace

LOGIC_CLASS(Beacon);
