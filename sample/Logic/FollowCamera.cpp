#include <algorithm>

#include "API/APIAudio2.h"
#include "API/APICamera.h"
#include "API/APICollisionQueries.h"
#include "API/APIGameObj.h"
#include "API/APIPhysic.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Shows its camera, and trails the ball from behind without leaving the yard or flying through the
/// fountain's spray. Where the monument or the lantern comes between them, the boom shortens at
/// once so that the ball stays in view, and grows back slowly once the way is clear. What the
/// player hears, it hears.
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
    static constexpr float kSprayReach = 4.0f;    ///< From the fountain amid the yard, across.
    static constexpr float kLensRadius = 0.3f;    ///< Kept clear of what the boom passes.
    static constexpr float kShortestBoom = 0.05f; ///< Of its length, so that the aim stays ahead.
    static constexpr float kRegrowth = 0.8f;      ///< Of the boom's length, each second.

    void Show(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        Follow(1.0f);
        gpAPICamera->SetRenderCam(kGameObjHandleCurrent, nullptr, 0);
        gpAPIAudio2->SetListener(0, kGameObjHandleCurrent, nullptr);
    }

    void Follow(float fDeltaT)
    {
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        mvFocus = Lerp(mvFocus, vBall, BUSaturate(kEagerness * fDeltaT));

        const BUVector3 vAim = mvFocus + kAim;
        const BUVector3 vBoom = ClearOfSpray(Clamped(mvFocus + kOffset, -kReach, kReach)) - vAim;
        mfBoom = std::min(ClearReach(vAim, vBoom), mfBoom + kRegrowth * fDeltaT);
        const BUVector3 vEye = vAim + vBoom * mfBoom;
        const BUVector3 vAt = vAim - vEye;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAt, &vEye);
    }

    /// How far along the boom, as a fraction of it, a lens can go from the aim before the scenery.
    static float ClearReach(const BUVector3& vAim, const BUVector3& vBoom)
    {
        const PSRayIntersectionIn ray{
            .start = vAim, .ray = vBoom, .fRadius = kLensRadius, .uiEnvCollisionWithType = ~0ull};
        PSRayIntersectionOut hit;
        if (gpAPIPhysic->RayIntersect(ray, hit) == kRayIntersectResult_NoCollision)
            return 1.0f;
        return std::max(hit.fK, kShortestBoom);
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
    float mfBoom = 1.0f; ///< Of its full length.
};

} // namespace

LOGIC_CLASS(FollowCamera);
