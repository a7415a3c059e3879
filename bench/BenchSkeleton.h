#pragma once

// The figure that several benchmarks animate: one chain of bones under a quad.

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"

#include <string>
#include <vector>

/// Adds the hierarchy "skeleton", `uiBones` bones "bone0", "bone1", ... each a step of 0.1 along
/// its parent's X axis, and the geometry "body"; returns the bones' names in order.
inline std::vector<std::string> AddChainSkeleton(DWPackage& package, u32 uiBones)
{
    DWHierarchyDesc skeleton;
    std::vector<std::string> bones;
    for (u32 b = 0; b < uiBones; ++b) {
        bones.push_back("bone" + std::to_string(b));
        skeleton.bones.push_back({bones.back(), b ? bones[b - 1] : "", {0.1f, 0, 0}});
    }
    package.Add(DWHierarchy("skeleton", skeleton));
    package.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                           {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));
    return bones;
}
