#pragma once

#include "API/APICollision.h"

/// The stateless steps that queries and the logic's physics requests share.
class PSRequestUtils {
public:
    /// Finds the point of a triangle within an arc's sector that is nearest to the centre. If that
    /// is no farther than `fDist`, lowers `fDist` and writes the point.
    static bool TestArcVsTriangle(const TestArcCircleCollisionIn& in, const BUVector3& v0,
                                  const BUVector3& v1, const BUVector3& v2, float& fDist,
                                  BUVector3& vPoint);
};
