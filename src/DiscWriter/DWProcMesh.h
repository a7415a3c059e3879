#pragma once

#include "API/APIProcMesh.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWMaterial.h"

/// The record of a procedural mesh: a grid of cells in the object's xz plane, centred on it, and
/// the waves that run across it. Its material's textures come before it on the disc.
///
///     package.Add(DWGameObj{.name = "Pool", .local = place}.Resource(DWProcMesh{.waves =
///     {wave}}));
struct DWProcMesh {
    static constexpr GameObjectTypes_e kType = kGameObjectType_ProcMesh;

    DWMaterial material = DWMaterial::Plain("water", 0x2060C0FF);
    u32 uiCellsX = 32;
    u32 uiCellsZ = 32;
    float fSizeX = 8.0f; ///< Metres.
    float fSizeZ = 8.0f;
    float fUVPerMetre = 0.5f;
    u32 uiRenderCamMask = 0xF;
    u32 uiLightMask = 0xFFFFFFFF;

    /// The first is the broad wave; at most seven more may follow.
    std::vector<ProcMeshGerstnerWave> waves = {{}};
    float fTime = 0.0f; ///< Where in their cycles the waves start.

    [[nodiscard]] DWChunk Chunk() const;
};
