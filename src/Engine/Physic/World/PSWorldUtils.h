#pragma once

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSPrimGroup.h"

// What the stages of a step ask about collidables and their owners.

/// Null for a collidable of another kind.
inline PSRigidBodyGO* AsRigidBody(PSCollidable& collidable)
{
    return collidable.miType == kCollidableType_RigidBodyGO
               ? static_cast<PSRigidBodyGO*>(&collidable)
               : nullptr;
}

/// Null for a collidable of another kind.
inline PSPrimGroup* AsPrimGroup(PSCollidable& collidable)
{
    return collidable.miType == kCollidableType_PrimGroup ? static_cast<PSPrimGroup*>(&collidable)
                                                          : nullptr;
}

inline bool IsPassiveGroup(const PSCollidable& collidable)
{
    return collidable.miType == kCollidableType_PrimGroup &&
           (collidable.muiEntityFlags & kEntityFlag_PassiveGroup);
}

/// Active, near enough to its reference objects to stay so, and not paused.
inline bool IsRunning(const GOGameObj& obj)
{
    constexpr int kActive = kGOFlag_Active | kGOFlag_AutoActive;
    return (obj.miGOFlags & kActive) == kActive && !obj.IsAnyPaused();
}

/// Active and fully set up, whether paused or not.
inline bool IsInPlay(const GOGameObj& obj)
{
    constexpr int kInPlay = kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
    return (obj.miGOFlags & kInPlay) == kInPlay;
}

/// Whether an object is paused, or its body was left out of this frame. False for null.
inline bool IsHeldStill(const GOGameObj* pObj)
{
    return pObj && (pObj->IsAnyPaused() || (pObj->miGOFlags & kGOFlag_PhysicSkipped));
}

/// A step walks all its bodies several times, each walk reading a few lines of each body, of its
/// primitives and of its owner. Once there are too many bodies for the cache to hold, every walk
/// would wait for each of them in turn, so a walk asks for them ahead: first the body, whole, and
/// once that has come, what its pointers lead to. Neither changes anything. They are kept out of
/// the optimiser's sight, which sees no effect in a prefetch and would drop a call that only
/// prefetches.
#if defined(__clang__)
#define PS_OUT_OF_SIGHT [[gnu::noinline]]
#else
#define PS_OUT_OF_SIGHT [[gnu::noipa]]
#endif
PS_OUT_OF_SIGHT void PrefetchCollidable(const PSCollidable& collidable);
PS_OUT_OF_SIGHT void PrefetchCollidableParts(const PSCollidable& collidable);

/// Visits a collidable as what it is: a rigid body's calls then go to its own functions, not
/// through the table of a collidable's, and the small ones are inlined. `visit` takes either.
template <class Visit>
void VisitAsItsKind(PSCollidable& collidable, Visit& visit)
{
    if (PSRigidBodyGO* pBody = AsRigidBody(collidable))
        visit(*pBody);
    else
        visit(collidable);
}

/// Visits the collidables in their order, each one asked for a little before its turn.
template <class Visit>
void ForEachCollidable(std::span<PSCollidable* const> collidables, Visit visit)
{
    // A body's work in a walk takes about as long as fetching it, so a few ahead is enough.
    constexpr size_t kAhead = 3;
    const size_t uiCount = collidables.size();
    for (size_t i = 0; i < BUMin(kAhead, uiCount); ++i)
        PrefetchCollidable(*collidables[i]);
    for (size_t i = 0; i < uiCount; ++i) {
        if (i + kAhead < uiCount)
            PrefetchCollidable(*collidables[i + kAhead]);
        if (i + 1 < uiCount)
            PrefetchCollidableParts(*collidables[i + 1]);
        visit(*collidables[i]);
    }
}
