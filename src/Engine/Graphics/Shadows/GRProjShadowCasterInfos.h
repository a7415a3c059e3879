#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUShapes.h"
#include "Platform/GX/GXTypes.h"

/// Where one projected shadow falls this frame: its matrices, the volume that receives it (L1),
/// the wider volume whose triangles its cache keeps (L2), and its opacity in each camera slot.
/// Filled by the shadow managers on the main thread; a light or a 3D object owns it.
class GRCachedProjShadowCasterInfosBC {
public:
    static constexpr u32 kPlaneCount = 6;
    static constexpr u32 kCamSlots = 4;
    static constexpr u32 kNeverFrame = 0xFFFFFFFF;

    BUMatrix mProjMat{true};
    BUMatrix mInvViewMat{true};       ///< World to the shadow's view.
    BUMatrix mInvViewToProjMat{true}; ///< World to the projection of L1.
    BUPlane mpPlanes[kPlaneCount] = {{{0.0f, -1.0f, 0.0f}, 0.0f}, {{0.0f, 1.0f, 0.0f}, 0.0f},
                                     {{1.0f, 0.0f, 0.0f}, 0.0f},  {{-1.0f, 0.0f, 0.0f}, 0.0f},
                                     {{0.0f, 0.0f, 1.0f}, 0.0f},  {{0.0f, 0.0f, -1.0f}, 0.0f}};
    float mfShadowOpacity[kCamSlots] = {0.5f, 0.5f, 0.5f, 0.5f};
    u32 muiLastFrameGenerated = kNeverFrame;
    float mfL1NearClipping = 0.0f;
    BUPlane mpL2Planes[kPlaneCount] = {};
    BUMatrix mL2InvViewToProjMat{true}; ///< World to shadow texture coordinates over L2.
    BUVector3 mvL2Min{0.0f};
    BUVector3 mvL2Max{0.0f};
};

/// The texture that was rendered for the shadow, if any. Its texels belong to the manager's lists.
class GRProjShadowCasterInfosImp : public GRCachedProjShadowCasterInfosBC {
public:
    const GXTexObj* mpRenderedShadowTexObj = nullptr;
    void* mpvRenderedShadowData = nullptr;
    u32 muiLastFrameRendered = kNeverFrame;
    u8 muiRenderTexLODToUse = 0; ///< 0 to 4.
};

class GRProjShadowCasterInfos : public GRProjShadowCasterInfosImp {
public:
    float mfEnvClipDist = 0.0f; ///< Along the projection; farther receives nothing.
};

/// The caster record of a 3D object's shadow.
class GR3dObjShadowCasterInfos final : public GRProjShadowCasterInfos {
public:
    BU_POOLED(GR3dObjShadowCasterInfos, 16, 16, 16, kMemoryHeap_Main);

    float mfEnvFadeFactor = 0.5f; ///< Where the fade starts, as a fraction of mfEnvClipDist.
    float mfRtoTRatio = 0.0f;     ///< Weight of the rendered shadow against the textured one.
};

/// The caster record of a spot light's shadow, with the ramp of its cone's fall-off.
class GRLightShadowCasterInfos final : public GRProjShadowCasterInfos {
public:
    GXTexObj mFallOffTexObj{};
};
