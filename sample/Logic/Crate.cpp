#include "API/APIEngine.h"
#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/NetPlay.h"
#include "Logic/SampleSound.h"

#include <cstdio>

namespace {

/// Says once, with where it stood and in which frame, that its crate has been knocked over: tipped
/// well off the upright, or fallen from where it was stacked; it thuds, and the player's pad gives
/// a short thud too.
class Crate final : public BaseObject {
public:
    explicit Crate(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Standing, StateFn(&Crate::Watch), StateFn(&Crate::Stand));
        SetStateFn(kState_Fallen, nullptr);
        SetNextState(kState_Standing);
    }

private:
    enum States_e : u32 { kState_Standing, kState_Fallen, kState_Count };

    static constexpr float kTipped = 0.8f; ///< Cosine of the tilt past which it counts as fallen.
    static constexpr float kDrop = 0.3f;   ///< Metres below where it stood.

    void Stand(u32)
    {
        (void)mThud.Ready();
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &mvStood);
    }

    void Watch(float)
    {
        BUVector3 vUp{}, vPlace{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, &vUp, nullptr, &vPlace);
        if (vUp.y > kTipped && vPlace.y > mvStood.y - kDrop)
            return;
        Tell("The crate at (%.2f, %.2f, %.2f) is knocked over in frame %u.\n", mvStood.x, mvStood.y,
             mvStood.z, gpAPIEngine->GetFrameCount());
        constexpr VibrationEnveloppe kThud = {.fTotalTime = 0.2f,
                                              .fAttackForce = 1.0f,
                                              .fAttackDuration = 0.05f,
                                              .fSustainForce = 0.6f,
                                              .fFadeForce = 0.0f,
                                              .fFadeDuration = 0.1f};
        gpAPIInput->Vibrate(0, kVibrationType_Hit, kVibrationFreq_LowFreq, kThud);
        (void)mThud.PlayHere();
        TellHud(kSampleMessage_CrateDown);
        NetPlayCrateDown(mvStood);
        SetNextState(kState_Fallen);
    }

    BUVector3 mvStood{};
    SampleSound mThud{"PlayThud"_crc};
};

} // namespace

LOGIC_CLASS(Crate);
