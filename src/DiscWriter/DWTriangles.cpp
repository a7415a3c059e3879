/*
 * Geometry helpers for triangle lists: bounds and centres, a test against a box, neighbours across
 * edges, and a grid built from a height function. Neighbours are matched by exact coordinates and
 * opposite edge direction, so a mesh must wind its triangles alike and repeat shared corners bit
 * for bit, as the grid does when its height function is consistent.
 */
#include "DiscWriter/DWTriangles.h"

#include <algorithm>
#include <map>

BUAABB DWBounds(const DWTriangle& triangle)
{
    const auto& [a, b, c] = triangle;
    return {Min(Min(a, b), c), Max(Max(a, b), c)};
}

BUVector3 DWCenter(const DWTriangle& triangle)
{
    return (triangle[0] + triangle[1] + triangle[2]) / 3.0f;
}

// Looks for an axis on which the projections of triangle and box lie apart; if none of the 13
// candidates is one, they touch. Moving the box's centre to the origin makes its projection run
// from -fReach to fReach.
bool DWTouches(const DWTriangle& triangle, const BUBox& box)
{
    const DWTriangle v = {triangle[0] - box.mOrigin, triangle[1] - box.mOrigin,
                          triangle[2] - box.mOrigin};
    const auto Separates = [&](const BUVector3& vAxis) {
        const auto [fLow, fHigh] = std::minmax({v[0] * vAxis, v[1] * vAxis, v[2] * vAxis});
        const float fReach = Dot(Abs(vAxis), box.mHalfDims);
        return fLow > fReach || fHigh < -fReach;
    };

    // The bounds cover the box's three axes, and the cross product is the triangle's normal.
    if (!DWBounds(triangle).Overlaps(box.ToAABB()) || Separates(Cross(v[1] - v[0], v[2] - v[0])))
        return false;
    for (u32 uiEdge = 0; uiEdge < 3; ++uiEdge) {
        for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
            // An edge parallel to the box axis gives a zero vector. All projections and the reach
            // are then 0, so it separates nothing.
            if (Separates(Cross(v[(uiEdge + 1) % 3] - v[uiEdge], BUVector3::Axis(uiAxis))))
                return false;
        }
    }
    return true;
}

std::vector<std::array<u32, 3>> DWFindNeighbors(std::span<const DWTriangle> triangles)
{
    using Edge = std::array<float, 6>;
    const auto MakeEdge = [](const BUVector3& a, const BUVector3& b) {
        return Edge{a.x, a.y, a.z, b.x, b.y, b.z};
    };

    std::map<Edge, u32> owners;
    for (u32 uiTri = 0; uiTri < triangles.size(); ++uiTri) {
        for (u32 i = 0; i < 3; ++i)
            owners.emplace(MakeEdge(triangles[uiTri][i], triangles[uiTri][(i + 1) % 3]), uiTri);
    }

    std::vector<std::array<u32, 3>> neighbors(triangles.size());
    for (u32 uiTri = 0; uiTri < triangles.size(); ++uiTri) {
        for (u32 i = 0; i < 3; ++i) {
            // Triangles with the same winding run along a shared edge in opposite directions, so
            // the owner of B to A is the neighbour across A to B.
            const auto it =
                owners.find(MakeEdge(triangles[uiTri][(i + 1) % 3], triangles[uiTri][i]));
            neighbors[uiTri][i] =
                it == owners.end() || it->second == uiTri ? kDWNoNeighbor : it->second;
        }
    }
    return neighbors;
}

std::vector<DWTriangle> DWGrid(u32 uiNbCells, float fCellSize,
                               const std::function<float(float x, float z)>& Height)
{
    // Centres the grid: 4 cells of size 2 run from -4 to 4.
    const auto Corner = [&](u32 uiColumn, u32 uiRow) {
        const float fMiddle = 0.5f * static_cast<float>(uiNbCells);
        const float x = (static_cast<float>(uiColumn) - fMiddle) * fCellSize;
        const float z = (static_cast<float>(uiRow) - fMiddle) * fCellSize;
        return BUVector3{x, Height(x, z), z};
    };

    std::vector<DWTriangle> triangles;
    for (u32 j = 0; j < uiNbCells; ++j) {
        for (u32 i = 0; i < uiNbCells; ++i) {
            triangles.push_back({Corner(i, j), Corner(i, j + 1), Corner(i + 1, j + 1)});
            triangles.push_back({Corner(i, j), Corner(i + 1, j + 1), Corner(i + 1, j)});
        }
    }
    return triangles;
}
