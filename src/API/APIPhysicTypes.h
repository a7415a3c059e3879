#pragma once

#include "API/APICollisionQueries.h"
#include "API/APIFlags.h"

// What the logic and the simulation tell each other about bodies.

enum PSActivationState_e : u32 {
    kPSActivationState_Active,
    kPSActivationState_Sleeping,     ///< At rest, and not integrated.
    kPSActivationState_Wait,         ///< At rest for long enough; sleeps once its island does.
    kPSActivationState_AlwaysActive, ///< Never sleeps.
    kPSActivationState_Disabled,     ///< Out of the simulation and of all queries.
    kPSActivationState_Count,
};

/// A rigid body's flags. The logic has those of kPhysicFlags_Logic, the engine the others.
enum PSPhysicFlags_e : u32 {
    kPhysicFlag_None = 0,
    kPhysicFlag_NoInterpolation = 0x1,  ///< The object shows the latest step as it is.
    kPhysicFlag_Rotates = 0x2,          ///< Without it no torque or impulse turns the body.
    kPhysicFlag_SmoothPlacement = 0x4,  ///< A turn by the logic is interpolated.
    kPhysicFlag_EnvPriority = 0x8,      ///< Counts as environment.
    kPhysicFlag_DynamicAsChild = 0x20,  ///< Having a parent does not make it static.
    kPhysicFlag_IgnoreTimeScale = 0x40, ///< The engine's; its own still applies.
    kPhysicFlag_ModulesSleep = 0x80,    ///< Its modules do not run while it sleeps.
    kPhysicFlag_AlwaysTestKey = 0x100,  ///< Even a short move is tested for tunnelling.
    kPhysicFlag_KeyAssigned = 0x40000,  ///< The key primitive changed since the last frame.
    kPhysicFlag_PrimsMoved = 0x80000,   ///< Some primitives have moved with their bones.
    kPhysicFlag_Teleported = 0x100000,  ///< Placed since the last frame, through walls if need be.
    kPhysicFlag_Static = 0x200000,      ///< Infinitely heavy, or carried by a parent.
    kPhysicFlag_HasJoints = 0x800000,
    kPhysicFlag_Placed = 0x1000000, ///< In this step, so there is nothing to interpolate from.
    kPhysicFlag_ExplicitCenterOfMass = 0x2000000,
    kPhysicFlag_CenterOfMassValid = 0x4000000,
    kPhysicFlag_Scaled = 0x10000000,      ///< The axes of its transform are not of unit length.
    kPhysicFlag_PrecalcDone = 0x20000000, ///< The broad phase has yet to learn its new box.
    kPhysicFlag_NeedsPrecalc = 0x80000000,

    kPhysicFlags_Immovable = 0x8400000, ///< With either bit, contacts and joints do not move it.
    kPhysicFlags_Logic = 0x6003FFFF,
};
API_FLAG_OPERATORS(PSPhysicFlags_e)

/// A collidable's flags. The logic has those of kEntityFlags_Logic, the engine the others.
enum PSEntityFlags_e : u32 {
    kEntityFlag_None = 0,
    kEntityFlag_FollowMapChanges = 0x10, ///< Wakes when a material that it meets is switched.
    kEntityFlag_FilterCache = 0x20,      ///< Caches only the environment that it collides with.
    kEntityFlag_PairingGroup = 0x80,     ///< Pairs only with those that have this flag too.
    kEntityFlag_NeverPair = 0x200,
    kEntityFlag_AlwaysRefreshCache = 0x800, ///< Even if it is static.
    kEntityFlag_PassiveGroup = 0x4000, ///< A ragdoll that joins no islands and is not restrained.
    kEntityFlag_Skipped = 0x8000,      ///< Left out of the simulation.
    kEntityFlag_RefreshQueued = 0x8000000,
    kEntityFlag_DeactivatedByDistance = 0x10000000,
    kEntityFlag_InCutscene = 0x40000000, ///< Its owner played one in the last frame.
    kEntityFlag_Registered = 0x80000000,

