/*
 * Carries out the audio requests of game logic. Requests that change playing sound (triggers,
 * stops, pauses, switches, states, RTPC values, positions) become heap-allocated
 * APIAudio2Parameters records passed to gpAudio2MgrPtr->SubmitAPICall, while queries and listener
 * settings call the managers directly. A game object handle with its GetObjParams is resolved
 * first, and owner-wide requests then submit one record per matching audio object. A trigger reads
 * the event into a TriggerInfo, finds or creates an emitter, reserves an audio handle and submits
 * the call, so the caller holds a handle as soon as the record is queued. Position records go in
 * ahead of the trigger that depends on them.
 */
#include "Engine/GameLogic/common/GLAPIAudio2.h"

#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Audio2/APIAudio2Parameters.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIGameObj.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOZone.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

// Answer of the distance queries when no owner, emitter or event supplies a distance. It is huge
// but finite, so ordinary comparisons and arithmetic still work on it.
constexpr float kNoDistanceLimit = 1e18f;

/// A fade of 0 runs with the constant curve, and the constant curve in no time.
void NormaliseFade(float& fFade, ADAPICurveInterpolation& eCurve)
{
    // The comparison is exact, so a fade of 0.01 keeps its curve. A fade of 0 with any curve ends
    // as 0 and constant; a fade of 2 with the constant curve also ends as 0 and constant.
    if (fFade == 0.0f)
        eCurve = kADAPICurveInterpolation_Constant;
    else if (eCurve == kADAPICurveInterpolation_Constant)
        fFade = 0.0f;
}

// uiHandle is an audio handle for the calls on one handle and an audio object handle for the
// OnOwner calls. Only eType tells them apart, so the two must be chosen together.
void QueueAction(APIAudioCallType_e eType, u32 uiHandle, float fFade,
                 ADAPICurveInterpolation eCurve)
{
    // Works on the by-value parameters, so a caller that loops over many emitters passes its own
    // unchanged values each time.
    NormaliseFade(fFade, eCurve);
    auto* pCall = new APIAudio2Parameters(eType, uiHandle);
    pCall->parameters.actionOnEvent = {fFade, eCurve};
    // The record is not touched or deleted here after this call; fill in all of its parameters
    // before submitting.
    gpAudio2MgrPtr->SubmitAPICall(pCall);
}

// Submits the switch but leaves the object's flags alone. Callers set kADObjFlag_HasSwitches
// themselves, and a new caller has to do the same.
void QueueSwitch(AudioObjectHandle hObject, u32 uiSwitchCRC, u32 uiSwitchValue)
{
    auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_SetSwitch, hObject);
    pCall->parameters.setSwitch = {uiSwitchCRC, uiSwitchValue};
    gpAudio2MgrPtr->SubmitAPICall(pCall);
}

// Submit this before the trigger on the same object, as both positional triggers do, so that the
// position precedes the event in submission order.
void QueueSetPos(AudioObjectHandle hObject, const BUVector3& vPos, const BUVector3& vAt)
{
    auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_SetPos, hObject);
    pCall->parameters.setPos = {{vPos, vAt}, true};
    gpAudio2MgrPtr->SubmitAPICall(pCall);
}

// Walks the owner's linked list of emitters. The next pointer is read after the action returns, so
// the action must not free the current node. Returning from the action only moves on to the next
// emitter; it cannot end the walk.
template <class Action>
void ForEachAudioObject(const GOGameObj& owner, Action action)
{
    for (ADAudioObjectByBone* p = owner.GetFirstAudioObject(); p; p = p->pNext)
        action(*p->pAudioObj);
}

// The result can be null, and the callers below test for it before reading times or state.
const ADAudioHandle* FindHandle(AudioHandle hHandle)
{
    return gpAudio2MgrPtr->GetHandle(hHandle);
}

