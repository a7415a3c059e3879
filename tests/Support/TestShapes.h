#pragma once

#include "DiscWriter/DWShape.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/Collision/PSShapeDef.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"

#include <memory>
#include <vector>

/// A shape made the way a loader makes it, posed and ready for tests.
class TestShape {
public:
    explicit TestShape(const DWShape& source, const BUMatrix& pose = BUMatrix::Identity());
    TestShape(const DWShape& source, const BUVector3& vPosition)
        : TestShape(source, BUMatrix::Translation(vPosition))
    {
    }

    TestShape& SetPose(const BUMatrix& pose, bool bNormalize = false);

    /// The contacts with another shape; their normals point towards this one.
    [[nodiscard]] std::vector<PSManifoldPoint> Collide(const TestShape& other,
                                                       float fThreshold = 0.0f) const;

    template <class Shape = PSShape>
    [[nodiscard]] Shape* Get() const
    {
        return static_cast<Shape*>(mpShape.get());
    }
    PSShape* operator->() const { return Get(); }

private:
    PSShapeDef mDef;
    std::unique_ptr<PSShape> mpShape;
};
