#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUVector2.h"
#include "DiscWriter/DWChunk.h"

#include <array>
#include <string>

/// A corner of a foliage quad. Its layer says how far the wind takes it: 0 for a root that stays,
/// up to 9.
struct DWFoliageVertex {
    BUVector3 vPosition;
    BUVector2 uv = {};
    u32 uiColor = 0xFFFFFFFF; ///< 0xRRGGBBAA
    u8 uiLayer = 0;
};

using DWFoliageQuad = std::array<DWFoliageVertex, 4>;

/// Grass, a bush: quads drawn with one texture, most important first, as fewer of them are drawn
/// from afar. A world mesh is placed as it is; a local one only by instances.
struct DWFoliageMesh {
    std::string texture;
    std::vector<DWFoliageQuad> quads;
    /// How far each layer moves for each unit of wind.
    std::array<float, 10> windPower = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    float fWindApplyFactor = 1.0f;
    float fWaveFrequency = 0.5f;
    u32 uiAlphaRef = 128;
    u32 uiFlags = 0;

    // For a world mesh; 0 is no limit.
    u32 uiLightMask = 0xFFFFFFFF;
    float fStartLODDist = 0.0f; ///< All quads are drawn up to here,
    float fEndLODDist = 0.0f;   ///< and none beyond.
    float fSqrFadeDist = 0.0f;
};

struct DWFoliageInstance {
    BUMatrix transform;
    u32 uiLocalMesh = 0;
    u32 uiLightMask = 0xFFFFFFFF;
    float fStartLODDist = 0.0f;
    float fEndLODDist = 0.0f;
};

/// A package's foliage library, a top-level chunk.
struct DWFoliageLibrary {
    std::vector<DWFoliageMesh> world = {};
    std::vector<DWFoliageMesh> local = {};
    std::vector<DWFoliageInstance> instances = {};

    [[nodiscard]] DWChunk Chunk() const;
};
