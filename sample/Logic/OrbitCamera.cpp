/*
 * Integrates the pad's stick into an angle and a height, then rebuilds the object's whole pose
 * from those two on each update.
 */
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "Logic/LogicClass.h"

#include <cmath>

namespace {

/// Shows its camera, and circles the origin slowly. The stick turns it and raises it.
class OrbitCamera final : public BaseObject {
public:
    explicit OrbitCamera(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Circling, StateFn(&OrbitCamera::Circle), StateFn(&OrbitCamera::Show));
        SetNextState(kState_Circling);
    }

private:
    enum States_e : u32 { kState_Circling, kState_Count };

    static constexpr float kRadius = 11.5f;
    static constexpr BUVector3 kTarget = {0.0f, 2.0f, 0.0f};
    static constexpr float kDrift = 0.08f;    ///< Radians a second.
    static constexpr float kTurnSpeed = 1.2f; ///< Radians a second.
    static constexpr float kClimbSpeed = 5.0f;

    void Show(u32)
    {
        // A zero step leaves the angle and height as they are, so the object is already posed when
        // it becomes the render camera.
        Circle(0.0f);
        gpAPICamera->SetRenderCam(kGameObjHandleCurrent, nullptr, 0);
    }

    void Circle(float fDeltaT)
    {
        const float* pfPad = gpAPIInput->GetPadInput(0);
        // A stick reading of -1 outweighs the drift: 0.08 - 1.2 = -1.12 radians a second.
        mfAngle += (kDrift + kTurnSpeed * pfPad[kPadInput_StickX]) * fDeltaT;
        mfHeight = BUClamp(mfHeight - kClimbSpeed * pfPad[kPadInput_StickY] * fDeltaT, 0.8f, 14.0f);

        // The radius is horizontal, so distance to the target varies with height: 11.5 at height
        // 2, about 16.6 at 14.
        const BUVector3 vEye(kRadius * std::sin(mfAngle), mfHeight, -kRadius * std::cos(mfAngle));
        const BUVector3 vAt = kTarget - vEye;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAt, &vEye);
    }

    float mfAngle = -0.25f;
    float mfHeight = 3.2f;
};

} // namespace

LOGIC_CLASS(OrbitCamera);
