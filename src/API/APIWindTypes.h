#pragma once

#include "BaseUtils/Math/BUVector3.h"

inline constexpr u32 kWindIDNone = 0xFFFFFFFF;

/// A wind wanders between two strengths, and about a direction. Angles are in radians.
struct PSWindParams {
    float ForceMin = 1.0f;
    float ForceMax = 10.0f; ///< 0 is taken as 1.
    float ForceNoiseFreq = 10.0f;
    BUVector3 Orientation3D{1.0f, 0.0f, 0.0f}; ///< Of any length; a vertical one blows upwards.
    float OrientationXZAmplitude = 3.14159f;
    float OrientationElevationAmplitude = 1.5f;
    float OrientationNoiseFreq = 10.0f;
};
static_assert(sizeof(PSWindParams) == 36);