/// What a trigger needs of its event, read under a usage that it gives back at once.
struct TriggerInfo {
    ResourceHandle hEvent;
    u32 uiFlags;
    u32 uiCRC;
    float fMaxDistance;
    // True only when the event has the silent marker and no samples: the marker with 3 samples
    // gives false. StartTrigger turns it into kADTrigger_DoNotPost.
    bool bSilent;
};

// Decides whether an event may be triggered and copies what the later steps need. It fails for an
// event that cannot be held, one that lacks sample data it needs, and one flagged as cutscene. The
// last two failures still write to out, so the return value, not the content of out, is what
// counts.
bool PrepareTrigger(ResourceHandle hEvent, TriggerInfo& out)
{
    const RZHeld<RZAudioEvent> event(hEvent);
    if (!event)
        return false;
    const bool bLoaded = event->IsResLoaded(true);
    out = {hEvent, event->muiEventFlags, event->GetCRC(), event->mfMaxDistance,
           (event->muiEventFlags & kRZAudioEvent_SilentMarker) && event->muiNbSamples == 0};
    // An event that is not loaded still passes if it needs no sample data.
    if (!bLoaded && event->NeedSampleData())
        return false;
    return !(out.uiFlags & kRZAudioEvent_Cutscene);
}

// Last step of all three trigger methods. The handle is reserved before the call is submitted,
// because the record is addressed by that handle and the caller gets it back at once. pObject must
// not be null.
AudioHandle StartTrigger(ADAudioObject* pObject, const TriggerInfo& event, GameObjHandle hNotify,
                         ADTriggerFlags_e uiTriggerFlags)
{
    const AudioHandle hHandle =
        gpAudio2MgrPtr->GetNewAudioHandle(pObject, event.hEvent, event.fMaxDistance, hNotify);
    // Without a handle there is nothing to address the call to, so no record is submitted.
    if (hHandle == kAudioHandleInvalid)
        return kAudioHandleInvalid;
    auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_TriggerEvent, hHandle);
    // The caller's trigger flags are kept whole and the do-not-post flag is added for a silent
    // event. Such an event therefore still gets a handle and a submitted call.
    pCall->parameters.triggerEvent = {
        pObject->GetHandle(), RZAudioEventFlags_e(event.uiFlags), event.hEvent, event.uiCRC,
        uiTriggerFlags | (event.bSilent ? kADTrigger_DoNotPost : kADTrigger_None)};
    gpAudio2MgrPtr->SubmitAPICall(pCall);
    return hHandle;
}

// Both 0 and kGameObjHandleInvalid mean that no object to notify was named, and give hDefault. Any
// other handle is resolved with pParams.
GameObjHandle NotifiedOf(GameObjHandle hNotify, GetObjParams* pParams, GameObjHandle hDefault)
{
    if (hNotify == 0 || hNotify == kGameObjHandleInvalid)
        return hDefault;
    return GLAPIGameObj::GetGameObj(hNotify, pParams);
}

// Creates an emitter for a switch that found none to act on. It is registered before the caller
// queues anything on its handle.
ADAudioObject* MakeEmitter(GOGameObj& owner, BoneID uiBone, bool b3D)
{
    ADAudioObject* pObject =
        gpAudio2MgrPtr->CreateAudioObjectForGameObjOwner(&owner, uiBone, b3D, true);
    pObject->Register();
    return pObject;
}

// Records the switch on the game object itself, besides the calls queued for its emitters. A
// switch aimed at one bone is not recorded.
void RecordSwitchForAllBones(GOGameObj& owner, BoneID uiBone, u32 uiSwitchCRC, u32 uiSwitchValue)
{
    // The type test has to come before the static_cast, which does no check of its own.
    if (uiBone == kBoneIDNone && owner.mGameObjType == kGameObjectType_3dObj)
        static_cast<GO3dObjBC&>(owner).SetSwitchForAllBones({uiSwitchCRC, uiSwitchValue});
}

// The environment handle serves twice: it finds the package, then gives the index of the
// environment within it. The result is null without a package, and callers must test it.
ADOcclusionMap* FindOcclusionMap(EnvironmentHandle hEnv)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetAudioOcclusionMap(EnvironmentHandleGetIdx(hEnv)) : nullptr;
}

} // namespace

