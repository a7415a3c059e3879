// One step: forces, contacts, islands, impulses, motion.

#include "Engine/Physic/World/PSCollisionWorld.h"

#include "API/APIMessages.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Collision/PSCollisionSolver.h"
#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/NarrowPhase/PSNarrowPhaseMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Engine/Physic/Solver/PSConstraintSolver.h"
#include "Engine/Physic/World/PSWorldUtils.h"

namespace {

// The stages below take a collidable as what it is (a rigid body, or any collidable), so that a
// rigid body's calls go straight to its own functions.

/// Velocities are multiplied by the scale and later divided by it, so it is never quite 0.
template <class Collidable>
float GetTimeScale(const Collidable& collidable, u32 uiPhysicFlags)
{
    // About 0.00000095. Being a power of two, it loses no precision: a speed of 3 that is
    // multiplied by it and divided again is exactly 3.
    constexpr float kfStandstill = 0x1p-20f;
    // The flag lifts only the engine's scale. With 0.5 for the engine and 0.5 for the body, the
    // result is 0.25, or 0.5 with the flag.
    const float fEngineScale =
        uiPhysicFlags & kPhysicFlag_IgnoreTimeScale ? 1.0f : gpEngineMgrPtr->mfTimeScale;
    return BUMax(fEngineScale * collidable.mfTimeScale, kfStandstill);
}

template <class Collidable>
void BeginStep(Collidable& collidable, u32 uiPhysicFlags)
{
    // Tests the flags as they were when the step began. The caller keeps that copy, and so still
    // knows after the flag is removed that the box has to be renewed.
    if (uiPhysicFlags & kPhysicFlag_NeedsPrecalc) {
        collidable.PrecalcData();
        collidable.RemoveFlagsSafe(kPhysicFlag_NeedsPrecalc);
    }
    // Comes before any motion of this step: RestrainKeyPhysics later tests the way from this
    // position to the one the body has reached.
    collidable.StoreInitPosition();
    if (PSRigidBodyGO* pBody = AsRigidBody(collidable)) {
        pBody->StorePreviousTransform();
        pBody->mfEnvDeepestContact = 0.0f;
    } else if (PSPrimGroup* pGroup = AsPrimGroup(collidable)) {
        pGroup->HandleRagdollDeformation();
        pGroup->ResetEnvDeepestCollision();
    }
    collidable.RemoveFlagsSafe(kPhysicFlag_Placed);
}

// Expects the primitives' data to be up to date. It also clears the marks that asked for a new
// box, so a sleeping body does not come back here in each step.
template <class Collidable>
void UpdateBroadPhaseBox(Collidable& collidable)
{
    BUVector3 vMin, vMax;
    collidable.RemoveFlagsSafe(kPhysicFlag_PrecalcDone);
    collidable.GetAabb(vMin, vMax);
    gpPhysicMgrPtr->mpBroadPhaseMgr->UpdateAabb(collidable.GetBroadPhaseHandle(), vMin, vMax);
    collidable.RemoveBodyFlags(kBodyFlag_Moved);
}

template <class Collidable>
void EndStep(Collidable& collidable, float fDeltaT)
{
    // A force counts for one step. The modules run after this, so a force that one of them adds is
    // kept for the next step.
    collidable.ResetForces();
    if (collidable.HasActivePostModule())
        collidable.PostCollisionUpdate(fDeltaT);

    // The scale that went into the velocities, though a contact's handler may have set another.
    const float fTimeScale = collidable.mfCurrentFrameTimeScale;
    // Comes before the motion, so a body that falls asleep now does not move any more in this
    // step.
    collidable.UpdateActivationState(fDeltaT, fTimeScale);
    if (collidable.IsActive())
        collidable.UpdateTransform(fDeltaT);
    // The motion above needs the scaled velocity. At a scale of 0.5, a speed of 4 moves the body
    // as 2 would, and is 4 again after this.
    collidable.ResetVelocitiesFromTimescale(fTimeScale);
    collidable.ResetMovedPrimitives();
    if (collidable.HasActiveFinalModule())
        collidable.FinalCollisionUpdate(fDeltaT);
}

/// Whether a body's owner agrees to have it put back.
bool AskToRestrain(const PSRigidBody& body, const PSRayIntersectOut& hit,
                   RayIntersectResults_e kind)
{
    // Lives on the stack and the message only points to it, so a receiver must not keep the
    // pointer. The owner refuses by setting bIgnore.
    PSRayIntersectionOut result = PSRequestUtils::MakeResult({});
    PSRequestUtils::FillHitResult(result, hit, kind);
    PhysicRestrainedInsideEnv_MsgData message{&result};
    if (body.mpRigidBodyOwner)
        body.mpRigidBodyOwner->SendMessage(kMessage_RestrainedInsideEnv, &message);
    return !message.bIgnore;
}

} // namespace

