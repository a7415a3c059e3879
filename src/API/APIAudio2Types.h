#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"

/// The flags of a material that occludes sound.
enum ADOcclusionMatFlags_e : u32 {
    kOcclusionMatFlag_None = 0,
    kOcclusionMatFlag_Transparent = 0x1, ///< Rays pass its triangles as if they were not there.
};
API_FLAG_OPERATORS(ADOcclusionMatFlags_e)

/// A sound that plays: its slot in the upper half, the slot's generation in the lower.
using AudioHandle = u32;
inline constexpr AudioHandle kAudioHandleInvalid = 0xFFFFFFFF;

/// A sound emitter; the same scheme as AudioHandle.
using AudioObjectHandle = u32;
inline constexpr AudioObjectHandle kAudioObjectHandleInvalid = 0xFFFFFFFF;

/// How a change of volume or of a game parameter runs over its fade, slow start first.
enum ADAPICurveInterpolation : u32 {
    kADAPICurveInterpolation_Log3 = 0,
    kADAPICurveInterpolation_Sine = 1,
    kADAPICurveInterpolation_Log1 = 2,
    kADAPICurveInterpolation_InvSCurve = 3,
    kADAPICurveInterpolation_Linear = 4,
    kADAPICurveInterpolation_SCurve = 5,
    kADAPICurveInterpolation_Exp1 = 6,
    kADAPICurveInterpolation_SineRecip = 7,
    kADAPICurveInterpolation_Exp3 = 8,
    kADAPICurveInterpolation_Constant = 9,
};

/// A break lets a sound finish its current loop; a stop ends it.
enum ADAPIStopHandleType : u32 {
    kADAPIStopHandleType_Break = 0,
    kADAPIStopHandleType_Stop = 1,
};

/// What a trigger asks of the sound that it starts.
enum ADTriggerFlags_e : u32 {
    kADTrigger_None = 0,
    kADTrigger_StartMessageAtMarkers = 0x1, ///< Message 124 at every marker.
    kADTrigger_DoNotPost = 0x2,             ///< The sound ends at once.
    kADTrigger_NoSubtitles = 0x4,
    kADTrigger_RawMarkers = 0x8,           ///< Markers go to the object as message 214.
    kADTrigger_SpeakerExtraBit = 0x800000, ///< With speakers: the console's output too.
    kADTrigger_SpeakerMaskShift = 24,      ///< Bits 24-31: the remote speakers that play it.
};
API_FLAG_OPERATORS(ADTriggerFlags_e)

/// A switch given to every bone of a 3D object, so that emitters made later get it too.
struct WWiseSwitchStateInfo {
    u32 uiSwitchCRC;
    u32 uiSwitchValue;
};

/// The messages that sounds send.
enum AudioMessageIds_e : u32 {
    kMessage_SoundStart = 124,  ///< Posted. Payload: SoundStart_MsgData.
    kMessage_SoundEnded = 152,  ///< Sent. Payload: CueEnd_AudioEventEnded.
    kMessage_SoundMarker = 214, ///< Sent. Payload: AudioRawMarker_MsgData.
};

/// A sound reached one of its markers.
struct SoundStart_MsgData {
    AudioHandle uiHandle;
    ResourceHandle hResEvent;
    GameObjHandle hOwner;
    u32 uiWaveCRC; ///< Of the file that the marker names.
    u32 uiAnimCRC; ///< Its speaker's animation; all ones for none.
};
static_assert(sizeof(SoundStart_MsgData) == 20);

struct CueEnd_AudioEventEnded {
    u32 uiEventCRC;
    AudioHandle hAudioHandle;
    GameObjHandle hGameObjOwner; ///< Of the emitter; invalid for one without an owner.
};
static_assert(sizeof(CueEnd_AudioEventEnded) == 12);

struct AudioRawMarker_MsgData {
    u32 uiMarkerCRC; ///< Of the marker's whole label; 0 for one without.
};
