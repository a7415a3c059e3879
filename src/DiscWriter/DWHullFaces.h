#pragma once

#include "BaseUtils/Math/BUVector3.h"

#include <span>
#include <vector>

struct DWHullFace {
    BUVector3 vNormal;
    std::vector<u32> corners; ///< Indices of points, anticlockwise as seen from outside.
};

/// The faces of the convex hull of a cloud of points. Every edge belongs to exactly two of them.
/// Throws if the points have no volume.
std::vector<DWHullFace> DWFindHullFaces(std::span<const BUVector3> points);
