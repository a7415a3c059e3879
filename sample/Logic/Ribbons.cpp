#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "API/APISoftBody.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

namespace {

/// Leaves a ribbon behind the ball, a point each frame, and hangs a rope that sags and sways under
/// its own weight between the two ends that its arguments give, if they give them: the scene knows
/// what there is to tie it to. When the ball is put somewhere else at once, as a load does, the
/// ribbon starts afresh there rather than bridge the jump.
class Ribbons final : public BaseObject {
public:
    explicit Ribbons(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader ends = ReadParams(pArgs, "Rope"_crc);
        mvRopeStart = ReadVector3(ends);
        mvRopeEnd = ReadVector3(ends);
        mbRope = ends.Ok();
        SetStateFn(kState_Following, StateFn(&Ribbons::Follow));
        SetNextState(kState_Following);
    }

    ~Ribbons() override
    {
        if (muiTrail != kNoTrail)
            gpAPIGraphics->MotionTrailGLDestroy(muiTrail);
        if (mhRope != kSoftBodyHandleInvalid)
            gpAPISoftBody->SpringSysDestroy(mhRope);
    }

private:
    enum States_e : u32 { kState_Following, kState_Count };

    static constexpr u32 kNoTrail = 0xFFFFFFFF;
    static constexpr float kWidth = 0.7f;
    static constexpr float kDrop = 0.25f; ///< Below the ball's centre, so that it skims the ground.
    static constexpr float kJump = 1.5f;  ///< In one frame, farther than the ball ever rolls.
    static constexpr float kFadeInSeconds = 0.5f;

    void Follow(float fDeltaT)
    {
        if (mbRope && mhRope == kSoftBodyHandleInvalid)
            HangRope();
        if (muiTrail == kNoTrail && !StartTrail())
            return;
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        if (mbFollowing && (vBall - mvLastBall).SqrLength() > kJump * kJump) {
            gpAPIGraphics->MotionTrailGLDestroy(muiTrail);
            muiTrail = kNoTrail;
            if (!StartTrail())
                return;
        }
        gpAPIGraphics->MotionTrailGLAddNewPoint(muiTrail, vBall - kvAxisY * kDrop);
        // A new ribbon fades in rather than showing all at once.
        if (mfAge < kFadeInSeconds) {
            mfAge += fDeltaT;
            gpAPIGraphics->MotionTrailGLSetOpacity(muiTrail, BUMin(mfAge / kFadeInSeconds, 1.0f));
        }
        mvLastBall = vBall;
        mbFollowing = true;
    }

    bool StartTrail()
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        const ResourceHandle hLook =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_MotionTrail, "BallTrail"_crc);
        muiTrail = gpAPIGraphics->MotionTrailGLCreate(hLook, kWidth);
        mfAge = 0.0f;
        return muiTrail != kNoTrail;
    }

    void HangRope()
    {
        SBRopeParams params{.vStartPos = mvRopeStart,
                            .vEndPos = mvRopeEnd,
                            .uiFlags = kSBRopeFlag_PinStart | kSBRopeFlag_PinEnd,
                            .uiNbSubdivisions = 14};
        mhRope =
            gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Rope, &params, kSBCreationFlag_None);
        const ResourceHandle hTexture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, "Rope"_crc);
        if (mhRope != kSoftBodyHandleInvalid)
            gpAPISoftBody->DrawSoftBody(mhRope, hTexture);
    }

    GameObjHandle mhBall = kGameObjHandleInvalid;
    u32 muiTrail = kNoTrail;
    SoftBodyHandle mhRope = kSoftBodyHandleInvalid;
    bool mbRope = false;
    BUVector3 mvRopeStart{};
    BUVector3 mvRopeEnd{};
    BUVector3 mvLastBall{};
    bool mbFollowing = false;
    float mfAge = 0.0f; ///< Of the ribbon, in seconds.
};

} // namespace

LOGIC_CLASS(Ribbons);
