#pragma once

// The records that the logic exchanges with the animation of 3D objects: what it plays, how cues
// and blenders are named, and the messages that animation sends back. They are native structs:
// those without pointers keep their console size, the others are compared by sizeof.

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Math/BXMatrix.h"

#include <cstddef>

/// The id that begins every animation record. Its low 16 bits number the kind.
enum AnimationStructIds_e : u32 {
    kSId_BlenderGetParams = 0xD4E50000,
    kSId_BlenderFadeParams = 0xD4E50001,
    kSId_BlenderFadeState = 0xD4E50002,
    kSId_AnimCueGetParams = 0xD4E50003,
    kSId_AnimCueParams = 0xD4E50004,
    kSId_AnimCuePlayParams = 0xD4E50005,
    kSId_AnimCueEnd_MsgData = 0xD4E50006,
    kSId_AnimTransitionEnd_MsgData = 0xD4E50007,
    kSId_AnimCueProcPlayParams = 0xD4E50008,
    kSId_ProceduralBoneTrack = 0xD4E50009,
    kSId_ProceduralIK = 0xD4E5000A,
    kSId_ProceduralBanking = 0xD4E5000B,
    kSId_ProceduralInertia = 0xD4E5000C,
    kSId_ProceduralAutoAdd = 0xD4E5000D,
    kSId_ProceduralAutoAddInertia = 0xD4E5000E,
    kSId_ProceduralRagdollToAnim = 0xD4E5000F,
    kSId_ProceduralMultiBoneTrack = 0xD4E50010,
    kSId_ProceduralTransition = 0xD4E50011,
    kSId_AnimCuePlayParamsSync = 0xD4E50012,
    kSId_AnimationFade = 0xD4E50013,
    kSId_AnimCueProcUser_MsgData = 0xD4E50014,
    kSId_ProceduralUser = 0xD4E50015,
    kSId_ProceduralTransitionBone = 0xD4E50016,
    kSId_AnimationDebugParams = 0xD4E50017,
    kSId_ProceduralPhoneme = 0xD4E50018,
    kSId_ProceduralTransitionAdd = 0xD4E50019,
    kSId_ProceduralTransitionAuto = 0xD4E5001A,
};

inline constexpr u32 kAnimStructIdBase = 0xD4E50000;
inline constexpr u32 kAnimStructIdCount = 0x1B;

/// A sound that plays.
using AudioHandle = u32;

/// Names a tree: the object's own, or one that a cue plays, by its place in the manager's table.
using AnimTreeHandle = u32;
inline constexpr AnimTreeHandle kAnimTreeHandleBlendTree = 0;
inline constexpr AnimTreeHandle kAnimTreeHandleInvalid = 0xFFFFFFFF;

/// What plays in a cue. The values are part of the interface.
enum AnimationType_e : u32 {
    kAnimation_AnimationKF = 0,
    kAnimation_AnimationKFAdd = 1,
    kAnimation_AnimationTree = 2,
    kAnimation_AnimationTransition = 3,
    kAnimation_BoneTrack = 4,
    kAnimation_IK = 5,
    kAnimation_IKTowing = 6,
    kAnimation_Banking = 7,
    kAnimation_Inertia = 8,
    kAnimation_AutoAdd = 9,
    kAnimation_AutoAddInertia = 10,
    kAnimation_RagdollToAnim = 11,
    kAnimation_MultiBoneTrack = 12,
    kAnimation_ProcTransition = 13,
    kAnimation_AnimationStatic = 14,
    kAnimation_ProcUser = 15,
    kAnimation_ProcTransitionBone = 16,
    kAnimation_ProcPhoneme = 17,
    kAnimation_ProcTransitionAdd = 18,
    kAnimation_ProcTransitionAuto = 19,
    kAnimation_Count = 20,
};

enum AnimationStatus_e : u32 {
    kAnimationStatus_Playing = 0,
    kAnimationStatus_Stopped = 1,
    kAnimationStatus_Interpolating = 3,
    kAnimationStatus_Paused = 4,
    kAnimationStatus_Count = 5,
};

enum Transitions_e : u32 {
    kTransition_None = 0,
    kTransition_CrossFade = 1,    ///< Both sides play.
    kTransition_CrossFadeOut = 2, ///< The old side holds.
    kTransition_CrossFadeIn = 3,  ///< The new side holds.
    kTransition_CrossFadePaused = 4,
    kTransition_UseGraph = 5,
    kTransition_Count = 6,
};