void GLAPIAudio2::InitAPI()
{
    // The entry list is itself a macro that receives two macros, one for binding entries and one
    // for skipping them.
    APIAudio2_ENTRIES(GL_API_BIND_ENTRY, GL_API_SKIP_ENTRY)
}

// Null is a constant initialiser, set before any constructor runs, so it cannot overwrite
// something stored during the construction of sAPIAudio2.
const APIAudio2* gpAPIAudio2 = nullptr;
static GLAPIAudio2 sAPIAudio2(gpAPIAudio2, "APIAudio");

GameObjHandle GLAPIAudio2::GetGameObj(AudioHandle hHandle)
{
    return gpAudio2MgrPtr->GetGameObjOwnerForAudioHandle(hHandle);
}

void GLAPIAudio2::SetGameState(u32 uiStateCRC, u32 uiStateValue)
{
    // A state belongs to no handle or object, so the invalid handle fills the target slot.
    auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_SetState, kAudioHandleInvalid);
    pCall->parameters.setState = {uiStateCRC, uiStateValue};
    gpAudio2MgrPtr->SubmitAPICall(pCall);
}

void GLAPIAudio2::SetListener(u32 uiListenerIndex, GameObjHandle hObj, GetObjParams* pParams)
{
    // Resolving first and converting back to a handle lets pParams choose the object. The manager
    // is called directly, so this takes no place in the order of submitted calls.
    gpAudio2MgrPtr->SetListener(uiListenerIndex, GLAPIGetHandle(GLAPIResolveObj(hObj, pParams)));
}

void GLAPIAudio2::StopHandle(ADAPIStopHandleType eType, AudioHandle hHandle, float fChangeDuration,
                             ADAPICurveInterpolation eCurve)
{
    if (hHandle == kAudioHandleInvalid)
        return;
    // Every type other than kADAPIStopHandleType_Stop is sent as a break.
    QueueAction(eType == kADAPIStopHandleType_Stop ? kAPIAudioCallType_StopHandle
                                                   : kAPIAudioCallType_BreakHandle,
                hHandle, fChangeDuration, eCurve);
}

// Submits one record per emitter, not per playing handle: two owners with three emitters each give
// six records. An owner without emitters gives none.
void GLAPIAudio2::StopHandlesOnOwner(ADAPIStopHandleType eType, GameObjHandle hOwner,
                                     GetObjParams* pParams, float fChangeDuration,
                                     ADAPICurveInterpolation eCurve)
{
    if (hOwner == kGameObjHandleInvalid)
        return;
    const APIAudioCallType_e eCall = eType == kADAPIStopHandleType_Stop
                                         ? kAPIAudioCallType_StopHandlesOnOwner
                                         : kAPIAudioCallType_BreakHandlesOnOwner;
    GLAPIForEachObj(hOwner, pParams, [&](GOGameObj& owner) {
        ForEachAudioObject(owner, [&](ADAudioObject& object) {
            QueueAction(eCall, object.GetHandle(), fChangeDuration, eCurve);
        });
    });
}

void GLAPIAudio2::StopAllSounds()
{
    // The call has no single target, hence the invalid handle, and a zero fade with the constant
    // curve makes the stop immediate.
    QueueAction(kAPIAudioCallType_StopAllSounds, kAudioHandleInvalid, 0.0f,
                kADAPICurveInterpolation_Constant);
}

void GLAPIAudio2::PauseHandle(bool bPause, AudioHandle hHandle, float fChangeDuration,
                              ADAPICurveInterpolation eCurve)
{
    if (hHandle == kAudioHandleInvalid)
        return;
    // The direction is carried by the call type alone; fade and curve are treated alike for
    // pausing and resuming.
    QueueAction(bPause ? kAPIAudioCallType_PauseHandle : kAPIAudioCallType_UnPauseHandle, hHandle,
                fChangeDuration, eCurve);
}

