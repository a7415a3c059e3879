#pragma once

#include "Engine/Graphics/Clipping/GROcclusionPrim.h"

#include <utility>

/// A registered occluder.
struct GRClipOccluder {
    u32 muiRenderCamMask;
};

/// Decides what each camera sees. Owned by the graphics manager. It only keeps occluders yet.
class GRClippingMgr {
public:
    /// Each does nothing if there is nothing to do.
    void RegisterOccluder(GROcclusionPrim* pPrim, u32 uiRenderCamMask)
    {
        if (!pPrim->pClipOccluder)
            pPrim->pClipOccluder = new GRClipOccluder{uiRenderCamMask};
    }
    void UnregisterOccluder(GROcclusionPrim* pPrim)
    {
        delete std::exchange(pPrim->pClipOccluder, nullptr);
    }
};
