#pragma once

#include "API/APIResourceTypes.h"

class GRCamera;
class GRTransparencyList;

/// Keeps the motion trails. Owned by the graphics manager. It has none yet.
class GRMotionTrailMgr {
public:
    static void InitMotionTrails(ResourceHandle, u32, bool) {}
    void Update(float) {}
    void RenderTrails(GRCamera*, GRTransparencyList*) {}
};