/// The bits of a play's uiAnimCueFlags.
enum AnimCueFlags_e : u32 {
    kAnimCueFlag_None = 0,
    kAnimCueFlag_Loop = 0x1,
    kAnimCueFlag_SyncSource = 0x2,
    kAnimCueFlag_HoldLastFrame = 0x8,
    kAnimCueFlag_NotifyEnd = 0x10,
    kAnimCueFlag_NotifyStopped = 0x20,
    kAnimCueFlag_KeepIndex = 0x200,
    kAnimCueFlag_PostPhysic = 0x400,
    kAnimCueFlag_PostPhysicWeighted = 0x800, ///< The post-physics result is blended by weight.
    kAnimCueFlag_NotifyTransitionEnd = 0x1000,
    kAnimCueFlag_UnclampedFrameTime = 0x2000,
    kAnimCueFlag_KeepIndexOnLoop = 0x4000,
    kAnimCueFlag_StartTimeIsFraction = 0x8000,
    kAnimCueFlag_FromCutscene = 0x10000,
    kAnimCueFlag_EndNotClamped = 0x20000, ///< Also: a paused slot keeps going.
    kAnimCueFlag_PrePhysic = 0x40000,
    kAnimCueFlag_PrePhysicWeighted = 0x80000, ///< The pre-physics result is blended by weight.
    kAnimCueFlag_KeepForcedIndex = 0x100000,  ///< Set by the engine on its own requests.
    /// A bone transition places the object without checking for walls on the way.
    kAnimCueFlag_UnsafeSetPos = 0x200000,
};
API_FLAG_OPERATORS(AnimCueFlags_e)

/// The bits of uiTransitionBlenderFlags.
enum AnimTransitionBlenderFlags_e : u32 {
    kTransitionBlender_None = 0,
    kTransitionBlender_MoveIncoming = 0x1,
    kTransitionBlender_MoveOutgoing = 0x2,
    kTransitionBlender_RelativeDuration = 0x4, ///< Of what is left of the new animation.
};
API_FLAG_OPERATORS(AnimTransitionBlenderFlags_e)

/// A duration without end, in seconds.
inline constexpr float kfAnimDurationForever = 3153600000.0f;

struct AnimationParams {
    u32 uiStructId;
    u32 uiSizeof;
};

/// Names a cue of a tree.
struct AnimCueGetParams : AnimationParams {
    AnimTreeHandle hAnimTree = kAnimTreeHandleBlendTree;
    u32 uiAnimCueCRC = 0xFFFFFFFF;

    AnimCueGetParams() : AnimationParams{kSId_AnimCueGetParams, sizeof(AnimCueGetParams)} {}
    AnimCueGetParams(AnimTreeHandle hTree, u32 uiCRC) : AnimCueGetParams()
    {
        hAnimTree = hTree;
        uiAnimCueCRC = uiCRC;
    }
};
static_assert(sizeof(AnimCueGetParams) == 16);

/// Names a blender of a tree.
struct BlenderGetParams : AnimationParams {
    AnimTreeHandle hAnimTree = kAnimTreeHandleBlendTree;
    u32 uiBlenderCRC = 0xFFFFFFFF;

    BlenderGetParams() : AnimationParams{kSId_BlenderGetParams, sizeof(BlenderGetParams)} {}
    BlenderGetParams(AnimTreeHandle hTree, u32 uiCRC) : BlenderGetParams()
    {
        hAnimTree = hTree;
        uiBlenderCRC = uiCRC;
    }
};
static_assert(sizeof(BlenderGetParams) == 16);

/// A blender's flags word: which of its children it updates and moves, its blend mode, and, in
/// bits 24 to 28, the BlenderFadeFlags_e of its last fade. A blender takes exactly one mode.
enum AnimBlenderFlags_e : u32 {
    kAnimBlender_None = 0,
    kAnimBlender_UpdateMask = 0x000000FF, ///< Bit i: child i is updated.
    kAnimBlender_MoveMask = 0x0000FF00,   ///< Bit 8 + i: child i gives root motion.
    kAnimBlender_ModeLayer = 0x00200000,  ///< Every active child, one over the other.
    kAnimBlender_ModePair = 0x00400000,   ///< The pair that the blend value picks, cross-faded.
    kAnimBlender_ModeLayer4 = 0x00800000, ///< Layered like the first.
    kAnimBlender_ModeMask = 0x00E00000,
    kAnimBlender_Default = 0x0020FFFF, ///< Layered, with every child updated and moving.
};
API_FLAG_OPERATORS(AnimBlenderFlags_e)

