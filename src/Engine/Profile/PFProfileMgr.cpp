/*
 * Averages the frame rate over runs of fifteen calls, timed together.
 */
#include "Engine/Profile/PFProfileMgr.h"

void PFProfileMgr::Update()
{
    if (++muiRenderFrameCount < kFramesPerMeasurement)
        return;
    mfFPS = static_cast<float>(muiRenderFrameCount) / mFPSTimer.Lap();
    muiRenderFrameCount = 0;
}
