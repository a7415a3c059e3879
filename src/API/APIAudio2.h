#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIGameObjRecords.h"
#include "API/APIPackageTypes.h"
#include "API/APITable.h"

/// Sounds. Entries that change what plays are carried out in the next sound phase, in the order of
/// the calls; the others answer at once. Any logic thread may call them, except SetReverbActive.
/// Fades are in seconds; a fade of 0 runs with the constant curve, and the constant curve in no
/// time. Every GetObjParams* may be null; an owner that resolves to nothing makes a setter do
/// nothing. Positions are in metres.
#define APIAudio2_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    /* The object that owns the handle's emitter; the invalid handle for none. */                  \
    ENTRY(GetGameObj, GameObjHandle(AudioHandle))                                                  \
    /* Sets a sound state (state CRC to value CRC) in the next sound phase. */                     \
    ENTRY(SetGameState, void(u32 uiStateCRC, u32 uiStateValue))                                    \
    /* Makes the object a listener (0-3; others ignored); the invalid handle removes it. */        \
    ENTRY(SetListener, void(u32 uiListenerIndex, GameObjHandle, GetObjParams*))                    \
    /* Stops or breaks what the handle plays, fading over seconds; the invalid handle does         \
     * nothing. */                                                                                 \
    ENTRY(StopHandle,                                                                              \
          void(ADAPIStopHandleType, AudioHandle, float fChangeDuration, ADAPICurveInterpolation))  \
    /* Stops or breaks everything the objects' emitters play, fading over seconds. */              \
    ENTRY(StopHandlesOnOwner, void(ADAPIStopHandleType, GameObjHandle, GetObjParams*,              \
                                   float fChangeDuration, ADAPICurveInterpolation))                \
    /* Stops every sound at once, in the next sound phase. */                                      \
    ENTRY(StopAllSounds, void())                                                                   \
    /* Pauses or resumes what the handle plays, fading over seconds. */                            \
    ENTRY(PauseHandle,                                                                             \
          void(bool bPause, AudioHandle, float fChangeDuration, ADAPICurveInterpolation))          \
    /* Pauses or resumes everything the objects' emitters play, fading over seconds. */            \
    ENTRY(PauseHandlesOnOwner, void(bool bPause, GameObjHandle, GetObjParams*,                     \
                                    float fChangeDuration, ADAPICurveInterpolation))               \
    /* The length of the handle's current sound, in seconds; 0 for no handle. */                   \
    ENTRY(GetCurrentSoundDuration, float(AudioHandle))                                             \
    /* How far its current sound has played, in seconds; 0 for no handle. */                       \
    ENTRY(GetCurrentSoundTime, float(AudioHandle))                                                 \
    /* How long the handle has played in all, in seconds; 0 for no handle. */                      \
    ENTRY(GetCumulHandleTime, float(AudioHandle))                                                  \
    /* The three times above at once; each 0 for no handle. */                                     \
    ENTRY(GetHandleTimeInfos, void(AudioHandle, float& fCurrentSoundDuration,                      \
                                   float& fCurrentSoundTime, float& fCumulHandleTime))             \
    /* The environment's occlusion material of that CRC; 0xFFFFFFFF if none. */                    \
    ENTRY(AudioOcclusionMaterialFindIndexFromCRC, u32(EnvironmentHandle, u32 uiCRC))               \
    /* That occlusion material's flags; none if there is no such material. */                      \
    ENTRY(AudioOcclusionMaterialGetFlags,                                                          \
          ADOcclusionMatFlags_e(EnvironmentHandle, u32 uiAudioOccMatIndex))                        \
    /* Sets bits on that occlusion material; nothing if none. */                                   \
    ENTRY(AudioOcclusionMaterialAddFlags,                                                          \
          void(EnvironmentHandle, u32 uiAudioOccMatIndex, ADOcclusionMatFlags_e uiFlagsToAdd))     \
    /* Clears bits on that occlusion material; nothing if none. */                                 \
    ENTRY(AudioOcclusionMaterialRemoveFlags,                                                       \
          void(EnvironmentHandle, u32 uiAudioOccMatIndex, ADOcclusionMatFlags_e uiFlagsToRemove))  \
    /* The collision flags whose primitives the reverb zones' rays meet. */                        \
    ENTRY(SetReverbCollisionFlags, void(u64 uiFlags))                                              \
    /* The zone's reverb priority; 0 if it is no zone. */                                          \
    ENTRY(GetReverbZonePriority, u32(GameObjHandle hZone, GetObjParams*))                          \
    /* The largest reach of its owner's emitters, in metres; 1e18 if unlimited or no owner. */     \
    ENTRY(GetMaxDistanceByHandle, float(AudioHandle))                                              \
    /* The largest reach of the object's emitters, in metres, scaled by the banks' factor; 1e18 if \
     * none. */                                                                                    \
    ENTRY(GetMaxDistanceByObject, float(GameObjHandle, GetObjParams*))                             \
    /* The event's reach, in metres; 1e18 if it is no event. */                                    \
    ENTRY(GetMaxDistanceByEvent, float(ResourceHandle hEvent))                                     \
    /* The CRC of the bus the event plays on; 0xFFFFFFFF if it is no event. */                     \
    ENTRY(GetDestinationBusForEvent, u32(ResourceHandle hEvent))                                   \
    /* Whether the handle still plays or waits to; false for no handle. */                         \
    ENTRY(IsHandleActive, bool(AudioHandle))                                                       \
    /* Whether the zone names a reverb; false if it is no zone. */                                 \
    ENTRY(ZoneHasReverb, bool(GameObjHandle hZone, GetObjParams*))                                 \
    /* Sets a game parameter on the objects' emitters (any bone with kBoneIDNone), or globally for \
     * the invalid owner, fading over seconds. */                                                  \
    ENTRY(SetRTPCValue, void(GameObjHandle hOwner, GetObjParams*, u32 uiBoneIndex, u32 uiRTPC,     \
                             float fValue, float fChangeDuration, ADAPICurveInterpolation))        \
    /* The first handle that the object's emitter (on that bone, or any) plays; the invalid handle \
     * if none. */                                                                                 \
    ENTRY(GetAudioHandle, AudioHandle(GameObjHandle, GetObjParams*, u32 uiBoneIndex))              \
    /* Sets a switch on the objects' emitters on that bone (any with kBoneIDNone), making an       \
     * emitter if they have none. */                                                               \
    ENTRY(SetObjectSwitch,                                                                         \
          void(GameObjHandle hOwner, GetObjParams*, BoneID, u32 uiSwitchCRC, u32 uiSwitchValue))   \
    /* Sets a switch on the first object's emitters, or its one on that bone, making it 2D or 3D   \
     * if missing. */                                                                              \
    ENTRY(SetOneObjectSwitch, void(GameObjHandle hOwner, GetObjParams*, BoneID, u32 uiSwitchCRC,   \
                                   u32 uiSwitchValue, bool bIs3D))                                 \
    /* Plays the event from the owner (on that bone); the notified object, or the owner if 0,      \
     * hears its messages. The invalid handle if either resolves to nothing or the event is not    \
     * loaded. */                                                                                  \
    ENTRY(TriggerEvent,                                                                            \
          AudioHandle(GameObjHandle hOwner, GetObjParams*, BoneID, ResourceHandle hEvent,          \
                      GameObjHandle hToNotify, GetObjParams*, ADTriggerFlags_e uiTriggerFlags))    \
    /* Plays the event from a point facing vAt, in metres; the invalid handle if the event is not  \
     * loaded. */                                                                                  \
    ENTRY(TriggerEventAtPos,                                                                       \
          AudioHandle(const BUVector3& vPos, const BUVector3& vAt, ResourceHandle hEvent,          \
                      GameObjHandle hToNotify, GetObjParams*, ADTriggerFlags_e uiTriggerFlags))    \
    /* How many samples the event can play; 0 if it is no event. */                                \
    ENTRY(GetSamplesCountInEvent, u32(ResourceHandle hEvent))                                      \
    /* Turns the reverb zones on or off; only from the main thread, elsewhere ignored. */          \
    ENTRY(SetReverbActive, void(bool bActive))                                                     \
    /* Which listener (0-3) hears 2D sounds; other indices are ignored. */                         \
    ENTRY(Set2DListenerIndex, void(u32 uiListenerIndex))                                           \
    /* The sample CRCs that the state loads, and their count; null and 0 if none. */               \
    ENTRY(GetAudioSamplesListFromState, u32*(u32 uiStateCRC, u32 & uiCount))                       \
    /* How many streamed sounds may play at once; a change stops the streams playing. */           \
    ENTRY(SetMaxConcurrentStreams, void(u32 uiCount))                                              \
    /* Voices quieter than this, in decibels, are not mixed. */                                    \
    ENTRY(SetVolumeThreshold, void(float fDecibels))                                               \
    /* Does nothing on this console. */                                                            \
    ENTRY(AudioOverrideBackgroundMusic, void())                                                    \
    /* Does nothing on this console. */                                                            \
    ENTRY(AudioRestoreBackgroundMusic, void())                                                     \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetOutputToSecondaryAudio, void(GameObjHandle, GetObjParams*, bool))                     \
    /* Plays the event from a point facing vAt, in metres, on the owner's emitter; the invalid     \
     * handle if the owner resolves to nothing or the event is not loaded. */                      \
    ENTRY(TriggerEventAtPosWithOwner,                                                              \
          AudioHandle(const BUVector3& vPos, const BUVector3& vAt, GameObjHandle hOwner,           \
                      GetObjParams*, ResourceHandle hEvent, GameObjHandle hToNotify,               \
                      GetObjParams*, ADTriggerFlags_e uiTriggerFlags))                             \
    /* Swaps that listener's left and right; other indices are ignored. */                         \
    ENTRY(SetListenerMirrored, void(u32 uiListenerIndex, bool bMirrored))                          \
    /* Whether that listener is mirrored; false for other indices. */                              \
    ENTRY(GetListenerMirrored, bool(u32 uiListenerIndex))                                          \
    /* That listener's volume for 3D sounds, in decibels; other indices are ignored. */            \
    ENTRY(SetListener3DAttenuation, void(u32 uiListenerIndex, float fDecibels))                    \
    /* That listener's volume for 3D sounds, in decibels; 0 for other indices. */                  \
    ENTRY(GetListener3DAttenuation, float(u32 uiListenerIndex))
API_DECLARE_TABLE(APIAudio2, 44);
