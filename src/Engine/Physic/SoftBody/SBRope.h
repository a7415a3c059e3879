#pragma once

#include "Engine/Physic/Bodies/PSSoftBody.h"

/// A chain of evenly spaced particles.
class SBRope final : public PSSoftBody {
public:
    [[nodiscard]] static bool CanBuild(const SBRopeParams& params);
    SBRope(SBCreationFlags_e uiCreationFlags, const SBRopeParams& params);
};