/// A tree resource keeps a blender's mode in its three low bits: the mode's bits moved down by
/// this much.
inline constexpr u32 kAnimBlendModeShift = 21;

/// How a cue plays an animation.
struct AnimCueParams : AnimationParams {
    AnimCueFlags_e uiAnimCueFlags = kAnimCueFlag_None;
    ResourceHandle hAnimCueHandle = kResourceHandleInvalid;
    float fStartTime = 0.0f; ///< Seconds, or a fraction with kAnimCueFlag_StartTimeIsFraction.
    float fStartSpeed = 1.0f;
    float fAdditiveFactor = 1.0f;
    Transitions_e transition = kTransition_None;
    float fTransitionDuration = 0.0f; ///< Seconds.
    AnimTransitionBlenderFlags_e uiTransitionBlenderFlags =
        kTransitionBlender_MoveIncoming | kTransitionBlender_MoveOutgoing;

    AnimCueParams(AnimationStructIds_e eId = kSId_AnimCueParams, u32 uiSize = 40)
        : AnimationParams{eId, uiSize}
    {
    }
};
static_assert(sizeof(AnimCueParams) == 40);

struct AnimCuePlayParams : AnimCueParams {
    u32 uiAnimCueEndVersion = 0;
    BoneID uiRefBoneForInterpolation = kBoneIDNone; ///< Kept in place through a transition.

    AnimCuePlayParams(AnimationStructIds_e eId = kSId_AnimCuePlayParams, u32 uiSize = 48)
        : AnimCueParams(eId, uiSize)
    {
    }
};
static_assert(sizeof(AnimCuePlayParams) == 48);

/// Plays in step with another cue, whose pose it shows.
struct AnimCuePlayParamsSync : AnimCuePlayParams {
    AnimCueGetParams syncCue;

    AnimCuePlayParamsSync() : AnimCuePlayParams(kSId_AnimCuePlayParamsSync, 64) {}
};
static_assert(sizeof(AnimCuePlayParamsSync) == 64);

/// The header of every procedural controller's record.
struct AnimCueProcPlayParams : AnimCuePlayParams {
    u32 uiConstraintGroupID = 0xFFFFFFFF;

    AnimCueProcPlayParams(AnimationStructIds_e eId = kSId_AnimCueProcPlayParams, u32 uiSize = 52)
        : AnimCuePlayParams(eId, uiSize)
    {
    }
};
static_assert(sizeof(AnimCueProcPlayParams) == 52);

/// A user procedural controller's record may carry a tag that its messages hand back.
struct AnimCueProcUser : AnimCueProcPlayParams {
    u32 uiUserTag = 0;

    AnimCueProcUser() : AnimCueProcPlayParams(kSId_ProceduralUser, sizeof(AnimCueProcUser)) {}
};
static_assert(sizeof(AnimCueProcUser) == 56);

/// How a procedural target's offset is read.
enum AnimTargetsOffset_e : u32 {
    kAnimTargetOffset_None = 0,        ///< The target object's (or bone's) position itself.
    kAnimTargetOffset_ObjectSpace = 1, ///< A point in the space of the object.
    kAnimTargetOffset_WorldSpace = 2,  ///< A world point, or a world offset from the object.
    kAnimTargetOffset_LocalSpace = 3,  ///< A point in the space of the reference (bone).
};

/// The flags of a procedural target. The controllers give no bit a meaning: the target carries
/// the bits the logic set, unchanged.
enum ProceduralTargetFlags_e : u32 {
    kProceduralTargetFlag_None = 0,
};
API_FLAG_OPERATORS(ProceduralTargetFlags_e)

/// What a procedural controller turns bones toward: a point, an object or one of its bones.
struct ProceduralTarget {
    ProceduralTargetFlags_e uiTargetFlags = kProceduralTargetFlag_None;
    GameObjHandle uiTargetObjID = kGameObjHandleInvalid;
    BoneID uiTargetBoneID = kBoneIDNone; ///< kBoneIDNone: the object itself.
    AnimTargetsOffset_e uiTargetTypeOffset = kAnimTargetOffset_None;
    BUVector3 vTargetOffset{0.0f};
    /// Per second: how fast the aim may turn (0 or less: at once), or how fast a bone track's
    /// point follows.
    float fReactionSpeed = 0.0f;
};
static_assert(sizeof(ProceduralTarget) == 32);
static_assert(offsetof(ProceduralTarget, uiTargetObjID) == 4);

