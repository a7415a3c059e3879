#pragma once

#include "BaseUtils/Math/BUShapes.h"

#include <array>
#include <functional>
#include <span>
#include <vector>

/// Three corners, anticlockwise as seen from the front.
using DWTriangle = std::array<BUVector3, 3>;

inline constexpr u32 kDWNoNeighbor = 0xFFFFFFFF;

[[nodiscard]] BUAABB DWBounds(const DWTriangle& triangle);
[[nodiscard]] BUVector3 DWCenter(const DWTriangle& triangle);
[[nodiscard]] bool DWTouches(const DWTriangle& triangle, const BUBox& box);

/// For each edge, from corner i to the next, the triangle that has the same two corners the other
/// way round. Corners are the same only if they are equal.
[[nodiscard]] std::vector<std::array<u32, 3>>
DWFindNeighbors(std::span<const DWTriangle> triangles);

/// A square of cells by cells about the y axis, two triangles to a cell, facing up.
[[nodiscard]] std::vector<DWTriangle> DWGrid(u32 uiNbCells, float fCellSize,
                                             const std::function<float(float x, float z)>& Height);
