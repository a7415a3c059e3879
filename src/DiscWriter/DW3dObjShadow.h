#pragma once

#include "DiscWriter/DWChunk.h"
#include "Engine/GameObj/GO3dObjSourceInfo.h"

#include <string>

/// How a 3D object casts and receives projected shadows, for the `chunks` of its DWGameObj:
///
///     DWGameObj{.name = "Ball", .chunks = {DW3dObjShadow{}.Chunk()}}.Resource(DW3dObj{...})
///
/// Distances are from the camera, or along the projection for the environment's.
struct DW3dObjShadow {
    GO3dObjShadowFlags_e uiFlags = k3dObjShadowFlag_Casts | k3dObjShadowFlag_Rendered;
    u32 uiLightMask = 0xFFFFFFFF;
    u32 uiBone = 0xFFFFFFFF;
    float fReorientIntensity = 0.0f;
    u8 uiShadowMapGeomLOD = 0;
    u8 uiCasterLOD = 0;
    u8 uiShadowMapGeomLODMax = 0;
    float pfTexLOD[4] = {15.0f, 30.0f, 60.0f, 120.0f}; ///< Where each smaller texture takes over.
    std::string texture = {}; ///< The drop-down texture's name; empty for none.
    float fSize = 1.0f;       ///< Radius of the shadow without a rendered silhouette.
    float fLODDistance = 0.0f;
    float fOpacity = 0.6f;
    float fGroupDist = 0.0f;
    float fCamFadeDistance = 40.0f;
    float fCamClipDistance = 60.0f;
    float fEnvFadeDistance = 3.0f;
    float fEnvClipDistance = 6.0f;
    u32 uiLightShadowLightMask = 0xFFFFFFFF;

    [[nodiscard]] DWChunk Chunk() const;
};
