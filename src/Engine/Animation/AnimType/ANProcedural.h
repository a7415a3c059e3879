#pragma once

#include "Engine/Animation/AnimType/ANAnimSlot.h"

/// The base of the procedural bone controllers: a slot that may also run around the physics
/// step, in one of the handler's two chains. Main thread only.
class ANProcedural : public ANAnimSlot {
public:
    using ANAnimSlot::ANAnimSlot;

    /// True when it moved bones, so that the pose is written again.
    virtual bool UpdatePrePhysic(ANAnimationHandler&, float /*fDeltaT*/) { return false; }
    virtual bool UpdatePostPhysic(ANAnimationHandler&, float /*fDeltaT*/) { return false; }

    ANProcedural* mpNextPrePhysic = nullptr;
    ANProcedural* mpNextPostPhysic = nullptr;
};
