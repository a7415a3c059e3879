#pragma once

class PSCollidable;
class PSCollisionWorldBC;
class PSManifoldMgr;
class PSPrimGroup;
class PSRigidBody;
class PSRigidBodyGO;
struct PSPair;

/// Gives each overlapping pair the manifolds that it needs, and has them filled with contacts.
/// Owned by the physics manager; runs within the step, and may run logic.
class PSNarrowPhaseMgrBC {
public:
    explicit PSNarrowPhaseMgrBC(PSManifoldMgr& manifoldMgr) : mManifoldMgr(manifoldMgr) {}

    /// Tests each pair of the frame's collidables once.
    void DoObjCollisionDetection(const PSCollisionWorldBC& world);

    [[nodiscard]] static bool ShouldCollide(const PSCollidable& a, const PSCollidable& b);

private:
    void Collide(PSPair& pair);
    void CreateAndUpdateSingleManifold(PSPair& pair, PSRigidBodyGO& body0, PSRigidBodyGO& body1);
    void CreateAndUpdateGOGroupManifold(PSPair& pair, PSRigidBodyGO& body, PSPrimGroup& group);
    void CreateAndUpdateGroupGroupManifold(PSPair& pair, PSPrimGroup& group0, PSPrimGroup& group1);
    void AddManifold(PSPair& pair, PSRigidBody& body0, PSRigidBody& body1);
    void ReleasePartedManifolds(PSPair& pair);

    PSManifoldMgr& mManifoldMgr;
};

using PSNarrowPhaseMgr = PSNarrowPhaseMgrBC;
