#include "API/APIEmitter.h"
#include "Logic/LogicClass.h"

#include <cmath>

namespace {

/// Has its fountain already playing when it is first seen, and has the jet rise and fall.
class FountainJet final : public BaseObject {
public:
    explicit FountainJet(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Playing, StateFn(&FountainJet::Surge), StateFn(&FountainJet::WarmUp));
        SetNextState(kState_Playing);
    }

private:
    enum States_e : u32 { kState_Playing, kState_Count };

    static constexpr u32 kWarmUpFrames = 120;
    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr float kPeriod = 6.0f; ///< Seconds from one high jet to the next.
    static constexpr float kSurge = 0.12f; ///< Of the speed, either way.

    void WarmUp(u32)
    {
        gpAPIEmitter->GetEmissionParams(kGameObjHandleCurrent, nullptr, 0, mCalm);
        gpAPIEmitter->SimulateUpdate(kGameObjHandleCurrent, nullptr, kWarmUpFrames, kFrameTime);
    }

    void Surge(float fDeltaT)
    {
        mfTime = std::fmod(mfTime + fDeltaT, kPeriod);
        const float fScale = 1.0f + kSurge * std::sin(2.0f * kfPi * mfTime / kPeriod);
        EmissionParamsV2 params = mCalm;
        params.fImpulseMin *= fScale;
        params.fImpulseMax *= fScale;
        gpAPIEmitter->SetEmissionParams(kGameObjHandleCurrent, nullptr, 0, params);
    }

    EmissionParamsV2 mCalm;
    float mfTime = 0.0f;
};

} // namespace

LOGIC_CLASS(FountainJet);
