#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "BaseUtils/Math/BUVector3.h"

#include <cstddef>

// The modules that the logic can attach to a body, their parameters and their messages. A module
// runs while its context shares a bit with its body's; both start as 0. Where a record's id is 0,
// the logic may give it any.

enum PSModuleTypes_e : u32 {
    kPSModuleType_Wave,
    kPSModuleType_Camera,
    kPSModuleType_AirGrip,
    kPSModuleType_MoveByAnimation,
    kPSModuleType_BSplineMove,
    kPSModuleType_GroundGrip,
    kPSModuleType_Redirector,
    kPSModuleType_CollisionDamper,
    kPSModuleType_FollowPosition,
    kPSModuleType_VehicleSuspension,
    kPSModuleType_RagdollToBasePosition,
};

/// The phases of a step in which a module acts.
enum PSModulePhaseFlags_e : u32 {
    kModulePhaseFlag_None = 0,
    kModulePhaseFlag_Pre = 0x1,
    kModulePhaseFlag_Update = 0x2,
    kModulePhaseFlag_Post = 0x4,
    kModulePhaseFlag_Final = 0x8,
    kModulePhaseFlags_All = 0xF,
};
API_FLAG_OPERATORS(PSModulePhaseFlags_e)

/// Back and forth between two points, speeding up and slowing down at each.
struct PSWaveParams {
    enum Flags_e : u32 {
        kFlag_None = 0,
        kFlag_Running = 0x1,
    };
    static constexpr u32 kDir_Forward = 1; ///< From Pos0 to Pos1.

    u32 uiStructId = 0x4E3F0002;
    u32 uiSizeof = sizeof(PSWaveParams);
    Flags_e uiFlags = kFlag_Running;
    float fMaxSpeed = 1.0f;
    float fAccelTime = 1.0f;
    BUVector3 Pos0{0.0f};
    BUVector3 Pos1 = kvAxisZ;
    u32 uiDir = kDir_Forward;
    float fCurTime = 0.0f; ///< Seconds into the leg. It cannot be read back.
};
static_assert(sizeof(PSWaveParams) == 52);
API_FLAG_OPERATORS(PSWaveParams::Flags_e)

/// Only kept for the logic.
struct PSCameraParams {
    u32 uiStructId = 0x4E3F0005;
    u32 uiSizeof = sizeof(PSCameraParams);
    GameObjHandle hTargetObj = kGameObjHandleInvalid;
    u32 uiInputX = 0xFFFFFFFF;
    u32 uiInputY = 0xFFFFFFFF;
    u32 uiInputMask = 0xFFFFFFFF;
    float fDistance_Default = 8.0f;
    float fDistance_Min = 2.0f;
    float fDistance_Max = 12.0f;
    float fDistance_InputSensitivity = 10.0f;
    float fDistance_DefaultSpeed = 8.0f;
    float fRotate_Sensitivity = 6.0f;
    float fMaxAccel = 10.0f;
    float fTargetHeight = 3.0f;
    float fRefPoint_OffsetY = 2.0f;
    float fRefPoint_OffsetZ = 1.0f;
    float fStiffness = 3.0f;
};
static_assert(sizeof(PSCameraParams) == 68);

/// Only kept for the logic.
struct PSAirGripParams {
    /// The engine gives no bit a meaning: it hands back the bits the logic set, unchanged.
    enum Flags_e : u32 {
        kFlag_None = 0,
    };

    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSAirGripParams);
    Flags_e uiFlags = kFlag_None;
    float fFactor = 1.0f;
};
static_assert(sizeof(PSAirGripParams) == 16);
static_assert(offsetof(PSAirGripParams, fFactor) == 12);
API_FLAG_OPERATORS(PSAirGripParams::Flags_e)

/// Only kept for the logic.
struct PSRagdollToBasePositionParams {
    u32 uiStructId = 0x4E3F0012;
    u32 uiSizeof = sizeof(PSRagdollToBasePositionParams);
    u32 uiAnimHandleRagdollToBasePosition = 0xFFFFFFFF; ///< A ResourceHandle.
    float fFactor = 0.5f;
};
static_assert(sizeof(PSRagdollToBasePositionParams) == 16);

enum PSMoveByAnimFlags_e : u32 {
    kMoveByAnimFlag_None = 0,
    kMoveByAnimFlag_Enabled = 0x1,
    // The body keeps its own velocity along an axis: if the animation gives it none, or always.
    kMoveByAnimFlag_KeepXIfNone = 0x2,
    kMoveByAnimFlag_KeepX = 0x4,
    kMoveByAnimFlag_KeepYIfNone = 0x8,
    kMoveByAnimFlag_KeepY = 0x10,
    kMoveByAnimFlag_KeepZIfNone = 0x20,
    kMoveByAnimFlag_KeepZ = 0x40,
    kMoveByAnimFlag_LocalMultiplier = 0x80,     ///< vMulVelocity is along the object's own axes.
    kMoveByAnimFlag_ResidualGiven = 0x80000000, ///< Set by the module.
};
API_FLAG_OPERATORS(PSMoveByAnimFlags_e)

/// A record of another size is an older one, which ends after vResidualAngularVel.
struct PSMoveByAnimationParams {
    u32 uiStructId = 0x4E3F0011;
    u32 uiSizeof = sizeof(PSMoveByAnimationParams);
    PSMoveByAnimFlags_e uiFlags = kMoveByAnimFlag_Enabled;
    BUVector3 vAdditionalVel{0.0f};
    BUVector3 vMulVelocity{1.0f};
    BUVector3 vResidualLinearVel{0.0f}; ///< Both are given once, when the root motion stops.
    BUVector3 vResidualAngularVel{0.0f};
    BUVector3 vAngularAdditionalVel{0.0f};
    BUVector3 vAngularMulVelocity{1.0f};
};
static_assert(sizeof(PSMoveByAnimationParams) == 84);

