#pragma once

#include "API/APIAnimationTypes.h"
#include "API/APIModelRecords.h"
#include "API/APITable.h"
#include "API/APIUpdateFrequency.h"
#include "BaseUtils/Math/BUVector4.h"

/// The animation of 3D objects: set up an object's blend tree, play and tune its cues, switch and
/// fade its blenders, read animation resources, place events, read bones, and drive user
/// procedural animations. Calls made while the objects are updated act after the update. What
/// names nothing gives the entry's neutral value.
#define APIAnimation_ENTRIES(ENTRY, UNAVAILABLE)                                                   \
    ENTRY(TreeInitializeFromResourceID, void(GameObjHandle, GetObjParams*, ResourceHandle))        \
    ENTRY(AnimationGetCount, u32(GameObjHandle, GetObjParams*))                                    \
    ENTRY(AnimationGetDuration, float(ResourceHandle))                                             \
    ENTRY(UpdateFrequencySetParams,                                                                \
          void(GameObjHandle, GetObjParams*, const UpdateFrequencyParams&))                        \
    ENTRY(UpdateFrequencyGetParams, void(GameObjHandle, GetObjParams*, UpdateFrequencyParams&))    \
    ENTRY(UpdateFrequencySetInitDelays,                                                            \
          void(GameObjHandle, GetObjParams*, float fVisible, float fHidden, float fResetDist))     \
    ENTRY(DebugSetParams, void(GameObjHandle, GetObjParams*, const AnimationDebugParams&))         \
    ENTRY(AnimationGetMoveBoneFinalPosition, bool(ResourceHandle, BUVector3*, BUVector4*))         \
    ENTRY(BlenderSetUpdateChildren,                                                                \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32))                        \
    ENTRY(BlenderGetUpdateChildren,                                                                \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32&))                       \
    ENTRY(BlenderSetMoveChildren,                                                                  \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32))                        \
    ENTRY(BlenderGetMoveChildren,                                                                  \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32&))                       \
    ENTRY(BlenderSetBlendMode, bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32))   \
    ENTRY(BlenderGetBlendMode, bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32&))  \
    ENTRY(BlenderSetFade,                                                                          \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, const BlenderFadeParams&))   \
    ENTRY(AnimCueStop, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                \
    ENTRY(AnimCuePause, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, bool))         \
    ENTRY(AnimCueGetStatus,                                                                        \
          AnimationStatus_e(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                \
    ENTRY(AnimCueGetPlaying,                                                                       \
          ResourceHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                   \
    ENTRY(AnimCueSetAddFactor, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float)) \
    ENTRY(AnimCueGetAddFactor, float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))       \
    ENTRY(AnimCueSetTime, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float))      \
    ENTRY(AnimCueGetTime, float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))            \
    ENTRY(AnimCueSetSpeed, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float))     \
    ENTRY(AnimCueGetSpeed, float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))           \
    ENTRY(AnimCueGetPlayParams,                                                                    \
          bool(GameObjHandle, GetObjParams*, const AnimCueGetParams&, AnimCueParams&))             \
    ENTRY(BlenderGetFadeState,                                                                     \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, BlenderFadeState&))          \
    ENTRY(AnimCueGetPlayingAnim,                                                                   \
          ResourceHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                   \
    ENTRY(BlendTreeGetCRC, u32(GameObjHandle, GetObjParams*))                                      \
    ENTRY(AnimCueSetAddFade,                                                                       \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, const AnimFade&))            \
    ENTRY(AnimCuePlay, AnimTreeHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&,       \
                                      const AnimCuePlayParams*))                                   \
    ENTRY(AnimCueResourceGetAnimsCount, u32(ResourceHandle))                                       \
    ENTRY(AnimCueResourceGetAnims, u32(ResourceHandle, u32 uiSize, ResourceHandle*))               \
    ENTRY(AnimCueInTransitionGetTime,                                                              \
          float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                            \
    ENTRY(AnimCueUpdateTarget,                                                                     \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, const AnimCuePlayParams*))   \
    ENTRY(AnimCuePlayProc, AnimTreeHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&,   \
                                          const AnimCuePlayParams*, u32 uiCount))                  \
    ENTRY(AnimCueUpdateTargetProc, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&,     \
                                        const AnimCuePlayParams*, u32 uiCount))                    \
    ENTRY(AnimCueChangeFlags, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, u32))    \
    ENTRY(RagdollExitWithAnim,                                                                     \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, const AnimCuePlayParams*))   \
    ENTRY(AnimGetBoneFirstFramePosition,                                                           \
          bool(GameObjHandle, GetObjParams*, BoneID, ResourceHandle, BUVector3 * pRight,           \
               BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))                              \
    ENTRY(MorphsReset, void(GameObjHandle, GetObjParams*))                                         \
    ENTRY(AnimCueAllStop, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&))             \
    ENTRY(AnimCueAllSetSpeed, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float))  \
    ENTRY(AnimCueGetDuration,                                                                      \
          float(GameObjHandle, GetObjParams*, const AnimCueGetParams&, CMResourceTypes_e))         \
    ENTRY(AnimCueGetPlayingAnimCRC,                                                                \
          u32(GameObjHandle, GetObjParams*, const AnimCueGetParams&, CMResourceTypes_e))           \
    ENTRY(AnimCueGetMoveBoneFinalPosition,                                                         \
          bool(GameObjHandle, GetObjParams*, const AnimCueGetParams&, BUVector3*, BUVector4*))     \
    ENTRY(SetAllAnimSpeedScale, void(GameObjHandle, GetObjParams*, float))                         \
    ENTRY(SetAnimClippingParams, void(GameObjHandle, GetObjParams*, float fDistance, u32))         \
    ENTRY(AnimProcUserInit, void(AnimCueProcUser_MsgData&, BoneID*, u32 uiCount))                  \
    ENTRY(AnimProcUserTerminate, void(AnimCueProcUser_MsgData&, bool))                             \
    ENTRY(AnimProcUserGetLocalMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    ENTRY(AnimProcUserGetLocalModelMat,                                                            \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    ENTRY(AnimProcUserGetObjSpaceMat,                                                              \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    ENTRY(AnimProcUserGetObjSpaceModelMat,                                                         \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    ENTRY(AnimProcUserGetWorldMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    ENTRY(AnimProcUserGetWorldInvMat,                                                              \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    ENTRY(AnimProcUserSetLocalMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    ENTRY(AnimProcUserSetObjSpaceMat,                                                              \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    ENTRY(AnimProcUserSetWorldMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    ENTRY(GetAnimEventCount, u32(ResourceHandle))                                                  \
    ENTRY(GetAnimEvent, bool(ResourceHandle, u32 uiIndex, AnimEvent_MsgData&))                     \
    ENTRY(WasBoneUsedThisFrame, bool(GameObjHandle, GetObjParams*, BoneID))                        \
    ENTRY(AnimationGetHierarchy, ResourceHandle(ResourceHandle))                                   \
    ENTRY(AnimationGetAnimTreeHandle,                                                              \
          AnimTreeHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                   \
    ENTRY(AnimationHasMoveByAnim, bool(ResourceHandle))                                            \
    ENTRY(AddAnimEvent, void(GameObjHandle, GetObjParams*, ResourceHandle, float fTime, u32 uiTag, \
                             void* pData, u32 uiSize))                                             \
    ENTRY(RemoveAnimEvent, void(GameObjHandle, GetObjParams*, ResourceHandle))                     \
    ENTRY(GetAnimTreeInfoNodeCount, void(ResourceHandle, u32 * puiBlenders, u32 * puiAnimations))  \
    ENTRY(GetAnimTreeInfo,                                                                         \
          void(ResourceHandle, AnimTreeResourceBlenderNodeInfo*, AnimTreeResourceAnimNodeInfo*))   \
    ENTRY(CreateDynAnimTreeResource,                                                               \
          ResourceHandle(AnimTreeCreateNode*, u32 uiBlenders, u32 uiAnimations, const char*))      \
    ENTRY(ReleaseDynAnimTreeResource, void(ResourceHandle))
API_DECLARE_TABLE(APIAnimation, 71);
