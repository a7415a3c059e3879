#pragma once

#include "API/APIGraphicsTypes.h"
#include "BaseUtils/Math/BURect.h"
#include "Engine/GameObj/GOGameObj.h"

/// The bits of GOCamera::muiCamFlags.
enum GOCameraFlags_e : u32 {
    kCamFlag_Parallel = 0x8,
    kCamFlag_Zoomed = 0x80,
    kCamFlag_HasRenderCam = 0x200,
    kCamFlag_Mirrored = 0x400,
    kCamFlag_ViewChanged = 0x10000000,
};

enum GOPostFxFlags_e : u32 {
    kPostFxFlag_Bloom = 0x1,
    kPostFxFlag_Fog = 0x10,
    kPostFxFlag_EdgeLines = 0x800,
};

struct PostFx_Fog {
    float fStartDistance = 0.0f;
    float fEndDistance = 0.0f;
    BUVector4 FogColor{};
    bool bFogDome = false;
};

struct GOPostFX_Params {
    u32 uiPostFxFlags = 0;
    PostFx_Fog Fog;
};

/// A point of view. It has what the renderer reads, but is not loaded from packages yet.
class GOCamera : public GOGameObj {
public:
    ~GOCamera() override;

    /// Brings the rectangle in pixels up to date.
    void RenderUpdate();
    [[nodiscard]] float GetAspectRatio() const;

    float mfFOV = kfPi / 3.0f;
    float mfNear = 0.1f;
    float mfFar = 1000.0f;
    BURect mViewRect{0.0f, 0.0f, 1.0f, 1.0f};
    BURect mZoomRect{0.0f, 0.0f, 1.0f, 1.0f};
    BURect mScreenViewRect{0.0f, 0.0f, 0.0f, 0.0f};
    float mfParallelViewWidth = 1.0f;
    float mfParallelViewHeight = 1.0f;
    u32 muiCamFlags = 0;
    u32 muiRenderCamMask = 0xFF;
    Screens_e muiScreen = kScreen_Main;
    GOPostFX_Params mPostFXParams;
};