void PSCollisionWorldBC::UpdateSingleStep(float fDeltaT)
{
    // Must match the count for which SetupInternalArrays sized the island states. Tags have 16
    // bits, so the sum has to fit in them too.
    const u32 uiCount = mCollidablesArrays.GetCount() + mSoftBodyArrays.GetCount();
    if (uiCount == 0)
        return;

    const PSScopedWalk walk;
    PSPhysicMgr& physicMgr = *gpPhysicMgrPtr;
    physicMgr.mIslandMgr.mIslandSets.InitSet(static_cast<u16>(uiCount));
    // Comes before the detection, so that this step's contacts already follow the new flags and
    // masks.
    ProcessQueuedManifoldRefresh();
    PreCollisionStage(fDeltaT);

    physicMgr.muiFlags |= kPhysicMgrFlag_DetectingCollisions;
    DoCollisionDetection();
    physicMgr.mIslandMgr.BuildIslandsStart(*this);
    CleanCollisionMap();
    physicMgr.mIslandMgr.BuildIslandsEnd(*this);
    // Cleared after PreCollisionStage has passed the change on, so if a frame has several steps,
    // just the first one reports it.
    physicMgr.muiFlags &= ~(kPhysicMgrFlag_DetectingCollisions | kPhysicMgrFlag_MaterialDisabled |
                            kPhysicMgrFlag_MaterialEnabled);

    ProcessCollision(fDeltaT);
    PostCollisionStage(fDeltaT);
}

void PSCollisionWorldBC::PreCollisionStage(float fDeltaT)
{
    const PSPhysicMgr& physicMgr = *gpPhysicMgrPtr;
    const u32 uiMgrFlags = physicMgr.muiFlags;
    // A material that was only disabled does not count here. Even when maps have changed, just the
    // collidables that asked to follow them are told.
    const bool bMapsChanged =
        uiMgrFlags & (kPhysicMgrFlag_MaterialEnabled | kPhysicMgrFlag_TypesLost);

    u16 uiTag = 0;
    const auto step = [&](auto& collidable) {
        // Taken before BeginStep, which removes some of these flags, because the test for the box
        // at the end needs them.
        const u32 uiFlags = collidable.GetPhysicFlags();
        if (bMapsChanged && (collidable.muiEntityFlags & kEntityFlag_FollowMapChanges)) {
            collidable.CollisionMapHasChanged(uiMgrFlags,
                                              physicMgr.muiCollisionFlagsModifiedLastFrame);
        }
        BeginStep(collidable, uiFlags);
        // Runs ahead of the integration, so that forces from a module act in this step.
        if (collidable.HasActivePreModule())
            collidable.PreCollisionUpdate(fDeltaT);
        // Each collidable starts with its own index as its tag. The loop has to visit them one
        // after another, since they share this counter.
        collidable.SetIslandTag(uiTag++);
        collidable.SetSolverBodyId(kSolverBodyNone);

        const float fTimeScale = GetTimeScale(collidable, uiFlags);
        // Kept for EndStep, which has to divide by the very number that is multiplied in here.
        collidable.mfCurrentFrameTimeScale = fTimeScale;
        collidable.ApplyAndIntegrateForces(fDeltaT, fTimeScale);
        collidable.AdjustVelocitiesFromTimescale(fTimeScale);
        // A sleeping body keeps its box unless its primitives' data has been computed anew, as
        // happens when it is moved from outside.
        if (collidable.IsActive() ||
            (uiFlags & (kPhysicFlag_NeedsPrecalc | kPhysicFlag_PrecalcDone)))
            UpdateBroadPhaseBox(collidable);
    };
    ForEachCollidable(mCollidablesArrays.Span(),
                      [&](PSCollidable& collidable) { VisitAsItsKind(collidable, step); });

    if (physicMgr.AreSoftBodiesPaused())
        return;
    // The tags go on from the last collidable's, so they stay unique across both arrays.
    for (PSSoftBody* pSoftBody : mSoftBodyArrays) {
        pSoftBody->ResetCollisions();
        pSoftBody->SetIslandTag(uiTag++);
        pSoftBody->SetSolverBodyId(kSolverBodyNone);
        if (pSoftBody->IsActive())
            pSoftBody->PredictMotion(fDeltaT);
    }
}

