#pragma once

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/GRRenderTypes.h"

struct GRMaterialRunTimeParams;

class GRCamera;
struct GXTexObj;
struct GRShadowReceiverInfos;
struct RZGeomLOD;
struct RZGeomPrim;

/// What one draw of one LOD needs, and the primitive that it has come to.
struct GO3DObjRenderPrimRunTimeParams {
    GRCamera* pCam = nullptr;
    u32 uiGeomId = 0;
    u32 uiLOD = 0;
    u32 uiStrip = 0; ///< The primitive's index in the LOD.
    GR3dObjRenderFlags_e uiRenderFlags{};
    float fOpacity = 1.0f; ///< On top of the object's own.
    float fOutlineOpacity = 1.0f;
    const BUMatrix* pWorldMat = nullptr;
};

/// The console's part of a 3D object: how it draws itself. Main thread only.
///
/// A primitive belongs to the transparent pass if it is transparent or fading, and otherwise to
/// the opaque one, so each is drawn once whichever passes call.
class GO3dObjImp : public GO3dObjBC {
public:
    /// Draws what belongs to the passes in the flags. The geometries of the further slots come
    /// whole with the transparent pass.
    void Render(u32 uiLOD, GRCamera* pCam, float fOpacityFactor, GR3dObjRenderFlags_e uiRenderFlags,
                float fOutlineOpacity);

    /// Draws one slot's share of those passes. Its geometry is loaded, and has that LOD.
    void RenderLOD(GO3DObjRenderPrimRunTimeParams params);

    /// Draws its bare triangles with whatever combiner is set up.
    void RenderHeatProof(u32 uiLOD, GRCamera* pCam);

    /// Notes the object shadows that fall on it in a camera slot's view this frame.
    void FindAffectingCasters(u32 uiRenderCamIdx);

    /// Lays the shadows that FindAffectingCasters noted for this frame onto it.
    void RenderShadowReceiver(u32 uiRenderCamIdx, GRCamera* pCam);

    /// Draws its silhouette in white, through the view and projection that are set.
    void RenderShadow(u32 uiLOD, u32 uiPass);

    /// The world matrix to draw with: turned to the camera if the object or the LOD asks.
    void UpdateFaceCamMtx(const GRCamera* pCam, const RZGeomLOD* pLOD, BUMatrix* pOut) const;

protected:
    GO3dObjImp();
    GO3dObjImp(const GO3dObjImp& source);
    ~GO3dObjImp() override;

private:
    struct Layer;
    using DrawFunction = void (GO3dObjImp::*)(const GO3DObjRenderPrimRunTimeParams&,
                                              const Layer&) const;

    [[nodiscard]] const RZGeomLOD& GetLODRecord(const GO3DObjRenderPrimRunTimeParams& params) const;
    [[nodiscard]] bool IsSlotReady(u32 uiGeomId) const;

    void RenderPrim(const GO3DObjRenderPrimRunTimeParams& params, float fAlpha,
                    DrawFunction pfnDraw);
    void DrawDepth(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer) const;
    void DrawOutline(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer) const;
    void DrawSurface(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer) const;
    /// A text material shows its text's glyph meshes in place of its own primitive.
    void DrawText(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer,
                  const GRMaterialRunTimeParams& surface, u32 uiLightFlags) const;

    /// What the light grids baked for it, in this frame's memory; null where there is no grid.
    struct LightGridBake {
        LightGridBake() = default;
        // A copy fetches its own.
        LightGridBake(const LightGridBake&) {}
        LightGridBake& operator=(const LightGridBake&) { return *this; }

        const GRCamera* pCam = nullptr;
        u32 uiFrame = 0;
        const GXTexObj* pTexture = nullptr;
        float fTranslation[2] = {};
    };

    /// Once a frame and camera, for all its primitives: a bake lasts one frame.
    [[nodiscard]] const LightGridBake& FetchLightGrid(const GRCamera* pCam) const;

    /// The primitive's morphed and skinned vertices, good for this frame; null if it has none.
    [[nodiscard]] const u8* DeformVertices(const GO3DObjRenderPrimRunTimeParams& params) const;
    void Submit(const RZGeomPrim& prim, const BUMatrix& world, const u8* pDeformed) const;

    mutable LightGridBake mLightGridBake;

    /// Made when it first receives a shadow.
    BUOwned<GRShadowReceiverInfos> mpReceiverInfos;
};
