#pragma once

#include "API/APICollisionQueries.h"

class PSCollisionMap;

/// A material of a collision map, which owns it.
struct PSEnvColMaterial : PSEnvColAttrib {
    PSCollisionMap* pCollisionMap = nullptr;
};

/// A triangle of the environment with the planes that the tests need, in world space.
///
/// An interior edge or corner lies within a smooth stretch of surface, and never tilts a normal.
struct PSEnvColTriangleData {
    /// Bits 8 to 31 of uiBitField: the mark of the last gathering that took this triangle.
    static constexpr u32 kCountShift = 8;

    [[nodiscard]] bool IsTwoSided() const { return uiBitField & kEnvColTriFlag_2Sided; }
    [[nodiscard]] bool IsPointInterior(u32 uiPoint) const
    {
        return uiBitField & PointInteriorFlag(uiPoint);
    }
    [[nodiscard]] bool IsEdgeInterior(u32 uiEdge) const
    {
        return uiBitField & EdgeInteriorFlag(uiEdge);
    }
    [[nodiscard]] static constexpr GLEnvColTriangleFlags_e PointInteriorFlag(u32 uiPoint)
    {
        return GLEnvColTriangleFlags_e(kEnvColTriFlag_PointInterior0 << uiPoint);
    }
    [[nodiscard]] static constexpr GLEnvColTriangleFlags_e EdgeInteriorFlag(u32 uiEdge)
    {
        return GLEnvColTriangleFlags_e(kEnvColTriFlag_EdgeInterior0 << uiEdge);
    }

    [[nodiscard]] u32 GetCount() const { return uiBitField >> kCountShift; }
    void SetCount(u32 uiCount)
    {
        uiBitField = GLEnvColTriangleFlags_e(uiCount << kCountShift |
                                             (uiBitField & ((1u << kCountShift) - 1)));
    }

    /// Marks the triangle for a search, and tells whether that search meets it for the first time.
    bool Claim(u32 uiSearch)
    {
        const bool bNew = GetCount() != uiSearch;
        SetCount(uiSearch);
        return bNew;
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

    GLEnvColTriangleFlags_e uiBitField = kEnvColTriFlag_None;
    BUPlane Plane;
    BUPlane Edges[3]; ///< From corner i to the next, upright on the triangle and positive outside.
    BUVector3 Vertex[3];
};

struct PSEnvMapColTri {
    PSEnvColMaterial* pColMaterial = nullptr;
    PSEnvColTriangleData mPrim;
};
