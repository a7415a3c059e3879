#pragma once

#include "DiscWriter/DWParamBlock.h"
#include "DiscWriter/DWTriangles.h"

#include <optional>
#include <string>

/// One connected stretch of walkable ground.
struct DWNavMesh {
    std::string name;
    std::vector<DWTriangle> triangles;
    std::vector<u32> groups = {}; ///< For each triangle, as far as it goes.
};

struct DWNavGroup {
    std::string name;
    std::optional<DWParamBlock> data = {};
};

/// The navigation component of an environment. It works out the octree and the neighbours, with the
/// length of each edge and the distance between the centres across it.
struct DWNavMeshMap {
    /// Throws if a mesh has more than 65,535 triangles.
    [[nodiscard]] DWChunk Chunk() const;

    std::vector<DWNavMesh> meshes;
    std::vector<DWNavGroup> groups = {};
    u16 uiVersion = 3;
    bool bOctree = true;
};
