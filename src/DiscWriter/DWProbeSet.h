#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWChunk.h"
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"

#include <array>
#include <vector>

/// Light probes over a box, joined in tetrahedra of four. The engine keeps probe sets but lights
/// nothing with them, so each cell's search tree is one node that holds nothing.
struct DWProbeSet {
    static constexpr u32 kBakedFloats = GRProbeSet::kBakedFloatsPerProbe;

    [[nodiscard]] DWChunk Chunk() const;

    BUVector3 vMin, vMax;                               ///< The bounds, in the world.
    std::array<u16, 3> cells = {1, 1, 1};               ///< Along x, y and z.
    float fFadeInDistance = 30.0f;                      ///< Where it begins to count.
    float fFullyLitDistance = 20.0f;                    ///< Where it counts wholly.
    std::vector<BUVector3> probes;                      ///< In the world.
    std::vector<std::array<u16, 4>> tetrahedra;         ///< Probes, in any order that is not flat.
    std::vector<std::array<float, kBakedFloats>> baked; ///< One for each probe, or none at all.
};

/// The probe-set component of an environment.
DWChunk DWProbeSets(const std::vector<DWProbeSet>& sets);
