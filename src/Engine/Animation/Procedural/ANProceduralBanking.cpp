/*
 * Measures the object's velocity from its change of position between updates and turns it into a
 * pitch and a bank on one bone. GetTilt smooths each tilt on its own, then UpdateProc combines
 * them on the bone's model pose and limits how fast the result may turn. The last position, the
 * two smoothed tilts and the last written rotation carry over from one update to the next, so
 * PlayProc has to reset them before the first.
 */
#include "Engine/Animation/Procedural/ANProceduralBanking.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZHierarchy.h"

namespace {

/// Below this a move or a speed counts as none.
constexpr float kfMinMove = 0.01f;
/// Without a tilt, the bone goes back this much of the way to its model pose each update.
constexpr float kfEaseBack = 0.25f;

} // namespace

ANProcedural* ANProceduralBanking::Make(ANAnimationHandler& handler, AnimCueParams* pParams,
                                        u32 uiCount)
{
    // It plays the first record, but every one must name a bone of the figure.
    const auto* pRecords = static_cast<const AnimCueProcBanking*>(pParams);
    for (u32 i = 0; i < uiCount; ++i)
        if (!ANValidation::ValidateBone(handler, pRecords[i].uiBankingBoneID))
            return nullptr;
    return new ANProceduralBanking;
}

void ANProceduralBanking::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    mBankingParams = *static_cast<const AnimCueProcBanking*>(pParams);
    ANProcedural::PlayProc(handler, pParams, uiCount);
    // Starting from the current position keeps the first update from seeing a jump from the origin
    // as speed.
    mvLastPosition = handler.GetObj().GetWorldPos();
    mvLastVelocity = kvZero;
    mqLastPitchRotation = BUQuaternion::Identity();
    mqLastBankRotation = BUQuaternion::Identity();
    mqPreviousRot = BUQuaternion::Identity();
}

// Full tilt is reached at a speed of 1, and each call goes halfway from the last tilt to the
// wanted one. With a maximum angle of 0.4 and a speed of 0.5 the wanted angle is 0.2, and from
// rest the calls give 0.1, then 0.15. The halving is per call, not per second. On false qOut is
// not written.
bool ANProceduralBanking::GetTilt(float fSpeed, const BUVector3& vAxis, bool bOn, float fMaxAngle,
                                  BUQuaternion& qLast, BUQuaternion& qOut)
{
    BUVector3 vTurnAxis = vAxis;
    // Turning the axis round for a negative speed leaves a positive one, so one threshold and one
    // cap serve both directions.
    if (fSpeed < 0.0f) {
        vTurnAxis = -vAxis;
        fSpeed = -fSpeed;
    }
    if (fSpeed < kfMinMove || !bOn) {
        // Forgetting the old tilt makes the next one grow from zero again.
        qLast = BUQuaternion::Identity();
        return false;
    }
    fSpeed = BUMin(fSpeed, 1.0f);
    const BUQuaternion q = BUQuaternion::FromAxisAngle(vTurnAxis, fSpeed * fMaxAngle);
    qLast = qOut = ANProcUtils::Blend(qLast, q, 0.5f);
    return true;
}

bool ANProceduralBanking::GetPitchRotation(const Info& info, BUQuaternion& qOut)
{
    return GetTilt(Dot(info.vVelocity, info.vWorldAt), kvAxisX,
                   mBankingParams.uiBankingFlags & kAnimBanking_Pitch,
                   mBankingParams.fMaximumPitchAngle, mqLastPitchRotation, qOut);
}

bool ANProceduralBanking::GetBankRotation(const Info& info, BUQuaternion& qOut)
{
    return GetTilt(Dot(info.vVelocity, info.vWorldRight), -kvAxisZ,
                   mBankingParams.uiBankingFlags & kAnimBanking_Bank,
                   mBankingParams.fMaximumBankAngle, mqLastBankRotation, qOut);
}

bool ANProceduralBanking::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    const BUMatrix& world = handler.GetObj().GetWorldMat();
    Info info{.vWorldAt = BUVector3(world.Row(2)),
              .vWorldRight = BUVector3(world.Row(0)),
              .vWorldPosition = world.Trans(),
              .vDiffPosition = world.Trans() - mvLastPosition,
              .fDiffPositionLen = 0.0f,
              .vVelocity = kvZero};
    info.fDiffPositionLen = Length(info.vDiffPosition);
    // A frame without time has no speed to tilt by.
    if (update.fDeltaT > 0.0f)
        info.vVelocity = info.vDiffPosition * (1.0f / update.fDeltaT);
    // Stored on every update, even after a tiny move, so slow drift does not add up until it
    // passes the threshold.
    mvLastPosition = info.vWorldPosition;
    mvLastVelocity = info.vVelocity;

    bool bRotate = false;
    BUQuaternion q = BUQuaternion::Identity();
    // This threshold is a distance per update: at 60 updates a second, 0.01 means 0.6 units a
    // second. Below it GetTilt does not run, so the smoothed tilts keep their values.
    if (info.fDiffPositionLen >= kfMinMove) {
        BUQuaternion qPitch;
        BUQuaternion qBank;
        // Both always run, so that both smoothed tilts move on.
        const bool bPitch = GetPitchRotation(info, qPitch);
        const bool bBank = GetBankRotation(info, qBank);
        bRotate = bPitch || bBank;
        q = bPitch && bBank ? qPitch * qBank : bPitch ? qPitch : qBank;
    }

    const BoneID uiBone = mBankingParams.uiBankingBoneID;
    // The tilt is built on the bone's model pose, not on the rotation in the animation buffer.
    const BUMatrix& model = ANProcUtils::Node(handler, uiBone).mat;
    CMTransforms trs;
    if (bRotate) {
        (model * BUMatrix(q, kvZero)).Decompose(trs.scale, trs.rot, trs.trans);
        const float fAngle = GetAngle(mqPreviousRot, trs.rot);
        // Caps the turn from the last written rotation: for an angle of 0.5 and a step of 0.1 the
        // blend takes 0.2 of the way.
        const float fStep = mBankingParams.fReactionSpeed * update.fDeltaT;
        if (fAngle > fStep)
            trs.rot = ANProcUtils::Blend(mqPreviousRot, trs.rot, fStep / fAngle);
    } else {
        // Goes back by a fixed share per update, whatever the time step, so 0.75, then about 0.56
        // of the way remains.
        model.Decompose(trs.scale, trs.rot, trs.trans);
        trs.rot = ANProcUtils::Blend(mqPreviousRot, trs.rot, kfEaseBack, true);
    }
    // Keeps what is really written, after the limit, so that the next update measures its turn
    // from there.
    mqPreviousRot = trs.rot;
    ANProcUtils::WriteBone(*update.pAnimBuffer, uiBone, trs);
    return true;
}
