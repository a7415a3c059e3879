#include "Engine/Physic/Collision/PSEnvMapColTri.h"

namespace {

/// Every point is far outside this plane, though not so far that the square overflows.
constexpr BUPlane kUnreachablePlane{kvZero, 1e18f};

} // namespace

bool PSEnvColTriangleData::SetVertices(const BUVector3& a, const BUVector3& b, const BUVector3& c)
{
    Vertex[0] = a;
    Vertex[1] = b;
    Vertex[2] = c;

    const BUVector3 vNormal = NormalizedOr(Cross(b - a, c - a), kvZero);
    if (vNormal == kvZero || !IsFinite(vNormal)) {
        Plane = Edges[0] = Edges[1] = Edges[2] = kUnreachablePlane;
        return false;
    }

    Plane = BUPlane::Through(a, vNormal);
    for (u32 i = 0; i < 3; ++i)
        Edges[i] = BUPlane::Through(Vertex[i], Normalized(Cross(GetEdgeVector(i), vNormal)));
    return true;
}
