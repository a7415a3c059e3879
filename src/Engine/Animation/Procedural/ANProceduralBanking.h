#pragma once

#include "Engine/Animation/AnimType/ANProcedural.h"

/// Tilts one bone of a moving object from its own motion: a pitch about the bone's X axis from
/// the forward speed and a bank about its Z axis from the sideways speed, each up to its maximum
/// angle and smoothed, the bone's turn limited to the reaction speed. Always after the physics
/// step, so that it sees where the body went. Main thread only.
class ANProceduralBanking final : public ANProcedural {
public:
    ANProceduralBanking() : ANProcedural(kAnimation_Banking) {}

    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    /// What one update measures of the object, in world space; speeds in units a second.
    struct Info {
        BUVector3 vWorldAt;
        BUVector3 vWorldRight;
        BUVector3 vWorldPosition;
        BUVector3 vDiffPosition;
        float fDiffPositionLen;
        BUVector3 vVelocity;
    };
    bool GetPitchRotation(const Info& info, BUQuaternion& qOut);
    bool GetBankRotation(const Info& info, BUQuaternion& qOut);

    AnimCueProcBanking mBankingParams;
    BUVector3 mvLastPosition{0.0f};
    BUVector3 mvLastVelocity{0.0f};
    BUQuaternion mqLastPitchRotation = BUQuaternion::Identity();
    BUQuaternion mqLastBankRotation = BUQuaternion::Identity();
    BUQuaternion mqPreviousRot = BUQuaternion::Identity();

private:
    /// One smoothed tilt: a speed `fSpeed` along the axis tilts by up to `fMaxAngle`.
    static bool GetTilt(float fSpeed, const BUVector3& vAxis, bool bOn, float fMaxAngle,
                        BUQuaternion& qLast, BUQuaternion& qOut);
};
