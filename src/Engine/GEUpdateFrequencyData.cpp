/*
 * Works out how long an object may wait between updates from its distance, with separate settings
 * for visible and hidden. Decode reads the settings and Validate repairs gaps in them. Reset
 * starts a wait and has ComputeDelays turn the distance into two delays, and IsDelayOver adds up
 * time until the delay in force has passed, then calls Reset itself.
 */
#include "Engine/GEUpdateFrequencyData.h"

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Noise/BURand.h"

namespace {

// A template because the engine's and the API's sets are different types with the same field
// names, and it copies in both directions. A field added to the sets must be added here and in
// Decode too.
void CopySet(const auto& from, auto& to)
{
    to.fMinDist = from.fMinDist;
    to.fMinDelay = from.fMinDelay;
    to.fMidDist = from.fMidDist;
    to.fMidDelay = from.fMidDelay;
    to.fMaxDist = from.fMaxDist;
    to.fMaxDelay = from.fMaxDelay;
    to.fMinDistToPauseUpdate = from.fMinDistToPauseUpdate;
}

void ValidateSet(CMUpdateFrequencyParamsSet& set)
{
    // Zero or less means that no pause distance was given, so updates never pause at any real
    // distance.
    if (set.fMinDistToPauseUpdate <= 0.0f)
        set.fMinDistToPauseUpdate = FLT_MAX;
    // A middle point that is not beyond the near one is replaced by the halfway point. With
    // distances 10, 0 and 50 and delays 0, 0 and 2, the middle becomes distance 30 with delay 1.
    if (set.fMidDist <= set.fMinDist) {
        set.fMidDist = 0.5f * (set.fMinDist + set.fMaxDist);
        set.fMidDelay = 0.5f * (set.fMinDelay + set.fMaxDelay);
    }
}

float SumOfDelays(const CMUpdateFrequencyParamsSet& set)
{
    return set.fMinDelay + set.fMidDelay + set.fMaxDelay;
}

float DelayBetween(float fDistance, float fNear, float fNearDelay, float fFar, float fFarDelay)
{
    if (fFar == 0.0f)
        return 0.0f;
    // Linear between the two points: from 10 with delay 1 to 30 with delay 2, distance 20 gives
    // 1.5. DelayAt calls this with fFar greater than fNear, so the divisor is not zero.
    return fNearDelay + (fDistance - fNear) / (fFar - fNear) * (fFarDelay - fNearDelay);
}

// Flat up to the near distance and from the far one on, with two straight pieces between them.
float DelayAt(const CMUpdateFrequencyParamsSet& set, float fDistance)
{
    if (fDistance <= set.fMinDist)
        return set.fMinDelay;
    if (fDistance >= set.fMaxDist)
        return set.fMaxDelay;
    if (fDistance < set.fMidDist)
        return DelayBetween(fDistance, set.fMinDist, set.fMinDelay, set.fMidDist, set.fMidDelay);
    return DelayBetween(fDistance, set.fMidDist, set.fMidDelay, set.fMaxDist, set.fMaxDelay);
}

} // namespace

// The reads follow the stored order. Success is checked once at the end, so after a failure the
// contents of out must not be used.
bool Decode(BUByteReader& in, CMUpdateFrequencyParamsSet& out)
{
    out.fMinDist = in.F32();
    out.fMinDelay = in.F32();
    out.fMidDist = in.F32();
    out.fMidDelay = in.F32();
    out.fMaxDist = in.F32();
    out.fMaxDelay = in.F32();
    out.fMinDistToPauseUpdate = in.F32();
    return in.Ok();
}

bool Decode(BUByteReader& in, CMUpdateFrequencyParams& out)
{
    return Decode(in, out.visible) && Decode(in, out.hidden);
}

void GEUpdateFrequencyData::ConvertToAPIUpdateFreq(const CMUpdateFrequencyParams& from,
                                                   UpdateFrequencyParams& to)
{
    CopySet(from.visible, to.visible);
    CopySet(from.hidden, to.hidden);
}

void GEUpdateFrequencyData::ConvertToEngineUpdateFreq(const UpdateFrequencyParams& from,
                                                      CMUpdateFrequencyParams& to)
{
    CopySet(from.visible, to.visible);
    CopySet(from.hidden, to.hidden);
}

// Sets the delays for the first wait directly, without the parameters or the random spread. The
// time already accumulated is kept.
void GEUpdateFrequencyData::SetInitDelays(float fVisible, float fHidden, float fDistance)
{
    fVisibleDelay = fVisible;
    fHiddenDelay = fHidden;
    fResetDistance = fDistance;
    uiFlags |= kFlag_InitDelays;
}

void GEUpdateFrequencyData::Reset(float fDistance, bool bRecheck)
{
    uiFlags &= ~kFlag_InitDelays;
    fAccumulated = 0.0f;

    if (bRecheck) {
        uiFlags &= ~kFlag_DelaysInUse;
        // With no negative delays, a sum of zero means that no delay is set at all.
        if (SumOfDelays(params.visible) + SumOfDelays(params.hidden) != 0.0f)
            uiFlags |= kFlag_DelaysInUse;
    }
    // A recheck computes even when all delays are zero, so that values left from earlier
    // parameters are overwritten.
    if (bRecheck || (uiFlags & kFlag_DelaysInUse))
        ComputeDelays(fDistance);
}

void GEUpdateFrequencyData::Validate()
{
    ValidateSet(params.visible);
    ValidateSet(params.hidden);
}

void GEUpdateFrequencyData::ComputeDelays(float fDistance)
{
    // A tenth either way, so that objects at one distance do not all fall due in one frame.
    const float fSpread = 1.0f + 0.001f * static_cast<float>(BUSharedRand() % 200 - 100);
    // Both delays share one random factor, so their ratio is kept.
    fVisibleDelay = DelayAt(params.visible, fDistance) * fSpread;
    fHiddenDelay = DelayAt(params.hidden, fDistance) * fSpread;
    fResetDistance = fDistance;
}

bool GEUpdateFrequencyData::IsDelayOver(float fDistance, bool bVisible, float& fDeltaT)
{
    const CMUpdateFrequencyParamsSet& set = bVisible ? params.visible : params.hidden;
    // Returns before adding the step, so time spent beyond the pause distance is not counted.
    if (fDistance >= set.fMinDistToPauseUpdate)
        return false;

    fAccumulated += fDeltaT;
    // Visible and hidden share one accumulated time, so an object that comes into view may be due
    // at once.
    const float fDelay = bVisible ? fVisibleDelay : fHiddenDelay;
    if (fAccumulated < BUMin(fDelay, fMaxAllowedDelay))
        return false;
    // With a delay of 0.1 and steps of 0.03, the fourth call reaches 0.12, and the caller gets
    // 0.12 as its step. Nothing is lost, and the next wait starts from 0.
    fDeltaT = fAccumulated;
    Reset(fDistance, false);
    return true;
}