/// Turns up to four bones toward targets; one record a bone.
struct AnimCueProcBoneTrack : AnimCueProcPlayParams {
    BoneID uiBoneTrackBoneID = kBoneIDNone;
    BoneID uiChildBoneID = kBoneIDNone; ///< None: the bone aims its own X axis.
    ProceduralTarget boneTrackTarget;

    AnimCueProcBoneTrack()
        : AnimCueProcPlayParams(kSId_ProceduralBoneTrack, sizeof(AnimCueProcBoneTrack))
    {
    }
};
static_assert(sizeof(AnimCueProcBoneTrack) == 92);

/// Spreads one look-at over a chain of up to four bones that ends in the named one.
struct AnimCueProcMultiBoneTrack : AnimCueProcPlayParams {
    BoneID uiBoneTrackBoneID = kBoneIDNone; ///< The last bone of the chain.
    u32 uiBonesCount = 0;                   ///< Including that one.
    ProceduralTarget boneTrackTarget;

    AnimCueProcMultiBoneTrack()
        : AnimCueProcPlayParams(kSId_ProceduralMultiBoneTrack, sizeof(AnimCueProcMultiBoneTrack))
    {
    }
};
static_assert(sizeof(AnimCueProcMultiBoneTrack) == 92);

/// Bends a two-segment limb so that its end bone reaches the target; one record a limb.
struct AnimCueProcIK : AnimCueProcPlayParams {
    BoneID uiIkBoneID = kBoneIDNone; ///< The end bone; its parent and grandparent bend.
    ProceduralTarget ikTarget;

    AnimCueProcIK() : AnimCueProcPlayParams(kSId_ProceduralIK, sizeof(AnimCueProcIK)) {}
};
static_assert(sizeof(AnimCueProcIK) == 88);

/// The bits of AnimCueProcBanking::uiBankingFlags.
enum AnimBankingFlags_e : u32 {
    kAnimBanking_None = 0,
    kAnimBanking_Bank = 0x1,
    kAnimBanking_Pitch = 0x2,
};
API_FLAG_OPERATORS(AnimBankingFlags_e)

/// Tilts one bone from the object's own motion. Angles in radians, speed in radians a second.
struct AnimCueProcBanking : AnimCueProcPlayParams {
    BoneID uiBankingBoneID = kBoneIDNone;
    AnimBankingFlags_e uiBankingFlags = kAnimBanking_Bank | kAnimBanking_Pitch;
    float fReactionSpeed = 0.19634955f; ///< A sixteenth of a half turn.
    float fMaximumPitchAngle = 0.7853982f;
    float fMaximumBankAngle = 0.7853982f;

    AnimCueProcBanking() : AnimCueProcPlayParams(kSId_ProceduralBanking, sizeof(AnimCueProcBanking))
    {
    }
};
static_assert(sizeof(AnimCueProcBanking) == 72);

/// The bits of AnimCueProcInertia::uiInertiaFlags.
enum AnimInertiaFlags_e : u32 {
    kAnimInertia_None = 0,
    kAnimInertia_UseConstraints = 0x1, ///< Bones turn through their joint limits.
    kAnimInertia_Stretch = 0x2,        ///< Bones take the length between their particles.
};
API_FLAG_OPERATORS(AnimInertiaFlags_e)

/// Makes chains of bones lag and swing. The arrays are the caller's, one entry a chain, and are
/// read only while the controller starts.
struct AnimCueProcInertia : AnimCueProcPlayParams {
    AnimInertiaFlags_e uiInertiaFlags = kAnimInertia_None;
    u32 uiNbInertiaObjects = 0;
    u32* puiNbBones = nullptr;
    u32** ppBonesWithInertia = nullptr;   ///< Per chain, its bones from its root outward.
    float** ppSphereConstraint = nullptr; ///< Per chain and bone: a radius, 0 or less for none.
    float* pfDamping = nullptr;
    float* pfLinearStiffness = nullptr;
    BUVector3* pvGravity = nullptr;
    u32* puiCollisionFlagsObj = nullptr;
    u32* puiCollisionFlagsEnv = nullptr;
    float* pfCollisionMargin = nullptr;

