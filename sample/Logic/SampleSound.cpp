/*
 * Both play calls go through Ready, which finds the event, requests its data and leaves in mhEvent
 * the handle that they then trigger.
 */
#include "Logic/SampleSound.h"

#include "API/APIAudio2.h"
#include "API/APIResource.h"

bool SampleSound::Ready()
{
    // Looked up anew on each call, so an event that has gone or has another handle is noticed.
    const ResourceHandle hEvent =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, muiEventCRC);
    if (hEvent == kResourceHandleInvalid)
        return false;
    // One load request per handle, however often this is polled.
    if (hEvent != mhEvent) {
        mhEvent = hEvent;
        gpAPIResource->LoadDiscardableData(mhEvent, kResDiscardablePriority_High);
    }
    return gpAPIResource->IsLoaded(mhEvent, true);
}

AudioHandle SampleSound::PlayHere(ADTriggerFlags_e uiTriggerFlags, BoneID uiBone)
{
    if (!Ready())
        return kAudioHandleInvalid;
    return gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, uiBone, mhEvent,
                                     kGameObjHandleCurrent, nullptr, uiTriggerFlags);
}

AudioHandle SampleSound::PlayAt(const BUVector3& vPlace)
{
    if (!Ready())
        return kAudioHandleInvalid;
    return gpAPIAudio2->TriggerEventAtPos(vPlace, kvAxisZ, mhEvent, kGameObjHandleInvalid, nullptr,
                                          kADTrigger_None);
}
