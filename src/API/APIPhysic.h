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
    u32 uiIntersectFlag = 0; ///< PSIntersectFlags_e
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
/// or of its offset, 1 says that the vector is in the body's space.
#define APIPhysic_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    ENTRY(SetWorldLowestLimit, void(float fY))                                                     \
    ENTRY(ColMaterialAddFlags, void(EnvironmentHandle, u32 uiMaterial, u32 uiFlags))               \
    ENTRY(ColMaterialRemoveFlags, void(EnvironmentHandle, u32 uiMaterial, u32 uiFlags))            \
    ENTRY(ColMaterialSetParams,                                                                    \
          void(EnvironmentHandle, u32 uiMaterial, const PSColMaterialParams&))                     \
    ENTRY(ColMaterialGetParams, void(EnvironmentHandle, u32 uiMaterial, PSColMaterialParams&))     \
    ENTRY(ColMaterialFindIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))                          \
    ENTRY(ColMaterialAddCollisionType, void(EnvironmentHandle, u32 uiMaterial, u64 uiTypes))       \
    ENTRY(ColMaterialRemoveCollisionType, void(EnvironmentHandle, u32 uiMaterial, u64 uiTypes))    \
    ENTRY(ColMaterialGetCollisionType, u64(EnvironmentHandle, u32 uiMaterial))                     \
    ENTRY(ModuleCreate, u32(GameObjHandle, GetObjParams*, PSModuleTypes_e))                        \
    ENTRY(ModuleKill, void(u32 hModule))                                                           \
    ENTRY(ModuleSetContext, void(u32 hModule, u32 uiContext))                                      \
    ENTRY(ModuleSetParams, void(u32 hModule, const void* pRecord))                                 \
    ENTRY(ModuleGetParams, void(u32 hModule, void* pRecord))                                       \
    ENTRY(ModuleDoAction, void(u32 hModule, u32 uiAction, void* pData))                            \
    ENTRY(ModuleDoActionOnAll, void(GameObjHandle, GetObjParams*, u32 uiAction, void* pData))      \
    ENTRY(ModuleSetPriority, void(u32 hModule, u32 uiPriority))                                    \
    ENTRY(ManifoldGetNbContactPoints, u32(void* pManifold))                                        \
    ENTRY(ManifoldGetContactPointInfo, u32(void* pManifold, PSContactPoint_Info* pPoints))         \
    ENTRY(AddFlags, void(GameObjHandle, GetObjParams*, u32 uiFlags))                               \
    ENTRY(RemoveFlags, void(GameObjHandle, GetObjParams*, u32 uiFlags))                            \
    ENTRY(GetFlags, u32(GameObjHandle, GetObjParams*))                                             \
    ENTRY(CollidableFlagsAdd, void(GameObjHandle, GetObjParams*, u32 uiFlags))                     \
    ENTRY(CollidableFlagsRemove, void(GameObjHandle, GetObjParams*, u32 uiFlags))                  \
    ENTRY(CollidableFlagsGet, u32(GameObjHandle, GetObjParams*))                                   \
    ENTRY(SetActivationState, void(GameObjHandle, GetObjParams*, PSActivationState_e))             \
    ENTRY(GetActivationState, PSActivationState_e(GameObjHandle, GetObjParams*))                   \
    ENTRY(SetContext, void(GameObjHandle, GetObjParams*, u32 uiContext))                           \
    ENTRY(GetContext, u32(GameObjHandle, GetObjParams*))                                           \
    ENTRY(ColPrimGetFlags, u32(GameObjHandle, GetObjParams*, u32 uiPrim))                          \
    ENTRY(ColPrimGetNb, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(ColPrimGetDim, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3 & vDim))         \
    ENTRY(ColPrimGetWorldPos,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3 & vPosition))                   \
    ENTRY(ColPrimFlagsAdd, void(GameObjHandle, GetObjParams*, u32 uiPrim, u32 uiFlags))            \
    ENTRY(ColPrimFlagsRemove, void(GameObjHandle, GetObjParams*, u32 uiPrim, u32 uiFlags))         \
    ENTRY(ColPrimCollisionTypeGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))                  \
    ENTRY(ColPrimCollisionWithTypeGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))              \
    ENTRY(ColPrimCollisionDisableGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))               \
    ENTRY(ColPrimCollisionNoCRGet, u64(GameObjHandle, GetObjParams*, u32 uiPrim))                  \
    ENTRY(ColPrimCollisionTypeAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))     \
    ENTRY(ColPrimCollisionWithTypeAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes)) \
    ENTRY(ColPrimCollisionDisableAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))  \
    ENTRY(ColPrimCollisionNoCRAdd, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))     \
    ENTRY(ColPrimCollisionTypeRemove, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))  \
    ENTRY(ColPrimCollisionWithTypeRemove,                                                          \
          u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))                              \
    ENTRY(ColPrimCollisionDisableRemove,                                                           \
          u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))                              \
    ENTRY(ColPrimCollisionNoCRRemove, u64(GameObjHandle, GetObjParams*, u32 uiPrim, u64 uiTypes))  \
    ENTRY(ColPrimFlagsAddToAllPrimitives, void(GameObjHandle, GetObjParams*, u32 uiFlags))         \
    ENTRY(ColPrimFlagsRemoveFromAllPrimitives, void(GameObjHandle, GetObjParams*, u32 uiFlags))    \
    ENTRY(ColPrimGetParentBoneID, BoneID(GameObjHandle, GetObjParams*, u32 uiPrim))                \
    ENTRY(ColPrimGetLocalPosWithParentBone,                                                        \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3 * pRight, BUVector3 * pUp,      \
               BUVector3 * pAt, BUVector3 * pTrans))                                               \
    ENTRY(ColPrimAddExtraRadiusToCacheBSphere_Deprecated,                                          \
          void(GameObjHandle, GetObjParams*, float fExtraRadius))                                  \
    ENTRY(ColPrimGetShape, PSPrimitiveShapes_e(GameObjHandle, GetObjParams*, u32 uiPrim))          \
    ENTRY(GetKeyColPrimID, u32(GameObjHandle, GetObjParams*))                                      \
    ENTRY(SetKeyColPrimID, void(GameObjHandle, GetObjParams*, u32 uiPrim))                         \
    ENTRY(SetPhysicTimeScale, void(GameObjHandle, GetObjParams*, float fScale))                    \
    ENTRY(GetPhysicTimeScale, float(GameObjHandle, GetObjParams*))                                 \
    ENTRY(SetPhysicParams, void(GameObjHandle, GetObjParams*, const PSPhysicParams&))              \
    ENTRY(GetPhysicParams, void(GameObjHandle, GetObjParams*, PSPhysicParams&))                    \
    ENTRY(SetMass, void(GameObjHandle, GetObjParams*, float fMass))                                \
    ENTRY(GetMass, float(GameObjHandle, GetObjParams*))                                            \
    ENTRY(SetCenterOfMassLocal, void(GameObjHandle, GetObjParams*, const BUVector3* pCenter))      \
    ENTRY(GetCenterOfMassLocal, void(GameObjHandle, GetObjParams*, BUVector3&))                    \
    ENTRY(GetCenterOfMassWorld, void(GameObjHandle, GetObjParams*, BUVector3&))                    \
    ENTRY(SetAngularFactor, void(GameObjHandle, GetObjParams*, float fFactor))                     \
    ENTRY(GetAngularFactor, float(GameObjHandle, GetObjParams*))                                   \
    ENTRY(SetLinearVelocity, void(GameObjHandle, GetObjParams*, const BUVector3&))                 \
    ENTRY(GetLinearVelocity, void(GameObjHandle, GetObjParams*, BUVector3&))                       \
    ENTRY(SetAngularVelocity, void(GameObjHandle, GetObjParams*, const BUVector3&))                \
    ENTRY(GetAngularVelocity, void(GameObjHandle, GetObjParams*, BUVector3&))                      \
    ENTRY(ApplyForce, void(GameObjHandle, GetObjParams*, const BUVector3&))                        \
    ENTRY(ApplyTorque, void(GameObjHandle, GetObjParams*, const BUVector3&))                       \
    ENTRY(ApplyImpulse, void(GameObjHandle, GetObjParams*, const BUVector3& vImpulse,              \
                             u32 uiImpulseFlags, const BUVector3* pOffset, u32 uiOffsetFlags))     \
    ENTRY(GetPhysicFrameCount, u32())                                                              \
    ENTRY(PausePhysic, void(bool bPaused))                                                         \
    ENTRY(ColPrimFindIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                   \
    ENTRY(RagdollActivate, void(GameObjHandle, GetObjParams*, bool, float, u32))                   \
    ENTRY(RagdollSetActivationState,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, PSActivationState_e))                     \
    ENTRY(RagdollGetActivationState,                                                               \
          PSActivationState_e(GameObjHandle, GetObjParams*, u32 uiPrim))                           \
    ENTRY(RagdollSetPhysicParams,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const PSPhysicParams&))                   \
    ENTRY(RagdollGetPhysicParams, void(GameObjHandle, GetObjParams*, u32 uiPrim, PSPhysicParams&)) \
    ENTRY(RagdollSetMass, void(GameObjHandle, GetObjParams*, u32 uiPrim, float fMass))             \
    ENTRY(RagdollGetMass, float(GameObjHandle, GetObjParams*, u32 uiPrim))                         \
    ENTRY(RagdollSetCenterOfMass,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3* pCenter))                \
    ENTRY(RagdollGetCenterOfMass, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&))      \
    ENTRY(RagdollGetCenterOfMassWorld, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&)) \
    ENTRY(RagdollSetLinearVelocity,                                                                \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))                        \
    ENTRY(RagdollGetLinearVelocity, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&))    \
    ENTRY(RagdollSetAngularVelocity,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))                        \
    ENTRY(RagdollGetAngularVelocity, void(GameObjHandle, GetObjParams*, u32 uiPrim, BUVector3&))   \
    ENTRY(RagdollApplyForce, void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))     \
    ENTRY(RagdollApplyTorque, void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3&))    \
    ENTRY(RagdollApplyImpulse,                                                                     \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3& vImpulse,                \
               u32 uiImpulseFlags, const BUVector3* pOffset, u32 uiOffsetFlags))                   \
    ENTRY(RagdollSetAngularFactor, void(GameObjHandle, GetObjParams*, u32 uiPrim, float fFactor))  \
    ENTRY(RagdollModuleCreate, u32(GameObjHandle, GetObjParams*, u32 uiPrim, PSModuleTypes_e))     \
    ENTRY(RagdollSetContext, void(GameObjHandle, GetObjParams*, u32 uiPrim, u32 uiContext))        \
    ENTRY(RagdollGetContext, u32(GameObjHandle, GetObjParams*, u32 uiPrim))                        \
    ENTRY(RagdollGetNbPrims, u32(GameObjHandle, GetObjParams*))                                    \
    ENTRY(RagdollGetRootColPrimIndex, u32(GameObjHandle, GetObjParams*))                           \
    ENTRY(RagdollGetCorrespondingPrimIndex, u32(GameObjHandle, GetObjParams*, u32 uiPrim))         \
    ENTRY(ConstraintCreateHinge,                                                                   \
          void*(GameObjHandle hObj0, const BXMatrix3& axes0, const BUVector3& vPivot0,             \
                GameObjHandle hObj1, const BXMatrix3* pAxes1, const BUVector3* pPivot1,            \
                bool bNoCollision))                                                                \
    ENTRY(ConstraintCreatePointToPoint,                                                            \
          void*(GameObjHandle hObj0, const BUVector3& vPivot0, GameObjHandle hObj1,                \
                const BUVector3* pPivot1, bool bNoCollision))                                      \
    ENTRY(ConstraintCreateCone,                                                                    \
          void*(GameObjHandle hObj0, const BXMatrix3& axes0, const BUVector3& vPivot0,             \
                GameObjHandle hObj1, const BXMatrix3& axes1, const BUVector3& vPivot1,             \
                bool bNoCollision))                                                                \
    ENTRY(ConstraintRemove, void(void* pJoint))                                                    \
    ENTRY(ConstraintHingeSetLimit, void(void* pJoint, float fLower, float fUpper))                 \
    ENTRY(ConstraintConeSetLimit, void(void* pJoint, float fSwing0, float fSwing1, float fTwist))  \
    ENTRY(ConstraintSetDrawInfo, void(void* pJoint, bool bDraw, float fSize))                      \
    ENTRY(CalculateBoundingBox, bool(GameObjHandle, GetObjParams*, BUBox&))                        \
    ENTRY(SetGlobalWindParams, void(const PSWindParams&))                                          \
    ENTRY(GetGlobalWindParams, void(PSWindParams&))                                                \
    ENTRY(PauseGlobalWind, void(bool bPaused))                                                     \
    ENTRY(WindCreate, u32(const PSWindParams&))                                                    \
    ENTRY(WindRemove, void(u32 uiWind))                                                            \
    ENTRY(WindParamsSet, void(u32 uiWind, const PSWindParams&))                                    \
    ENTRY(WindParamsGet, void(u32 uiWind, PSWindParams&))                                          \
    ENTRY(WindPause, void(u32 uiWind, bool bPaused))                                               \
    ENTRY(RayIntersectRequest, u32(const PSRayIntersectionIn&))                                    \
    ENTRY(RayIntersectVsGameObject,                                                                \
          RayIntersectResults_e(GameObjHandle, GetObjParams*, const PSRayIntersectionVsGOIn&,      \
                                PSRayIntersectionVsGOOut&))                                        \
    ENTRY(SphereCast, u32(const PSSphereCastIn&))                                                  \
    ENTRY(SetPSUpdateFrequency,                                                                    \
          void(GameObjHandle, GetObjParams*, const PSUpdateFrequencyParams&))                      \
    ENTRY(GetPSUpdateFrequency, void(GameObjHandle, GetObjParams*, PSUpdateFrequencyParams&))      \
    ENTRY(ColPrimGetTransform, bool(GameObjHandle, GetObjParams*, u32 uiPrim, BXMatrix4&))         \
    ENTRY(GetPhysicTransform, bool(GameObjHandle, GetObjParams*, BXMatrix4&))                      \
    ENTRY(GetInertiaTensor,                                                                        \
          void(GameObjHandle, GetObjParams*, BXMatrix3 * pLocal, BXMatrix3 * pWorldInverse))       \
    ENTRY(RagdollSetConstraintActive,                                                              \
          bool(GameObjHandle, GetObjParams*, u32 uiPrim0, u32 uiPrim1, bool bActive))              \
    ENTRY(ResetPhysicGOTransform, void(GameObjHandle, GetObjParams*))                              \
    ENTRY(ColPrimSurfaceTypeGet, u16(GameObjHandle, GetObjParams*, u32 uiPrim))                    \
    ENTRY(PersistentPrimitiveCacheRefreshPosition,                                                 \
          void(u32 hCache, const BUVector3& vCenter, float fRadius))                               \
    ENTRY(ColPrimCalculateTransform, bool(GameObjHandle, GetObjParams*, u32 uiPrim, BXMatrix4&))   \
    ENTRY(PersistentPrimitiveCacheCreateHandle, u32())                                             \
    ENTRY(PersistentPrimitiveCacheDestroyHandle, void(u32 hCache))                                 \
    ENTRY(PersistentPrimitiveCacheGetTriangles,                                                    \
          void(u32 hCache, u32 & uiNbTriangles, u32 & uiNbPrimTriangles,                           \
               GLEnvColTriangle * pTriangles, const u32* puiMaxTriangles,                          \
               GLEnvColTriangle* pPrimTriangles, const u32* puiMaxPrimTriangles))                  \
    ENTRY(GetEnvPrimitiveFromView,                                                                 \
          bool(const BXMatrix4& view, const BXMatrix4& projection, u64 uiTypes, u32 uiMax,         \
               GLEnvColTriangle* pTriangles, u32* puiClipFlags, u32& uiCount))                     \
    ENTRY(GetEnvironmentPrimitiveCacheTriangleCount, u32(GameObjHandle, GetObjParams*))            \
    ENTRY(GetEnvironmentPrimitiveCache,                                                            \
          u32(GameObjHandle, GetObjParams*, GLEnvColTriangle* pTriangles, u32 uiMaxTriangles,      \
              GLEnvColTriangle* pPrimTriangles, u32 uiMaxPrimTriangles, u32* puiNbPrimTriangles))  \
    ENTRY(RayIntersect, RayIntersectResults_e(const PSRayIntersectionIn&, PSRayIntersectionOut&))  \
    ENTRY(TestArcCircleCollision,                                                                  \
          bool(const TestArcCircleCollisionInputData&, TestArcCircleCollisionOutputData&))         \
    ENTRY(ColPrimGetConvexHullDef, CMConvexHullDef*(GameObjHandle, GetObjParams*, u32 uiPrim))     \
    ENTRY(ForcePrecalc, void(GameObjHandle, GetObjParams*))                                        \
    ENTRY(SetFixedTimeStep, void(float fSeconds))                                                  \
    ENTRY(ColPrimCacheSetParams, void(GameObjHandle, GetObjParams*, const PSColPrimCacheParams&))  \
    ENTRY(SetFixedTimeStepEnabled, void(bool bEnabled))                                            \
    ENTRY(GetFixedTimeStepEnabled, bool())                                                         \
    ENTRY(SetPhysicOri, void(GameObjHandle, GetObjParams*, const BXMatrix3&))                      \
    ENTRY(ColPrimSetDim, void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3& vDim))    \
    ENTRY(ColPrimSetLocalPosWithParentBone,                                                        \
          void(GameObjHandle, GetObjParams*, u32 uiPrim, const BUVector3& vPosition))
API_DECLARE_TABLE(APIPhysic, 146);
