// The manifold's dealings with its bodies. There are no rigid bodies yet: a point stays in world
// space, has no friction or restitution, and is announced to nobody.

#include "Engine/Physic/NarrowPhase/PSManifold.h"

bool PSManifold::AttachToBodies(PSManifoldPoint&) const
{
    return true;
}

void PSManifold::SendNotifications(const PSManifoldPoint&) {}

void PSManifold::RefreshContactPoints() {}
void PSManifold::RefreshEnvCacheFromMovedPrimitives() {}
void PSManifold::RefreshEnvPriorityDepth() {}

float PSManifold::CalculateCombinedFriction(const PSEnvColMaterial*) const
{
    return 0.0f;
}

float PSManifold::CalculateCombinedRestitution(const PSEnvColMaterial*) const
{
    return 0.0f;
}
