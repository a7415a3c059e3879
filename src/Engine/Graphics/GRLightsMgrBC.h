#pragma once

#include "BaseUtils/Containers/BUInlineArray.h"
#include "Engine/Graphics/GRLight.h"

class GRCamera;
class GRHudCamera;
struct AffectingLightsParams;

/// Turns the light objects into each camera's lists of lights, which are good for one frame. Owned
/// by the graphics manager; main thread only.
class GRLightsMgrBC {
public:
    /// Finds the lights that shine everywhere. Once a frame, before the cameras.
    void Update();

    /// Gives the camera those, and the lights with a range that it sees.
    void UpdateCameraAfterClipping(GRCamera* pCam);

    /// Gives the camera the lights of a HUD window instead.
    static void UpdateHUDCamera(GRHudCamera& camera, GOLight* const* ppLights, u32 uiCount);

    /// Answers the logic: how strongly the lights and the light grids shine on some points.
    void CalcAffectingLights(AffectingLightsParams* pParams) const;

protected:
    /// 1 up to the start, falling evenly to 0 at the end. Equal limits make a step.
    [[nodiscard]] static float Falloff(float fValue, float fStart, float fEnd)
    {
        if (fStart == fEnd)
            return fValue <= fEnd ? 1.0f : 0.0f;
        return BUSaturate((fEnd - fValue) / (fEnd - fStart));
    }

private:
    [[nodiscard]] static float GetReach(const GOLight& light, const BUVector3& vPoint);

    BUInlineArray<GOLight*, 20> mpActiveAmbientLights;
    BUInlineArray<GOLight*, 4> mpActiveIrradianceEnvLights;
    BUInlineArray<GOLight*, 20> mpActiveDirLights;
};
