#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIGameObjRecords.h"
#include "API/APIPackageTypes.h"
#include "API/APITable.h"

/// Sounds. Entries that change what plays are carried out in the next sound phase, in the order of
/// the calls; the others answer at once. Any logic thread may call them, except SetReverbActive.
/// Fades are in seconds; a fade of 0 runs with the constant curve, and the constant curve in no
/// time.
#define APIAudio2_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    ENTRY(GetGameObj, GameObjHandle(AudioHandle))                                                  \
    ENTRY(SetGameState, void(u32 uiStateCRC, u32 uiStateValue))                                    \
    ENTRY(SetListener, void(u32 uiListenerIndex, GameObjHandle, GetObjParams*))                    \
    ENTRY(StopHandle,                                                                              \
          void(ADAPIStopHandleType, AudioHandle, float fChangeDuration, ADAPICurveInterpolation))  \
    ENTRY(StopHandlesOnOwner, void(ADAPIStopHandleType, GameObjHandle, GetObjParams*,              \
                                   float fChangeDuration, ADAPICurveInterpolation))                \
    ENTRY(StopAllSounds, void())                                                                   \
    ENTRY(PauseHandle,                                                                             \
          void(bool bPause, AudioHandle, float fChangeDuration, ADAPICurveInterpolation))          \
    ENTRY(PauseHandlesOnOwner, void(bool bPause, GameObjHandle, GetObjParams*,                     \
                                    float fChangeDuration, ADAPICurveInterpolation))               \
    ENTRY(GetCurrentSoundDuration, float(AudioHandle))                                             \
    ENTRY(GetCurrentSoundTime, float(AudioHandle))                                                 \
    ENTRY(GetCumulHandleTime, float(AudioHandle))                                                  \
    ENTRY(GetHandleTimeInfos, void(AudioHandle, float& fCurrentSoundDuration,                      \
                                   float& fCurrentSoundTime, float& fCumulHandleTime))             \
    ENTRY(AudioOcclusionMaterialFindIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))               \
    ENTRY(AudioOcclusionMaterialGetFlags, u32(EnvironmentHandle, u32 uiAudioOccMatIndex))          \
    ENTRY(AudioOcclusionMaterialAddFlags,                                                          \
          void(EnvironmentHandle, u32 uiAudioOccMatIndex, u32 uiFlagsToAdd))                       \
    ENTRY(AudioOcclusionMaterialRemoveFlags,                                                       \
          void(EnvironmentHandle, u32 uiAudioOccMatIndex, u32 uiFlagsToRemove))                    \
    ENTRY(SetReverbCollisionFlags, void(u64 uiFlags))                                              \
    ENTRY(GetReverbZonePriority, u32(GameObjHandle hZone, GetObjParams*))                          \
    ENTRY(GetMaxDistanceByHandle, float(AudioHandle))                                              \
    ENTRY(GetMaxDistanceByObject, float(GameObjHandle, GetObjParams*))                             \
    ENTRY(GetMaxDistanceByEvent, float(ResourceHandle hEvent))                                     \
    ENTRY(GetDestinationBusForEvent, u32(ResourceHandle hEvent))                                   \
    ENTRY(IsHandleActive, bool(AudioHandle))                                                       \
    ENTRY(ZoneHasReverb, bool(GameObjHandle hZone, GetObjParams*))                                 \
    ENTRY(SetRTPCValue, void(GameObjHandle hOwner, GetObjParams*, u32 uiBoneIndex, u32 uiRTPC,     \
                             float fValue, float fChangeDuration, ADAPICurveInterpolation))        \
    ENTRY(GetAudioHandle, AudioHandle(GameObjHandle, GetObjParams*, u32 uiBoneIndex))              \
    ENTRY(SetObjectSwitch,                                                                         \
          void(GameObjHandle hOwner, GetObjParams*, BoneID, u32 uiSwitchCRC, u32 uiSwitchValue))   \
    ENTRY(SetOneObjectSwitch, void(GameObjHandle hOwner, GetObjParams*, BoneID, u32 uiSwitchCRC,   \
                                   u32 uiSwitchValue, bool bIs3D))                                 \
    ENTRY(TriggerEvent,                                                                            \
          AudioHandle(GameObjHandle hOwner, GetObjParams*, BoneID, ResourceHandle hEvent,          \
                      GameObjHandle hToNotify, GetObjParams*, u32 uiTriggerFlags))                 \
    ENTRY(TriggerEventAtPos,                                                                       \
          AudioHandle(const BUVector3& vPos, const BUVector3& vAt, ResourceHandle hEvent,          \
                      GameObjHandle hToNotify, GetObjParams*, u32 uiTriggerFlags))                 \
    ENTRY(GetSamplesCountInEvent, u32(ResourceHandle hEvent))                                      \
    ENTRY(SetReverbActive, void(bool bActive))                                                     \
    ENTRY(Set2DListenerIndex, void(u32 uiListenerIndex))                                           \
    ENTRY(GetAudioSamplesListFromState, u32*(u32 uiStateCRC, u32 & uiCount))                       \
    ENTRY(SetMaxConcurrentStreams, void(u32 uiCount))                                              \
    ENTRY(SetVolumeThreshold, void(float fDecibels))                                               \
    ENTRY(AudioOverrideBackgroundMusic, void())                                                    \
    ENTRY(AudioRestoreBackgroundMusic, void())                                                     \
    ENTRY(SetOutputToSecondaryAudio, void(GameObjHandle, GetObjParams*, bool))                     \
    ENTRY(TriggerEventAtPosWithOwner,                                                              \
          AudioHandle(const BUVector3& vPos, const BUVector3& vAt, GameObjHandle hOwner,           \
                      GetObjParams*, ResourceHandle hEvent, GameObjHandle hToNotify,               \
                      GetObjParams*, u32 uiTriggerFlags))                                          \
    ENTRY(SetListenerMirrored, void(u32 uiListenerIndex, bool bMirrored))                          \
    ENTRY(GetListenerMirrored, bool(u32 uiListenerIndex))                                          \
    ENTRY(SetListener3DAttenuation, void(u32 uiListenerIndex, float fDecibels))                    \
    ENTRY(GetListener3DAttenuation, float(u32 uiListenerIndex))
API_DECLARE_TABLE(APIAudio2, 44);