    kEntityFlags_Logic = 0x07FFFFFF,
};
API_FLAG_OPERATORS(PSEntityFlags_e)

/// The flags of one collision primitive.
enum PSPrimFlags_e : u32 {
    kPrimFlag_None = 0,
    kPrimFlag_Active = 0x1,
    kPrimFlag_Normalize = 0x4,    ///< The object's scale goes into its size instead of its pose.
    kPrimFlag_NotifyOwner = 0x10, ///< Its own object is told of contacts with other bodies.
    kPrimFlag_NotifyOther = 0x20, ///< The object that it touches is told.
    kPrimFlag_NotifyEnv = 0x40,   ///< Its own object is told of contacts with the environment.
    kPrimFlag_SoftMeshOutside = 0x80,     ///< Pushes a soft mesh out the way that the mesh faces.
    kPrimFlag_KeySkipsNoResponse = 0x100, ///< As a key, passes what it has no response to.
    kPrimFlag_NoObjCollision = 0x1000,
    kPrimFlag_NoEnvCollision = 0x2000,
    kPrimFlag_Moved = 0x10000000, ///< With its bone, since the last step.
};
API_FLAG_OPERATORS(PSPrimFlags_e)

/// How the vectors of an impulse are given.
enum PSImpulseFlags_e : u32 {
    kImpulseFlag_None = 0,
    kImpulseFlag_Local = 0x1, ///< In the body's space, not the world's.
};
API_FLAG_OPERATORS(PSImpulseFlags_e)

struct PSPhysicParams {
    u32 uiStructId = 0x4E3F0009;
    u32 uiSizeof = sizeof(PSPhysicParams); ///< Older records end before the last one or two fields.
    BUVector3 vGravity{0.0f, -10.0f, 0.0f};
    float fDeactivationTime = 2.0f; ///< Seconds below both thresholds until it may sleep.
    float fLinearThreshold = 0.8f;  ///< In metres a second.
    float fAngularThreshold = 1.0f; ///< In radians a second.
    float fRebound = 0.0f;
    float fFriction = 0.75f;
    float fLinearDamping = 0.0f; ///< The fraction lost in a second.
    float fAngularDamping = 0.0f;
    float fContactProcessingThreshold = kfFloatMax; ///< The solver ignores wider gaps.
    float fHardness = 0.0f;                         ///< At 1, the other side decides the rebound.
};
static_assert(sizeof(PSPhysicParams) == 56);

struct PhysicPrimCollision_MsgData {
    BUVector3 normal; ///< From the other object to the receiver.
    GameObjHandle hCollidableHandle;
    u32 uiMyPrim;
    u32 uiObjPrim;
    bool bSentByMyPrim; ///< The receiver's own primitive asked for the message.
    BUVector3 vContactPosition;
};
static_assert(sizeof(PhysicPrimCollision_MsgData) == 40);

struct PhysicPrimCollisionWithEnv_MsgData {
    BUVector3 collNormal;
    u32 uiMyPrim;
    u64 uiEnvCollisionType;
    u32 uiEnvSurfaceType;
    BUVector3 primNormal; ///< Of the triangle's plane; for a shape, the contact's normal again.
    BUVector3 vContactPosition;
};
static_assert(sizeof(PhysicPrimCollisionWithEnv_MsgData) == 56);

struct SphereCastHit_MsgData {
    GameObjHandle hGameObjectHit;
    u32 uiTag = 0; ///< These three come from the request, and are zero if it has another size.
    BUVector3 origin{0.0f};
    float fRadius = 0.0f;
};
static_assert(sizeof(SphereCastHit_MsgData) == 24);

/// A body's key primitive has passed through the environment, and is about to be put back.
struct PhysicRestrainedInsideEnv_MsgData {
    PSRayIntersectionOut* pRayOut;
    bool bIgnore = false; ///< The receiver sets it to leave the body where it is.
};
