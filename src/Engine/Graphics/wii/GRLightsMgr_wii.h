#pragma once

#include "BaseUtils/Math/BUVector4.h"
#include "Engine/Graphics/GRLightsMgrBC.h"
#include "Platform/GX/GXTypes.h"

/// What a draw has and wants.
enum GRLightApplicationFlags_e : u32 {
    kLightApply_ConstantColor = 0x1, ///< `uiDiffConst` stands in for its vertex colours.
    kLightApply_Unlit = 0x2,
    kLightApply_VertexColor = 0x4,
    kLightApply_VertexColor1 = 0x8, ///< Only an unlit draw has a channel left for this.
    kLightApply_Textured = 0x10,
    kLightApply_CellShading = 0x20, ///< The channel's red is the intensity, and its alpha the red.
    kLightApply_Premultiplied = 0x40, ///< One channel carries the vertex colour times the light.
};

struct GRLightApplicationRunTimeParams {
    static constexpr u32 kNoChannel = 0xFFFFFFFF;

    u32 uiFlags = 0;
    u32 uiDiffConst = 0xFFFFFFFF; ///< 0xRRGGBBAA
    u32 uiLightMask = 0xFFFFFFFF; ///< Only carried for the caller.

    // The answer: the last channel with a colour, and the factor that restores the light in it.
    u32 uiLightingColChanIdx = kNoChannel;
    GXTevScale uiLightingScale = GX_CS_SCALE_1;
};

/// Chooses the few lights that the GPU applies to a draw, and sets up its colour channels.
///
/// A channel stops at 1, so lights brighter than that are sent divided by a scale of 2 or 4, by
/// which the material's combiner multiplies again.
class GRLightsMgrImp : public GRLightsMgrBC {
public:
    /// Turns lighting off. The render-state cache asks for this before there is a manager.
    static void Init();

    /// Selects, of the camera's lights that share a bit with the mask and have all those flags
    /// (GOLightFlags_e), the six that are strongest on a sphere, and the ambient ones. The
    /// selection serves any number of draws in this frame.
    void SortLights(GRCamera* pCam, u32 uiLightMask, u32 uiMustHaveFlags,
                    const BUVector3& vLocation, float fRadius);

    /// Whether the selection has a light that needs normals.
    [[nodiscard]] bool HasSelectedLights() const { return muiLightCount != 0; }

    /// The view matrix must be set. Vertex colours take the first channels, and lighting the next.
    GXTevScale ApplySelectedLights(GRLightApplicationRunTimeParams& params);

private:
    static constexpr u32 kMaxLights = 6;

    struct Light {
        GOLight* pLight = nullptr;
        float fIntensity = 0.0f; ///< Where it is strongest on the sphere.
        float fFadeIntensity = 0.0f;
    };

    /// What the selection comes to for the GPU.
    struct Lighting {
        u32 uiLightMask;
        u32 uiAmbient;
    };

    void OfferLight(const GRLight& entry, float fScore);
    void OfferRangedLight(const GRLight& entry, const BUVector3& vLocation, float fRadius);
    void RaiseLightScale(float fIntensity);

    [[nodiscard]] bool ProcessLights(u32 uiFlags, u32 uiChannel) const;
    void ProcessPremultLighting(u32 uiFlags, u32 uiChannel) const;
    [[nodiscard]] Lighting ProcessHardwareLights(u32 uiFlags) const;
    [[nodiscard]] u32 ProcessAmbientLight(u32 uiFlags) const;
    [[nodiscard]] BUVector4 GetChannelColor(const GOLight& light, u32 uiFlags) const;

    Light mpLightsToApply[kMaxLights];
    u32 muiMinIntensityIndex = 0; ///< The slot that the next stronger light takes.
    u32 muiLightCount = 0;
    BUInlineArray<GOLight*, 10> mppAmbientsToApply;
    u8 muiLightScale = 1;
};
