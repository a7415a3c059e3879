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
