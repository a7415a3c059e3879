#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APIPhysicModules.h"
#include "API/APIPhysicTypes.h"
#include "API/APITable.h"
#include "API/APIWindTypes.h"
#include "BaseUtils/Math/BXMatrix.h"

struct CMConvexHullDef;

enum PSPrimitiveShapes_e : u32 {
    kPSPrimitiveShape_Sphere,
    kPSPrimitiveShape_SweptSphere,
    kPSPrimitiveShape_Box,
    kPSPrimitiveShape_ConvexHull,
    kPSPrimitiveShape_Triangle,
    kPSPrimitiveShape_Invalid,
};

inline constexpr u16 kSurfaceTypeNone = 0xFFFF;

/// How far from every camera a sleeping body is left out of the frame. 0 or less stands for never.
struct PSUpdateFrequencyParams {
    float fVisibleDistanceToPause = 0.0f;
    float fHiddenDistanceToPause = 0.0f;
};

struct PSColMaterialParams {
    float fFriction = 0.0f;
    float fRebound = 0.0f;
    float fHardness = 0.0f;
    u32 uiSurfaceType = 0; ///< A material keeps the low 16 bits.
};

struct PSColTriangle {
    BUPlane Plane;
    BUVector3 Vertex[3];
    BUPlane Edges[3];
};

/// One contact of a manifold. The engine neither reads nor writes the header.
struct PSContactPoint_Info {
    u32 uiStructId = 0;
    u32 uiSizeOf = sizeof(PSContactPoint_Info);
    BUVector3 vLocalPoint0;
    BUVector3 vLocalPoint1;
    BUVector3 vWorldPoint0;
    BUVector3 vWorldPoint1;
    BUVector3 vNormal; ///< From body 1 to body 0.
    u32 uiBody0PrimId;
    u32 uiBody1PrimId;
    PSEnvColAttrib ColPrimAttrib; ///< Written only for a contact with the environment.
    PSColTriangle MeshColPrim;    ///< Zero unless the contact is with a triangle.
    float fPenetrationDepth;      ///< Negative while the bodies overlap.
    u32 uiEnvColMatIndex;
    EnvironmentHandle hEnvHandle;
};
static_assert(sizeof(PSContactPoint_Info) == 224);

/// A ray against chosen objects only.
struct PSRayIntersectionVsGOIn {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSRayIntersectionVsGOIn);
    BUVector3 start{0.0f};
    BUVector3 ray = kvAxisZ;
    float fRadius = 0.0f;
    u64 uiObjCollisionWithType = 0;
    PSIntersectFlags_e uiIntersectFlag = kIntersectFlag_None;
    u64 uiObjExcludeCollisionWithType = 0;
};
static_assert(sizeof(PSRayIntersectionVsGOIn) == 64);

struct PSRayIntersectionVsGOOut {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSRayIntersectionVsGOOut);
    BUVector3 colPos{0.0f};
    BUVector3 normal{0.0f};
    GameObjHandle hGameObj = kGameObjHandleInvalid;
    u32 uiPrimID = kPrimIdNone;
    float fK = 0.0f;
    RayIntersectResults_e iResult = kRayIntersectResult_NoCollision;
};
static_assert(sizeof(PSRayIntersectionVsGOOut) == 48);

