#pragma once

#include "Platform/Types.h"

class GRCamera;

/// Fades an object in or out over time, for each camera apart, as a distance test flips.
struct DistanceFadeTransitionInfo {
    static constexpr u32 kCameraCount = 4;

    /// Takes this frame's step towards opaque if fValue is below fThreshold, else towards
    /// invisible. Returns the opacity, 0 to 1.
    float GetDistanceOpacity(const GRCamera* pCamera, float fValue, float fThreshold);

    u8 puiAlpha[kCameraCount] = {};
    u16 puiLastFrame[kCameraCount] = {}; ///< The low half of the frame count at the last step.
};
