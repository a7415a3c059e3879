#include "Engine/Animation/ANAnimationKF.h"

#include <cmath>

BUVector3 ANAnimationKF::MoveByAnimGetAngularVelocity(const BUQuaternion& qTurn, float fDeltaT)
{
    constexpr float kfSlowRate = 0.001f;
    constexpr float kfMinDivisor = 0.0001f;

    const float fAngle = 2.0f * std::acos(BUClampF(qTurn.w, -1.0f, 1.0f));
    const float fRate = fAngle / fDeltaT;
    // Near zero, the sine's series stands in for a quotient of two tiny numbers.
    const float fDivisor = fRate < kfSlowRate ? fDeltaT * (0.5f - BUSqr(fAngle) / 48.0f)
                                              : std::sin(0.5f * fAngle) / fRate;
    return fDivisor >= kfMinDivisor ? qTurn.XYZ() / fDivisor : kvZero;
}
