/*
 * Makes the trail in the update rather than the constructor, then feeds it the ball's position
 * until the object is destroyed and the trail with it.
 */
#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Leaves a ribbon behind the ball, a point each frame.
class BallTrail final : public BaseObject {
public:
    explicit BallTrail(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Following, StateFn(&BallTrail::Follow));
        SetNextState(kState_Following);
    }

    ~BallTrail() override
    {
        if (muiTrail != kNoTrail)
            gpAPIGraphics->MotionTrailGLDestroy(muiTrail);
    }

private:
    enum States_e : u32 { kState_Following, kState_Count };

    // Stands both for a trail not yet made and for a failed creation, so a failure leads to
    // another try next frame.
    static constexpr u32 kNoTrail = 0xFFFFFFFF;
    static constexpr float kWidth = 0.7f;
    static constexpr float kDrop = 0.25f; ///< Below the ball's centre, so that it skims the ground.

    void Follow(float)
    {
        // The ball is looked up only while there is no trail; afterwards the handle found with the
        // successful try is kept.
        if (muiTrail == kNoTrail) {
            mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
            const ResourceHandle hLook =
                gpAPIResource->GetResourceHandleByCRC(kCMResourceType_MotionTrail, "BallTrail"_crc);
            muiTrail = gpAPIGraphics->MotionTrailGLCreate(hLook, kWidth);
            if (muiTrail == kNoTrail)
                return;
        }
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        // With the ball's centre at height 1.0, the point lands at 0.75.
        gpAPIGraphics->MotionTrailGLAddNewPoint(muiTrail, vBall - kvAxisY * kDrop);
    }

    GameObjHandle mhBall = kGameObjHandleInvalid;
    u32 muiTrail = kNoTrail;
};

} // namespace

LOGIC_CLASS(BallTrail);
