// The queue of audio calls, which the logic fills from any thread and the audio frame empties.

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/Audio2/APIAudio2Parameters.h"

namespace {

/// Whole milliseconds, truncated. The logic may give any float: one beyond the range saturates,
/// and a NaN is no time at all.
int ToMs(float fSeconds)
{
    return BUFloatToInt(fSeconds * 1000.0f);
}

} // namespace

// Takes over a call made with `new`: ProcessAPICalls deletes it once handled, so the submitter
// must not touch it afterwards. Calls join at the tail and are handled from the head, first in,
// first out.
void ADAudio2Mgr::SubmitAPICall(APIAudio2Parameters* pCall)
{
    // The queue ends at a null link, so a leftover pNext would lead ProcessAPICalls past the real
    // tail.
    pCall->pNext = nullptr;
    const BUScopedLock lock(mAPICriticalSection);
    if (mpLastPendingAPICall)
        mpLastPendingAPICall->pNext = pCall;
    else
        mpPendingAPICalls = pCall;
    mpLastPendingAPICall = pCall;
}

void ADAudio2Mgr::ProcessAPICalls()
{
    // Held for the whole pass, handling included, so a submit from another thread waits until the
    // pass is over.
    const BUScopedLock lock(mAPICriticalSection);
    // Marks where this pass ends: a call that handling itself appends stays queued for the next
    // pass and cannot keep this loop running.
    const APIAudio2Parameters* pLast = mpLastPendingAPICall;
    while (APIAudio2Parameters* pCall = mpPendingAPICalls) {
        HandlePendingAPICall(*pCall);
        // The link is read only after the handling, so a call appended behind this one in the
        // meantime is not lost.
        mpPendingAPICalls = pCall->pNext;
        delete pCall;
        if (pCall == pLast)
            break;
    }
    // Once the queue is empty the tail still names a deleted call; unless it is cleared, the next
    // submit would write into that call and leave the head null.
    if (!mpPendingAPICalls)
        mpLastPendingAPICall = nullptr;
}

void ADAudio2Mgr::HandlePendingAPICall(APIAudio2Parameters& call)
{
    const ADActionOnEvent& action = call.parameters.actionOnEvent;
    switch (call.iType) {
    case kAPIAudioCallType_TriggerEvent: HandleAPITriggerEvent(call); break;
    case kAPIAudioCallType_SetPos: HandleAPISetPos(call); break;
    case kAPIAudioCallType_SetRTPCValue: {
        const ADSetRTPCValue& rtpc = call.parameters.setRTPCValue;
        SetWwiseRTPCValue(call.hAudioObjectHandle, rtpc.uiRTPC, rtpc.fValue,
                          ToMs(rtpc.fChangeDuration), GetWwiseCurveType(rtpc.fadeCurve));
        break;
    }
    case kAPIAudioCallType_SetSwitch:
        if (ADAudioObject* pObject = mAudioObjects.GetObj(call.hAudioObjectHandle)) {
            // The object must be registered before a switch is set on it, so this is done on first
            // need. A handle that finds no object drops the switch.
            if (!pObject->HasFlag(kADObjFlag_Registered))
                pObject->Register();
            SetWwiseSwitch(call.hAudioObjectHandle, call.parameters.setSwitch.uiSwitchCRC,
                           call.parameters.setSwitch.uiSwitchValue);
        }
        break;
    case kAPIAudioCallType_SetState:
        SetWwiseState(call.parameters.setState.uiStateCRC, call.parameters.setState.uiStateValue);
        break;
    case kAPIAudioCallType_StopHandle:
    case kAPIAudioCallType_BreakHandle:
    case kAPIAudioCallType_PauseHandle:
    case kAPIAudioCallType_UnPauseHandle: {
        // Indexed by the distance from the stop type: 0 stops, 3 breaks, 5 pauses, 7 resumes. The
        // zeros fill distances that no case label here lets through, so the table must follow the
        // enum's order.
        static constexpr u32 kActions[] = {
            kADAction_Stop, 0, 0, kADAction_Break, 0, kADAction_Pause, 0, kADAction_Resume};
        HandleAPIActionOnEvent(kActions[call.iType - kAPIAudioCallType_StopHandle],
                               kAudioObjectHandleInvalid, call.hAudioHandle, action.fChangeDuration,
                               action.fadeCurve);
        break;
    }
    case kAPIAudioCallType_StopHandlesOnOwner:
    case kAPIAudioCallType_BreakHandlesOnOwner:
    case kAPIAudioCallType_PauseHandlesOnOwner:
    case kAPIAudioCallType_UnPauseHandlesOnOwner: {
        static constexpr u32 kActions[] = {
            kADAction_Stop, 0, 0, kADAction_Break, 0, kADAction_Pause, 0, kADAction_Resume};
        HandleAPIActionOnEvent(kActions[call.iType - kAPIAudioCallType_StopHandlesOnOwner],
                               call.hAudioObjectHandle, kAudioHandleInvalid, action.fChangeDuration,
                               action.fadeCurve);
        break;
    }
    case kAPIAudioCallType_StopAllSounds:
        HandleAPIActionOnEvent(kADAction_Stop, kAudioObjectHandleInvalid, kAudioHandleInvalid,
                               action.fChangeDuration, action.fadeCurve);
        break;
    default: break;
    }
}

