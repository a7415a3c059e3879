/*
 * Moves collidables, joints and refresh requests in and out of the world. A collidable first waits
 * in a queue, the frame's setup moves it on to a master array unless it is a soft body, and what
 * takes part in a frame is listed again in the current arrays, so removal has to look wherever the
 * collidable may have got to. Refresh requests gather in a hash until a step carries them out and
 * deletes them. The prefetch helpers at the end change nothing in the world.
 */
#include "Engine/Physic/World/PSCollisionWorld.h"

#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/Solver/PSConstraintSolver.h"
#include "Engine/Physic/World/PSWorldUtils.h"

namespace {

template <class Array, class Predicate>
void RemoveFirstIf(Array& array, Predicate matches)
{
    for (u32 i = 0; i < array.GetCount(); ++i) {
        if (matches(array[i])) {
            array.RemoveIndex(i);
            return;
        }
    }
}

} // namespace

PSCollisionWorldBC::PSCollisionWorldBC() = default;

PSCollisionWorldBC::~PSCollisionWorldBC() = default;

// GetConstraintSolver and the steps dereference the solver without a test, so this has to come
// before them.
void PSCollisionWorldBC::Init()
{
    mpConstraintSolver = BUMakeOwned<PSConstraintSolver>();
}

void PSCollisionWorldBC::AddWaitingCollidable(PSCollidableWaitingToBeRegistered entry)
{
    const BUScopedLock lock(mCSCollidableWFR);
    mCollidablesWaitingForRegister.Append(entry);
}

// A soft body is never put in a master array. Removing a registered one finds nothing here and
// goes on to the current arrays.
BUArray<PSCollidable*>& PSCollisionWorldBC::GetMasterArray(const PSCollidable& collidable)
{
    return collidable.miType == kCollidableType_PrimGroup ? mMasterCollidablePrimGroupArray
                                                          : mMasterCollidableRBOArray;
}

void PSCollisionWorldBC::RemoveCollidable(PSCollidable* pCollidable)
{
    // The requests go first: each holds the broad-phase handle and reaches the collidable through
    // it, so both must still exist.
    RemoveCollidableWaitingForManifoldRefresh(pCollidable);
    if (pCollidable->IsRegistered()) {
        const BUScopedLock lock(mMasterPhysicsArrayCS);
        GetMasterArray(*pCollidable).Remove(pCollidable);
        RemovePhysicFromCurrentArray(pCollidable);
    } else {
        const BUScopedLock lock(mCSCollidableWFR);
        RemoveFirstIf(mCollidablesWaitingForRegister, [pCollidable](const auto& entry) {
            return entry.mpBroadPhaseHandle->mpOwner == pCollidable;
        });
    }
}

void PSCollisionWorldBC::RemovePhysicFromCurrentArray(PSCollidable* pCollidable)
{
    // One body may be listed twice, among the collidables and among the environment bodies, so a
    // match in one array does not end the search.
    const auto isIt = [pCollidable](const PSCollidable* pListed) { return pListed == pCollidable; };
    RemoveFirstIf(mCollidablesArrays, isIt);
    RemoveFirstIf(mEnvPriorityPhysicsArray, isIt);
    RemoveFirstIf(mSoftBodyArrays, isIt);
    RemoveFirstIf(mSoftBodyQuickArrays, isIt);
}

void PSCollisionWorldBC::AddConstraint(PSConstraint* pJoint, bool bNoCollision)
{
    mConstraints.Append(pJoint);
    // The bodies are told of the joint only in this case, while RemoveConstraint asks both to drop
    // it in either case. Neither body may be null.
    if (bNoCollision) {
        pJoint->mpBody0->AddConstraintReference(pJoint);
        pJoint->mpBody1->AddConstraintReference(pJoint);
    }
}

bool PSCollisionWorldBC::RemoveConstraint(PSConstraint* pJoint)
{
    if (!mConstraints.Remove(pJoint))
        return false;
    pJoint->mpBody0->RemoveConstraintReference(pJoint);
    pJoint->mpBody1->RemoveConstraintReference(pJoint);
    return true;
}

