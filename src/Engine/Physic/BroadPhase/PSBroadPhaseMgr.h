#pragma once

#include "API/APICollision.h"

/// Finds the bodies near a query. Owned by the physics manager. It holds no bodies yet.
class PSBroadPhaseMgr {
public:
    void ExecuteAABBRayCast(const PSRayIntersectIn&, PSRayIntersectOut&, float& /*fMaxK*/,
                            const BUSphere& /*rayBSphere*/, RayIntersectResults_e&) const
    {
    }
    u32 ExecuteAABBSphereCast(const PSSphereCastIn&) const { return 0; }
    bool ExecuteAABBArcCollision(const TestArcCircleCollisionIn&, float&, BUVector3&) const
    {
        return false;
    }
};
