#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Shows its camera, and trails the ball from behind without leaving the yard or flying through the
/// fountain's spray.
class FollowCamera final : public BaseObject {
public:
    explicit FollowCamera(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Following, StateFn(&FollowCamera::Follow), StateFn(&FollowCamera::Show));
        SetNextState(kState_Following);
    }

private:
    enum States_e : u32 { kState_Following, kState_Count };

    static constexpr BUVector3 kOffset = {0.0f, 2.6f, -6.0f};
    static constexpr BUVector3 kAim = {0.0f, 1.2f, 0.0f};
    static constexpr BUVector3 kReach = {12.0f, 100.0f, 12.0f}; ///< Inside the colonnade.
    static constexpr float kEagerness = 5.0f;                   ///< Of the lag, each second.
    static constexpr float kSprayReach = 4.0f; ///< From the fountain amid the yard, across.

    void Show(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        Follow(1.0f);
        gpAPICamera->SetRenderCam(kGameObjHandleCurrent, nullptr, 0);
    }

    void Follow(float fDeltaT)
    {
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        mvFocus = Lerp(mvFocus, vBall, BUSaturate(kEagerness * fDeltaT));
        // While the camera rides the crane's sweep, the crane places it.
        if (gpAPIGameObj->GetParent(kGameObjHandleCurrent, nullptr) != kGameObjHandleInvalid)
            return;

        const BUVector3 vEye = ClearOfSpray(Clamped(mvFocus + kOffset, -kReach, kReach));
        const BUVector3 vAt = mvFocus + kAim - vEye;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAt, &vEye);
    }

    /// Pushes the eye out sideways to the edge of the spray, on the side where it already is.
    static BUVector3 ClearOfSpray(BUVector3 vEye)
    {
        const BUVector3 vAcross(vEye.x, 0.0f, vEye.z);
        const float fDistance = Length(vAcross);
        if (fDistance >= kSprayReach)
            return vEye;
        const BUVector3 vOut = fDistance > 0.01f ? vAcross / fDistance : kvAxisX;
        return vEye + vOut * (kSprayReach - fDistance);
    }

    GameObjHandle mhBall = kGameObjHandleInvalid;
    BUVector3 mvFocus{};
};

} // namespace

LOGIC_CLASS(FollowCamera);
