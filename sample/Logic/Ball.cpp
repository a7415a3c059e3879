#include "API/APIAudio2.h"
#include "API/APIInput.h"
#include "API/APIPhysic.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

namespace {

/// Rolls its body the way that the stick points, and lets it run out when the stick is let go. It
/// rumbles as it rolls, louder and higher the faster it goes.
class Ball final : public BaseObject {
public:
    explicit Ball(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Rolling, StateFn(&Ball::Roll));
        SetNextState(kState_Rolling);
    }

private:
    enum States_e : u32 { kState_Rolling, kState_Count };

    static constexpr float kTopSpeed = 9.0f;
    static constexpr float kGrip = 50.0f; ///< Force for each unit of speed that it is short of.

    void Roll(float)
    {
        const float* pfPad = GamePad();
        const BUVector3 vWanted(pfPad[kPadInput_StickX], 0.0f, -pfPad[kPadInput_StickY]);

        BUVector3 vVelocity{};
        gpAPIPhysic->GetLinearVelocity(kGameObjHandleCurrent, nullptr, vVelocity);
        const BUVector3 vLacking = ProjectOnPlane(vWanted * kTopSpeed - vVelocity, kvAxisY);
        gpAPIPhysic->ApplyForce(kGameObjHandleCurrent, nullptr, vLacking * kGrip);

        if (!mbRumbling)
            mbRumbling = mRumble.PlayHere() != kAudioHandleInvalid;
        gpAPIAudio2->SetRTPCValue(kGameObjHandleCurrent, nullptr, kBoneIDNone, "BallSpeed"_crc,
                                  Length(ProjectOnPlane(vVelocity, kvAxisY)), 0.0f,
                                  kADAPICurveInterpolation_Constant);
    }

    SampleSound mRumble{"PlayRoll"_crc};
    bool mbRumbling = false;
};

} // namespace

LOGIC_CLASS(Ball);