void GLAPIAudio2::PauseHandlesOnOwner(bool bPause, GameObjHandle hOwner, GetObjParams* pParams,
                                      float fChangeDuration, ADAPICurveInterpolation eCurve)
{
    const APIAudioCallType_e eCall =
        bPause ? kAPIAudioCallType_PauseHandlesOnOwner : kAPIAudioCallType_UnPauseHandlesOnOwner;
    // The fade starts from the same values for every emitter, since QueueAction normalises its own
    // copies.
    GLAPIForEachObj(hOwner, pParams, [&](GOGameObj& owner) {
        ForEachAudioObject(owner, [&](ADAudioObject& object) {
            QueueAction(eCall, object.GetHandle(), fChangeDuration, eCurve);
        });
    });
}

// Gives 0 for an unknown handle, as do the two time queries below. Use IsHandleActive to tell that
// from a sound that has just begun.
float GLAPIAudio2::GetCurrentSoundDuration(AudioHandle hHandle)
{
    const ADAudioHandle* pHandle = FindHandle(hHandle);
    return pHandle ? pHandle->GetCurSoundDuration() : 0.0f;
}

float GLAPIAudio2::GetCurrentSoundTime(AudioHandle hHandle)
{
    const ADAudioHandle* pHandle = FindHandle(hHandle);
    return pHandle ? pHandle->GetCurSoundTime() : 0.0f;
}

float GLAPIAudio2::GetCumulHandleTime(AudioHandle hHandle)
{
    const ADAudioHandle* pHandle = FindHandle(hHandle);
    return pHandle ? pHandle->GetCumulTime() : 0.0f;
}

// All three outputs are always written; an unknown handle sets them to 0. Each value makes its own
// handle lookup.
void GLAPIAudio2::GetHandleTimeInfos(AudioHandle hHandle, float& fCurrentSoundDuration,
                                     float& fCurrentSoundTime, float& fCumulHandleTime)
{
    fCurrentSoundDuration = GetCurrentSoundDuration(hHandle);
    fCurrentSoundTime = GetCurrentSoundTime(hHandle);
    fCumulHandleTime = GetCumulHandleTime(hHandle);
}

// 0xFFFFFFFF means that the environment has no package, so test for it before using the result as
// an index.
u32 GLAPIAudio2::AudioOcclusionMaterialFindIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage
               ? pPackage->FindAudioOcclusionMatIndexFromCRC(EnvironmentHandleGetIdx(hEnv), uiCRC)
               : 0xFFFFFFFF;
}

// A missing map, a missing material and a material without flags all give kOcclusionMatFlag_None.
ADOcclusionMatFlags_e GLAPIAudio2::AudioOcclusionMaterialGetFlags(EnvironmentHandle hEnv,
                                                                  u32 uiAudioOccMatIndex)
{
    const ADOcclusionMap* pMap = FindOcclusionMap(hEnv);
    const CMEnvSoundPrimAttrib* pMaterial = pMap ? pMap->GetMaterial(uiAudioOccMatIndex) : nullptr;
    return pMaterial ? pMaterial->uiFlags : kOcclusionMatFlag_None;
}

// The current flags are read and merged first because the setter is given the complete set: 0x1
// with 0x4 added is passed as 0x5. Without a map nothing happens.
void GLAPIAudio2::AudioOcclusionMaterialAddFlags(EnvironmentHandle hEnv, u32 uiAudioOccMatIndex,
                                                 ADOcclusionMatFlags_e uiFlagsToAdd)
{
    if (ADOcclusionMap* pMap = FindOcclusionMap(hEnv))
        pMap->AudioOcclusionMaterialSetFlags(
            uiAudioOccMatIndex,
            AudioOcclusionMaterialGetFlags(hEnv, uiAudioOccMatIndex) | uiFlagsToAdd);
}

