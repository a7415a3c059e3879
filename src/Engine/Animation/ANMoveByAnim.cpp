/*
 * Turns the change in one bone's transform between two updates into the object's displacement, by
 * comparing the finished pose with the transform kept from the last update and scaling the
 * difference by the move weight.
 */
#include "Engine/Animation/ANMoveByAnim.h"

#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

#include <cmath>

namespace {

constexpr float kfShortWay = 0.0001f;
constexpr float kfLinear = 0.0001f;

/// slerp(identity, q, w), the far end negated to take the short way; its w clamped to [−1, 1].
BUQuaternion SlerpFromIdentity(const BUQuaternion& q, float fWeight)
{
    float fDot = q.w;
    BUQuaternion far = q;
    if (fDot < -kfShortWay) {
        fDot = -fDot;
        far = -q;
    }
    float fNear = 1.0f - fWeight;
    float fFar = fWeight;
    // Below this gap the sine is close to zero, so the linear weights stay. A w that drifted above
    // 1 lands here too and does not reach acos.
    if (1.0f - fDot > kfLinear) {
        const float fTheta = std::acos(fDot);
        const float fSin = std::sin(fTheta);
        fNear = std::sin((1.0f - fWeight) * fTheta) / fSin;
        fFar = std::sin(fWeight * fTheta) / fSin;
    }
    BUQuaternion out = far * fFar;
    out.w = BUClampF(out.w + fNear, -1.0f, 1.0f);
    return out;
}

} // namespace

void ANJobsKF::JobMoveByAnim(ANJobMoveByAnim& job, const ANAnimBuffer* pBuffer)
{
    ANMoveByAnim& state = job.moveByAnimInfo;
    const BoneID uiBone = state.uiMoveBoneId;
    const bool bPosed = pBuffer && uiBone < pBuffer->uiBonesCount && pBuffer->HasBone(uiBone);
    state.vTransCurrentFrame = bPosed ? pBuffer->pTRS[uiBone].trans : kvZero;
    state.rotCurrentFrame = bPosed ? pBuffer->pTRS[uiBone].rot : BUQuaternion::Identity();

    const BUQuaternion& qLast = state.rotLastFrame;
    BUVector3 vLinear = state.vTransCurrentFrame - state.vTransLastFrame;
    BUQuaternion qAngular = BUQuaternion::Identity();
    if (job.bRotationAnim)
        qAngular = qLast.Conjugate() * state.rotCurrentFrame;

    // The inverse of a quaternion that may have drifted from unit length: q* / (q q*).
    const BUQuaternion qInverse = qLast.Conjugate() * (1.0f / (qLast * qLast.Conjugate()).w);
    // Turns the step from the pose's space into the bone's orientation at the last update.
    vLinear = qInverse.TransformVector(vLinear);

    // qLast refers to rotLastFrame, so these stores must follow both differences.
    state.vTransLastFrame = state.vTransCurrentFrame;
    state.rotLastFrame = state.rotCurrentFrame;

    job.curMove.qAngularDisplacement = SlerpFromIdentity(qAngular, job.fMoveWeight);
    // A weight of 0.5 gives half the distance here and half the angle in the slerp above.
    job.curMove.vLinearDisplacement = vLinear * job.fMoveWeight;
}