void PSCollisionWorldBC::DoCollisionDetection()
{
    gpPhysicMgrPtr->mpNarrowPhaseMgr->DoObjCollisionDetection(*this);
    DoSelfCollisionDetection();
}

void PSCollisionWorldBC::DoSelfCollisionDetection()
{
    // What sleeps or has infinite mass would not be moved by a contact with the environment or
    // with itself, so the work is saved.
    const auto isMoving = [](const auto& collidable) {
        return collidable.IsActive() && !collidable.HasInfiniteMass();
    };
    const auto collide = [&](auto& collidable) {
        if (isMoving(collidable))
            PSCollisionSolver::ComputeEnvCollision(collidable);
    };
    ForEachCollidable(mCollidablesArrays.Span(),
                      [&](PSCollidable& collidable) { VisitAsItsKind(collidable, collide); });
    for (PSCollidable* pCollidable : mCollidablesArrays) {
        if (PSPrimGroup* pGroup = AsPrimGroup(*pCollidable); pGroup && isMoving(*pGroup))
            pGroup->DoPrimPrimCollision();
    }
}

void PSCollisionWorldBC::CleanCollisionMap()
{
    PSPhysicMgr& physicMgr = *gpPhysicMgrPtr;
    // Spares the walk over the materials of every map in a step where none has changed.
    if (physicMgr.muiFlags & kPhysicMgrFlag_MaterialsChanged) {
        for (PSCollisionMap* pMap : physicMgr.mMapsList) {
            for (PSEnvColMaterial& material : pMap->mAttribs)
                material.uiFlags &= ~kEnvColFlag_Changed;
        }
        physicMgr.muiFlags &= ~kPhysicMgrFlag_MaterialsChanged;
    }
    // PreCollisionStage has handed this mask to the collidables by now, so the next step starts to
    // gather afresh.
    physicMgr.muiCollisionFlagsModifiedLastFrame = 0;
}

void PSCollisionWorldBC::ProcessCollision(float fDeltaT)
{
    // Copied, since the contact modules run logic, which may add, remove and switch joints.
    const u32 uiNbJoints = mConstraints.GetCount();
    MMAutoWorkBuffer<PSConstraint*> joints(uiNbJoints);
    MMAutoWorkBuffer<u32> jointTags(uiNbJoints);
    for (u32 i = 0; i < uiNbJoints; ++i) {
        joints[i] = mConstraints[i];
        // The tag is copied as well, so that the grouping below does not change if logic alters a
        // joint in the meantime.
        jointTags[i] = joints[i]->GetIslandTag();
    }

    const std::span manifolds = gpPhysicMgrPtr->mIslandMgr.mSortedManifolds.Span();
    u32 uiManifold = 0, uiJoint = 0;
    // A list that has run out answers with kIslandTagNone. The smaller tag is taken in each round,
    // so that value has to be greater than any real tag.
    const auto nextManifoldTag = [&]() -> u32 {
        return uiManifold < manifolds.size() ? manifolds[uiManifold].uiIslandTag : kIslandTagNone;
    };
    const auto nextJointTag = [&]() -> u32 {
        return uiJoint < uiNbJoints ? jointTags[uiJoint] : kIslandTagNone;
    };

    // Both lists are sorted by island, and end with what is in none.
    for (u32 uiTag; (uiTag = BUMin(nextManifoldTag(), nextJointTag())) != kIslandTagNone;) {
        // Cuts one island's run out of each list; either may be empty. With manifolds tagged 0 0 2
        // and joints tagged 1 2, the rounds are two manifolds, then one joint, then one of each.
        const u32 uiFirstManifold = uiManifold, uiFirstJoint = uiJoint;
        while (nextManifoldTag() == uiTag)
            ++uiManifold;
        while (nextJointTag() == uiTag)
            ++uiJoint;
        // Tested after both positions have moved on, so a sleeping island is skipped as a whole
        // and the loop still advances.
        if (mpIslandStates[uiTag] == kIslandState_Awake) {
            // The next island's contacts come in while this one is solved.
            PSConstraintSolver::PrefetchAhead(manifolds.subspan(uiManifold));
            mpConstraintSolver->SolveGroup(
                manifolds.subspan(uiFirstManifold, uiManifold - uiFirstManifold),
                joints.Span().subspan(uiFirstJoint, uiJoint - uiFirstJoint), fDeltaT, false);
        }
    }
    mpConstraintSolver->Flush(); // The last island may still wait for a partner.
}