// Clears bits by masking the current set: 0x5 with 0x4 removed is passed as 0x1. Removing a flag
// that is not set passes the same set back.
void GLAPIAudio2::AudioOcclusionMaterialRemoveFlags(EnvironmentHandle hEnv, u32 uiAudioOccMatIndex,
                                                    ADOcclusionMatFlags_e uiFlagsToRemove)
{
    if (ADOcclusionMap* pMap = FindOcclusionMap(hEnv))
        pMap->AudioOcclusionMaterialSetFlags(
            uiAudioOccMatIndex,
            AudioOcclusionMaterialGetFlags(hEnv, uiAudioOccMatIndex) & ~uiFlagsToRemove);
}

void GLAPIAudio2::SetReverbCollisionFlags(u64 uiFlags)
{
    gpAudioOcclusionMgrPtr->SetReverbCollisionFlags(uiFlags);
}

// A zone that cannot be resolved gives 0, the same answer as a zone whose priority is 0.
u32 GLAPIAudio2::GetReverbZonePriority(GameObjHandle hZone, GetObjParams* pParams)
{
    const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
    return pZone ? pZone->mZoneReverb2.uiPriority : 0;
}

// Answers for the owner, not for the one sound: the result covers all emitters of the game object
// that owns the handle. That owner handle needs no parameters to resolve, hence the null.
float GLAPIAudio2::GetMaxDistanceByHandle(AudioHandle hHandle)
{
    const GameObjHandle hOwner = gpAudio2MgrPtr->GetGameObjOwnerForAudioHandle(hHandle);
    return hOwner == kGameObjHandleInvalid ? kNoDistanceLimit
                                           : GetMaxDistanceByObject(hOwner, nullptr);
}

float GLAPIAudio2::GetMaxDistanceByObject(GameObjHandle hObj, GetObjParams* pParams)
{
    // The largest distance of its emitters, scaled once by the banks' factor.
    float fLargest = -1.0f;
    if (const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams)) {
        ForEachAudioObject(*pObj, [&](const ADAudioObject& object) {
            fLargest = std::max(fLargest, object.mfMaxDistance);
        });
    }
    // The -1 start value survives if the object is not resolved or has no emitters, and then means
    // no limit. It is excluded from scaling for that reason. Emitters at 10 and 25 with a factor
    // of 2 give 50; a single emitter at 0 gives 0, not the limit.
    return fLargest == -1.0f ? kNoDistanceLimit
                             : fLargest * gpAudio2MgrPtr->mfGlobalMaxDistanceFactor;
}

// Returns the event's own distance without the global factor that GetMaxDistanceByObject applies,
// so the two results are not directly comparable when that factor differs from 1.
float GLAPIAudio2::GetMaxDistanceByEvent(ResourceHandle hEvent)
{
    const RZAudioEvent* pEvent = RZFromHandle<RZAudioEvent>(hEvent);
    return pEvent ? pEvent->mfMaxDistance : kNoDistanceLimit;
}

u32 GLAPIAudio2::GetDestinationBusForEvent(ResourceHandle hEvent)
{
    const RZAudioEvent* pEvent = RZFromHandle<RZAudioEvent>(hEvent);
    // 0xFFFFFFFF marks an event that could not be found.
    return pEvent ? pEvent->muiBusCRC : 0xFFFFFFFF;
}

// A handle can still be known to the manager after its sound has ended, so both tests are needed.
bool GLAPIAudio2::IsHandleActive(AudioHandle hHandle)
{
    const ADAudioHandle* pHandle = FindHandle(hHandle);
    return pHandle && !pHandle->HasEnded();
}

bool GLAPIAudio2::ZoneHasReverb(GameObjHandle hZone, GetObjParams* pParams)
{
    const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
    return pZone && pZone->mZoneReverb2.uiReverbCRC != GOGameObj::kNoCRC;
}

