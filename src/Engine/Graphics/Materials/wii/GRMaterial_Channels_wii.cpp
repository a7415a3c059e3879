// What a material needs of the colour channels, which the light manager sets up for it.

#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Resources/RZTexture.h"

namespace {

constexpr u32 kStageFlags_Vertex = kStageFlag_VertexColor | kStageFlag_VertexAlpha;
constexpr u32 kStageFlags_Reflection = kStageFlag_EnvMap | kStageFlag_PlanarReflection;
constexpr u32 kMaterialFlags_Textured = kMaterialFlag_LightMap | kMaterialFlag_CellShading |
                                        kMaterialFlag_Distortion | kMaterialFlag_RimLight;

bool IsLoaded(const RZTexture* pTexture)
{
    return pTexture && pTexture->IsResLoaded(false);
}

} // namespace

// Works out which kLightApply flags the given stages call for. Flags are only ever added, so rim
// lighting, an emissive map and cell shading count whichever range is asked about.
u32 GRMaterialImp::GetLightingFlags(u32 uiFirstStage, u32 uiStageCount) const
{
    // Glyphs belong to the pass that begins at stage 0; a later pass does not gain vertex colour
    // and texture from them.
    const bool bGlyphs = (muiFlags & kMaterialFlag_Text3D) && uiFirstStage == 0;
    bool bVertexColor = bGlyphs;
    bool bTextured = bGlyphs || (muiFlags & kMaterialFlags_Textured);

    // The range is cut at muiNbStages, so a caller may pass kMaxStages to mean the rest: with 3
    // stages and a start of 1, a count of 2 or more ends at 3.
    const u32 uiEnd = BUMin<u32>(uiFirstStage + uiStageCount, muiNbStages);
    for (u32 i = uiFirstStage; i < uiEnd; ++i) {
        const GRMaterialStage& stage = mpStages[i];
        bVertexColor |= (stage.uiStageFlags & kStageFlags_Vertex) != 0;
        bTextured |= stage.pTextureRez || stage.pMaskTextureRez ||
                     (stage.uiStageFlags & kStageFlags_Reflection);
    }
    // The rim stage sits just past the counted ones, so the loop cannot have reached it.
    if (HasRimLighting())
        bVertexColor |= (mpStages[muiNbStages].uiStageFlags & kStageFlags_Vertex) != 0;
    if (HasEmissiveMap()) {
        bVertexColor |= muiEmissiveUseVtxCol != 0;
        bTextured |= mpEmissiveMapTexRez != nullptr;
    }

    u32 uiFlags = 0;
    if (bVertexColor)
        uiFlags |= kLightApply_VertexColor;
    if (bTextured)
        uiFlags |= kLightApply_Textured;
    if (muiFlags & kMaterialFlag_CellShading)
        uiFlags |= kLightApply_CellShading;
    return uiFlags;
}

u32 GRMaterialImp::GetOutlineLightingFlags() const
{
    // Just the vertex colour bit is kept; texturing is decided afresh below from textures that are
    // loaded.
    u32 uiFlags = GetLightingFlags(0, kMaxStages) & kLightApply_VertexColor;
    for (u32 i = 0; i < muiNbStages; ++i) {
        const GRMaterialStage& stage = mpStages[i];
        if (IsLoaded(stage.pMaskTextureRez) ||
            (IsLoaded(stage.pTextureRez) && !(stage.uiStageFlags & kStageFlags_NoCoverage)))
            uiFlags |= kLightApply_Textured;
    }
    return uiFlags;
}
