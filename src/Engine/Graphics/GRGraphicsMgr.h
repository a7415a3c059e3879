#pragma once

#include "Platform/Types.h"

/// Draws the frame. Owned by the engine root. It only counts frames yet.
class GRGraphicsMgr {
public:
    bool Init() { return true; }
    void Update(float) {}
    void Render() { ++muiRenderedFrame; }
    void Flush() {}
    void StopRendering() {}

    u32 muiRenderedFrame = 0;
    float mfInvFadeDistTransitionTime = 1.0f; ///< 1 / the seconds that a distance fade takes.
};

inline GRGraphicsMgr* gpGraphicsMgrPtr = nullptr;