// Sets the value on matching emitters of the owners, or submits a single call without an object
// when the owner is invalid. Owners without a matching emitter get nothing, as none is created
// here, unlike in SetObjectSwitch.
void GLAPIAudio2::SetRTPCValue(GameObjHandle hOwner, GetObjParams* pParams, u32 uiBoneIndex,
                               u32 uiRTPC, float fValue, float fChangeDuration,
                               ADAPICurveInterpolation eCurve)
{
    // 0 and 0xFFFFFFFF are both treated as no parameter.
    if (uiRTPC == 0 || uiRTPC == 0xFFFFFFFF)
        return;
    // Done once, ahead of the lambda, which captures by reference and so sends the normalised pair
    // in each record.
    NormaliseFade(fChangeDuration, eCurve);
    auto Queue = [&](AudioObjectHandle hObject) {
        auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_SetRTPCValue, hObject);
        pCall->parameters.setRTPCValue = {uiRTPC, fValue, fChangeDuration, eCurve};
        gpAudio2MgrPtr->SubmitAPICall(pCall);
    };
    if (hOwner == kGameObjHandleInvalid) {
        Queue(kAudioObjectHandleInvalid);
        return;
    }
    GLAPIForEachObj(hOwner, pParams, [&](GOGameObj& owner) {
        ForEachAudioObject(owner, [&](ADAudioObject& object) {
            // kBoneIDNone acts as a wildcard that matches every emitter.
            if (uiBoneIndex == kBoneIDNone || object.muiBoneIndex == uiBoneIndex)
                Queue(object.GetHandle());
        });
    });
}

// The first emitter that matches the bone decides the answer, with kBoneIDNone matching the first
// in the list. It returns the head of that emitter's handle list, or the invalid handle if the
// list is empty, without trying later emitters.
AudioHandle GLAPIAudio2::GetAudioHandle(GameObjHandle hObj, GetObjParams* pParams, u32 uiBoneIndex)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    if (!pObj)
        return kAudioHandleInvalid;
    for (ADAudioObjectByBone* p = pObj->GetFirstAudioObject(); p; p = p->pNext) {
        if (uiBoneIndex != kBoneIDNone && p->uiBoneIndex != uiBoneIndex)
            continue;
        const ADAudioHandle* pHandle = p->pAudioObj->mAudioHandlesList.mpHead;
        return pHandle ? pHandle->mhHandle : kAudioHandleInvalid;
    }
    return kAudioHandleInvalid;
}

// Sends the switch to every matching emitter of every owner. An owner with no match gets a new 3D
// emitter, so the switch has an object to live on.
void GLAPIAudio2::SetObjectSwitch(GameObjHandle hOwner, GetObjParams* pParams, BoneID uiBone,
                                  u32 uiSwitchCRC, u32 uiSwitchValue)
{
    if (hOwner == kGameObjHandleInvalid)
        return;
    GLAPIForEachCollectedObj(hOwner, pParams, [&](GOGameObj& owner) {
        bool bAny = false;
        ForEachAudioObject(owner, [&](ADAudioObject& object) {
            // Leaves the lambda only, so the walk goes on with the next emitter.
            if (uiBone != kBoneIDNone && object.muiBoneIndex != uiBone)
                return;
            QueueSwitch(object.GetHandle(), uiSwitchCRC, uiSwitchValue);
            // The flag is set at once, whereas the switch value travels in the submitted call.
            object.muiFlags |= kADObjFlag_HasSwitches;
            bAny = true;
        });
        // Creation waits until the walk over this owner's emitters is finished, so the list does
        // not change under the loop.
        if (!bAny) {
            ADAudioObject* pObject = MakeEmitter(owner, uiBone, true);
            QueueSwitch(pObject->GetHandle(), uiSwitchCRC, uiSwitchValue);
            pObject->muiFlags |= kADObjFlag_HasSwitches;
        }
        RecordSwitchForAllBones(owner, uiBone, uiSwitchCRC, uiSwitchValue);
    });
}

