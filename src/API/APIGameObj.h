#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUMatrix.h"

/// Game objects of every type. A setter changes every object that its handle and query select, a
/// getter answers for the first; the query may be null. Lengths are in metres, angles in radians,
/// times in seconds.
/// A safe move does not take a body's key primitive through walls.
#define APIGameObj_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    /* Copies each object selected (kCopyFlag_WithChildren: with its children) with new logic      \
     * arguments; the last copy, or invalid. */                                                    \
    ENTRY(Copy, GameObjHandle(GameObjHandle, GetObjParams*, const BaseArgs* pLogicArgs,            \
                              GOCopyFlags_e uiCopyFlags))                                          \
    /* The handle of the first object selected; kGameObjHandleInvalid if none. */                  \
    ENTRY(GetGameObj, GameObjHandle(GameObjHandle, GetObjParams*))                                 \
    /* Names are not kept: the empty name gives the first object, any other kGameObjHandleInvalid. \
     */                                                                                            \
    ENTRY(GetObjByName, GameObjHandle(const char* pszName))                                        \
    /* An empty string, names being not kept; null for none. */                                    \
    ENTRY(GetObjName, char*(GameObjHandle, GetObjParams*))                                         \
    /* Does nothing: names are not kept. */                                                        \
    ENTRY(SetObjName, void(GameObjHandle, GetObjParams*, char* pszName))                           \
    /* Kills each object selected, unless the custom kill callback takes it over. */               \
    ENTRY(Kill, void(GameObjHandle, GetObjParams*))                                                \
    /* Kills each object selected and all below it, unless the custom kill callback takes it over. \
     */                                                                                            \
    ENTRY(KillWithChildren, void(GameObjHandle, GetObjParams*))                                    \
    /* Whether it has been killed; true for none. */                                               \
    ENTRY(IsKilled, bool(GameObjHandle, GetObjParams*))                                            \
    /* Its parent; kGameObjHandleInvalid for a root or none. */                                    \
    ENTRY(GetParent, GameObjHandle(GameObjHandle, GetObjParams*))                                  \
    /* Takes it from its parent, keeping its place in the world. */                                \
    ENTRY(LeaveParent, void(GameObjHandle, GetObjParams*))                                         \
    /* The parent's bone that it hangs from; kBoneIDNone if none. */                               \
    ENTRY(GetParentBone, BoneID(GameObjHandle, GetObjParams*))                                     \
    /* Its first child not killed (killed ones too if the query asks); invalid if none. */         \
    ENTRY(GetChild, GameObjHandle(GameObjHandle, GetObjParams*))                                   \
    /* Its next sibling not killed (killed ones too if the query asks); invalid if none. */        \
    ENTRY(GetSibling, GameObjHandle(GameObjHandle, GetObjParams*))                                 \
    /* Hangs each child selected from the first object selected; nothing without a parent. */      \
    ENTRY(AddChild, void(GameObjHandle, GetObjParams*, GameObjHandle hChild, GetObjParams*))       \
    /* Its world rows, each pointer may be null; the identity for none. */                         \
    ENTRY(GetPos, void(GameObjHandle, GetObjParams*, BUVector3 * pRight, BUVector3 * pUp,          \
                       BUVector3 * pAt, BUVector3 * pTrans))                                       \
    /* Its rows relative to its parent, each pointer may be null; all zeros for none. */           \
    ENTRY(GetLocalPos, void(GameObjHandle, GetObjParams*, BUVector3 * pRight, BUVector3 * pUp,     \
                            BUVector3 * pAt, BUVector3 * pTrans))                                  \
    /* Places it relative to its parent, keeping its scale; up wins over at, and null keeps what   \
     * is there. */                                                                                \
    ENTRY(SetPos, void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt,   \
                       const BUVector3* pTrans))                                                   \
    /* As SetPos, but at wins over up; without both, it keeps its orientation. */                  \
    ENTRY(SetPosAt, void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt, \
                         const BUVector3* pTrans))                                                 \
    /* Turns it in place: yaw about y (+z towards +x), pitch about x (positive looks down), roll   \
     * about z. */                                                                                 \
    ENTRY(SetYawPitchRoll,                                                                         \
          void(GameObjHandle, GetObjParams*, float fYaw, float fPitch, float fRoll))               \
    /* Turns it in place by an angle about an axis in its parent's space; a zero axis or angle     \
     * does nothing. */                                                                            \
    ENTRY(Rotate, void(GameObjHandle, GetObjParams*, const BUVector3& vAxis, float fAngle))        \
    /* Its group mask; 0 for none. */                                                              \
    ENTRY(GetGroupMask, u32(GameObjHandle, GetObjParams*))                                         \
    /* Sets these bits of its group mask. */                                                       \
    ENTRY(AddGroupMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                            \
    /* Clears these bits of its group mask. */                                                     \
    ENTRY(RemoveGroupMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                         \
    /* Its group id; 0 for none. */                                                                \
    ENTRY(GetGroupId, u32(GameObjHandle, GetObjParams*))                                           \
    /* Sets its group id. */                                                                       \
    ENTRY(SetGroupId, void(GameObjHandle, GetObjParams*, u32 uiID))                                \
    /* Scales its own time; only an emitter takes one below 0, and one not finite changes nothing. \
     */                                                                                            \
    ENTRY(SetTimeScale, void(GameObjHandle, GetObjParams*, float fScale))                          \
    /* Its own time scale; 1 for none. */                                                          \
    ENTRY(GetTimeScale, float(GameObjHandle, GetObjParams*))                                       \
    /* Whether its time follows the engine's time scale. */                                        \
    ENTRY(SetScaleWithEngine, void(GameObjHandle, GetObjParams*, bool bFollow))                    \
    /* Whether its time follows the engine's time scale; false for none. */                        \
    ENTRY(GetScaleWithEngine, bool(GameObjHandle, GetObjParams*))                                  \
    /* Activates it, or deactivates it; queued to a safe point when needed. */                     \
    ENTRY(Activate, void(GameObjHandle, GetObjParams*, ActivateRequests_e uiRequest))              \
    /* Whether it is active and running. */                                                        \
    ENTRY(IsActive, bool(GameObjHandle, GetObjParams*))                                            \
    /* As AutoDeactivationAddReferenceObject. */                                                   \
    ENTRY(AutoDeactivationSetReferenceObject, void(GameObjHandle, GetObjParams*))                  \
    /* The distances from the reference objects, in metres, beyond which it and its body are       \
     * switched off. */                                                                            \
    ENTRY(AutoDeactivationAddDeactivableObjects,                                                   \
          void(GameObjHandle, GetObjParams*, const GODeactivableDistances&))                       \
    /* Never switches it off by distance again. */                                                 \
    ENTRY(AutoDeactivationRemoveDeactivableObjects, void(GameObjHandle, GetObjParams*))            \
    /* Sets its scale along its own axes, keeping its orientation. */                              \
    ENTRY(Scale, void(GameObjHandle, GetObjParams*, const BUVector3& vScale))                      \
    /* Makes this package its owner, and pauses it with that package as its mask asks. */          \
    ENTRY(SetPackage, void(GameObjHandle, GetObjParams*, u32 uiPackageID))                         \
    /* The id of the package that owns it; 0 for none. */                                          \
    ENTRY(GetPackage, u32(GameObjHandle, GetObjParams*))                                           \
    /* Pauses or resumes it. */                                                                    \
    ENTRY(Pause, void(GameObjHandle, GetObjParams*, bool bPause))                                  \
    /* Whether it has been paused by Pause. */                                                     \
    ENTRY(IsPaused, bool(GameObjHandle, GetObjParams*))                                            \
    /* Whether it has a rigid body. */                                                             \
    ENTRY(HasPhysic, bool(GameObjHandle, GetObjParams*))                                           \
    /* A stopped timer on the first object selected, whose messages carry this tag; its handle, or \
     * 0. */                                                                                       \
    ENTRY(TimerCreate, u32(GameObjHandle, GetObjParams*, u32 uiTag))                               \
    /* Ends a timer; nothing for a stale handle. */                                                \
    ENTRY(TimerKill, void(u32 hTimer))                                                             \
    /* Stops a timer and sets its time back to 0. */                                               \
    ENTRY(TimerReset, void(u32 hTimer))                                                            \
    /* Seconds that a timer has run; 0 for a stale handle. */                                      \
    ENTRY(TimerGetTime, float(u32 hTimer))                                                         \
    /* Seconds between a timer's kMessage_Timer messages. */                                       \
    ENTRY(TimerSetInterval, void(u32 hTimer, float fInterval))                                     \
    /* Starts or resumes a timer. */                                                               \
    ENTRY(TimerStart, void(u32 hTimer))                                                            \
    /* Stops a timer, keeping its time. */                                                         \
    ENTRY(TimerStop, void(u32 hTimer))                                                             \
    /* Whether a timer runs on its object's scaled time (true) or real time. */                    \
    ENTRY(TimerUseScale, void(u32 hTimer, bool bScaled))                                           \
    /* Its type; kGameObjectType_Invalid for none. */                                              \
    ENTRY(GetType, GameObjectTypes_e(GameObjHandle, GetObjParams*))                                \
    /* The object of this type and name; the current or invalid handle passes through as it is. */ \
    ENTRY(FindGameObjFromCRC, GameObjHandle(GameObjectTypes_e, u32 uiCRC))                         \
    /* Its name's CRC; GOGameObj::kNoCRC for a copy or none. */                                    \
    ENTRY(GetGameObjCRC, u32(GameObjHandle, GetObjParams*))                                        \
    /* A running timer that fires once after this many seconds, scaled or real; its handle, or 0.  \
     */                                                                                            \
    ENTRY(TimerSingleShot,                                                                         \
          u32(GameObjHandle, GetObjParams*, u32 uiTag, float fTime, bool bScaled))                 \
    /* Whether objects may be copied now. */                                                       \
    ENTRY(IsCopyAllowed, bool())                                                                   \
    /* Its switch-off distances in metres; leaves the record for none. */                          \
    ENTRY(GetAutoDeactivationDistances,                                                            \
          void(GameObjHandle, GetObjParams*, GODeactivableDistances&))                             \
    /* SetPos as a safe move. */                                                                   \
    ENTRY(SafeSetPos, void(GameObjHandle, GetObjParams*, const BUVector3* pUp,                     \
                           const BUVector3* pAt, const BUVector3* pTrans))                         \
    /* SetPosAt as a safe move. */                                                                 \
    ENTRY(SafeSetPosAt, void(GameObjHandle, GetObjParams*, const BUVector3* pUp,                   \
                             const BUVector3* pAt, const BUVector3* pTrans))                       \
    /* Stops switching objects off by their distance from it. */                                   \
    ENTRY(AutoDeactivationRemoveReferenceObject, void(GameObjHandle, GetObjParams*))               \
    /* Asks for the second-stage data of every resource it uses. */                                \
    ENTRY(LoadUsedResourcesDiscardableData, void(GameObjHandle, GetObjParams*))                    \
    /* Gives back the second-stage data of every resource it uses. */                              \
    ENTRY(UnloadUsedResourcesDiscardableData, void(GameObjHandle, GetObjParams*))                  \
    /* The package pause bits that pause it; 0 for none. */                                        \
    ENTRY(GetPackagePausableMask, u32(GameObjHandle, GetObjParams*))                               \
    /* Which of its package's pause bits pause it. */                                              \
    ENTRY(SetPackagePausableMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                  \
    /* Whether the second-stage data of all it uses is in memory. */                               \
    ENTRY(IsUsedResourcesDiscardableDataLoaded, bool(GameObjHandle, GetObjParams*))                \
    /* Whether its time follows its package's time scale. */                                       \
    ENTRY(SetScaleWithPackage, void(GameObjHandle, GetObjParams*, bool bFollow))                   \
    /* Whether its time follows its package's time scale; false for none. */                       \
    ENTRY(GetScaleWithPackage, bool(GameObjHandle, GetObjParams*))                                 \
    /* Whether it is activated and whether distance leaves it on; none for no object. */           \
    ENTRY(GetActivationState, GOActivationStateFlags_e(GameObjHandle, GetObjParams*))              \
    /* How many parameter blocks it carries; 0 for none. */                                        \
    ENTRY(GetParamBlockCount, u32(GameObjHandle, GetObjParams*))                                   \
    /* Its parameter block of that type; 0xFFFFFFFF if none. */                                    \
    ENTRY(FindParamBlockIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiTypeCRC))            \
    /* Where one of its parameter blocks' data is; null for a bad index or none. */                \
    ENTRY(GetParamBlock, BaseArgs**(GameObjHandle, GetObjParams*, u32 uiIndex))                    \
    /* Places it from three axes whose lengths are its scale; nothing unless all three are given.  \
     */                                                                                            \
    ENTRY(SetScaledPos,                                                                            \
          void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt,           \
               const BUVector3* pRight, const BUVector3* pTrans))                                  \
    /* SetScaledPos as a safe move. */                                                             \
    ENTRY(SafeSetScaledPos,                                                                        \
          void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt,           \
               const BUVector3* pRight, const BUVector3* pTrans))                                  \
    /* Moves it by a translation and turns at to this vector, with right level; up stays. */       \
    ENTRY(TranslateGOWithUpAndAtLimitations,                                                       \
          void(GameObjHandle, GetObjParams*, const BUVector3& vAt, const BUVector3& vTranslation)) \
    /* LeaveParent, dropping the scale that the parent gave it. */                                 \
    ENTRY(LeaveParentResetScale, void(GameObjHandle, GetObjParams*))                               \
    /* Does nothing: this console draws every object where it is. */                               \
    ENTRY(SetRenderPosOverrideMgr, void(GameObjHandle, GetObjParams*))                             \
    /* Does nothing: this console draws every object where it is. */                               \
    ENTRY(SetEnableRenderPosOverride, void(GameObjHandle, GetObjParams*, bool))                    \
    /* How many logic variables it has; 0 for none. */                                             \
    ENTRY(GetVariableCount, u32(GameObjHandle, GetObjParams*))                                     \
    /* Fills the record for one variable; false, leaving it, for a bad index. */                   \
    ENTRY(GetVariableInfo, bool(GameObjHandle, GetObjParams*, u32 uiIndex, GOVariableInfo&))       \
    /* Its variable of that name; 0xFFFFFFFF if none. */                                           \
    ENTRY(FindVariableByCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                         \
    /* Where one variable's value is; null for a bad index or none. */                             \
    ENTRY(GetVariableValue, void*(GameObjHandle, GetObjParams*, u32 uiIndex))                      \
    /* Writes one variable's value of this many bytes; false for a bad index or size. */           \
    ENTRY(SetVariableValue,                                                                        \
          bool(GameObjHandle, GetObjParams*, u32 uiIndex, const void* pData, u32 uiSize))          \
    /* Its name's CRC, a copy's being its source's; GOGameObj::kNoCRC for none. */                 \
    ENTRY(GetSourceCRC, u32(GameObjHandle, GetObjParams*))                                         \
    /* Whether a HUD hit test in 3D may find it. */                                                \
    ENTRY(SetHUD3DHitTestable, void(GameObjHandle, GetObjParams*, bool))                           \
    /* Whether a HUD hit test in 3D may find it; false for none. */                                \
    ENTRY(GetHUD3DHitTestable, bool(GameObjHandle, GetObjParams*))                                 \
    /* Makes this object the one told of each object's first activation (kMessage_ObjInitialised). \
     */                                                                                            \
    ENTRY(SetGameObjectInitManager, void(GameObjHandle, GetObjParams*))                            \
    /* Whether it is active, running and in the world. */                                          \
    ENTRY(IsActiveAndRegistered, bool(GameObjHandle, GetObjParams*))                               \
    /* Writes up to that many handles of the resources it uses (null: none) and how many remain;   \
     * the number written. */                                                                      \
    ENTRY(GetResources,                                                                            \
          u32(GameObjHandle, GetObjParams*, ResourceHandle*, u32 uiMaximum, u32* puiRemaining))    \
    /* Its scale along its own axes; leaves it for none. */                                        \
    ENTRY(GetScale, void(GameObjHandle, GetObjParams*, BUVector3&))                                \
    /* Its world matrix; the identity for none. */                                                 \
    ENTRY(GetWorldTransform, void(GameObjHandle, GetObjParams*, BUMatrix&))                        \
    /* Its world axes and translation, either may be null; the identity for none. */               \
    ENTRY(GetWorldOriPos, void(GameObjHandle, GetObjParams*, BUMatrix3*, BUVector3*))              \
    /* Its matrix relative to its parent; the identity for none. */                                \
    ENTRY(GetLocalTransform, void(GameObjHandle, GetObjParams*, BUMatrix&))                        \
    /* Its axes and translation relative to its parent, either may be null; the identity for none. \
     */                                                                                            \
    ENTRY(GetLocalOriPos, void(GameObjHandle, GetObjParams*, BUMatrix3*, BUVector3*))              \
    /* SetWorldTransform that always updates the frame. */                                         \
    ENTRY(SetWorldTransform_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe))                         \
    /* SetWorldOriPos that always updates the frame. */                                            \
    ENTRY(SetWorldOriPos_Deprecated, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,     \
                                          const BUVector3* pPos, bool bSafe))                      \
    /* SetLocalTransform that always updates the frame. */                                         \
    ENTRY(SetLocalTransform_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe))                         \
    /* SetLocalOriPos that always updates the frame. */                                            \
    ENTRY(SetLocalOriPos_Deprecated, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,     \
                                          const BUVector3* pPos, bool bSafe))                      \
    /* Switches objects off by their distance from the first object selected. */                   \
    ENTRY(AutoDeactivationAddReferenceObject, void(GameObjHandle, GetObjParams*))                  \
    /* Places it in the world from a matrix, scale included, optionally as a safe move. */         \
    ENTRY(SetWorldTransform,                                                                       \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe, bool bUpdateFrame))      \
    /* Places it in the world; a null orientation or position stays as it is. */                   \
    ENTRY(SetWorldOriPos, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,                \
                               const BUVector3* pPos, bool bSafe, bool bUpdateFrame))              \
    /* Places it relative to its parent from a matrix, scale included. */                          \
    ENTRY(SetLocalTransform,                                                                       \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe, bool bUpdateFrame))      \
    /* Places it relative to its parent; a null orientation or position stays as it is. */         \
    ENTRY(SetLocalOriPos, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,                \
                               const BUVector3* pPos, bool bSafe, bool bUpdateFrame))              \
    /* Gives it a rigid body from its data; nothing during a step. */                              \
    ENTRY(AddPhysic, void(GameObjHandle, GetObjParams*))                                           \
    /* Takes its rigid body away; nothing during a step. */                                        \
    ENTRY(RemovePhysic, void(GameObjHandle, GetObjParams*))                                        \
    /* Whether it ignores the scale of its parent. */                                              \
    ENTRY(SetIgnoreParentScale, void(GameObjHandle, GetObjParams*, bool))                          \
    /* Whether it ignores the scale of its parent. */                                              \
    ENTRY(GetIgnoreParentScale, bool(GameObjHandle, GetObjParams*))                                \
    /* Installs functions run before every copy and kill, either may be null; see GOCopyCallback.  \
     */                                                                                            \
    ENTRY(SetCustomCopyKill, void(GOCopyCallback, GOKillCallback))                                 \
    /* Whether the handle names an object that exists; false for kGameObjHandleCurrent. */         \
    ENTRY(IsValidGameObjHandle, bool(GameObjHandle))                                               \
    /* The distance in metres at which a drawn object takes its update frequency; 0 for its own.   \
     */                                                                                            \
    ENTRY(SetCustomFrequencyDistance, void(GameObjHandle, GetObjParams*, float fDistance))
API_DECLARE_TABLE(APIGameObj, 106);
