#pragma once

#include "BaseUtils/Math/BUShapes.h"

#include <span>

struct CMConvexHullBaseDef {
    u16 uiVertexCount = 0;
    u16 uiFaceCount = 0;
    u16 uiEdgeCount = 0; ///< Each edge counts once for each of its two faces.
    u16 uiTriangleCount = 0;
    u16 uiCubeFaceIdx[6] = {}; ///< The faces that look most along -x, +x, -y, +y, -z and +z.
    BUBox BBox{};
    float fRadius = 0.0f;    ///< Of a sphere about the origin that contains the hull.
    float fMinRadius = 0.0f; ///< Of a sphere about the origin that the hull contains.
};
static_assert(sizeof(CMConvexHullBaseDef) == 52);

/// A convex polyhedron with its adjacency, in its own space. It does not own its arrays.
/// See docs/formats/collision-shapes.md.
struct CMConvexHullDef : CMConvexHullBaseDef {
    struct Face {
        BUPlane FacePlane; ///< Positive outside the hull.
        u16 uiEdgeCount;
        u16 uiEdgeIdx; ///< The first edge; they run anticlockwise as seen from outside.
    };

    struct FaceEdge {
        BUPlane EdgePlane; ///< Upright on the face, and positive outside it.
        u16 uiVertexIdx;   ///< Where the edge starts; it ends where the face's next edge starts.
        u16 uiFaceIdx;     ///< The face on the other side.
    };

    [[nodiscard]] std::span<const FaceEdge> GetEdges(const Face& face) const
    {
        return {pEdges + face.uiEdgeIdx, face.uiEdgeCount};
    }

    /// The size of the five arrays in bytes.
    [[nodiscard]] u32 GetDataSize() const
    {
        return uiVertexCount * 2 * sizeof(BUVector3) + uiFaceCount * sizeof(Face) +
               uiEdgeCount * sizeof(FaceEdge) + uiTriangleCount * 3 * sizeof(u16);
    }

    BUVector3* pVertices = nullptr;
    BUVector3* pOffsetVertices = nullptr; ///< The core: the surface pulled in by the margin.
    Face* pFaces = nullptr;
    FaceEdge* pEdges = nullptr;
    u16* pTriIndices = nullptr; ///< Three vertices for each triangle.
};
static_assert(sizeof(CMConvexHullDef::Face) == 20 && sizeof(CMConvexHullDef::FaceEdge) == 20);