/// Moves a point along a spline, and leaves the body alone.
struct PSBSplineMoveParams {
    enum Flags_e : u32 {
        kFlag_None = 0,
        kFlag_Loop = 0x1,
    };

    u32 uiStructId = 0;
    u32 uiSizeOf = sizeof(PSBSplineMoveParams);
    GameObjHandle hSplineObj = kGameObjHandleInvalid;
    BUVector3 vecPosition{0.0f}; ///< These two can only be read.
    BUVector3 vecTangent{0.0f};
    float fSpeed = 0.0f;
    float fPositionRelative = 0.0f; ///< A fraction of the length.
    Flags_e uiFlags = kFlag_None;
};
static_assert(sizeof(PSBSplineMoveParams) == 48);
API_FLAG_OPERATORS(PSBSplineMoveParams::Flags_e)

struct PSGroundGripParams {
    enum Flags_e : u32 {
        kFlag_None = 0,
        kFlag_ForgetPlatform = 0x1,
        kFlag_NoGrip = 0x2,
    };

    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSGroundGripParams);
    Flags_e uiFlags = kFlag_None;
    float fGripFactor = 50.0f; ///< The most that it changes the velocity in a second.
    float fRotGripFactor = kfTwoPi;
};
static_assert(sizeof(PSGroundGripParams) == 20);
API_FLAG_OPERATORS(PSGroundGripParams::Flags_e)

/// Its data is a BUVector3 to fill.
inline constexpr u32 kGroundGripAction_GetPlatformVelocity = 1;

struct PSRedirectorParams {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSRedirectorParams);
    PSModulePhaseFlags_e uiFlags = kModulePhaseFlag_Pre; ///< A new redirector has all phases.
};
static_assert(sizeof(PSRedirectorParams) == 12);

struct PSRedirector_Base_MsgData {
    u32 uiSizeOf = sizeof(PSRedirector_Base_MsgData);
    float fDeltaT;
    GameObjHandle uiOwnerHandle;
};
static_assert(sizeof(PSRedirector_Base_MsgData) == 12);

/// A manifold that is about to be solved. The receiver may change the last three fields.
struct PSRedirector_Update_MsgData {
    enum Flags_e : u32 {
        kFlag_None = 0,
        kFlag_OwnerIsBody0 = 0x1,
        kFlag_OwnerIsBody1 = 0x2,
    };

    u32 uiSizeOf = sizeof(PSRedirector_Update_MsgData);
    float fDeltaT;
    GameObjHandle hBody0Handle;
    GameObjHandle hBody1Handle; ///< Invalid for the environment.
    Flags_e uiFlags;
    void* pManifold;
    bool bNoContactResponse = false;
    float fCombinedFriction[4] = {}; ///< For each of its points.
    float fCombinedRebound[4] = {};
};
API_FLAG_OPERATORS(PSRedirector_Update_MsgData::Flags_e)

/// Asks how a collision is to be damped. The receiver answers in the last three fields.
struct PSDamper_Update_MsgData {
    u32 uiSizeOf = sizeof(PSDamper_Update_MsgData);
    GameObjHandle hBody0Handle;
    GameObjHandle hBody1Handle;
    bool bExecuteDamper = false;
    /// The share of the approach to take away. Exactly 1 makes the other body immovable instead.
    float fDampingFactor = 0.0f;
    bool bInverseFactor = false; ///< Makes that the receiver's own body.
};
static_assert(sizeof(PSDamper_Update_MsgData) == 24);

struct PSFollowPositionParamsOld {
    u32 uiStructId = 0x4E3F000D;
    u32 uiSizeof = sizeof(PSFollowPositionParamsOld);
    BUVector3 vTargetPosition{0.0f};
};
static_assert(sizeof(PSFollowPositionParamsOld) == 20);

struct PSFollowPositionParams {
    u32 uiStructId = 0x4E3F000D;
    u32 uiSizeof = sizeof(PSFollowPositionParams);
    BUVector3 vTargetPosition{0.0f};
    BUVector3 vTargetAt{0.0f}; ///< The direction to face; zero for any.
};
static_assert(sizeof(PSFollowPositionParams) == 32);

/// Stiffness and damping are for each kilogram of the body's mass.
struct PSWheelData {
    u32 uiStructId = 0x4E3F0010;
    u32 uiSizeof = sizeof(PSWheelData);
    BoneID uiBoneID = kBoneIDNone;
    float fRadius = 0.5f;
    float fRestLength = 0.6f;
    float fSuspensionStiffness = 20.0f;
    float fWheelDampingCompression = 4.4f;
    float fWheelDampingRelaxation = 2.3f;
    u64 uiObjCollisionType = ~u64{0};
    u64 uiEnvCollisionType = ~u64{0};
    float fFriction = 1.0f; ///< The share of its sliding that it takes away in a second.
};
static_assert(sizeof(PSWheelData) == 56);

/// The wheels are mounted where their bones are when this is set. It cannot be read back.
struct PSVehicleSuspensionParams {
    u32 uiStructId = 0x4E3F000F;
    u32 uiSizeof = sizeof(PSVehicleSuspensionParams);
    u32 uiNbWheels = 0;
    const PSWheelData* pWheelData = nullptr;
};
