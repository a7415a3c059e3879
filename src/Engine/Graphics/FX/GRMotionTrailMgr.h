#pragma once

#include "API/APIResourceTypes.h"

/// Keeps the motion trails. It has none yet.
class GRMotionTrailMgr {
public:
    static void InitMotionTrails(ResourceHandle, u32, bool) {}
};
