#pragma once

// The records that the logic exchanges with the animation of 3D objects: what it plays, how cues
// and blenders are named, and the messages that animation sends back. They are native structs:
// those without pointers keep their console size, the others are compared by sizeof.

#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Math/BXMatrix.h"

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
    kAnimCueFlag_Loop = 0x1,
    kAnimCueFlag_SyncSource = 0x2,
    kAnimCueFlag_HoldLastFrame = 0x8,
    kAnimCueFlag_NotifyEnd = 0x10,
    kAnimCueFlag_NotifyStopped = 0x20,
    kAnimCueFlag_KeepIndex = 0x200,
    kAnimCueFlag_PostPhysic = 0x400,
    kAnimCueFlag_NotifyTransitionEnd = 0x1000,
    kAnimCueFlag_UnclampedFrameTime = 0x2000,
    kAnimCueFlag_KeepIndexOnLoop = 0x4000,
    kAnimCueFlag_StartTimeIsFraction = 0x8000,
    kAnimCueFlag_FromCutscene = 0x10000,
    kAnimCueFlag_EndNotClamped = 0x20000, ///< Also: a paused slot keeps going.
    kAnimCueFlag_PrePhysic = 0x40000,
    kAnimCueFlag_KeepForcedIndex = 0x100000, ///< Set by the engine on its own requests.
};

/// The bits of uiTransitionBlenderFlags.
enum AnimTransitionBlenderFlags_e : u32 {
    kTransitionBlender_MoveIncoming = 0x1,
    kTransitionBlender_MoveOutgoing = 0x2,
    kTransitionBlender_RelativeDuration = 0x4, ///< Of what is left of the new animation.
};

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

/// How a cue plays an animation.
struct AnimCueParams : AnimationParams {
    u32 uiAnimCueFlags = 0; ///< AnimCueFlags_e
    ResourceHandle hAnimCueHandle = kResourceHandleInvalid;
    float fStartTime = 0.0f; ///< Seconds, or a fraction with kAnimCueFlag_StartTimeIsFraction.
    float fStartSpeed = 1.0f;
    float fAdditiveFactor = 1.0f;
    Transitions_e transition = kTransition_None;
    float fTransitionDuration = 0.0f;   ///< Seconds.
    u32 uiTransitionBlenderFlags = 0x3; ///< AnimTransitionBlenderFlags_e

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

enum BlenderFadeFlags_e : u32 {
    kBlenderFade_Carried = 0x01000000,     ///< Kept and handed on, with no effect here.
    kBlenderFade_SkipLeftOut = 0x02000000, ///< What the blend value leaves out is not updated.
    kBlenderFade_PerUnit = 0x04000000,     ///< The duration is per unit of blend value.
    kBlenderFade_Linear = 0x08000000,      ///< Else smooth.
    kBlenderFade_NoFadedOutEnd = 0x10000000,
    kBlenderFade_Mask = 0x1F000000,
};

/// Fades a blender's value toward a target; also the additive fade of a cue (AnimFade).
struct BlenderFadeParams : AnimationParams {
    u32 uiFadeFlags = 0; ///< BlenderFadeFlags_e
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

/// A cue reached its end. The logic may name the cue to play next.
struct AnimCueEnd_MsgData : AnimCueParams {
    u32 uiTreeNodeCueCRC = 0xFFFFFFFF;
    u32 uiTreeCRC = 0;
    u32 uiCueEndFlag = 0;
    ResourceHandle hNextAnimCueHandle = kResourceHandleInvalid; ///< Set by the receiver.
    ResourceHandle hCurrentAnimEnd = kResourceHandleInvalid;

    AnimCueEnd_MsgData() : AnimCueParams(kSId_AnimCueEnd_MsgData, sizeof(AnimCueEnd_MsgData)) {}
};
static_assert(sizeof(AnimCueEnd_MsgData) == 60);

/// The earlier form, without hCurrentAnimEnd.
inline constexpr u32 kAnimCueEndMsgV4Size = 56;

struct AnimTransitionEnd_MsgData {
    u32 uiStructId = 0;
    u32 uiSizeof = 4;
    u32 uiTreeNodeCueCRC = 0xFFFFFFFF;
    u32 uiTreeCRC = 0;
    ResourceHandle hAnimCueHandle = kResourceHandleInvalid;
    u32 uiAnimCueFlags = 0;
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

    u32 uiFlags = kFlag_Tree;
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
    u32 uiBlendFlags = 0;
};
static_assert(sizeof(AnimTreeResourceBlenderNodeInfo) == 24);

struct AnimTreeResourceAnimNodeInfo {
    u32 uiParentIndex = 0;
    u32 uiParentCRC = 0xFFFFFFFF;
    u32 uiCRC = 0xFFFFFFFF;
};
static_assert(sizeof(AnimTreeResourceAnimNodeInfo) == 12);
