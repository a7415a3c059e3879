// The manifold's dealings with its bodies. There are no rigid bodies yet: a point stays in world
// space, has no friction or restitution, and is announced to nobody.

#include "Engine/Physic/NarrowPhase/PSManifold.h"

bool PSManifold::AttachToBodies(PSManifoldPoint&) const
{
    return true;
}

void PSManifold::SendNotifications(const PSManifoldPoint&) {}