// Acts on one resolved owner instead of all that the handle stands for. Without a bone, every
// emitter of that owner still receives the switch.
void GLAPIAudio2::SetOneObjectSwitch(GameObjHandle hOwner, GetObjParams* pParams, BoneID uiBone,
                                     u32 uiSwitchCRC, u32 uiSwitchValue, bool bIs3D)
{
    GOGameObj* pOwner = GLAPIResolveObj(hOwner, pParams);
    if (!pOwner)
        return;
    // With a bone, only the emitter on that bone receives the switch.
    bool bAny = false;
    ForEachAudioObject(*pOwner, [&](ADAudioObject& object) {
        // bAny also stops further matches once a bone is given: with emitters on bones 3, 3 and 5
        // and uiBone 3, just the first receives the switch.
        if (uiBone != kBoneIDNone && (bAny || object.muiBoneIndex != uiBone))
            return;
        QueueSwitch(object.GetHandle(), uiSwitchCRC, uiSwitchValue);
        object.muiFlags |= kADObjFlag_HasSwitches;
        bAny = true;
    });
    // Without a bone no emitter is created, unlike in SetObjectSwitch. The switch is then kept
    // only by the record made below, for an owner of type kGameObjectType_3dObj.
    if (!bAny && uiBone != kBoneIDNone) {
        ADAudioObject* pObject = MakeEmitter(*pOwner, uiBone, bIs3D);
        QueueSwitch(pObject->GetHandle(), uiSwitchCRC, uiSwitchValue);
        pObject->muiFlags |= kADObjFlag_HasSwitches;
    }
    RecordSwitchForAllBones(*pOwner, uiBone, uiSwitchCRC, uiSwitchValue);
}

AudioHandle GLAPIAudio2::TriggerEvent(GameObjHandle hOwner, GetObjParams* pOwnerParams,
                                      BoneID uiBone, ResourceHandle hEvent, GameObjHandle hToNotify,
                                      GetObjParams* pToNotifyParams,
                                      ADTriggerFlags_e uiTriggerFlags)
{
    TriggerInfo event;
    // The event is checked before the owner, so a refused event leaves no emitter behind. The
    // fields of event have no values until this succeeds.
    if (!PrepareTrigger(hEvent, event))
        return kAudioHandleInvalid;
    GOGameObj* pOwner = GLAPIResolveObj(hOwner, pOwnerParams);
    if (!pOwner)
        return kAudioHandleInvalid;
    // If no object to notify is named, the owner is notified.
    const GameObjHandle hNotify = NotifiedOf(hToNotify, pToNotifyParams, pOwner->GetHandle());
    // The speaker mask sits in the upper bits of the trigger flags, and the shift brings it down
    // to bit 0 for the emitter lookup.
    ADAudioObject* pObject = gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(
        pOwner, true, uiBone, event.uiFlags & kRZAudioEvent_3D, true,
        uiTriggerFlags >> kADTrigger_SpeakerMaskShift);
    return StartTrigger(pObject, event, hNotify, uiTriggerFlags);
}

// Plays an event at a point with an emitter of its own, created for this trigger and tied to no
// game object.
AudioHandle GLAPIAudio2::TriggerEventAtPos(const BUVector3& vPos, const BUVector3& vAt,
                                           ResourceHandle hEvent, GameObjHandle hToNotify,
                                           GetObjParams* pToNotifyParams,
                                           ADTriggerFlags_e uiTriggerFlags)
{
    TriggerInfo event;
    if (!PrepareTrigger(hEvent, event))
        return kAudioHandleInvalid;
    // There is no owner to fall back on, so the handle is resolved directly instead of through
    // NotifiedOf.
    const GameObjHandle hNotify = GLAPIGameObj::GetGameObj(hToNotify, pToNotifyParams);
    ADAudioObject* pObject = [&] {
        // The objects lock covers the construction only. It is released when the lambda returns,
        // before any call is submitted.
        const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
        return new ADAudioObject(static_cast<bool>(event.uiFlags & kRZAudioEvent_3D));
    }();
    // The pending event is noted before the object's handle appears in any submitted call.
    pObject->AddPendingEvent();
    QueueSetPos(pObject->GetHandle(), vPos, vAt);
    return StartTrigger(pObject, event, hNotify, uiTriggerFlags);
}

