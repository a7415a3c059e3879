#pragma once

#include "Engine/Graphics/wii/GRRenderStateMgr.h"

/// Chooses the lights of each draw. Made by the graphics manager. It knows no lights yet.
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
};

inline GRLightsMgr* gpLightsMgr = nullptr;
