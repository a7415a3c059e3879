#pragma once

#include "Engine/Graphics/Shadows/GRProjShadowsMgr.h"
#include "Engine/Graphics/Shadows/GRShadowList.h"

class GOLight;
class GROctree;

/// Spot lights that cast the shadows of the 3D objects in their cone, and the objects that may
/// appear in them. Lights and casters may be added from any thread; the per-frame set-up and the
/// drawing are the main thread's.
class GRLightShadowsMgrBC : public GRProjShadowsMgr {
public:
    static constexpr float kL2Ratio = 1.6f;

    /// Only a spot light is taken.
    void AddLight(GOLight* pLight);
    void RemoveLight(GOLight* pLight);
    void AddCaster(GO3dObj* pObj);
    void RemoveCaster(GO3dObj* pObj);

    /// A perspective from the light over its cone; the environment is not read.
    static void SetupShadowMatrices(GOLight& light, GRLightShadowCasterInfos& caster,
                                    GROctree* pOctree);

    /// Whether the object's clip sphere is inside all six planes of the light's volume.
    [[nodiscard]] static bool Is3dObjCastingShadow(const GO3dObj& obj,
                                                   const GRLightShadowCasterInfos& caster);

    /// The per-frame set-up holds both locks, the lights' first.
    GRShadowList<GOLight> mLights{16, 16};
    GRShadowList<GO3dObj> mCasters{16, 16};
};

/// The console's part: the fall-off ramp and the receivers' combiner.
class GRLightShadowsMgrImp : public GRLightShadowsMgrBC {
public:
    /// The cone's fall-off as a 256-texel ramp in this frame's memory.
    static void GenerateFallOffTexture(GOLight& light);

    void BeginReceiverFrame();
    static void BeginReceiver(GOLight& light, u32 uiCamSlot);
    void ProjectInEnv(GOLight& light, const GRProjShadowCache& cache);
    void EndReceiver() {}
    void EndReceiverFrame();

    GOLight** mppCurFrameCastingLights = nullptr;
    u32 muiCurFrameCastingLightCount = 0;
};

class GRLightShadowsMgr final : public GRLightShadowsMgrImp {};
