#pragma once

#include "DiscWriter/DWChunk.h"
#include "Engine/Graphics/GRLightGrid.h"

#include <array>
#include <functional>
#include <string>

/// The light on surfaces that face +x, -x, +y, -y, +z and -z, from 0 to 1.
using DWLightCube = std::array<BUVector3, kGRCubeFaceCount>;

/// Baked light over a box.
struct DWLightGrid {
    /// The same light at all places and from all sides.
    static std::function<DWLightCube(const BUVector3&)> Even(const BUVector3& vColor);

    [[nodiscard]] DWChunk Chunk() const;

    std::string name;
    BUVector3 vCorner; ///< The least, in the world.
    BUVector3 vSize;
    std::function<DWLightCube(const BUVector3&)> lightAt; ///< Asked at each cell's centre.
    std::array<u32, 3> cells = {1, 1, 1};
    float fMaxIntensity = 1.0f;
    u32 uiFlags = kCMLightGridFlag_Enabled;
    u32 uiCompression = kCMLightGridCompression_RGB565;
    BUVector3 vChrominance{1.0f}; ///< With luminance, it multiplies the light's red.
};

/// The light-grid component of an environment.
DWChunk DWLightGrids(const std::vector<DWLightGrid>& grids);
