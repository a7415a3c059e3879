#pragma once

#include "Engine/Graphics/Clipping/GRClipCam.h"
#include "Engine/Graphics/Shadows/GRProjShadowsMgr.h"
#include "Engine/Graphics/Shadows/GRShadowList.h"

class GOLight;
class GRCamera;
struct GOShadowSourceParams;

/// What the object set-up works out for the matrices and the cache.
struct ShadowMatrixInfo {
    BUVector3 vPseudoLightPos;
    BUVector3 vPseudoLightUp;
    BUSphere displacedSphere; ///< Validates the cache: it moves to where the shadow lands.
    BUSphere objSphere;       ///< What the shadow is cast from.
};

/// The lights that may turn object shadows and the objects that receive them, and the choice of
/// this frame's casters. Lights and receivers may be added from any thread; the rest is the main
/// thread's, in the graphics manager's pre-render step.
class GR3dObjShadowsMgrBC : public GRProjShadowsMgr {
public:
    static constexpr u32 kMaxGroupSize = 24;

    void AddLight(GOLight* pLight);
    void RemoveLight(GOLight* pLight);
    void AddReceiver(GO3dObj* pObj);
    void RemoveReceiver(GO3dObj* pObj);

    /// Of the shadows that a camera sees, flags those that cast nothing and forms the groups.
    void ProcessVisible3dObjShadow(std::span<const GRObjClipResult> results);

    /// The nearest shadow light whose mask and reach take the object in, or null.
    [[nodiscard]] GOLight* FindOrientingLight(const GO3dObj& obj);

    /// Sets how much of the rendered shadow the camera slot shows against the textured one.
    static void ProcessShadowLOD(GO3dObj& obj, u32 uiCamSlot);

    /// The direction, fades and spheres of the object's shadow this frame.
    void SetupShadowMatrices(GO3dObj& obj, GR3dObjShadowCasterInfos& caster, ShadowMatrixInfo& out);

    [[nodiscard]] std::span<GO3dObj* const> GetReceivers() const
    {
        return mReceivers.mItems.Span();
    }

protected:
    GRShadowList<GOLight> mLights{32, 16};
    GRShadowList<GO3dObj> mReceivers{32, 16};
};

/// The object set-up of the matrices, with the cache under the shadow.
class GR3dObjCachedShadowsMgrBC : public GR3dObjShadowsMgrBC {
public:
    using GR3dObjShadowsMgrBC::SetupShadowMatrices;

    /// Matrices, planes and cache of the object's shadow for this frame.
    void SetupShadowMatrices(GO3dObj& obj, GR3dObjShadowCasterInfos& caster);

    /// An orthographic view from the pseudo light along its way to the sphere, and the volumes.
    static void ComputeViewAndProjMatrices(const BUSphere& objSphere, const BUVector3& vViewPos,
                                           const BUVector3& vViewUp, float fFarPlane,
                                           GRProjShadowCasterInfos& caster);

    /// The six outward planes of a box along the frame's z, from -near to far.
    static void ComputeClippingPlanes(float fHalfWidth, float fNear, float fFar,
                                      const BUMatrix& frame, BUPlane* pPlanes);
};

/// The console's drawing of object shadows: their textures, and the set-up of their receivers.
class GR3dObjShadowsMgrImp : public GR3dObjCachedShadowsMgrBC {
public:
    /// Renders the textures of the shadows that the cameras' lists need this frame.
    void GenerateRenderedShadows(std::span<GRCamera* const> cameras);

    /// The object's shadow on its cached environment triangles.
    void ProjectInEnv(GO3dObj& obj, u32 uiCamSlot, const GRProjShadowCache& cache);

    void Render(const u16* puiIndices, const GRProjShadowCacheL1Vtx* pVertices, u32 uiTriCount,
                u32 uiVertexCount, const GOShadowSourceParams& settings,
                const GR3dObjShadowCasterInfos& caster, u32 uiCamSlot);

    void BeginReceiverFrame();
    /// False, with nothing to draw and nothing held, when the shadow has no texture to show.
    bool BeginReceiver(const GOShadowSourceParams& settings, const GR3dObjShadowCasterInfos& caster,
                       u32 uiCamSlot);
    void EndReceiver();
    void EndReceiverFrame();

    /// Texture matrices 1 (the depth fade) and 2 (the projection) for receivers drawn from world
    /// positions; a receiving object multiplies its world matrix in front.
    static void LoadReceiverMatrices(const GOShadowSourceParams& settings,
                                     const GR3dObjShadowCasterInfos& caster, const BUMatrix& world);
};

class GR3dObjShadowsMgr final : public GR3dObjShadowsMgrImp {};
