#pragma once

#include "BaseUtils/Math/BUVector3.h"

/// No mesh, triangle or group; as the mesh to search, any.
inline constexpr u32 kNavIndexNone = 0xFFFFFFFF;

/// A neighbour above this is no triangle of the same mesh: what it is, is the logic's business.
inline constexpr u32 kNavMaxLocalNeighbor = 0xFFFF;

/// A triangle of a navigation mesh. Valid while its package is loaded.
struct NMNavMeshTriInfos {
    BUVector3 vCenter;
    BUVector3 pvPoints[3];        ///< Anticlockwise as seen from above.
    u32 puiNeighbors[3];          ///< Across the edge from corner i to the next, or kNavIndexNone.
    float pfNeighborsLength[3];   ///< For the logic; the engine does not read them.
    float pfNeighborsDistance[3]; ///< Likewise.
    u32 uiGroup;                  ///< A group that has data, or kNavIndexNone.
};
static_assert(sizeof(NMNavMeshTriInfos) == 88);
