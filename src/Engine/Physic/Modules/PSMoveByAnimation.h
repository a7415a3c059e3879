#pragma once

#include "Engine/Physic/Modules/PSModule.h"

/// Turns an animation's root motion into the velocity of a body. It moves nothing yet.
class PSMoveByAnimation : public PSModule {
public:
    static constexpr u32 kFlag_Enabled = 0x1;

    using PSModule::PSModule;

    [[nodiscard]] bool IsEnabled() const { return muiFlags & kFlag_Enabled; }

    u32 muiFlags = kFlag_Enabled;
};
