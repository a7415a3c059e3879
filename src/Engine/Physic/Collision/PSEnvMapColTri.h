#pragma once

#include "API/APICollision.h"

class PSCollisionMap;

/// A material of a collision map, which owns it.
struct PSEnvColMaterial : PSEnvColAttrib {
    PSCollisionMap* pCollisionMap = nullptr;
};

/// A triangle of the environment with the planes that the tests need, in world space.
///
/// An interior edge or corner lies within a smooth stretch of surface, and never tilts a normal.
struct PSEnvColTriangleData {
    // The parts of uiBitField.
    static constexpr u32 kTwoSidedBit = 1 << 1;
    static constexpr u32 kPointInteriorShift = 2; ///< Three bits, one for each corner.
    static constexpr u32 kEdgeInteriorShift = 5;  ///< Three bits, one for each edge.
    static constexpr u32 kCountShift = 8;         ///< 24 bits.

    [[nodiscard]] bool IsTwoSided() const { return uiBitField & kTwoSidedBit; }
    [[nodiscard]] bool IsPointInterior(u32 uiPoint) const
    {
        return uiBitField >> (kPointInteriorShift + uiPoint) & 1;
    }
    [[nodiscard]] bool IsEdgeInterior(u32 uiEdge) const
    {
        return uiBitField >> (kEdgeInteriorShift + uiEdge) & 1;
    }

    /// The mark of the last gathering that took this triangle.
    [[nodiscard]] u32 GetCount() const { return uiBitField >> kCountShift; }
    void SetCount(u32 uiCount)
    {
        uiBitField = uiCount << kCountShift | (uiBitField & ((1 << kCountShift) - 1));
    }

    [[nodiscard]] static constexpr u32 Next(u32 uiCorner)
    {
        return uiCorner == 2 ? 0 : uiCorner + 1;
    }
    [[nodiscard]] BUVector3 GetEdgeVector(u32 uiEdge) const
    {
        return Vertex[Next(uiEdge)] - Vertex[uiEdge];
    }

    /// Takes the corners, anticlockwise as seen from the front, and works out the planes.
    /// A triangle without area gets planes that nothing is near to, and the result is false.
    bool SetVertices(const BUVector3& a, const BUVector3& b, const BUVector3& c);

    u32 uiBitField = 0;
    BUPlane Plane;
    BUPlane Edges[3]; ///< From corner i to the next, upright on the triangle and positive outside.
    BUVector3 Vertex[3];
};

struct PSEnvMapColTri {
    PSEnvColMaterial* pColMaterial = nullptr;
    PSEnvColTriangleData mPrim;
};
