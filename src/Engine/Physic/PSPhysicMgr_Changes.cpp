// What enters and leaves the simulation, and when it may.

#include "Engine/Physic/PSPhysicMgr.h"

#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Platform/Assert.h"

namespace {

// Has the signature of Change::pApply, so that a deletion can wait in the same queue as a
// registration. T must be the very type whose pointer became the void*, since the cast back
// adjusts nothing.
template <class T>
void Delete(PSPhysicMgr&, void* pSubject)
{
    delete static_cast<T*>(pSubject);
}

} // namespace

void PSPhysicMgr::WhenSafe(Change change)
{
    // Walkers hold this lock for their whole walk, so a depth above zero seen here belongs to the
    // calling thread, and no walk can begin or end between the test and the append.
    const BUScopedLock lock(mBroadPhaseCS);
    if (IsBeingWalked())
        mDeferredChanges.Append(change);
    else
        change.pApply(*this, change.pSubject);
}

void PSPhysicMgr::EndWalk()
{
    BUAssert(muiWalkDepth > 0); // Each walk ends once, after it began.
    if (--muiWalkDepth != 0)
        return;
    mpManifoldMgr->FreeReleasedManifolds();
    // Changes are applied in the order they were asked for. The depth is already 0, so a change
    // that calls WhenSafe in turn is applied at once and does not grow the array under this loop.
    // The walk's lock is still held, as it is released only after the destructor's body.
    for (const Change& change : mDeferredChanges)
        change.pApply(*this, change.pSubject);
    mDeferredChanges.Clear();
}

void PSPhysicMgr::Register(PSCollidable* pCollidable, bool bExecutePrecalc)
{
    const auto withPrecalc = [](PSPhysicMgr& physicMgr, void* pSubject) {
        physicMgr.RegisterNow(*static_cast<PSCollidable*>(pSubject), true);
    };
    const auto asItIs = [](PSPhysicMgr& physicMgr, void* pSubject) {
        physicMgr.RegisterNow(*static_cast<PSCollidable*>(pSubject), false);
    };
    // A Change carries nothing but its subject, so the flag is expressed by the choice of
    // function. The unary plus turns both lambdas into plain function pointers, which gives the
    // conditional a common type.
    WhenSafe({bExecutePrecalc ? +withPrecalc : +asItIs, pCollidable});
}

void PSPhysicMgr::Unregister(PSCollidable* pCollidable)
{
    const auto unregister = [](PSPhysicMgr& physicMgr, void* pSubject) {
        physicMgr.UnregisterNow(*static_cast<PSCollidable*>(pSubject));
    };
    WhenSafe({unregister, pCollidable});
}

void PSPhysicMgr::RegisterNow(PSCollidable& collidable, bool bExecutePrecalc)
{
    // The handle is set below while the collidable does not yet count as registered, so both are
    // tested to ignore a second call.
    if (collidable.IsRegistered() || collidable.GetBroadPhaseHandle())
        return;
    if (PSBroadPhaseHandle* pHandle = mpBroadPhaseMgr->CreateHandle(&collidable)) {
        collidable.SetBroadPhaseHandle(pHandle);
        mCollisionWorld.AddWaitingCollidable({pHandle, bExecutePrecalc});
    }
}

void PSPhysicMgr::UnregisterNow(PSCollidable& collidable)
{
    if (!collidable.IsRegistered() && !collidable.GetBroadPhaseHandle())
        return;

    mCollisionWorld.RemoveCollidable(&collidable);
    collidable.SetIslandTag(kIslandTagNone);
    collidable.SetSolverBodyId(kSolverBodyNone);
    collidable.ForEachRigidBody([](PSRigidBody& body) { body.ReleaseEnvManifold(); });
    // The broad phase is told whether the collidable was registered, so that flag may be cleared
    // only afterwards.
    mpBroadPhaseMgr->DestroyHandle(collidable.GetBroadPhaseHandle(), !collidable.IsRegistered());
    collidable.SetBroadPhaseHandle(nullptr);
    collidable.SetRegistered(false);
}

void PSPhysicMgr::Destroy(PSCollidable* pCollidable)
{
    if (!pCollidable)
        return;
    // During a walk both changes are queued, and the queue's order puts the removal ahead of the
    // deletion.
    Unregister(pCollidable);
    WhenSafe({Delete<PSCollidable>, pCollidable});
}

void PSPhysicMgr::Destroy(PSConstraint* pJoint)
{
    const BUScopedLock lock(mBroadPhaseCS);
    // Only a joint that the world reports as removed is deleted.
    if (mCollisionWorld.RemoveConstraint(pJoint))
        WhenSafe({Delete<PSConstraint>, pJoint});
}

void PSPhysicMgr::Destroy(PSModule* pModule)
{
    if (!pModule)
        return;
    const BUScopedLock lock(mBroadPhaseCS);
    // The handle and the owner's reference go at once, even within a walk. Only the object itself
    // has to stay until no loop can be standing on it.
    pModule->FreeHandle();
    if (pModule->mpOwner)
        pModule->mpOwner->RemoveModule(pModule);
    WhenSafe({Delete<PSModule>, pModule});
}
