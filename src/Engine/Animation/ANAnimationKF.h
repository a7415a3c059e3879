#pragma once

#include "BaseUtils/Math/BUQuaternion.h"

/// Keyframe animation. It plays nothing yet.
class ANAnimationKF {
public:
    /// The angular velocity that makes a turn in that many seconds; zero for a negligible turn.
    [[nodiscard]] static BUVector3 MoveByAnimGetAngularVelocity(const BUQuaternion& qTurn,
                                                                float fDeltaT);
};
