/*
 * Steps a per-camera opacity once per frame, however often it is asked for within that frame, and
 * keeps it as a byte between frames.
 */
#include "Engine/DistanceFadeTransitionInfo.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"

float DistanceFadeTransitionInfo::GetDistanceOpacity(const GRCamera* pCamera, float fValue,
                                                     float fThreshold)
{
    u8& uiAlpha = puiAlpha[pCamera->muiLightingIdx];
    u16& uiLastFrame = puiLastFrame[pCamera->muiLightingIdx];

    float fOpacity = uiAlpha / 255.0f;
    const u16 uiFrame = static_cast<u16>(gpEngineMgrPtr->GetFrameCount());
    // The narrowing to 16 bits survives a wrap of the counter: from 65535 to 2 it gives 3.
    const u16 uiElapsed = uiFrame - uiLastFrame;
    if (uiElapsed == 0)
        return fOpacity;
    uiLastFrame = uiFrame;

    const float fStep = uiElapsed * gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta *
                        gpGraphicsMgrPtr->mfInvFadeDistTransitionTime;
    fOpacity = BUClamp(fValue < fThreshold ? fOpacity + fStep : fOpacity - fStep, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, not 127.
    uiAlpha = BUFloatToInt<u8>(255.0f * fOpacity + 0.5f);
    return fOpacity;
}
