#pragma once

#include "API/APICollision.h"
#include "DiscWriter/DWConvexHull.h"

/// A collision shape for a model or a map: its kind, and the definition that follows its record.
struct DWShape {
    static DWShape Sphere(float fRadius);
    static DWShape Capsule(float fRadius, float fHalfLength);
    static DWShape Box(const BUVector3& vHalfExtents);
    static DWShape Hull(std::span<const BUVector3> points);
    static DWShape Hull(DWConvexHull hull);
    static DWShape Plane();

    CMColPrimTypes_e kind;
    DWBytes definition;
    BUVector3 vMin{0.0f}; ///< The bounds in the shape's own space.
    BUVector3 vMax{0.0f};
};
