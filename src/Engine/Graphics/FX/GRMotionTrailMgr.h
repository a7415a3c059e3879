#pragma once

#include "API/APIResourceTypes.h"

struct BUVector3;
class GRCamera;
class GRTransparencyList;

/// Keeps the motion trails. Owned by the graphics manager. It has none yet.
class GRMotionTrailMgr {
public:
    static void InitMotionTrails(ResourceHandle, u32, bool) {}

    // Trails that the logic draws point by point. None can be made yet.
    static constexpr u32 kNoTrail = 0xFFFFFFFF;
    [[nodiscard]] u32 CreateNewGLTrail(ResourceHandle, float /*fWidth*/) { return kNoTrail; }
    void DestroyGLTrail(u32) {}
    void AddGLPosition(u32, const BUVector3&) {}
    void SetGLOpacity(u32, float) {}

    void Update(float) {}
    void RenderTrails(GRCamera*, GRTransparencyList*) {}
};
