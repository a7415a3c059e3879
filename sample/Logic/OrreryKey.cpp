#include "API/APIGameObj.h"
#include "API/APILogic.h"
#include "API/APIUpdateFrequency.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

#include <cstdio>

namespace {

/// The orrery's winding key, which turns in ticks as clockwork does. Its logic updates as seldom
/// as an object 12 m from the camera, whatever the distance really is: a quarter of a second
/// between updates, and so between ticks, each of which is heard.
class OrreryKey final : public BaseObject {
public:
    explicit OrreryKey(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Ticking, StateFn(&OrreryKey::Tick), StateFn(&OrreryKey::Wind));
        SetNextState(kState_Ticking);
    }

private:
    enum States_e : u32 { kState_Ticking, kState_Count };

    static constexpr float kNear = 2.0f;  ///< Metres from the camera: every frame, or nearer.
    static constexpr float kFar = 12.0f;  ///< And a quarter of a second, or farther.
    static constexpr float kTick = 0.25f; ///< Seconds, far off.
    static constexpr float kTurn = 1.5f;  ///< Radians a second, about its shaft.
    static constexpr u32 kTicksTold = 20;

    void Wind(u32)
    {
        UpdateFrequencyParams frequency;
        frequency.visible = {.fMinDist = kNear, .fMaxDist = kFar, .fMaxDelay = kTick};
        frequency.hidden = frequency.visible;
        gpAPILogic->SetUpdateFrequency(frequency);
        gpAPIGameObj->SetCustomFrequencyDistance(kGameObjHandleCurrent, nullptr, kFar);
    }

    void Tick(float fDeltaT)
    {
        // Its first update comes before any delay.
        if (mbWound) {
            gpAPIGameObj->Rotate(kGameObjHandleCurrent, nullptr, kvAxisZ, kTurn * fDeltaT);
            mTick.PlayHere();
            ++muiTicks;
            mfTime += fDeltaT;
            mfShortest = BUMin(mfShortest, fDeltaT);
            mfLongest = BUMax(mfLongest, fDeltaT);
        }
        mbWound = true;
        if (muiTicks != kTicksTold)
            return;
        char szLine[160];
        std::snprintf(szLine, sizeof szLine,
                      "The orrery's key has turned %u ticks in %.2f s, the shortest %.3f s and "
                      "the longest %.3f s.",
                      muiTicks, mfTime, mfShortest, mfLongest);
        Say(szLine);
    }

    SampleSound mTick{"PlayOrreryTick"_crc};
    bool mbWound = false;
    u32 muiTicks = 0;
    float mfTime = 0.0f;
    float mfShortest = kfFloatMax, mfLongest = 0.0f;
};

} // namespace

LOGIC_CLASS(OrreryKey);