/// Bodies and their primitives, ragdolls, modules, joints, the environment's materials and queries.
///
/// A setter acts on every match that has a body, and a getter answers for the first. A vector that
/// is not finite changes nothing. `uiPrim` counts through the primitives of an object's body, then
/// on through the limbs of its ragdoll. A joint's pivots are relative to the centres of mass, and a
/// joint without a second body holds the first where it is in the world. In the flags of an impulse
/// or of its offset, 1 says that the vector is in the body's space. Every query may be null. Masses
/// are in kilograms, forces in newtons.
#define APIPhysic_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    /* The height in metres below which a body's owner hears kMessage_BelowPhysicFloor. */         \
    ENTRY(SetWorldLowestLimit, void(float fY))                                                     \
    /* Sets these flags of an environment collision material; nothing for a bad one. */            \
    ENTRY(ColMaterialAddFlags, void(EnvironmentHandle, u32 uiMaterial, PSEnvColFlags_e uiFlags))   \
    /* Clears these flags of an environment collision material. */                                 \
    ENTRY(ColMaterialRemoveFlags,                                                                  \
          void(EnvironmentHandle, u32 uiMaterial, PSEnvColFlags_e uiFlags))                        \
    /* Sets a collision material's friction, rebound, hardness and surface type. */                \
    ENTRY(ColMaterialSetParams,                                                                    \
          void(EnvironmentHandle, u32 uiMaterial, const PSColMaterialParams&))                     \
    /* Reads them; leaves the record for a bad environment or material. */                         \
    ENTRY(ColMaterialGetParams, void(EnvironmentHandle, u32 uiMaterial, PSColMaterialParams&))     \
    /* The environment's collision material of that name; kColMatIndexNone if none. */             \
    ENTRY(ColMaterialFindIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                          \
    /* Adds these collision types to an environment collision material. */                         \
    ENTRY(ColMaterialAddCollisionType, void(EnvironmentHandle, u32 uiMaterial, u64 uiTypes))       \
    /* Takes these collision types from an environment collision material. */                      \
    ENTRY(ColMaterialRemoveCollisionType, void(EnvironmentHandle, u32 uiMaterial, u64 uiTypes))    \
    /* The collision material's types; 0 for a bad one. */                                         \
    ENTRY(ColMaterialGetCollisionType, u64(EnvironmentHandle, u32 uiMaterial))                     \
    /* Attaches a new module to the first body selected; its handle, or 0. */                      \
    ENTRY(ModuleCreate, u32(GameObjHandle, GetObjParams*, PSModuleTypes_e))                        \
    /* Detaches and destroys a module; nothing for a stale handle. */                              \
    ENTRY(ModuleKill, void(u32 hModule))                                                           \
    /* Sets the context in which a module runs. */                                                 \
    ENTRY(ModuleSetContext, void(u32 hModule, u32 uiContext))                                      \
    /* Sets a module's parameters from its type's record; null gives the defaults. */              \
    ENTRY(ModuleSetParams, void(u32 hModule, const void* pRecord))                                 \
    /* Fills its type's record with a module's parameters; nothing if it is null. */               \
    ENTRY(ModuleGetParams, void(u32 hModule, void* pRecord))                                       \
    /* Asks a module to do one of its type's actions with that data. */                            \
    ENTRY(ModuleDoAction, void(u32 hModule, u32 uiAction, void* pData))                            \
    /* Asks every module of each body selected to do that action. */                               \
    ENTRY(ModuleDoActionOnAll, void(GameObjHandle, GetObjParams*, u32 uiAction, void* pData))      \
    /* Moves a module in its body's order of modules. */                                           \
    ENTRY(ModuleSetPriority, void(u32 hModule, u32 uiPriority))                                    \
    /* How many contacts a manifold from a module's message holds; 0 for null. */                  \
    ENTRY(ManifoldGetNbContactPoints, u32(void* pManifold))                                        \
    /* Fills one record for each of its contacts and gives their count; 0 if either is null. */    \
    ENTRY(ManifoldGetContactPointInfo, u32(void* pManifold, PSContactPoint_Info* pPoints))         \
    /* Sets these flags of its body; the engine's own bits are ignored. */                         \
    ENTRY(AddFlags, void(GameObjHandle, GetObjParams*, PSPhysicFlags_e uiFlags))                   \
    /* Clears these flags of its body; the engine's own bits are ignored. */                       \
    ENTRY(RemoveFlags, void(GameObjHandle, GetObjParams*, PSPhysicFlags_e uiFlags))                \
    /* Its body's flags that the logic may use; none for no body. */                               \
    ENTRY(GetFlags, PSPhysicFlags_e(GameObjHandle, GetObjParams*))                                 \
    /* Sets these collidable flags of its body; the engine's own bits are ignored. */              \
    ENTRY(CollidableFlagsAdd, void(GameObjHandle, GetObjParams*, PSEntityFlags_e uiFlags))         \
    /* Clears these collidable flags of its body; the engine's own bits are ignored. */            \
    ENTRY(CollidableFlagsRemove, void(GameObjHandle, GetObjParams*, PSEntityFlags_e uiFlags))      \
    /* Its body's collidable flags; none for no body. */                                           \
    ENTRY(CollidableFlagsGet, PSEntityFlags_e(GameObjHandle, GetObjParams*))                       \
    /* Wakes its body, puts it to sleep, or takes it out of the simulation. */                     \
    ENTRY(SetActivationState, void(GameObjHandle, GetObjParams*, PSActivationState_e))             \
    /* Its body's activation state; kPSActivationState_Disabled for no body. */                    \
    ENTRY(GetActivationState, PSActivationState_e(GameObjHandle, GetObjParams*))                   \
    /* Sets its body's context, which decides which of its modules run. */                         \
    ENTRY(SetContext, void(GameObjHandle, GetObjParams*, u32 uiContext))                           \
    /* Its body's context; 0 for no body. */                                                       \
    ENTRY(GetContext, u32(GameObjHandle, GetObjParams*))                                           \
    /* A primitive's flags; 0 for a bad primitive or none. */                                      \
    ENTRY(ColPrimGetFlags, PSPrimFlags_e(GameObjHandle, GetObjParams*, u32 uiPrim))                \
    /* How many primitives its own body has, limbs not counted; 0 for no body. */                  \
    ENTRY(ColPrimGetNb, u32(GameObjHandle, GetObjParams*))                                         \
    /* A primitive's size in metres: radius, swept length, or box half sizes; zero for none. */    \
    ENTRY(ColPrimGetDim, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3 & vDim))         \
    /* A primitive's centre in the world; zero for none, left as it was while it is switched off.  \
     */                                                                                            \
    ENTRY(ColPrimGetWorldPos,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3 & vPosition))                   \
    /* Sets these flags of one primitive. */                                                       \
    ENTRY(ColPrimFlagsAdd, void(GameObjHandle, GetObjParams*, u32 uiPrim, PSPrimFlags_e uiFlags))  \
    /* Clears these flags of one primitive; contacts that it loses go at the next step. */         \
    ENTRY(ColPrimFlagsRemove,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, PSPrimFlags_e uiFlags))                   \
    /* A primitive's collision types; 0 for none. */                                               \
    ENTRY(ColPrimCollisionTypeGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))                  \
    /* The collision types a primitive collides with; 0 for none. */                               \
    ENTRY(ColPrimCollisionWithTypeGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))              \
    /* The collision types a primitive never collides with; 0 for none. */                         \
    ENTRY(ColPrimCollisionDisableGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))               \
    /* The collision types a primitive touches without pushing; 0 for none. */                     \
    ENTRY(ColPrimCollisionNoCRGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))                  \
    /* Adds collision types to a primitive; its new mask (the last match's), 0 for none. */        \
    ENTRY(ColPrimCollisionTypeAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))     \
    /* Adds types that a primitive collides with; its new mask, 0 for none. */                     \
    ENTRY(ColPrimCollisionWithTypeAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes)) \
    /* Adds types that a primitive never collides with; its new mask, 0 for none. */               \
    ENTRY(ColPrimCollisionDisableAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))  \
    /* Adds types that a primitive touches without pushing; its new mask, 0 for none. */           \
    ENTRY(ColPrimCollisionNoCRAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))     \
    /* Takes collision types from a primitive; its new mask, 0 for none. */                        \
    ENTRY(ColPrimCollisionTypeRemove, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))  \
    /* Takes types that a primitive collides with; its new mask, 0 for none. */                    \
    ENTRY(ColPrimCollisionWithTypeRemove,                                                          \
          u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))                              \
    /* Takes types that a primitive never collides with; its new mask, 0 for none. */              \
    ENTRY(ColPrimCollisionDisableRemove,                                                           \
          u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))                              \
    /* Takes types that a primitive touches without pushing; its new mask, 0 for none. */          \
    ENTRY(ColPrimCollisionNoCRRemove, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))  \
    /* Sets these flags on every primitive of its body. */                                         \
    ENTRY(ColPrimFlagsAddToAllPrimitives,                                                          \
          void(GameObjHandle, GetObjParams*, PSPrimFlags_e uiFlags))                               \
    /* Clears these flags on every primitive of its body. */                                       \
    ENTRY(ColPrimFlagsRemoveFromAllPrimitives,                                                     \
          void(GameObjHandle, GetObjParams*, PSPrimFlags_e uiFlags))                               \
    /* The bone that carries one of its body's primitives; kBoneIDNone for a limb or none. */      \
    ENTRY(ColPrimGetParentBoneID, BoneID(GameObjHandle, GetObjParams*, u32 uiPrim))                \
    /* A primitive's rows relative to its bone, each pointer may be null; nothing for none. */     \
    ENTRY(ColPrimGetLocalPosWithParentBone,                                                        \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3 * pRight, BUVector3 * pUp,      \
               BUVector3 * pAt, BUVector3 * pTrans))                                               \
    /* Widens its body's environment cache by this many metres; a negative one changes nothing. */ \
    ENTRY(ColPrimAddExtraRadiusToCacheBSphere_Deprecated,                                          \
          void(GameObjHandle, GetObjParams*, float fExtraRadius))                                  \
    /* A primitive's shape; kPSPrimitiveShape_Invalid for a plane or none. */                      \
    ENTRY(ColPrimGetShape, PSPrimitiveShapes_e(GameObjHandle, GetObjParams*, u32 uiPrim))          \
    /* The primitive that stands for its body's place; kPrimIdNone if none. */                     \
    ENTRY(GetKeyColPrimID, u32(GameObjHandle, GetObjParams*))                                      \
    /* Chooses that primitive; kPrimIdNone clears it, one beyond the body's changes nothing. */    \
    ENTRY(SetKeyColPrimID, void(GameObjHandle, GetObjParams*, u32 uiPrim))                         \
    /* Scales the time of its body; one that is not a finite number above 0 changes nothing. */    \
    ENTRY(SetPhysicTimeScale, void(GameObjHandle, GetObjParams*, float fScale))                    \
    /* Its body's time scale; 1 for no body. */                                                    \
    ENTRY(GetPhysicTimeScale, float(GameObjHandle, GetObjParams*))                                 \
    /* Sets its body's parameters from a record of any known size; a field not finite refuses it.  \
     */                                                                                            \
    ENTRY(SetPhysicParams, void(GameObjHandle, GetObjParams*, const PSPhysicParams&))              \
    /* Fills the record up to its own size; answers for the last body selected, leaves it for      \
     * none. */                                                                                    \
    ENTRY(GetPhysicParams, void(GameObjHandle, GetObjParams*, PSPhysicParams&))                    \
    /* Its body's mass in kilograms; 0, or one not finite, makes it static. */                     \
    ENTRY(SetMass, void(GameObjHandle, GetObjParams*, float fMass))                                \
    /* Its body's mass in kilograms; 0 for static or no body. */                                   \
    ENTRY(GetMass, float(GameObjHandle, GetObjParams*))                                            \
    /* Its centre of mass in the body's space; null goes back to the one worked out. */            \
    ENTRY(SetCenterOfMassLocal, void(GameObjHandle, GetObjParams*, const BUVector3* pCenter))      \
    /* Its centre of mass in the body's space; leaves it for no body. */                           \
    ENTRY(GetCenterOfMassLocal, void(GameObjHandle, GetObjParams*, BUVector3&))                    \
    /* Its centre of mass in the world; leaves it for no body. */                                  \
    ENTRY(GetCenterOfMassWorld, void(GameObjHandle, GetObjParams*, BUVector3&))                    \
    /* Scales how much it turns under contacts and torques; 0 never turns it. */                   \
    ENTRY(SetAngularFactor, void(GameObjHandle, GetObjParams*, float fFactor))                     \
    /* That factor; 0 for no body. */                                                              \
    ENTRY(GetAngularFactor, float(GameObjHandle, GetObjParams*))                                   \
    /* Its velocity in metres a second, in the world. */                                           \
    ENTRY(SetLinearVelocity, void(GameObjHandle, GetObjParams*, const BUVector3&))                 \
    /* Its velocity in metres a second, in the world; zero for no body. */                         \
    ENTRY(GetLinearVelocity, void(GameObjHandle, GetObjParams*, BUVector3&))                       \
    /* Its turn in radians a second, about world axes. */                                          \
    ENTRY(SetAngularVelocity, void(GameObjHandle, GetObjParams*, const BUVector3&))                \
    /* Its turn in radians a second; answers for the last body selected, leaves it for none. */    \
    ENTRY(GetAngularVelocity, void(GameObjHandle, GetObjParams*, BUVector3&))                      \
    /* Pushes it through its centre of mass for the next step, in newtons, world axes. */          \
    ENTRY(ApplyForce, void(GameObjHandle, GetObjParams*, const BUVector3&))                        \
    /* Turns it for the next step, in newton metres, world axes. */                                \
    ENTRY(ApplyTorque, void(GameObjHandle, GetObjParams*, const BUVector3&))                       \
    /* Strikes it, in newton seconds, optionally at an offset in metres (null: the centre of       \
     * mass). */                                                                                   \
    ENTRY(ApplyImpulse, void(GameObjHandle, GetObjParams*, const BUVector3& vImpulse,              \
                             PSImpulseFlags_e uiImpulseFlags, const BUVector3* pOffset,            \
                             PSImpulseFlags_e uiOffsetFlags))                                      \
    /* How many steps the simulation has taken. */                                                 \
    ENTRY(GetPhysicFrameCount, u32())                                                              \
    /* Stops or restarts the whole simulation. */                                                  \
    ENTRY(PausePhysic, void(bool bPaused))                                                         \
    /* The primitive of its body of that name; kPrimIdNone if none. */                             \
    ENTRY(ColPrimFindIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                   \
    /* Does nothing: this engine builds no ragdolls from the logic. */                             \
    ENTRY(RagdollActivate, void(GameObjHandle, GetObjParams*, bool, float, u32))                   \
    /* SetActivationState for a limb. */                                                           \
    ENTRY(RagdollSetActivationState,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, PSActivationState_e))                     \
    /* GetActivationState for a limb. */                                                           \
    ENTRY(RagdollGetActivationState,                                                               \
          PSActivationState_e(GameObjHandle, GetObjParams*, u32 uiPrim))                           \
    /* SetPhysicParams for a limb. */                                                              \
    ENTRY(RagdollSetPhysicParams,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const PSPhysicParams&))                   \
    /* GetPhysicParams for a limb. */                                                              \
    ENTRY(RagdollGetPhysicParams, void(GameObjHandle, GetObjParams*, u32 uiPrim, PSPhysicParams&)) \
    /* SetMass for a limb. */                                                                      \
    ENTRY(RagdollSetMass, void(GameObjHandle, GetObjParams*, u32 uiPrim, float fMass))             \
    /* GetMass for a limb. */                                                                      \
    ENTRY(RagdollGetMass, float(GameObjHandle, GetObjParams*, u32 uiPrim))                         \
    /* SetCenterOfMassLocal for a limb, in the limb's space. */                                    \
    ENTRY(RagdollSetCenterOfMass,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3* pCenter))                \
    /* A limb's centre of mass in the world, unlike its setter; leaves it for none. */             \
    ENTRY(RagdollGetCenterOfMass, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&))      \
    /* A limb's centre of mass in the world; leaves it for none. */                                \
    ENTRY(RagdollGetCenterOfMassWorld, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&)) \
    /* SetLinearVelocity for a limb. */                                                            \
    ENTRY(RagdollSetLinearVelocity,                                                                \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))                        \
    /* GetLinearVelocity for a limb; zero for none. */                                             \
    ENTRY(RagdollGetLinearVelocity, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&))    \
    /* SetAngularVelocity for a limb. */                                                           \
    ENTRY(RagdollSetAngularVelocity,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))                        \
    /* A limb's turn in radians a second; zero for none. */                                        \
    ENTRY(RagdollGetAngularVelocity, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&))   \
    /* ApplyForce for a limb. */                                                                   \
    ENTRY(RagdollApplyForce, void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))     \
    /* ApplyTorque for a limb. */                                                                  \
    ENTRY(RagdollApplyTorque, void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))    \
    /* ApplyImpulse for a limb. */                                                                 \
    ENTRY(RagdollApplyImpulse, void(GameObjHandle, GetObjParams*, u32 uiPrim,                      \
                                    const BUVector3& vImpulse, PSImpulseFlags_e uiImpulseFlags,    \
                                    const BUVector3* pOffset, PSImpulseFlags_e uiOffsetFlags))     \
    /* SetAngularFactor for a limb. */                                                             \
    ENTRY(RagdollSetAngularFactor, void(GameObjHandle, GetObjParams*, u32 uiPrim, float fFactor))  \
    /* ModuleCreate on a limb of the first object selected; 0 if none. */                          \
    ENTRY(RagdollModuleCreate, u32(GameObjHandle, GetObjParams*, u32 uiPrim, PSModuleTypes_e))     \
    /* SetContext for a limb of the first object selected. */                                      \
    ENTRY(RagdollSetContext, void(GameObjHandle, GetObjParams*, u32 uiPrim, u32 uiContext))        \
    /* A limb's context; 0 for none. */                                                            \
    ENTRY(RagdollGetContext, u32(GameObjHandle, GetObjParams*, u32 uiPrim))                        \
    /* How many limbs its ragdoll has; 0 without one. */                                           \
    ENTRY(RagdollGetNbPrims, u32(GameObjHandle, GetObjParams*))                                    \
    /* The index of its ragdoll's root limb; kPrimIdNone without a ragdoll. */                     \
    ENTRY(RagdollGetRootColPrimIndex, u32(GameObjHandle, GetObjParams*))                           \
    /* The primitive of its own body that a limb stands in for; kPrimIdNone if none. */            \
    ENTRY(RagdollGetCorrespondingPrimIndex, u32(GameObjHandle, GetObjParams*, u32 uiPrim))         \
    /* Joins two bodies (or one to the world) by a hinge about the frames' z; the joint, or null.  \
     */                                                                                            \
    ENTRY(ConstraintCreateHinge,                                                                   \
          void*(GameObjHandle hObj0, const BXMatrix3& axes0, const BUVector3& vPivot0,             \
                GameObjHandle hObj1, const BXMatrix3* pAxes1, const BUVector3* pPivot1,            \
                bool bNoCollision))                                                                \
    /* Joins two bodies (or one to the world) at a pivot each; the joint, or null. */              \
    ENTRY(ConstraintCreatePointToPoint,                                                            \
          void*(GameObjHandle hObj0, const BUVector3& vPivot0, GameObjHandle hObj1,                \
                const BUVector3* pPivot1, bool bNoCollision))                                      \
    /* Joins two bodies (or one to the world) by a swing-and-twist joint; the joint, or null. */   \
    ENTRY(ConstraintCreateCone,                                                                    \
          void*(GameObjHandle hObj0, const BXMatrix3& axes0, const BUVector3& vPivot0,             \
                GameObjHandle hObj1, const BXMatrix3& axes1, const BUVector3& vPivot1,             \
                bool bNoCollision))                                                                \
    /* Removes a joint; nothing for null or one already gone. */                                   \
    ENTRY(ConstraintRemove, void(void* pJoint))                                                    \
    /* A hinge's lowest and highest angle; nothing for another joint. */                           \
    ENTRY(ConstraintHingeSetLimit, void(void* pJoint, float fLower, float fUpper))                 \
    /* A cone joint's two swing limits and its twist limit; nothing for another joint. */          \
    ENTRY(ConstraintConeSetLimit, void(void* pJoint, float fSwing0, float fSwing1, float fTwist))  \
    /* Whether the debug view draws a joint, and at what size in metres. */                        \
    ENTRY(ConstraintSetDrawInfo, void(void* pJoint, bool bDraw, float fSize))                      \
    /* Its body's world bounding box; false, leaving it, for no body. */                           \
    ENTRY(CalculateBoundingBox, bool(GameObjHandle, GetObjParams*, BUBox&))                        \
    /* Replaces the global wind's settings; ones not all finite are refused. */                    \
    ENTRY(SetGlobalWindParams, void(const PSWindParams&))                                          \
    /* The global wind's settings. */                                                              \
    ENTRY(GetGlobalWindParams, void(PSWindParams&))                                                \
    /* Stops or restarts the global wind. */                                                       \
    ENTRY(PauseGlobalWind, void(bool bPaused))                                                     \
    /* Adds a wind of its own; its id, or kWindIDNone if the settings are not finite. */           \
    ENTRY(WindCreate, u32(const PSWindParams&))                                                    \
    /* Removes a wind; nothing for a bad id. */                                                    \
    ENTRY(WindRemove, void(u32 uiWind))                                                            \
    /* Replaces a wind's settings; nothing for a bad id or settings not finite. */                 \
    ENTRY(WindParamsSet, void(u32 uiWind, const PSWindParams&))                                    \
    /* A wind's settings; leaves the record for a bad id. */                                       \
    ENTRY(WindParamsGet, void(u32 uiWind, PSWindParams&))                                          \
    /* Stops or restarts a wind. */                                                                \
    ENTRY(WindPause, void(u32 uiWind, bool bPaused))                                               \
    /* Queues a ray answered in kMessage_RaycastResult; the handle it carries, 0 if it cannot      \
     * queue. */                                                                                   \
    ENTRY(RayIntersectRequest, u32(const PSRayIntersectionIn&))                                    \
    /* A ray against the bodies selected only; the nearest hit, or the first with FirstContact. */ \
    ENTRY(RayIntersectVsGameObject,                                                                \
          RayIntersectResults_e(GameObjHandle, GetObjParams*, const PSRayIntersectionVsGOIn&,      \
                                PSRayIntersectionVsGOOut&))                                        \
    /* How many bodies a sphere touches now, each hit told in kMessage_SphereCastHit; no           \
     * environment. */                                                                             \
    ENTRY(SphereCast, u32(const PSSphereCastIn&))                                                  \
    /* How far from every camera, in metres, its sleeping body is left out; 0 or less for never.   \
     */                                                                                            \
    ENTRY(SetPSUpdateFrequency,                                                                    \
          void(GameObjHandle, GetObjParams*, const PSUpdateFrequencyParams&))                      \
    /* Those distances, the float maximum for never; answers for the last body, leaves them for    \
     * none. */                                                                                    \
    ENTRY(GetPSUpdateFrequency, void(GameObjHandle, GetObjParams*, PSUpdateFrequencyParams&))      \
    /* A primitive's world matrix, left as it was while it is off; false for none. */              \
    ENTRY(ColPrimGetTransform, bool(GameObjHandle, GetObjParams*, u32 uiPrim, BXMatrix4&))         \
    /* Its body's world matrix, at the centre of mass; false for no body. */                       \
    ENTRY(GetPhysicTransform, bool(GameObjHandle, GetObjParams*, BXMatrix4&))                      \
    /* Its body's inertia tensor and the world inverse; either may be null. */                     \
    ENTRY(GetInertiaTensor,                                                                        \
          void(GameObjHandle, GetObjParams*, BXMatrix3 * pLocal, BXMatrix3 * pWorldInverse))       \
    /* Switches the joint between two limbs on or off; false if there is none. */                  \
    ENTRY(RagdollSetConstraintActive,                                                              \
          bool(GameObjHandle, GetObjParams*, u32 uiPrim0, u32 uiPrim1, bool bActive))              \
    /* Puts its body back where its object now is. */                                              \
    ENTRY(ResetPhysicGOTransform, void(GameObjHandle, GetObjParams*))                              \
    /* A primitive's surface type; kSurfaceTypeNone for none. */                                   \
    ENTRY(ColPrimSurfaceTypeGet, u16(GameObjHandle, GetObjParams*, u32 uiPrim))                    \
    /* Gathers a cache's environment triangles in this sphere, centre and radius in metres. */     \
    ENTRY(PersistentPrimitiveCacheRefreshPosition,                                                 \
          void(u32 hCache, const BUVector3& vCenter, float fRadius))                               \
    /* A primitive's world matrix worked out from its bone now; false for none. */                 \
    ENTRY(ColPrimCalculateTransform, bool(GameObjHandle, GetObjParams*, u32 uiPrim, BXMatrix4&))   \
    /* Makes a cache of environment triangles of the logic's own; its handle. */                   \
    ENTRY(PersistentPrimitiveCacheCreateHandle, u32())                                             \
    /* Destroys such a cache. */                                                                   \
    ENTRY(PersistentPrimitiveCacheDestroyHandle, void(u32 hCache))                                 \
    /* Copies a cache's triangles and primitives, each list only with its array and room. */       \
    ENTRY(PersistentPrimitiveCacheGetTriangles,                                                    \
          void(u32 hCache, u32 & uiNbTriangles, u32 & uiNbPrimTriangles,                           \
               GLEnvColTriangle * pTriangles, const u32* puiMaxTriangles,                          \
               GLEnvColTriangle* pPrimTriangles, const u32* puiMaxPrimTriangles))                  \
    /* The environment triangles in a view of these types, up to uiMax; a null array gathers none, \
     * and the clip flags may be null. */                                                          \
    ENTRY(GetEnvPrimitiveFromView,                                                                 \
          bool(const BXMatrix4& view, const BXMatrix4& projection, u64 uiTypes, u32 uiMax,         \
               GLEnvColTriangle* pTriangles, GLEnvViewClipFlags_e* puiClipFlags, u32& uiCount))    \
    /* How many triangles its body's environment cache holds; 0 for no body. */                    \
    ENTRY(GetEnvironmentPrimitiveCacheTriangleCount, u32(GameObjHandle, GetObjParams*))            \
    /* Copies its body's cached triangles; their full count, 0 if the array is null. */            \
    ENTRY(GetEnvironmentPrimitiveCache,                                                            \
          u32(GameObjHandle, GetObjParams*, GLEnvColTriangle* pTriangles, u32 uiMaxTriangles,      \
              GLEnvColTriangle* pPrimTriangles, u32 uiMaxPrimTriangles, u32* puiNbPrimTriangles))  \
    /* Casts a ray at once and fills the result; kRayIntersectResult_NoCollision if it hits        \
     * nothing. */                                                                                 \
    ENTRY(RayIntersect, RayIntersectResults_e(const PSRayIntersectionIn&, PSRayIntersectionOut&))  \
    /* Whether an arc of a circle meets the environment, and where. */                             \
    ENTRY(TestArcCircleCollision,                                                                  \
          bool(const TestArcCircleCollisionInputData&, TestArcCircleCollisionOutputData&))         \
    /* A convex-hull primitive's definition; null for another shape or none. */                    \
    ENTRY(ColPrimGetConvexHullDef, CMConvexHullDef*(GameObjHandle, GetObjParams*, u32 uiPrim))     \
    /* Works out its body's derived data now; nothing during a step. */                            \
    ENTRY(ForcePrecalc, void(GameObjHandle, GetObjParams*))                                        \
    /* The fixed step, in seconds, within (0, 1); nothing during a step. */                        \
    ENTRY(SetFixedTimeStep, void(float fSeconds))                                                  \
    /* Sets how its body's environment cache is gathered. */                                       \
    ENTRY(ColPrimCacheSetParams, void(GameObjHandle, GetObjParams*, const PSColPrimCacheParams&))  \
    /* Whether the simulation takes fixed steps rather than one per frame. */                      \
    ENTRY(SetFixedTimeStepEnabled, void(bool bEnabled))                                            \
    /* Whether the simulation takes fixed steps. */                                                \
    ENTRY(GetFixedTimeStepEnabled, bool())                                                         \
    /* Turns its body to these axes; ones not finite change nothing. */                            \
    ENTRY(SetPhysicOri, void(GameObjHandle, GetObjParams*, const BXMatrix3&))                      \
    /* Sets a primitive's size in metres, as ColPrimGetDim gives it; a hull keeps its own. */      \
    ENTRY(ColPrimSetDim, void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3& vDim))    \
    /* Moves a primitive relative to its bone, in metres. */                                       \
    ENTRY(ColPrimSetLocalPosWithParentBone,                                                        \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3& vPosition))
API_DECLARE_TABLE(APIPhysic, 146);
