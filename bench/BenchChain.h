#pragma once

#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWPackage.h"

#include <string>
#include <vector>

/// A name and a number: "bone3".
inline std::string BenchName(const char* pszWhat, u32 i)
{
    return pszWhat + std::to_string(i);
}

/// Adds the hierarchy "skeleton", one chain whose bones each stand 0.1 along their parent's X
/// axis, and the geometry "body", a plain quad to draw it with. Returns the bones' names.
inline std::vector<std::string> AddBenchChain(DWPackage& package, u32 uiBones)
{
    DWHierarchyDesc skeleton;
    std::vector<std::string> bones;
    for (u32 b = 0; b < uiBones; ++b) {
        bones.push_back(BenchName("bone", b));
        skeleton.bones.push_back({bones.back(), b ? BenchName("bone", b - 1) : "", {0.1f, 0, 0}});
    }
    package.Add(DWHierarchy("skeleton", skeleton));
    package.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                           {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));
    return bones;
}
