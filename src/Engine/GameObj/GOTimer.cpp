/*
 * Counts frame time towards an interval and reports when it has passed; the handle that the
 * constructor takes from the object manager goes back in the destructor.
 */
#include "Engine/GameObj/GOTimer.h"

#include "Engine/GameObj/GOGameObjMgr.h"

#include <cmath>

GOTimer::GOTimer(u32 uiTag)
    : muiTag(uiTag), muiHandle(gpGameObjMgrPtr->mTimerHandles.GetHandle(this))
{
}

GOTimer::~GOTimer()
{
    gpGameObjMgrPtr->mTimerHandles.FreeHandle(muiHandle);
}

void GOTimer::SetInterval(float fInterval)
{
    constexpr float kfShortestInterval = 0.00001f;
    mfInterval = fInterval > 0.0f ? fInterval : kfShortestInterval;
}

bool GOTimer::Advance(float fScaledDeltaT, float fUnscaledDeltaT)
{
    if ((muiFlags & (kFlag_Running | kFlag_Killed)) != kFlag_Running)
        return false;
    mfElapsed += muiFlags & kFlag_Unscaled ? fUnscaledDeltaT : fScaledDeltaT;
    // With an interval of 0.5, an elapsed 1.3 fires once and leaves 0.3; the second whole interval
    // is dropped.
    if (mfInterval == 0.0f || mfElapsed < mfInterval)
        return false;

    // Keeping the remainder stops a repeating timer from drifting.
    mfElapsed = std::fmod(mfElapsed, mfInterval);
    if (muiFlags & kFlag_Once)
        muiFlags |= kFlag_Killed;
    return true;
}
