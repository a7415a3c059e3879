#pragma once

#include "API/APIAnimationTypes.h"
#include "API/APIModelRecords.h"
#include "API/APITable.h"
#include "API/APIUpdateFrequency.h"
#include "BaseUtils/Math/BUVector4.h"

/// The animation of 3D objects: set up an object's blend tree, play and tune its cues, switch and
/// fade its blenders, read animation resources, place events, read bones, and drive user
/// procedural animations. Calls made while the objects are updated act after the update. What
/// names nothing gives the entry's neutral value. Every GetObjParams* may be null; an object that
/// resolves to nothing, or has no animation, makes a setter do nothing, and a setter acts on every
/// object that the query names. Times are in seconds, positions in metres, axes as matrix rows.
#define APIAnimation_ENTRIES(ENTRY, UNAVAILABLE)                                                   \
    /* Gives the objects the blend tree of that resource. */                                       \
    ENTRY(TreeInitializeFromResourceID, void(GameObjHandle, GetObjParams*, ResourceHandle))        \
    /* The number of animation leaves in the object's tree; 0 if it has none. */                   \
    ENTRY(AnimationGetCount, u32(GameObjHandle, GetObjParams*))                                    \
    /* The animation's length, in seconds; 0 if it is no animation. */                             \
    ENTRY(AnimationGetDuration, float(ResourceHandle))                                             \
    /* Sets how often the objects' animations update; an instance keeps its source's. */           \
    ENTRY(UpdateFrequencySetParams,                                                                \
          void(GameObjHandle, GetObjParams*, const UpdateFrequencyParams&))                        \
    /* Reads how often the object's animation updates; leaves the record as is if none. */         \
    ENTRY(UpdateFrequencyGetParams, void(GameObjHandle, GetObjParams*, UpdateFrequencyParams&))    \
    /* Sets the first waits (seconds) when visible and hidden, and the reset distance (metres). */ \
    ENTRY(UpdateFrequencySetInitDelays,                                                            \
          void(GameObjHandle, GetObjParams*, float fVisible, float fHidden, float fResetDist))     \
    /* Does nothing on this console. */                                                            \
    ENTRY(DebugSetParams, void(GameObjHandle, GetObjParams*, const AnimationDebugParams&))         \
    /* The root motion at the animation's end (null outputs skipped); zeros and false if none. */  \
    ENTRY(AnimationGetMoveBoneFinalPosition, bool(ResourceHandle, BUVector3*, BUVector4*))         \
    /* Sets which children update, bit i for child i; false if no object's blender matches. */     \
    ENTRY(BlenderSetUpdateChildren,                                                                \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32 uiChildBits))            \
    /* Reads which children update (kAnimBlender_UpdateMask); false, untouched, if none. */        \
    ENTRY(BlenderGetUpdateChildren,                                                                \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32& uiChildBits))           \
    /* Sets which children move, bit 8 + i for child i; false if no object's blender matches. */   \
    ENTRY(BlenderSetMoveChildren,                                                                  \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32 uiChildBits))            \
    /* Reads which children move (kAnimBlender_MoveMask); false, untouched, if none. */            \
    ENTRY(BlenderGetMoveChildren,                                                                  \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, u32& uiChildBits))           \
    /* Sets the mode bits of the flags (one mode alone); false for no mode, two, or no blender. */ \
    ENTRY(BlenderSetBlendMode,                                                                     \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, AnimBlenderFlags_e))         \
    /* Reads the blender's blend mode, its mode bits alone; false, output untouched, if none. */   \
    ENTRY(BlenderGetBlendMode,                                                                     \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, AnimBlenderFlags_e&))        \
    /* Starts a fade of the blender's factor; false if no object's blender matches. */             \
    ENTRY(BlenderSetFade,                                                                          \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, const BlenderFadeParams&))   \
    /* Stops the cue on each object. */                                                            \
    ENTRY(AnimCueStop, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                \
    /* Pauses (true) or resumes the cue on each object. */                                         \
    ENTRY(AnimCuePause, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, bool))         \
    /* The cue's status, interpolating while in a transition; stopped if none plays. */            \
    ENTRY(AnimCueGetStatus,                                                                        \
          AnimationStatus_e(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                \
    /* The cue resource that plays; the invalid handle if none. */                                 \
    ENTRY(AnimCueGetPlaying,                                                                       \
          ResourceHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                   \
    /* Sets the additive factor of the cue on each object. */                                      \
    ENTRY(AnimCueSetAddFactor, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float)) \
    /* The additive factor of the playing animation; 1 if none plays. */                           \
    ENTRY(AnimCueGetAddFactor, float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))       \
    /* Moves the cue on each object to that time, in seconds. */                                   \
    ENTRY(AnimCueSetTime, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float))      \
    /* The playing animation's time, in seconds; 0 if none plays. */                               \
    ENTRY(AnimCueGetTime, float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))            \
    /* Sets the cue's speed factor; negative becomes 0, not finite becomes 1. */                   \
    ENTRY(AnimCueSetSpeed, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float))     \
    /* The playing animation's speed factor; 1 if none plays. */                                   \
    ENTRY(AnimCueGetSpeed, float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))           \
    /* Reads the cue's play parameters; false, record untouched, if none. */                       \
    ENTRY(AnimCueGetPlayParams,                                                                    \
          bool(GameObjHandle, GetObjParams*, const AnimCueGetParams&, AnimCueParams&))             \
    /* Reads the blender's fade and its current factor; false, record untouched, if none. */       \
    ENTRY(BlenderGetFadeState,                                                                     \
          bool(GameObjHandle, GetObjParams*, const BlenderGetParams&, BlenderFadeState&))          \
    /* The animation resource that the cue plays; the invalid handle if none. */                   \
    ENTRY(AnimCueGetPlayingAnim,                                                                   \
          ResourceHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                   \
    /* The CRC of the object's blend tree; 0xFFFFFFFF if it has none. */                           \
    ENTRY(BlendTreeGetCRC, u32(GameObjHandle, GetObjParams*))                                      \
    /* Fades the additive factor of the cue on each object. */                                     \
    ENTRY(AnimCueSetAddFade,                                                                       \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, const AnimFade&))            \
    /* Plays on the first object; its tree handle, or the invalid one if none or pPlay is null. */ \
    ENTRY(AnimCuePlay, AnimTreeHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&,       \
                                      const AnimCuePlayParams*))                                   \
    /* The number of animations in the cue resource; 0 if it is no cue. */                         \
    ENTRY(AnimCueResourceGetAnimsCount, u32(ResourceHandle))                                       \
    /* Writes up to uiSize of the cue's animations; returns how many; 0 if none or null. */        \
    ENTRY(AnimCueResourceGetAnims, u32(ResourceHandle, u32 uiSize, ResourceHandle*))               \
    /* The time of the animation that the cue's transition brings in, in seconds; 0 if none. */    \
    ENTRY(AnimCueInTransitionGetTime,                                                              \
          float(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                            \
    /* Changes what the playing cue aims at, on each object; nothing if pPlay is null. */          \
    ENTRY(AnimCueUpdateTarget,                                                                     \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, const AnimCuePlayParams*))   \
    /* Plays a procedural cue of uiCount records; the invalid handle if none or null. */           \
    ENTRY(AnimCuePlayProc, AnimTreeHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&,   \
                                          const AnimCuePlayParams*, u32 uiCount))                  \
    /* Changes the procedural cue's uiCount targets, on each object; nothing if null. */           \
    ENTRY(AnimCueUpdateTargetProc, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&,     \
                                        const AnimCuePlayParams*, u32 uiCount))                    \
    /* Replaces the cue's play flags on each object. */                                            \
    ENTRY(AnimCueChangeFlags,                                                                      \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, AnimCueFlags_e))             \
    /* Does nothing: ragdolls hand back to animation by themselves on this console. */             \
    ENTRY(RagdollExitWithAnim,                                                                     \
          void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, const AnimCuePlayParams*))   \
    /* The bone's object-space axes and position (metres) at the animation's start; false if none. \
     */                                                                                            \
    ENTRY(AnimGetBoneFirstFramePosition,                                                           \
          bool(GameObjHandle, GetObjParams*, BoneID, ResourceHandle, BUVector3 * pRight,           \
               BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))                              \
    /* Sets every morph weight of the objects to 0. */                                             \
    ENTRY(MorphsReset, void(GameObjHandle, GetObjParams*))                                         \
    /* Stops every cue of the tree that hAnimTree names, on each object. */                        \
    ENTRY(AnimCueAllStop, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&))             \
    /* Sets the speed factor of every cue of the tree that hAnimTree names. */                     \
    ENTRY(AnimCueAllSetSpeed, void(GameObjHandle, GetObjParams*, const AnimCueGetParams&, float))  \
    /* The playing animation's length, in seconds, if of that type; 0 otherwise. */                \
    ENTRY(AnimCueGetDuration,                                                                      \
          float(GameObjHandle, GetObjParams*, const AnimCueGetParams&, CMResourceTypes_e))         \
    /* The CRC of the playing animation (of that type, or any); 0xFFFFFFFF if none. */             \
    ENTRY(AnimCueGetPlayingAnimCRC,                                                                \
          u32(GameObjHandle, GetObjParams*, const AnimCueGetParams&, CMResourceTypes_e))           \
    /* The playing animation's root motion at its end; false, outputs untouched, if none. */       \
    ENTRY(AnimCueGetMoveBoneFinalPosition,                                                         \
          bool(GameObjHandle, GetObjParams*, const AnimCueGetParams&, BUVector3*, BUVector4*))     \
    /* Scales every animation speed of the objects; an instance keeps its source's. */             \
    ENTRY(SetAllAnimSpeedScale, void(GameObjHandle, GetObjParams*, float))                         \
    /* Sets the distance (metres) beyond which animation stops, and frustum clipping (nonzero). */ \
    ENTRY(SetAnimClippingParams, void(GameObjHandle, GetObjParams*, float fDistance, u32))         \
    /* Opens the logic's bone table; none if one is open already or a bone is unknown. */          \
    ENTRY(AnimProcUserInit, void(AnimCueProcUser_MsgData&, BoneID*, u32 uiCount))                  \
    /* Closes the bone table; true puts the bones set into this update's pose. */                  \
    ENTRY(AnimProcUserTerminate, void(AnimCueProcUser_MsgData&, bool))                             \
    /* The bone's animated local axes and position; null skipped; untouched if none. */            \
    ENTRY(AnimProcUserGetLocalMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    /* The bone's rest (hierarchy) local axes and position; null skipped; untouched if none. */    \
    ENTRY(AnimProcUserGetLocalModelMat,                                                            \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    /* The bone's animated object-space axes and position; untouched if none. */                   \
    ENTRY(AnimProcUserGetObjSpaceMat,                                                              \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    /* The bone's rest (hierarchy) object-space axes and position; untouched if none. */           \
    ENTRY(AnimProcUserGetObjSpaceModelMat,                                                         \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    /* The bone's world axes and position, in metres; untouched if none. */                        \
    ENTRY(AnimProcUserGetWorldMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    /* The inverse of the bone's world matrix; untouched if none. */                               \
    ENTRY(AnimProcUserGetWorldInvMat,                                                              \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    /* Sets the bone's local axes and position; either may be null to keep it. */                  \
    ENTRY(AnimProcUserSetLocalMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    /* Sets the bone's object-space axes and position; either may be null to keep it. */           \
    ENTRY(AnimProcUserSetObjSpaceMat,                                                              \
          void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*))                          \
    /* Sets the bone's world axes and position, in metres; either may be null to keep it. */       \
    ENTRY(AnimProcUserSetWorldMat, void(AnimCueProcUser_MsgData&, BoneID, BXMatrix3*, BUVector3*)) \
    /* The number of events in the loaded animation; 0 if none or not loaded. */                   \
    ENTRY(GetAnimEventCount, u32(ResourceHandle))                                                  \
    /* Reads the animation's event at that index; false if out of range or not loaded. */          \
    ENTRY(GetAnimEvent, bool(ResourceHandle, u32 uiIndex, AnimEvent_MsgData&))                     \
    /* Whether this frame's pose drove the bone; false while the object's bone-use bit is off. */  \
    ENTRY(WasBoneUsedThisFrame, bool(GameObjHandle, GetObjParams*, BoneID))                        \
    /* The hierarchy that the animation was made for; the invalid handle if none. */               \
    ENTRY(AnimationGetHierarchy, ResourceHandle(ResourceHandle))                                   \
    /* The tree handle of the cue on the object; the invalid handle if none. */                    \
    ENTRY(AnimationGetAnimTreeHandle,                                                              \
          AnimTreeHandle(GameObjHandle, GetObjParams*, const AnimCueGetParams&))                   \
    /* Whether the animation carries root motion; false if it is no animation. */                  \
    ENTRY(AnimationHasMoveByAnim, bool(ResourceHandle))                                            \
    /* Adds an event at fTime (seconds) to the first object, copying uiSize bytes of pData. */     \
    ENTRY(AddAnimEvent, void(GameObjHandle, GetObjParams*, ResourceHandle, float fTime, u32 uiTag, \
                             void* pData, u32 uiSize))                                             \
    /* Removes the events added for that animation, on each object. */                             \
    ENTRY(RemoveAnimEvent, void(GameObjHandle, GetObjParams*, ResourceHandle))                     \
    /* Writes the tree's blender and animation counts (null skipped); 0 if no tree. */             \
    ENTRY(GetAnimTreeInfoNodeCount, void(ResourceHandle, u32 * puiBlenders, u32 * puiAnimations))  \
    /* Fills arrays of the counts above (either may be null); nothing if no tree. */               \
    ENTRY(GetAnimTreeInfo,                                                                         \
          void(ResourceHandle, AnimTreeResourceBlenderNodeInfo*, AnimTreeResourceAnimNodeInfo*))   \
    /* Builds a tree from nodes (the same twice shares one); the invalid handle on failure. */     \
    ENTRY(CreateDynAnimTreeResource,                                                               \
          ResourceHandle(AnimTreeCreateNode*, u32 uiBlenders, u32 uiAnimations, const char*))      \
    /* Releases one hold on a tree that the logic built; nothing for any other. */                 \
    ENTRY(ReleaseDynAnimTreeResource, void(ResourceHandle))
API_DECLARE_TABLE(APIAnimation, 71);
