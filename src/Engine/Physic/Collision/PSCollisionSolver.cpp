/*
 * Runs the collision tests for body against body, soft body against body, and body or ragdoll
 * against the environment. Apart from the soft bodies, the order is the same: refresh the
 * manifolds already held, let the collision model test for contacts, then bring the depths up to
 * date.
 */
#include "Engine/Physic/Collision/PSCollisionSolver.h"

#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/World/PSWorldUtils.h"

namespace {

void RefreshEnvDepths(const PSRigidBody& body)
{
    body.ForEachEnvManifoldInUse([](PSManifold& manifold) { manifold.RefreshEnvDepth(); });
}

void CollideWithEnv(PSRigidBodyGO& body)
{
    body.RefreshEnvManifolds();
    if (body.GetCollideFlagsEnv() != 0)
        body.mColModel.CheckRBEnvCol(body.GetColPrimCache(false), body.GetEnvManifolds());
    RefreshEnvDepths(body);
}

void CollideWithEnv(PSPrimGroup& group)
{
    const PSColPrimCache& cache = group.GetColPrimCache(false);
    // Either list alone is enough to go on; with both empty the whole group is left before a part
    // is looked at.
    if (cache.GetTriangles().empty() && cache.GetPrims().empty())
        return;

    for (PSRigidBodyPrim* pPrim : group.mppPrims) {
        if (pPrim->IsBlocked())
            continue;
        pPrim->RefreshEnvManifolds();
        // A static part has its old manifolds refreshed but is not tested for new contacts.
        if (pPrim->IsRigidBodyStatic())
            continue;
        pPrim->mColModel.CheckRBEnvCol(pPrim->mSubColPrimCache, pPrim->GetEnvManifolds());
        RefreshEnvDepths(*pPrim);
    }
}

} // namespace

void PSCollisionSolverBC::ComputeObjCollision(PSManifold& manifold)
{
    manifold.RefreshContactPoints();
    manifold.mpBody0->mColModel.CheckRBObjCol(manifold.mpBody1->mColModel, &manifold);
    manifold.RefreshEnvPriorityDepth();
}

void PSCollisionSolverBC::ComputeRigidSoftCollision(const PSPair& pair)
{
    const bool bSoftFirst = pair.GetFirst().miType == kCollidableType_SoftBody;
    auto& softBody = static_cast<PSSoftBody&>(bSoftFirst ? pair.GetFirst() : pair.GetSecond());
    // Only the first member's type is read: the casts rely on the caller to pass one of each.
    auto& body = static_cast<PSRigidBodyGO&>(bSoftFirst ? pair.GetSecond() : pair.GetFirst());
    if (!IsHeldStill(body.mpOwner))
        softBody.CheckRigidCollision(&body);
}

void PSCollisionSolverBC::ComputeEnvCollision(PSCollidable& collidable)
{
    if (PSRigidBodyGO* pBody = AsRigidBody(collidable))
        CollideWithEnv(*pBody);
    else
        CollideWithEnv(static_cast<PSPrimGroup&>(collidable));
}