    AnimCueProcInertia() : AnimCueProcPlayParams(kSId_ProceduralInertia, sizeof(AnimCueProcInertia))
    {
    }
};

/// One directional additive animation of an auto-additive controller.
struct AnimAutoAddDef {
    ResourceHandle hAnimKFResource = kResourceHandleInvalid;
    float fAnimRADAngle = 1.5707964f; ///< Radians at which it applies fully.
};
static_assert(sizeof(AnimAutoAddDef) == 8);

/// The bits of AnimCueProcAutoAdd::uiFlags.
enum AnimAutoAddFlags_e : u32 {
    kAnimAutoAdd_None = 0,
    kAnimAutoAdd_ForwardIsX = 0x1, ///< The object faces along its X axis, not its Z axis.
};
API_FLAG_OPERATORS(AnimAutoAddFlags_e)

/// Looks toward a target by mixing directional additive animations: one side, the other, up
/// and down.
struct AnimCueProcAutoAdd : AnimCueProcPlayParams {
    AnimAutoAddDef pAnimDef[4];
    BUVector3 vAnimOffset{0.0f};
    BoneID uiAnimBoneID = kBoneIDNone;
    ProceduralTarget target;
    AnimTargetsOffset_e uiAnimBoneOffset = kAnimTargetOffset_None;
    AnimAutoAddFlags_e uiFlags = kAnimAutoAdd_None;

    AnimCueProcAutoAdd() : AnimCueProcPlayParams(kSId_ProceduralAutoAdd, sizeof(AnimCueProcAutoAdd))
    {
    }
};
static_assert(sizeof(AnimCueProcAutoAdd) == 140);

/// The earlier layout, without uiFlags.
inline constexpr u32 kAnimCueProcAutoAddV1Size = 136;

/// The bits of AnimCueProcAutoAddInertia::uiAAFlags.
enum AnimAutoAddInertiaFlags_e : u32 {
    kAnimAutoAddInertia_None = 0,
    kAnimAutoAddInertia_ImpulseOnStart = 0x1, ///< An impulse when the object starts to move.
    kAnimAutoAddInertia_ImpulseOnStop = 0x2,  ///< An impulse when it stops.
};
API_FLAG_OPERATORS(AnimAutoAddInertiaFlags_e)

/// Sways with the object's starts, stops and turns through four additive animations: forward,
/// back, right and left.
struct AnimCueProcAutoAddInertia : AnimCueProcPlayParams {
    ResourceHandle pAnimKFAddHandles[4] = {kResourceHandleInvalid, kResourceHandleInvalid,
                                           kResourceHandleInvalid, kResourceHandleInvalid};
    AnimAutoAddInertiaFlags_e uiAAFlags = kAnimAutoAddInertia_None;

    AnimCueProcAutoAddInertia()
        : AnimCueProcPlayParams(kSId_ProceduralAutoAddInertia, sizeof(AnimCueProcAutoAddInertia))
    {
    }
};
static_assert(sizeof(AnimCueProcAutoAddInertia) == 72);

/// A transition from the pose in which some bones are left out.
struct AnimCueProcTransition : AnimCueProcPlayParams {
    ResourceHandle hAnimCueToTransitionTo = kResourceHandleInvalid;
    float fProcTransitionDuration = 0.0f;
    Transitions_e uiProcTransition = kTransition_None;
    u32* puiNotInTransitionBonesID = nullptr; ///< The caller's; copied when the call is queued.
    u32 uiNotInTransitionBonesCount = 0;

    AnimCueProcTransition() : AnimCueProcPlayParams(kSId_ProceduralTransition, sizeof(*this)) {}
};

/// One bone's world transform, for a bone-wise transition.
struct AnimTransBone {
    BoneID uiBoneIndex = kBoneIDNone;
    BXMatrix3 matOrientation = {};
    BUVector3 vTrans = {};
};
static_assert(sizeof(AnimTransBone) == 52);

/// A transition from the bone positions that the logic gives.
struct AnimCueProcTransitionBone : AnimCueProcPlayParams {
    BXMatrix3 matObjOrientation = {};
    BUVector3 vObjTrans = {};
    u32 uiTransBoneCount = 0;
    AnimTransBone* pTransBones = nullptr; ///< The caller's; copied when the call is queued.

