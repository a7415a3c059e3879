#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUVector2.h"

#include <vector>

struct DWVertex {
    static constexpr u32 kMaxUVSets = 2;
    static constexpr u32 kMaxBones = 4;

    BUVector3 vPosition = {};
    BUVector3 vNormal = kvAxisY;
    BUVector2 uv[kMaxUVSets] = {};
    u32 uiColor = 0xFFFFFFFF; ///< 0xRRGGBBAA.

    /// Indices into the hierarchy, and their shares, which need not add up to 1.
    u8 uiBones[kMaxBones] = {};
    float fWeights[kMaxBones] = {1.0f};
};

/// Plain triangles, from which geometries, environments and collision maps are written.
///
/// The front of a triangle (a, b, c) is the side to which Cross(b - a, c - a) points; from there
/// the engine's cameras see its corners run clockwise.
///
///     DWMesh::Box({1, 2, 1}).Move({0, 2, 0}).Paint(0xFF0000FF).Append(DWMesh::Plane(8, 8))
struct DWMesh {
    // The shapes are centred on the origin and face outwards. Both sets of texture coordinates run
    // from 0 to 1 over each face, with v downwards.
    static DWMesh Box(const BUVector3& vHalfExtents);
    static DWMesh Sphere(float fRadius, u32 uiSegments = 16);

    /// Along y, with closed ends. `uiRings` divides its length, so that it can bend.
    static DWMesh Cylinder(float fRadius, float fHalfHeight, u32 uiSegments = 16, u32 uiRings = 1);

    /// A floor at height 0, divided into cells.
    static DWMesh Plane(float fHalfX, float fHalfZ, u32 uiCellsX = 1, u32 uiCellsZ = 1);

    /// A rectangle that faces Cross(vHalfUp, vHalfRight): towards -z, if they are y and x.
    static DWMesh Quad(const BUVector3& vCentre, const BUVector3& vHalfRight,
                       const BUVector3& vHalfUp, u32 uiColumns = 1, u32 uiRows = 1);

    /// Adds a triangle with vertices of its own and a flat normal.
    DWMesh& AddTriangle(const BUVector3& vA, const BUVector3& vB, const BUVector3& vC);

    /// Throws if the two together have more vertices than an index can name.
    DWMesh& Append(const DWMesh& other);

    /// Fronts stay fronts, also under a matrix that mirrors.
    DWMesh& Transform(const BUMatrix& matrix);
    DWMesh& Move(const BUVector3& vOffset) { return Transform(BUMatrix::Translation(vOffset)); }

    /// Makes a room of a box, or a sky of a sphere.
    DWMesh& TurnInsideOut();

    DWMesh& Paint(u32 uiColor);
    DWMesh& ScaleUVs(const BUVector2& vScale, u32 uiSet = 0);
    DWMesh& BindToBone(u8 uiBone);

    [[nodiscard]] size_t GetTriangleCount() const { return triangles.size() / 3; }
    [[nodiscard]] const BUVector3& GetCorner(size_t uiTriangle, size_t uiCorner) const
    {
        return vertices.at(triangles.at(3 * uiTriangle + uiCorner)).vPosition;
    }

    [[nodiscard]] BUAABB GetBounds() const;
    [[nodiscard]] BUSphere GetBoundingSphere() const;

    std::vector<DWVertex> vertices = {};
    std::vector<u16> triangles = {}; ///< Three vertex numbers each.
};
