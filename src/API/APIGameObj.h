#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUMatrix.h"

/// Game objects of every type. A setter changes every object that its handle and query select, a
/// getter answers for the first; the query may be null. Angles are in radians, times in seconds.
/// A safe move does not take a body's key primitive through walls.
#define APIGameObj_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    ENTRY(Copy, GameObjHandle(GameObjHandle, GetObjParams*, const BaseArgs* pLogicArgs,            \
                              u32 uiCopyFlags))                                                    \
    ENTRY(GetGameObj, GameObjHandle(GameObjHandle, GetObjParams*))                                 \
    ENTRY(GetObjByName, GameObjHandle(const char* pszName))                                        \
    ENTRY(GetObjName, char*(GameObjHandle, GetObjParams*))                                         \
    ENTRY(SetObjName, void(GameObjHandle, GetObjParams*, char* pszName))                           \
    ENTRY(Kill, void(GameObjHandle, GetObjParams*))                                                \
    ENTRY(KillWithChildren, void(GameObjHandle, GetObjParams*))                                    \
    ENTRY(IsKilled, bool(GameObjHandle, GetObjParams*))                                            \
    ENTRY(GetParent, GameObjHandle(GameObjHandle, GetObjParams*))                                  \
    ENTRY(LeaveParent, void(GameObjHandle, GetObjParams*))                                         \
    ENTRY(GetParentBone, BoneID(GameObjHandle, GetObjParams*))                                     \
    ENTRY(GetChild, GameObjHandle(GameObjHandle, GetObjParams*))                                   \
    ENTRY(GetSibling, GameObjHandle(GameObjHandle, GetObjParams*))                                 \
    ENTRY(AddChild, void(GameObjHandle, GetObjParams*, GameObjHandle hChild, GetObjParams*))       \
    ENTRY(GetPos, void(GameObjHandle, GetObjParams*, BUVector3 * pRight, BUVector3 * pUp,          \
                       BUVector3 * pAt, BUVector3 * pTrans))                                       \
    ENTRY(GetLocalPos, void(GameObjHandle, GetObjParams*, BUVector3 * pRight, BUVector3 * pUp,     \
                            BUVector3 * pAt, BUVector3 * pTrans))                                  \
    ENTRY(SetPos, void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt,   \
                       const BUVector3* pTrans))                                                   \
    ENTRY(SetPosAt, void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt, \
                         const BUVector3* pTrans))                                                 \
    ENTRY(SetYawPitchRoll,                                                                         \
          void(GameObjHandle, GetObjParams*, float fYaw, float fPitch, float fRoll))               \
    ENTRY(Rotate, void(GameObjHandle, GetObjParams*, const BUVector3& vAxis, float fAngle))        \
    ENTRY(GetGroupMask, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(AddGroupMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                            \
    ENTRY(RemoveGroupMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                         \
    ENTRY(GetGroupId, u32(GameObjHandle, GetObjParams*))                                           \
    ENTRY(SetGroupId, void(GameObjHandle, GetObjParams*, u32 uiID))                                \
    ENTRY(SetTimeScale, void(GameObjHandle, GetObjParams*, float fScale))                          \
    ENTRY(GetTimeScale, float(GameObjHandle, GetObjParams*))                                       \
    ENTRY(SetScaleWithEngine, void(GameObjHandle, GetObjParams*, bool bFollow))                    \
    ENTRY(GetScaleWithEngine, bool(GameObjHandle, GetObjParams*))                                  \
    ENTRY(Activate, void(GameObjHandle, GetObjParams*, u32 uiRequest))                             \
    ENTRY(IsActive, bool(GameObjHandle, GetObjParams*))                                            \
    ENTRY(AutoDeactivationSetReferenceObject, void(GameObjHandle, GetObjParams*))                  \
    ENTRY(AutoDeactivationAddDeactivableObjects,                                                   \
          void(GameObjHandle, GetObjParams*, const GODeactivableDistances&))                       \
    ENTRY(AutoDeactivationRemoveDeactivableObjects, void(GameObjHandle, GetObjParams*))            \
    ENTRY(Scale, void(GameObjHandle, GetObjParams*, const BUVector3& vScale))                      \
    ENTRY(SetPackage, void(GameObjHandle, GetObjParams*, u32 uiPackageID))                         \
    ENTRY(GetPackage, u32(GameObjHandle, GetObjParams*))                                           \
    ENTRY(Pause, void(GameObjHandle, GetObjParams*, bool bPause))                                  \
    ENTRY(IsPaused, bool(GameObjHandle, GetObjParams*))                                            \
    ENTRY(HasPhysic, bool(GameObjHandle, GetObjParams*))                                           \
    ENTRY(TimerCreate, u32(GameObjHandle, GetObjParams*, u32 uiTag))                               \
    ENTRY(TimerKill, void(u32 hTimer))                                                             \
    ENTRY(TimerReset, void(u32 hTimer))                                                            \
    ENTRY(TimerGetTime, float(u32 hTimer))                                                         \
    ENTRY(TimerSetInterval, void(u32 hTimer, float fInterval))                                     \
    ENTRY(TimerStart, void(u32 hTimer))                                                            \
    ENTRY(TimerStop, void(u32 hTimer))                                                             \
    ENTRY(TimerUseScale, void(u32 hTimer, bool bScaled))                                           \
    ENTRY(GetType, GameObjectTypes_e(GameObjHandle, GetObjParams*))                                \
    ENTRY(FindGameObjFromCRC, GameObjHandle(GameObjectTypes_e, u32 uiCRC))                         \
    ENTRY(GetGameObjCRC, u32(GameObjHandle, GetObjParams*))                                        \
    ENTRY(TimerSingleShot,                                                                         \
          u32(GameObjHandle, GetObjParams*, u32 uiTag, float fTime, bool bScaled))                 \
    ENTRY(IsCopyAllowed, bool())                                                                   \
    ENTRY(GetAutoDeactivationDistances,                                                            \
          void(GameObjHandle, GetObjParams*, GODeactivableDistances&))                             \
    ENTRY(SafeSetPos, void(GameObjHandle, GetObjParams*, const BUVector3* pUp,                     \
                           const BUVector3* pAt, const BUVector3* pTrans))                         \
    ENTRY(SafeSetPosAt, void(GameObjHandle, GetObjParams*, const BUVector3* pUp,                   \
                             const BUVector3* pAt, const BUVector3* pTrans))                       \
    ENTRY(AutoDeactivationRemoveReferenceObject, void(GameObjHandle, GetObjParams*))               \
    ENTRY(LoadUsedResourcesDiscardableData, void(GameObjHandle, GetObjParams*))                    \
    ENTRY(UnloadUsedResourcesDiscardableData, void(GameObjHandle, GetObjParams*))                  \
    ENTRY(GetPackagePausableMask, u32(GameObjHandle, GetObjParams*))                               \
    ENTRY(SetPackagePausableMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                  \
    ENTRY(IsUsedResourcesDiscardableDataLoaded, bool(GameObjHandle, GetObjParams*))                \
    ENTRY(SetScaleWithPackage, void(GameObjHandle, GetObjParams*, bool bFollow))                   \
    ENTRY(GetScaleWithPackage, bool(GameObjHandle, GetObjParams*))                                 \
    ENTRY(GetActivationState, u32(GameObjHandle, GetObjParams*))                                   \
    ENTRY(GetParamBlockCount, u32(GameObjHandle, GetObjParams*))                                   \
    ENTRY(FindParamBlockIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiTypeCRC))            \
    ENTRY(GetParamBlock, BaseArgs**(GameObjHandle, GetObjParams*, u32 uiIndex))                    \
    ENTRY(SetScaledPos,                                                                            \
          void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt,           \
               const BUVector3* pRight, const BUVector3* pTrans))                                  \
    ENTRY(SafeSetScaledPos,                                                                        \
          void(GameObjHandle, GetObjParams*, const BUVector3* pUp, const BUVector3* pAt,           \
               const BUVector3* pRight, const BUVector3* pTrans))                                  \
    ENTRY(TranslateGOWithUpAndAtLimitations,                                                       \
          void(GameObjHandle, GetObjParams*, const BUVector3& vAt, const BUVector3& vTranslation)) \
    ENTRY(LeaveParentResetScale, void(GameObjHandle, GetObjParams*))                               \
    ENTRY(SetRenderPosOverrideMgr, void(GameObjHandle, GetObjParams*))                             \
    ENTRY(SetEnableRenderPosOverride, void(GameObjHandle, GetObjParams*, bool))                    \
    ENTRY(GetVariableCount, u32(GameObjHandle, GetObjParams*))                                     \
    ENTRY(GetVariableInfo, bool(GameObjHandle, GetObjParams*, u32 uiIndex, GOVariableInfo&))       \
    ENTRY(FindVariableByCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                         \
    ENTRY(GetVariableValue, void*(GameObjHandle, GetObjParams*, u32 uiIndex))                      \
    ENTRY(SetVariableValue,                                                                        \
          bool(GameObjHandle, GetObjParams*, u32 uiIndex, const void* pData, u32 uiSize))          \
    ENTRY(GetSourceCRC, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(SetHUD3DHitTestable, void(GameObjHandle, GetObjParams*, bool))                           \
    ENTRY(GetHUD3DHitTestable, bool(GameObjHandle, GetObjParams*))                                 \
    ENTRY(SetGameObjectInitManager, void(GameObjHandle, GetObjParams*))                            \
    ENTRY(IsActiveAndRegistered, bool(GameObjHandle, GetObjParams*))                               \
    ENTRY(GetResources,                                                                            \
          u32(GameObjHandle, GetObjParams*, ResourceHandle*, u32 uiMaximum, u32* puiRemaining))    \
    ENTRY(GetScale, void(GameObjHandle, GetObjParams*, BUVector3&))                                \
    ENTRY(GetWorldTransform, void(GameObjHandle, GetObjParams*, BUMatrix&))                        \
    ENTRY(GetWorldOriPos, void(GameObjHandle, GetObjParams*, BUMatrix3*, BUVector3*))              \
    ENTRY(GetLocalTransform, void(GameObjHandle, GetObjParams*, BUMatrix&))                        \
    ENTRY(GetLocalOriPos, void(GameObjHandle, GetObjParams*, BUMatrix3*, BUVector3*))              \
    ENTRY(SetWorldTransform_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe))                         \
    ENTRY(SetWorldOriPos_Deprecated, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,     \
                                          const BUVector3* pPos, bool bSafe))                      \
    ENTRY(SetLocalTransform_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe))                         \
    ENTRY(SetLocalOriPos_Deprecated, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,     \
                                          const BUVector3* pPos, bool bSafe))                      \
    ENTRY(AutoDeactivationAddReferenceObject, void(GameObjHandle, GetObjParams*))                  \
    ENTRY(SetWorldTransform,                                                                       \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe, bool bUpdateFrame))      \
    ENTRY(SetWorldOriPos, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,                \
                               const BUVector3* pPos, bool bSafe, bool bUpdateFrame))              \
    ENTRY(SetLocalTransform,                                                                       \
          void(GameObjHandle, GetObjParams*, const BUMatrix&, bool bSafe, bool bUpdateFrame))      \
    ENTRY(SetLocalOriPos, void(GameObjHandle, GetObjParams*, const BUMatrix3* pOri,                \
                               const BUVector3* pPos, bool bSafe, bool bUpdateFrame))              \
    ENTRY(AddPhysic, void(GameObjHandle, GetObjParams*))                                           \
    ENTRY(RemovePhysic, void(GameObjHandle, GetObjParams*))                                        \
    ENTRY(SetIgnoreParentScale, void(GameObjHandle, GetObjParams*, bool))                          \
    ENTRY(GetIgnoreParentScale, bool(GameObjHandle, GetObjParams*))                                \
    ENTRY(SetCustomCopyKill, void(GOCopyCallback, GOKillCallback))                                 \
    ENTRY(IsValidGameObjHandle, bool(GameObjHandle))                                               \
    ENTRY(SetCustomFrequencyDistance, void(GameObjHandle, GetObjParams*, float fDistance))
API_DECLARE_TABLE(APIGameObj, 106);