    AnimCueProcTransitionBone()
        : AnimCueProcPlayParams(kSId_ProceduralTransitionBone, sizeof(*this))
    {
    }
};

/// A transition from the present pose taken as an offset from the new animation's first frame;
/// the offset fades out along the transition, reshaped by an optional curve.
struct AnimCueProcTransitionAdd : AnimCueProcPlayParams {
    ResourceHandle hTargetAnimCueHandle =
        kResourceHandleInvalid; ///< Whose first frame; else the cue's.
    ResourceHandle hBlendCurveHandle = kResourceHandleInvalid;

    AnimCueProcTransitionAdd() : AnimCueProcPlayParams(kSId_ProceduralTransitionAdd, 60) {}
};
static_assert(sizeof(AnimCueProcTransitionAdd) == 60);

/// A transition into whichever animation of the cue starts nearest the present pose, set on the
/// ground below the reference bone.
struct AnimCueProcTransitionAuto : AnimCueProcPlayParams {
    BoneID uiRefBone = kBoneIDNone;

    AnimCueProcTransitionAuto() : AnimCueProcPlayParams(kSId_ProceduralTransitionAuto, 56) {}
};
static_assert(sizeof(AnimCueProcTransitionAuto) == 56);

/// How a blender's value fades. A cue's additive fade (AnimFade) reads only the two low bits.
enum BlenderFadeFlags_e : u32 {
    kBlenderFade_None = 0,
    /// Of an additive fade: the duration is that of a fade over the whole range.
    kBlenderFade_AddDurationByDistance = 0x1,
    kBlenderFade_AddStopAtZero = 0x2,  ///< Of an additive fade: the cue stops once it reaches 0.
    kBlenderFade_Carried = 0x01000000, ///< Kept and handed on, with no effect here.
    kBlenderFade_SkipLeftOut = 0x02000000, ///< What the blend value leaves out is not updated.
    kBlenderFade_PerUnit = 0x04000000,     ///< The duration is per unit of blend value.
    kBlenderFade_Linear = 0x08000000,      ///< Else smooth.
    kBlenderFade_NoFadedOutEnd = 0x10000000,
    kBlenderFade_Mask = 0x1F000000,
};
API_FLAG_OPERATORS(BlenderFadeFlags_e)

/// Fades a blender's value toward a target; also the additive fade of a cue (AnimFade).
struct BlenderFadeParams : AnimationParams {
    BlenderFadeFlags_e uiFadeFlags = kBlenderFade_None;
    float fFadeTarget = 0.0f;
    float fFadeDuration = 0.0f; ///< Seconds.

    BlenderFadeParams(AnimationStructIds_e eId = kSId_BlenderFadeParams)
        : AnimationParams{eId, sizeof(BlenderFadeParams)}
    {
    }
};
static_assert(sizeof(BlenderFadeParams) == 20);

struct AnimFade : BlenderFadeParams {
    AnimFade() : BlenderFadeParams(kSId_AnimationFade) {}
};
static_assert(sizeof(AnimFade) == 20);

struct BlenderFadeState : BlenderFadeParams {
    float fFadeBase = 0.0f;
    float fFadeValue = 0.0f;
    float fFadeTime = 0.0f;

    BlenderFadeState() : BlenderFadeParams(kSId_BlenderFadeState)
    {
        uiSizeof = sizeof(BlenderFadeState);
    }
};
static_assert(sizeof(BlenderFadeState) == 32);

/// Accepted and ignored.
struct AnimationDebugParams : AnimationParams {
    u32 uiTrigger = 0;
    u32 uiAction = 0;
    ResourceHandle hResAnim = kResourceHandleInvalid;
    u32 uiDebugFrameCount = 0;
    u32 uiFirstBone = 0;
    u32 uiLastBone = 0;
    char szDebugFilePath[260] = {};
};
static_assert(sizeof(AnimationDebugParams) == 292);

// Messages.

enum AnimationMessages_e : u32 {
    kAnimMsg_CueEnd = 0,
    kAnimMsg_Event = 6,
    kAnimMsg_TransitionEnd = 118,
    kAnimMsg_ProcUser = 131,
    kAnimMsg_CameraUpdate = 136,
    kAnimMsg_LogicEvent = 185,
    kAnimMsg_CueStopped = 200,
};

/// How a cue ended. The engine tells no kinds of end apart, so it gives no bit a meaning and
/// always sends kAnimCueEndFlag_None.
enum AnimCueEndFlags_e : u32 {
    kAnimCueEndFlag_None = 0,
};
API_FLAG_OPERATORS(AnimCueEndFlags_e)