void PSCollisionWorldBC::PostCollisionStage(float fDeltaT)
{
    // Still holds the bodies from the frame's setup or from the step before, which would otherwise
    // be tested again.
    mKeyPhysics.Clear();
    const auto step = [&](auto& collidable) {
        EndStep(collidable, fDeltaT);
        if (collidable.IsActive())
            ListKeyPhysics(collidable);
    };
    ForEachCollidable(mCollidablesArrays.Span(),
                      [&](PSCollidable& collidable) { VisitAsItsKind(collidable, step); });
    for (PSRigidBody* pBody : mKeyPhysics) {
        RestrainKeyPhysics(*pBody, pBody->mInitPosition, false);
        // Removed after the test, which can therefore still see that the body was teleported
        // during the step.
        pBody->muiFlags &= ~kPhysicFlag_Teleported;
    }
    if (!gpPhysicMgrPtr->AreSoftBodiesPaused())
        SolveSoftBodies(fDeltaT);
}

void PSCollisionWorldBC::SolveSoftBodies(float fDeltaT)
{
    for (PSSoftBody* pSoftBody : mSoftBodyArrays) {
        const GOGameObj* pOwner = pSoftBody->mpOwner;
        // Done even for a sleeping soft body, so that it stays with its owner.
        if (pOwner)
            pSoftBody->SynchParticlePositionFromGO(true);
        if (!pSoftBody->IsActive())
            continue;
        // When the owner is not in play the solving is left out, but the activation state is still
        // kept up.
        if (!pOwner || IsInPlay(*pOwner))
            pSoftBody->SolveConstraints();
        pSoftBody->UpdateActivationState(fDeltaT, gpEngineMgrPtr->mfTimeScale);
    }
}

// A ragdoll may add several of its bodies, or none, since each is judged by itself.
void PSCollisionWorldBC::ListKeyPhysics(PSCollidable& collidable)
{
    collidable.ForEachRigidBody([this](PSRigidBody& body) {
        if (body.IsKeyPhysics())
            mKeyPhysics.Append(&body);
    });
}

void PSCollisionWorldBC::RestrainKeyPhysics(PSRigidBody& body, BUVector3 vFrom,
                                            bool bUseSmallThreshold)
{
    BUVector3 vDisplacement;
    PSRayIntersectOut hit;
    const RayIntersectResults_e kind = PSRequestUtils::TestKeyPhysics(
        &body, bUseSmallThreshold, true, vDisplacement, hit, vFrom, nullptr);
    // The owner is asked only once something has been hit. If it refuses, the body keeps both its
    // place and its velocity.
    if (kind == kRayIntersectResult_NoCollision || !AskToRestrain(body, hit, kind))
        return;

    body.Translate(-vDisplacement);
    // Takes away only the part of the velocity that leads into the surface. With the normal (0, 1,
    // 0), a velocity of (3, -2, 0) becomes (3, 0, 0), while (3, 2, 0) already leads away and is
    // kept.
    if (Dot(body.mLinearVelocity, hit.normal) < 0.0f)
        body.mLinearVelocity = ProjectOnPlane(body.mLinearVelocity, hit.normal);
}
