#pragma once

#include "Platform/Types.h"

/// How many seconds pass between an object's updates at a near, a middle and a far distance.
struct UpdateFrequencyParamsSet {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(UpdateFrequencyParamsSet);
    float fMinDist = 0.0f;
    float fMinDelay = 0.0f;
    float fMidDist = 0.0f;
    float fMidDelay = 0.0f;
    float fMaxDist = 100.0f;
    float fMaxDelay = 0.0f;
    float fMinDistToPauseUpdate = 0.0f; ///< 0 never pauses.
};
static_assert(sizeof(UpdateFrequencyParamsSet) == 36);

struct UpdateFrequencyParams {
    UpdateFrequencyParamsSet visible;
    UpdateFrequencyParamsSet hidden;
};