u32 GLAPIAudio2::GetSamplesCountInEvent(ResourceHandle hEvent)
{
    const RZAudioEvent* pEvent = RZFromHandle<RZAudioEvent>(hEvent);
    return pEvent ? pEvent->muiNbSamples : 0;
}

void GLAPIAudio2::SetReverbActive(bool bActive)
{
    // Requests from other threads are dropped silently, not deferred.
    if (GEEngineMgr::IsOnMainThread())
        gpAudio2MgrPtr->SetReverbActive(bActive);
}

void GLAPIAudio2::Set2DListenerIndex(u32 uiListenerIndex)
{
    gpAudio2MgrPtr->Set2DListenerIndex(uiListenerIndex);
}

u32* GLAPIAudio2::GetAudioSamplesListFromState(u32 uiStateCRC, u32& uiCount)
{
    // The logic only reads the list.
    return const_cast<u32*>(gpAudioBankMgrPtr->GetAudioSamplesListFromState(uiStateCRC, uiCount));
}

void GLAPIAudio2::SetMaxConcurrentStreams(u32 uiCount)
{
    gpAudio2MgrPtr->SetMaxConcurrentStreams(uiCount);
}

void GLAPIAudio2::SetVolumeThreshold(float fDecibels)
{
    ADKit::SetVolumeThreshold(fDecibels);
}

void GLAPIAudio2::AudioOverrideBackgroundMusic() {}

void GLAPIAudio2::AudioRestoreBackgroundMusic() {}

void GLAPIAudio2::SetOutputToSecondaryAudio(GameObjHandle, GetObjParams*, bool) {}

// Like TriggerEventAtPos, but the emitter comes from the owner, without a bone, and an owner that
// cannot be resolved cancels the trigger.
AudioHandle GLAPIAudio2::TriggerEventAtPosWithOwner(const BUVector3& vPos, const BUVector3& vAt,
                                                    GameObjHandle hOwner,
                                                    GetObjParams* pOwnerParams,
                                                    ResourceHandle hEvent, GameObjHandle hToNotify,
                                                    GetObjParams* pToNotifyParams,
                                                    ADTriggerFlags_e uiTriggerFlags)
{
    TriggerInfo event;
    if (!PrepareTrigger(hEvent, event))
        return kAudioHandleInvalid;
    GOGameObj* pOwner = GLAPIResolveObj(hOwner, pOwnerParams);
    if (!pOwner)
        return kAudioHandleInvalid;
    const GameObjHandle hNotify = NotifiedOf(hToNotify, pToNotifyParams, pOwner->GetHandle());
    ADAudioObject* pObject = gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(
        pOwner, true, kBoneIDNone, event.uiFlags & kRZAudioEvent_3D, false,
        uiTriggerFlags >> kADTrigger_SpeakerMaskShift);
    // The emitter was looked up by owner, so the explicit position has to be submitted separately,
    // and before the trigger.
    QueueSetPos(pObject->GetHandle(), vPos, vAt);
    return StartTrigger(pObject, event, hNotify, uiTriggerFlags);
}

void GLAPIAudio2::SetListenerMirrored(u32 uiListenerIndex, bool bMirrored)
{
    gpAudio2MgrPtr->SetListenerMirrored(uiListenerIndex, bMirrored);
}

bool GLAPIAudio2::GetListenerMirrored(u32 uiListenerIndex)
{
    return gpAudio2MgrPtr->GetListenerMirrored(uiListenerIndex);
}

void GLAPIAudio2::SetListener3DAttenuation(u32 uiListenerIndex, float fDecibels)
{
    gpAudio2MgrPtr->SetListener3DAttenuation(uiListenerIndex, fDecibels);
}

float GLAPIAudio2::GetListener3DAttenuation(u32 uiListenerIndex)
{
    return gpAudio2MgrPtr->GetListener3DAttenuation(uiListenerIndex);
}
