#pragma once

#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/FX/GRFoliageMgr.h"
#include "Engine/Graphics/GRLightGridsMgr.h"
#include "Engine/Graphics/ProbeSet/GRProbeSetMgr.h"

class GROctree;

/// Draws the frame. Owned by the engine root. It only counts frames yet.
class GRGraphicsMgr {
public:
    GRGraphicsMgr() { gpLightGridsMgr = &mLightGridsMgr; }

    bool Init()
    {
        mClipMgr.Init();
        return true;
    }
    void Update(float) {}
    void Render() { ++muiRenderedFrame; }
    void Flush() {}
    void StopRendering() {}
    void Register(GROctree*) {}
    void Unregister(GROctree*) {}

    GRClippingMgr mClipMgr;
    GRFoliageMgr mFoliageMgr;
    GRLightGridsMgr mLightGridsMgr;
    GRProbeSetMgr mProbeSetMgr;
    u32 muiRenderedFrame = 0;
    float mfInvFadeDistTransitionTime = 1.0f; ///< 1 / the seconds that a distance fade takes.
};

inline GRGraphicsMgr* gpGraphicsMgrPtr = nullptr;
