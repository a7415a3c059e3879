/*
 * Holds one deferred audio call as a tagged record: the call type says which member of each of the
 * two unions applies, so calls with quite different arguments share one pooled type. The producer
 * constructs a record with a type and a handle, fills the matching parameter block and submits it.
 * Reading a block other than the one the type selects gives meaningless values.
 */
#pragma once

#include "API/APIAudio2Types.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector3.h"

/// What a queued audio call does.
enum APIAudioCallType_e : u32 {
    kAPIAudioCallType_TriggerEvent = 0,
    kAPIAudioCallType_SetPos = 1,
    kAPIAudioCallType_SetRTPCValue = 2,
    kAPIAudioCallType_SetSwitch = 3,
    kAPIAudioCallType_SetState = 4,
    kAPIAudioCallType_StopHandle = 5,
    kAPIAudioCallType_StopHandlesOnOwner = 6,
    kAPIAudioCallType_StopAllSounds = 7,
    kAPIAudioCallType_BreakHandle = 8,
    kAPIAudioCallType_BreakHandlesOnOwner = 9,
    kAPIAudioCallType_PauseHandle = 10,
    kAPIAudioCallType_PauseHandlesOnOwner = 11,
    kAPIAudioCallType_UnPauseHandle = 12,
    kAPIAudioCallType_UnPauseHandlesOnOwner = 13,
};

enum RZAudioEventFlags_e : u32;

struct ADTriggerEvent {
    AudioObjectHandle hAudioObjectHandle;
    RZAudioEventFlags_e uiEventFlags;
    ResourceHandle hEvent;
    u32 uiEventCRC;
    ADTriggerFlags_e uiAPIFlags;
};

struct ADSetPos {
    struct {
        BUVector3 vPos;
        BUVector3 vAt;
    } posInfos;
    bool bResetVelocity;
};

struct ADSetRTPCValue {
    u32 uiRTPC;
    float fValue;
    float fChangeDuration; ///< Seconds.
    ADAPICurveInterpolation fadeCurve;
};

struct ADSetSwitch {
    u32 uiSwitchCRC;
    u32 uiSwitchValue;
};

struct ADSetState {
    u32 uiStateCRC;
    u32 uiStateValue;
};

struct ADActionOnEvent {
    float fChangeDuration; ///< Seconds.
    ADAPICurveInterpolation fadeCurve;
};

/// One audio call that waits for the main thread. The queue of the audio manager owns it from its
/// submission on.
struct APIAudio2Parameters {
    BU_POOLED(APIAudio2Parameters, 16, 128, 64, kMemoryHeap_Main);

    APIAudio2Parameters(APIAudioCallType_e eType, u32 uiHandle)
        : iType(eType), hAudioHandle(uiHandle)
    {
    }

    APIAudioCallType_e iType;
    // The constructor writes hAudioHandle; a call on an object stores hAudioObjectHandle in the
    // same place.
    union {
        AudioHandle hAudioHandle;
        AudioObjectHandle hAudioObjectHandle;
    };
    // The empty braces initialise the first member, triggerEvent; code that uses another member
    // sets its fields itself.
    union {
        ADTriggerEvent triggerEvent;
        ADSetPos setPos;
        ADSetRTPCValue setRTPCValue;
        ADSetSwitch setSwitch;
        ADSetState setState;
        ADActionOnEvent actionOnEvent;
    } parameters{};
    // The link lies in the record, so a record can be in one list at a time.
    APIAudio2Parameters* pNext = nullptr;
};
