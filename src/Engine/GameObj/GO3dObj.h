#pragma once

#include "Engine/GameObj/GOGameObj.h"

/// A game object with a shape and bones. It has neither yet.
class GO3dObj : public GOGameObj {
public:
    static constexpr u32 kNoBone = 255;

    /// Asks the object's hierarchy.
    [[nodiscard]] u32 FindBoneIndexFromCRC(u32) const { return kNoBone; }
};
