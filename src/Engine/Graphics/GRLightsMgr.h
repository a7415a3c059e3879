#pragma once

#include "Engine/Graphics/Materials/GRMaterialRunTimeParams.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

enum GRLightApplicationFlags_e : u32 {
    kLightApply_ConstantColor = 0x1, ///< `uiDiffConst` stands for the vertex colours.
    kLightApply_Unlit = 0x2,
    kLightApply_VertexColor = 0x4,
    kLightApply_Textured = 0x10,
    kLightApply_CellShading = 0x20, ///< The lighting channel also gives an intensity.
};

/// What the light manager is told of one draw, and what it answers for the material.
struct GRLightApplicationRunTimeParams {
    u32 uiFlags = 0;     ///< GRLightApplicationFlags_e
    u32 uiDiffConst = 0; ///< 0xRRGGBBAA.
    u32 uiLightMask = 0;
    u32 uiLightingColChanIdx = kNoLightingChannel;
    GXTevScale uiLightingScale = GX_CS_SCALE_1;
};

/// Chooses the lights of each draw. Made by the graphics manager. It knows no lights yet, so
/// everything is drawn at full brightness.
class GRLightsMgr {
public:
    /// Turns lighting off. The render-state cache asks for this before there is a manager.
    static void Init()
    {
        gpRSMgrPtr->SetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL,
                                GX_DF_NONE, GX_AF_NONE);
        gpRSMgrPtr->SetChanCtrl(GX_COLOR1A1, false, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL,
                                GX_DF_NONE, GX_AF_NONE);
    }

    void Update() {}
    void UpdateCameraAfterClipping(GRCamera*) {}

    /// Selects, for a sphere, among the lights that share a bit of the mask and have all the flags.
    void SortLights(GRCamera*, u32 /*uiMask*/, u32 /*uiFlags*/, const BUVector3&, float /*fRadius*/)
    {
    }
    [[nodiscard]] bool HasSelectedLights() const { return false; }

    /// Sets up the colour channels of a draw.
    void ApplySelectedLights(GRLightApplicationRunTimeParams& params);
};

inline GRLightsMgr* gpLightsMgr = nullptr;
