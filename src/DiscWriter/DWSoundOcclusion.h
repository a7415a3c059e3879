#pragma once

#include "API/APIAudio2Types.h"
#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWChunk.h"

#include <string>
#include <vector>

/// A material of sound occlusion: `fVolume` of the sound passes it.
struct DWSoundMaterial {
    std::string name;
    float fVolume = 0.0f;
    ADOcclusionMatFlags_e uiFlags{};
};

/// A wall's triangle, counter-clockwise seen from either side.
struct DWSoundTriangle {
    BUVector3 vertices[3];
    u32 uiMaterial = 0;
};

/// A point on sound's way round walls, and the nodes it leads to.
struct DWSoundPathNode {
    BUVector3 position;
    float fVolume = 1.0f;
    std::vector<u32> links;
};

struct DWSoundOcclusion {
    std::vector<DWSoundMaterial> materials;
    std::vector<DWSoundTriangle> triangles;
    std::vector<DWSoundPathNode> nodes;
};

/// The sound occlusion component of an environment: its walls in an octree, and the graph of
/// nodes between them. A node's links run both ways only if both nodes list them.
DWChunk DWSoundOcclusionChunk(const DWSoundOcclusion& occlusion);
