#pragma once

#include "BaseUtils/Math/BUQuaternion.h"

/// The root motion of one frame, in the object's own space.
struct ANMoveByAnimDisplacements {
    BUVector3 vLinearDisplacement{0.0f};
    BUQuaternion qAngularDisplacement = BUQuaternion::Identity();
};

enum ANTreeFlags_e : u32 {
    kTreeFlag_RootMotionConsumed = 0x20, ///< By the object's body.
    kTreeFlag_HasRootMotion = 0x40,      ///< In this frame.
};

/// The animation of one 3D object. It plays nothing yet, and holds only what the physics reads.
class ANAnimationHandler {
public:
    ANMoveByAnimDisplacements mMoveByAnim;
    u32 muiTreeFlags = 0; ///< ANTreeFlags_e
};
