#pragma once

#include "Platform/Types.h"

/// A view of the world. It has no projection yet.
class GRCamera {
public:
    u32 muiLightingIdx = 0; ///< 0 to 3: where objects keep their state for this camera.
};
