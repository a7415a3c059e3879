#pragma once

#include <span>

class PSCollidable;
class PSManifold;
struct PSPair;

/// Hands the collision tests the models, caches and manifolds that belong together. It has no
/// state, and runs within the physics step.
class PSCollisionSolverBC {
public:
    /// Carries a manifold's points into this step, and adds those that its bodies now have.
    static void ComputeObjCollision(PSManifold& manifold);

    /// For a soft body and an object's body, in either order.
    static void ComputeRigidSoftCollision(const PSPair& pair);

    /// For an object's body or a ragdoll.
    static void ComputeEnvCollision(PSCollidable& collidable);
};

using PSCollisionSolver = PSCollisionSolverBC;