void ADAudio2Mgr::HandleAPITriggerEvent(APIAudio2Parameters& call)
{
    const ADTriggerEvent& trigger = call.parameters.triggerEvent;
    // The emitter comes from the event's own data, not from call.hAudioObjectHandle as in the
    // position and switch calls.
    PostWwiseEvent(call.hAudioHandle, trigger.hAudioObjectHandle, trigger.uiEventCRC,
                   trigger.uiEventFlags, trigger.uiAPIFlags);
}

void ADAudio2Mgr::HandleAPISetPos(APIAudio2Parameters& call)
{
    ADAudioObject* pObject = mAudioObjects.GetObj(call.hAudioObjectHandle);
    if (!pObject)
        return;
    const ADSetPos& setPos = call.parameters.setPos;
    if (setPos.posInfos.vPos != pObject->mPosition) {
        pObject->mPosition = setPos.posInfos.vPos;
        if (setPos.bResetVelocity)
            pObject->ResetVelocityOrigin();
        pObject->muiFlags |= kADObjFlag_PosChanged;
    }
    BUVector3 vAt = setPos.posInfos.vAt;
    // Normalised before the comparison because the stored orientation went through the same step:
    // (0, 0, 2) after (0, 0, 1) is no change and raises no flag.
    vAt.Normalize();
    if (vAt != pObject->mOrientation) {
        pObject->mOrientation = vAt;
        pObject->muiFlags |= kADObjFlag_OriChanged;
    }
}

void ADAudio2Mgr::HandleAPIActionOnEvent(u32 uiAction, AudioObjectHandle hObject,
                                         AudioHandle hHandle, float fFade,
                                         ADAPICurveInterpolation eCurve)
{
    const int iMs = ToMs(fFade);
    const u32 uiCurve = GetWwiseCurveType(eCurve);
    // The audio handle is tried first, then the object. Each branch returns even when its lookup
    // fails, so a handle that is no longer known does nothing rather than reach the stop for all
    // sounds below.
    if (hHandle != kAudioHandleInvalid) {
        if (const ADAudioHandle* pHandle = mAudioHandles.GetObj(hHandle))
            ADKit::ExecuteActionOnEvent(pHandle->muiAudioEventCRC, uiAction,
                                        pHandle->mpAudioObject->GetHandle(), iMs, uiCurve,
                                        pHandle->muiWwisePlayingId);
        return;
    }
    if (hObject != kAudioObjectHandleInvalid) {
        if (ADAudioObject* pObject = mAudioObjects.GetObj(hObject)) {
            if (uiAction == kADAction_Stop && uiCurve == kADAPICurveInterpolation_Constant)
                ADKit::StopAll(hObject);
            else
                pObject->ExecuteActionOnAllEvent(uiAction, iMs, uiCurve);
        }
        return;
    }
    if (uiAction == kADAction_Stop)
        ADKit::StopAll(kAudioObjectHandleInvalid);
}