/// A cue reached its end. The logic may name the cue to play next.
struct AnimCueEnd_MsgData : AnimCueParams {
    u32 uiTreeNodeCueCRC = 0xFFFFFFFF;
    u32 uiTreeCRC = 0;
    AnimCueEndFlags_e uiCueEndFlag = kAnimCueEndFlag_None;
    ResourceHandle hNextAnimCueHandle = kResourceHandleInvalid; ///< Set by the receiver.
    ResourceHandle hCurrentAnimEnd = kResourceHandleInvalid;

    AnimCueEnd_MsgData() : AnimCueParams(kSId_AnimCueEnd_MsgData, sizeof(AnimCueEnd_MsgData)) {}
};
static_assert(sizeof(AnimCueEnd_MsgData) == 60);

/// The earlier form, without hCurrentAnimEnd.
inline constexpr u32 kAnimCueEndMsgV4Size = 56;

/// A transition into a cue ended, and the animation it led into asked to be told.
struct AnimTransitionEnd_MsgData {
    u32 uiStructId = kSId_AnimTransitionEnd_MsgData;
    u32 uiSizeof = sizeof(AnimTransitionEnd_MsgData);
    u32 uiTreeNodeCueCRC = 0xFFFFFFFF;
    u32 uiTreeCRC = 0;
    ResourceHandle hAnimCueHandle = kResourceHandleInvalid;
    AnimCueFlags_e uiAnimCueFlags = kAnimCueFlag_None;
};
static_assert(sizeof(AnimTransitionEnd_MsgData) == 24);

struct AnimCueStoppedPlaying_MsgData {
    ResourceHandle hAnimCueHandle = kResourceHandleInvalid;
};
static_assert(sizeof(AnimCueStoppedPlaying_MsgData) == 4);

struct BaseArgs;

/// An event of an animation's keys.
struct AnimEvent_MsgData {
    ResourceHandle hResAnim = kResourceHandleInvalid;
    u32 uiType = 0;
    u32 uiSize = 0;
    BaseArgs* pParams = nullptr;
    float fAnimCurrentTime = 0.0f;
    bool bSkippable = false;
};

/// An event that the logic placed on an animation.
struct AnimEventGL_MsgData {
    ResourceHandle hResAnim = kResourceHandleInvalid;
    float fAnimCurrentTime = 0.0f;
    u32 uiCustomTag = 0;
    void* pEventData = nullptr;
    u32 uiDataSize = 0;
    bool bToBeRemoved = false; ///< Set by the receiver.
};

/// Names a live user procedural animation to the logic, which hands it back to address it.
using AnimProcToken = u32;

/// Sent by a user procedural animation at each of its updates.
struct AnimCueProcUser_MsgData : AnimationParams {
    enum Flags_e : u32 {
        kFlag_Tree = 0,
        kFlag_PostPhysic = 1,
        kFlag_PrePhysic = 2,
    };

    Flags_e uiFlags = kFlag_Tree; ///< When it runs: one of these, not a set of bits.
    float fDeltaT = 0.0f;
    u32 uiUserTag = 0;
    AnimProcToken uiAnimProc = 0;

    AnimCueProcUser_MsgData()
        : AnimationParams{kSId_AnimCueProcUser_MsgData, sizeof(AnimCueProcUser_MsgData)}
    {
    }
};
static_assert(sizeof(AnimCueProcUser_MsgData) == 24);

/// A blender of a tree resource, as the logic reads it.
struct AnimTreeResourceBlenderNodeInfo {
    u32 uiParentIndex = 0;
    u32 uiParentCRC = 0xFFFFFFFF;
    u32 uiCRC = 0xFFFFFFFF;
    u32 uiChildCount = 0;
    float fBlendFactor = 0.0f;
    AnimBlenderFlags_e uiBlendFlags = kAnimBlender_None; ///< Its mode alone.
};
static_assert(sizeof(AnimTreeResourceBlenderNodeInfo) == 24);

struct AnimTreeResourceAnimNodeInfo {
    u32 uiParentIndex = 0;
    u32 uiParentCRC = 0xFFFFFFFF;
    u32 uiCRC = 0xFFFFFFFF;
};
static_assert(sizeof(AnimTreeResourceAnimNodeInfo) == 12);