void PSCollisionWorldBC::DeleteConstraintsOf(PSRigidBody* pBody)
{
    // Forwards, staying on the index that the last joint has just filled: the order left behind
    // is the one from which the island builder's sort starts.
    for (u32 i = 0; i < mConstraints.GetCount();) {
        PSConstraint* pJoint = mConstraints[i];
        if (pJoint->mpBody0 == pBody || pJoint->mpBody1 == pBody) {
            // Taken out before it is deleted, since this reads the joint's bodies. With joints A B
            // C D, where A and D are hit, D takes A's place and is tested next, which leaves C B.
            RemoveConstraint(pJoint);
            delete pJoint;
        } else {
            ++i;
        }
    }
}

void PSCollisionWorldBC::QueueManifoldRefresh(PSBroadPhaseHandle* pHandle, u32 uiPrimId,
                                              const PSObjPrimitiveInfo* pInfo)
{
    if (!pHandle)
        return;
    const BUScopedLock lock(mRefreshManifoldSpinLock);
    // Handle 3 and primitive 5 give 0x30005. Keys stay distinct as long as the primitive's id is
    // below 65536 and the handle's id fits in 16 bits.
    const u32 uiKey = pHandle->muiUniqueId << 16 | uiPrimId;
    if (mHashManifoldRefresh.Get(uiKey))
        return;
    pHandle->mpOwner->AddEntityFlags(kEntityFlag_RefreshQueued);
    mHashManifoldRefresh.Insert(new PSManifoldRefreshQuery{{}, uiKey, pHandle, uiPrimId, pInfo});
}

void PSCollisionWorldBC::ProcessQueuedManifoldRefresh()
{
    for (PSManifoldRefreshQuery* pQuery : mHashManifoldRefresh) {
        gpPhysicMgrPtr->mpBroadPhaseMgr->RefreshPhysicManifolds(
            pQuery->mpBroadPhaseHandle, pQuery->muiPrimId, pQuery->mpColPrim);
        // This deletes the element on which the loop stands, so the hash's iteration has to allow
        // that.
        DeleteRefreshQuery(pQuery);
    }
}

void PSCollisionWorldBC::RemoveCollidableWaitingForManifoldRefresh(PSCollidable* pCollidable)
{
    if (!(pCollidable->muiEntityFlags & kEntityFlag_RefreshQueued))
        return;
    for (PSManifoldRefreshQuery* pQuery : mHashManifoldRefresh) {
        if (pQuery->mpBroadPhaseHandle == pCollidable->GetBroadPhaseHandle())
            DeleteRefreshQuery(pQuery);
    }
}

void PSCollisionWorldBC::DeleteRefreshQuery(PSManifoldRefreshQuery* pQuery)
{
    pQuery->mpBroadPhaseHandle->mpOwner->RemoveEntityFlags(kEntityFlag_RefreshQueued);
    mHashManifoldRefresh.Remove(pQuery);
    delete pQuery;
}

namespace {

/// Asks the processor for every cache line of an object. The requests are laid out when this is
/// compiled, one after another, with no loop to count them: a body takes some twenty.
template <class T>
void PrefetchObject(const T* pObject)
{
    constexpr size_t kLine = 64;
    const char* pBytes = reinterpret_cast<const char*>(pObject);
#pragma GCC unroll 64
    for (size_t uiOffset = 0; uiOffset < sizeof(T); uiOffset += kLine)
        BUPrefetch(pBytes + uiOffset);
    // An object need not start on a line's edge. One of 100 bytes that starts 60 bytes into a line
    // touches three lines: the loop asks for two, at offsets 0 and 64, and the last byte brings in
    // the third.
    BUPrefetch(pBytes + sizeof(T) - 1);
}

} // namespace

void PrefetchCollidable(const PSCollidable& collidable)
{
    if (collidable.miType == kCollidableType_RigidBodyGO)
        PrefetchObject(static_cast<const PSRigidBodyGO*>(&collidable));
}

// Reads the body to find its parts, so it pays to call PrefetchCollidable some time earlier.
void PrefetchCollidableParts(const PSCollidable& collidable)
{
    if (collidable.miType != kCollidableType_RigidBodyGO)
        return;
    const auto& body = static_cast<const PSRigidBodyGO&>(collidable);
    if (body.mpOwner)
        PrefetchObject(body.mpOwner);
    const PSColModel& model = body.mColModel;
    for (u32 i = 0; i < BUMin(model.muiNbPrims, 2u); ++i) {
        PrefetchObject(&model.mpInfo[i]);
        PrefetchObject(&model.mpPrims[i]);
    }
}
