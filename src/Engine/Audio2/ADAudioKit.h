#pragma once

#include "API/APIAudio2Types.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Math/BUVector3.h"

class ADWwiseFileReader;

// The engine's one door to the sound kit: the audio classes call the kit only through these, so
// that the kit's own types stay in one file. Ids of game objects are AudioObjectHandle values,
// times are in milliseconds and curves are ADAPICurveInterpolation numbers.
namespace ADKit {

/// What the kit reports of a posted event, on its own thread.
enum Callback_e : u32 {
    kCallback_EndOfEvent = 0x1,
    kCallback_Marker = 0x4,
    kCallback_Duration = 0x8,
    kCallback_MusicUserCue = 0x2000,
    kCallback_PlayPosition = 0x100000,
};

struct CallbackInfo {
    Callback_e eType;
    AudioObjectHandle hObject;
    AudioHandle hCookie;
    float fDurationMs;    ///< For kCallback_Duration.
    const char* pszLabel; ///< For markers and cues; may be null.
};

struct AuxSend {
    u32 auxBusID;
    float fControlValue;
};

struct ObjectRadius {
    AudioObjectHandle id;
    float fRadius;
};

/// Sets the kit up with the settings of the engine and a device over the reader for that many
/// streams. False at the first step that fails.
[[nodiscard]] bool Init(ADWwiseFileReader& reader, u32 uiNbStreams);
/// The streaming device over the reader, with room for that many streams at once.
[[nodiscard]] bool InitStreamingDevice(ADWwiseFileReader& reader, u32 uiNbStreams);
/// Ends the music and sound engines, then the reader's device, the stream manager and the memory.
void Term(ADWwiseFileReader& reader);

void RenderAudio();

void RegisterGameObj(AudioObjectHandle hObject);
void UnregisterGameObj(AudioObjectHandle hObject);
void SetPosition(AudioObjectHandle hObject, const BUVector3& vPos, const BUVector3& vOri);
void SetActiveListeners(AudioObjectHandle hObject, u32 uiMask);
void SetObstructionAndOcclusion(AudioObjectHandle hObject, u32 uiListener, float fObstruction,
                                float fOcclusion);
void SetAuxSends(AudioObjectHandle hObject, const AuxSend* pSends, u32 uiCount);
void SetActiveControllers(AudioObjectHandle hObject, u32 uiMask);

/// The playing id, 0 if the kit refused. The callback comes for the flags asked.
[[nodiscard]] u32 PostEvent(u32 uiEventId, AudioObjectHandle hObject, u32 uiCallbackFlags,
                            AudioHandle hCookie);
void ExecuteActionOnEvent(u32 uiEventId, u32 uiAction, AudioObjectHandle hObject, int iMs,
                          u32 uiCurve, u32 uiPlayingId);
/// kAudioObjectHandleInvalid stops every object.
void StopAll(AudioObjectHandle hObject);
void StopPlayingID(u32 uiPlayingId, int iMs, u32 uiCurve);
[[nodiscard]] bool GetSourcePlayPosition(u32 uiPlayingId, float& fMs, bool bExtrapolate);
/// False if the kit cannot say now. A radius of 0 means no limit.
[[nodiscard]] bool GetMaxRadius(BUArray<ObjectRadius>& list);

/// kAudioObjectHandleInvalid for the global scope.
void SetRTPCValue(u32 uiRTPC, float fValue, AudioObjectHandle hObject, int iMs, u32 uiCurve);
void SetSwitch(u32 uiGroup, u32 uiValue, AudioObjectHandle hObject);
void SetState(u32 uiGroup, u32 uiValue);
void SetVolumeThreshold(float fDecibels);

void SetListenerPosition(u32 uiIndex, const BUVector3& vPos, const BUVector3& vFront,
                         const BUVector3& vTop, const BUVector3& vSide);
/// Null volumes restore the listener's own; else one gain per channel of the 7.1 layout, in dB.
void SetListenerSpatialization(u32 uiIndex, const float* pfVolumes);
/// The kit asks the manager for a bus's gains while it is registered.
void RegisterBusVolumeCallback(u32 uiBusId, bool bRegister);
void ActivateRemoteSpeakers();
void DeactivateRemoteSpeakers();

void LoadBank(const void* pData, u32 uiSize, u32 uiBankId);
void UnloadBank(u32 uiBankId, const void* pData);
/// 1 on success.
[[nodiscard]] u32 LoadSingleMedia(u32 uiCodec, u32 uiBankCRC, u32 uiMediaCRC, u8* pData, u32 uiSize,
                                  bool bPrefetch, bool bLowFrequency);
void ReleaseSingleMedia(u32 uiMediaCRC);

} // namespace ADKit
