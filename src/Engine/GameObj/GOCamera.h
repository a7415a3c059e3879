#pragma once

#include "API/APIGraphicsTypes.h"
#include "API/APIPostFXTypes.h"
#include "BaseUtils/Math/BURect.h"
#include "Engine/GameObj/GOGameObj.h"

class RZTexture;

/// The camera holds a usage of each texture, and the texels of the two colour tables.
struct GOPostFX_Params {
    PostFx_HDR Bloom;
    PostFx_DOF DepthOfField;
    PostFx_Bokeh Bokeh;
    PostFx_MotionBlur MotionBlur;
    PostFx_RadialBlur RadialBlur;
    PostFx_Fog Fog;
    PostFx_HeatVision HeatVision;
    PostFx_HeatHaze HeatHaze;
    PostFx_Colorization Colorization;
    PostFx_Grain Grain;
    PostFx_Halo Halo;
    PostFx_EdgeFilter EdgeFilter;
    PostFx_SSAO SSAO;
    PostFxFlags_e uiPostFxFlags;
    RZTexture* pColorizationTex;
    RZTexture* pColorizationTex2;
    RZTexture* pGrainTex;
};

/// How a camera projects, and where to.
struct GOCameraLens {
    static constexpr float kfAspectOfScreen = -1.0f;

    float mfFOV = 0.0f; ///< The full vertical angle, in radians.
    float mfHalfFOVTan = 0.0f;
    float mfAspectRatio = kfAspectOfScreen;
    float mfNear = 0.1f;
    float mfFar = 1000.0f;
    BURect mViewRect{0.0f, 0.0f, 1.0f, 1.0f}; ///< In fractions of the screen.
    BURect mZoomRect{0.0f, 0.0f, 1.0f, 1.0f};
    float mfParallelViewWidth = 1.0f;
    float mfParallelViewHeight = 1.0f;
    u32 muiRenderCamMask = 0xFF;
    Screens_e muiScreen = kScreen_Main;
};

/// A point of view, looking along its at axis. The camera manager binds it to a render camera.
class GOCamera final : public GOGameObj, public GOCameraLens {
public:
    BU_POOLED(GOCamera, 16, 8, 8, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_Camera;

    GOCamera() : GOGameObj(kType) { SetFOV(kfPi / 3.0f); }
    ~GOCamera() override;

    /// The copy starts without post effects.
    [[nodiscard]] GOGameObj* Clone() const override { return new GOCamera(*this); }

    void SetFOV(float fAngle);
    [[nodiscard]] float GetAspectRatio() const;
    /// Given the ratio of its screen, it follows that screen from then on.
    void SetAspectRatio(float fRatio);
    /// Turns a distance into one that does not depend on the field of view.
    [[nodiscard]] float GetFoVDistanceMultiplier() const;

    /// Brings mScreenViewRect up to date.
    void RenderUpdate();

    u32 muiCamFlags = 0;
    BURect mScreenViewRect{0.0f, 0.0f, 0.0f, 0.0f}; ///< In pixels.
    GOCamera* mpClipCam = nullptr; ///< Whose view decides what is visible; null for its own.
    GOPostFX_Params mPostFXParams{};

private:
    GOCamera(const GOCamera& source);

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
};
