#pragma once

#include "API/APIUpdateFrequency.h"

#include <cfloat>

class BUByteReader;

/// Seconds between updates at three distances, as packages store it and objects hold it.
struct CMUpdateFrequencyParamsSet {
    float fMinDist = 0.0f;
    float fMinDelay = 0.0f;
    float fMidDist = 0.0f;
    float fMidDelay = 0.0f;
    float fMaxDist = 100.0f;
    float fMaxDelay = 0.0f;
    float fMinDistToPauseUpdate = 0.0f;
};
static_assert(sizeof(CMUpdateFrequencyParamsSet) == 28);

struct CMUpdateFrequencyParams {
    CMUpdateFrequencyParamsSet visible;
    CMUpdateFrequencyParamsSet hidden;
};

bool Decode(BUByteReader& in, CMUpdateFrequencyParamsSet& out);
bool Decode(BUByteReader& in, CMUpdateFrequencyParams& out);

/// Turns an object's distance from the camera into the seconds that it may go without an update.
/// Logic instances, 3D objects and emitters hold one each.
struct GEUpdateFrequencyData {
    enum Flags_e : u32 {
        kFlag_DelaysInUse = 0x2,
        kFlag_InitDelays = 0x4, ///< The delays are those of SetInitDelays.
    };

    static void ConvertToAPIUpdateFreq(const CMUpdateFrequencyParams& from,
                                       UpdateFrequencyParams& to);
    static void ConvertToEngineUpdateFreq(const UpdateFrequencyParams& from,
                                          CMUpdateFrequencyParams& to);

    void SetInitDelays(float fVisible, float fHidden, float fDistance);

    /// Starts the next wait. Pass bRecheck when the parameters may have changed.
    void Reset(float fDistance, bool bRecheck);

    /// Fills in the parameters that were left at zero.
    void Validate();

    void ComputeDelays(float fDistance);

    /// Adds the step to the time waited, and whether the wait is over at that distance. If so, the
    /// step grows by the time of the updates that were left out, and the next wait starts.
    [[nodiscard]] bool IsDelayOver(float fDistance, bool bVisible, float& fDeltaT);

    u32 uiFlags = 0;
    float fMaxAllowedDelay = FLT_MAX;
    float fAccumulated = 0.0f; ///< Since the last update; the owner adds to it.
    float fVisibleDelay = 0.0f;
    float fHiddenDelay = 0.0f;
    float fResetDistance = 0.0f; ///< The distance that the delays are for.
    CMUpdateFrequencyParams params;
};
