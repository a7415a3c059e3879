#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWPackage.h"

/// A convex polygon that hides what is behind it.
struct DWOccluder {
    std::string name;
    std::vector<BUVector3> vertices; ///< Three or four; counter-clockwise seen from the front.
    u16 uiFlags = 0;
};

/// The occluder component of an environment.
DWChunk DWOccluders(const std::vector<DWOccluder>& occluders);

/// An environment of the given components: a render octree, a collision map, occluders and so on.
DWResource DWEnvironment(std::string name, std::vector<DWChunk> components);
