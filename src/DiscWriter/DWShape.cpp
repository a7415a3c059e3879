/*
 * Builds collision shapes, each a primitive type with its definition bytes and its bounds in local
 * space.
 */
#include "DiscWriter/DWShape.h"

#include "DiscWriter/DWConvexHull.h"
#include "DiscWriter/DWMath.h"

DWShape DWShape::Sphere(float fRadius)
{
    return {kCMColPrimType_Sphere, DWBytes().F32(fRadius), BUVector3(-fRadius), BUVector3(fRadius)};
}

DWShape DWShape::Capsule(float fRadius, float fHalfLength)
{
    // The half-length leaves out the round ends, so radius 0.5 and half-length 1 reach (0.5, 1.5,
    // 0.5).
    const BUVector3 vExtent = kvAxisY * fHalfLength + fRadius;
    return {kCMColPrimType_SweptSphere, DWBytes().F32(fRadius).F32(fHalfLength), -vExtent, vExtent};
}

DWShape DWShape::Box(const BUVector3& vHalfExtents)
{
    DWShape shape{kCMColPrimType_Box, {}, -vHalfExtents, vHalfExtents};
    shape.definition << vHalfExtents;
    return shape;
}

DWShape DWShape::Hull(std::span<const BUVector3> points)
{
    return Hull(DWConvexHull(points));
}

DWShape DWShape::Hull(DWConvexHull hull)
{
    const BUBox bounds = hull.GetDef().BBox;
    DWShape shape{kCMColPrimType_ConvexHull, {}, bounds.GetMin(), bounds.GetMax()};
    hull.Write(shape.definition);
    return shape;
}

DWShape DWShape::Plane()
{
    // A plane has no definition bytes, and its bounds keep their zero defaults.
    return {kCMColPrimType_Plane};
}
