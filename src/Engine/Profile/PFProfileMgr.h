#pragma once

#include "BaseUtils/BUTimer.h"

/// Counts frames per second for the logic's debug display. Owned by the engine root.
class PFProfileMgr {
public:
    void Update();

    float mfFPS = 0.0f; ///< The mean of the last measured run of frames.

private:
    static constexpr u32 kFramesPerMeasurement = 15;

    BUTimer mFPSTimer{true};
    u32 muiRenderFrameCount = 0;
};

inline PFProfileMgr* gpProfileMgr = nullptr;
