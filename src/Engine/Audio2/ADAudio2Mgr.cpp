/*
 * Drives the sound kit from the main thread and keeps the tables that turn audio handles into
 * emitters and playing sounds. Update fixes the order of a frame: queued calls and file work
 * first, then listeners, emitters, queued markers, the mix, and last the retirement of idle
 * emitters. An emitter is freed in two steps, killed at the end of one update and deleted by the
 * next. A background thread asks the kit for audible radii, and the main thread collects them by
 * handle. Separate locks guard the emitter list, the marker queue, the radius list and the
 * streaming device.
 */
#include "Engine/Audio2/ADAudio2Mgr.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Audio2/ADOcclusionMap.h"
#include "Engine/Audio2/ADWwiseFileHandle.h"
#include "Engine/Audio2/ADWwiseFileTask.h"
#include "Engine/Audio2/APIAudio2Parameters.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSInterrupt.h"
#include "Platform/OS/OSThread.h"
#include "Platform/Sound/AKSoundEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u32 kInitialStreams = 6;
// Stands in for a radius of 0, which the kit's answer uses for no limit. Its square, 1e36, still
// fits in a float.
constexpr float kNoRadiusLimit = 1e18f;

} // namespace

// The radius thread.

u32 ADGetRadiusThread::MainThreadEntryFn()
{
    // The stop flag is read once per pass, so a stop request can wait for the rest of the
    // one-second sleep below.
    while (!mbStop) {
        BUArray<ADKit::ObjectRadius> radii(0, 64);
        if (ADKit::GetMaxRadius(radii)) {
            // The new list is built without the lock, which is then held just for the move, so the
            // main thread hardly waits. A list that nobody has taken yet is replaced, not added
            // to.
            BUArray<GameObjDst> list(radii.GetCount(), 8);
            for (const ADKit::ObjectRadius& radius : radii)
                list.Append({radius.id, radius.fRadius == 0.0f ? kNoRadiusLimit : radius.fRadius});
            const BUScopedLock lock(mCSObjList);
            mObjList = std::move(list);
        }
        OSSleepMilliseconds(1000);
    }
    const BUScopedLock lock(mCSObjList);
    mObjList.Destroy();
    return 0;
}

BUArray<ADGetRadiusThread::GameObjDst> ADGetRadiusThread::TakeList()
{
    // The returned array is built before the lock is released, so the thread cannot store a new
    // list halfway through the move.
    const BUScopedLock lock(mCSObjList);
    return std::move(mObjList);
}

// Life.

ADAudio2Mgr::ADAudio2Mgr()
{
    for (AD2Listener& listener : mListeners)
        listener.Reset();
}

// Terminate is not called from here: ending the radius thread and the kit is a separate step for
// the owner.
ADAudio2Mgr::~ADAudio2Mgr() = default;

void ADAudio2Mgr::StaticInitPools()
{
    ADWwiseStreamingFileHandle::StaticInit();
    ADWwiseInMemoryFileHandle::StaticInit();
    ADWwiseIndirectStreamFileHandle::StaticInit();
    ADWwiseFileTask::StaticInit();
    APIAudio2Parameters::StaticInit();
    ADAudioObject::StaticInit();
    ADAudioHandle::StaticInit();
    ADAudioBankMgr::StaticInit();
    ADAudioObjectByBone::StaticInit();
}

bool ADAudio2Mgr::Init()
{
    if (mbInited)
        return true;
    // Set before the steps that can fail, so that Terminate still does its work after a failed
    // start.
    mbInited = true;
    ADOcclusionMap::StaticInit();
    if (!mGetRadiusThread.Create(17, 16384 + BUThreadBC::msuiThreadExtraStackSize,
                                 "Audio MaxRadius Update"))
        return BUFail("the range thread could not be started");
    return InitWwise() ||
           BUFail("the sound kit does not start: %s", AK::SoundEngine::GetLastError());
}

bool ADAudio2Mgr::InitWwise()
{
    // Recorded so that a later SetMaxConcurrentStreams(6) sees no change and leaves the device
    // alone.
    muiNbMaxConcurrentStreams = kInitialStreams;
    return ADKit::Init(mAudioFileReader, kInitialStreams);
}

bool ADAudio2Mgr::InitStreamingDevice(u32 uiNbStreams)
{
    muiNbMaxConcurrentStreams = uiNbStreams;
    return ADKit::InitStreamingDevice(mAudioFileReader, uiNbStreams);
}

void ADAudio2Mgr::Terminate()
{
    if (!mbInited)
        return;
    mbInited = false;
    // The radius thread calls into the kit, so it must be stopped and joined before the kit is
    // shut down. The join can last about a second, since the thread sleeps between its passes.
    if (!mGetRadiusThread.mbJoined) {
        mGetRadiusThread.StopThread();
        mGetRadiusThread.JoinThread();
    }
    ADKit::Term(mAudioFileReader);
}

void ADAudio2Mgr::KillAllSounds()
{
    if (!mbInited)
        return;
    ADKit::StopAll(kAudioObjectHandleInvalid);
    // The emitters themselves stay alive here. Without pending events or the switches flag they
    // can become idle and expire, and PostUpdateObjects then retires them in the usual way.
    for (ADAudioObject* pObject : mAudioObjectsList) {
        pObject->CancelPendingEvents();
        pObject->ResetHasSwitches();
    }
}

// A reduced frame for shutting down, with no time passing for the emitters. Once the engine is
// quitting, PostUpdateObjects kills idle emitters without waiting for their time to run out, and
// the UpdateObjects of the next call deletes them, so emptying the list takes at least two calls.
void ADAudio2Mgr::UpdateEndingProcess()
{
    ProcessAudio();
    UpdateIO();
    UpdateObjects(0.0f);
    PostUpdateObjects();
}

// The frame.

void ADAudio2Mgr::Update(float fDeltaT)
{
    // Held for the whole frame, so the streaming device cannot be rebuilt by another thread while
    // the calls, file tasks and mix below use it.
    const BUScopedLock streamingLock(mStreamingDeviceCritical);
    UpdateObjectsMaxDistances();
    ProcessAPICalls();
    UpdateSpeakers();
    UpdateIO();

    // The flag is decided afresh each frame: a value left by SetListener or SetListenerMirrored is
    // replaced by what the occlusion manager reports.
    if (gpAudioOcclusionMgrPtr->UpdateListeners(fDeltaT, mListeners))
        muiFlags |= kADMgrFlag_ListenersMoved;
    else
        muiFlags &= ~kADMgrFlag_ListenersMoved;
    // SetListener raises the flag but does not lower it when a listener goes, because another of
    // the four may remain. Counting them here settles it.
    const bool bHasListener = std::ranges::any_of(
        mListeners, [](const AD2Listener& l) { return l.muiGOHandle != kGameObjHandleInvalid; });
    muiFlags =
        bHasListener ? muiFlags | kADMgrFlag_HasListener : muiFlags & ~kADMgrFlag_HasListener;

    UpdateObjects(fDeltaT);
    // After the emitters have moved and before the mix takes this frame's calls, so that a
    // soundtrack's sound starts where its actor stands now and is heard from this frame on.
    gpCutsceneMgrPtr->UpdateSoundtracks(fDeltaT);
    // Lowered only now, so that the emitters and soundtracks updated above can still see that a
    // listener went away.
    muiFlags &= ~kADMgrFlag_ListenerRemoved;
    // Runs before the mix, so a marker that the mix below puts in the queue reaches its game
    // object on the next frame.
    PostQueuedMarkerEvents();
    ProcessAudio();
    gpAudioOcclusionMgrPtr->Update();
    PostUpdateObjects();
    UpdateReverbState();
    if (muiFlags & kADMgrFlag_ListenersChanged)
        UpdateListenerSpatialization();
    // These two last until the end of the frame: Update3DObjects reads the reverb flag and the
    // test just above reads the listener flag.
    muiFlags &= ~(kADMgrFlag_ListenersChanged | kADMgrFlag_ReverbStateChanged);
}

void ADAudio2Mgr::UpdateSpeakers()
{
    // The mask is read once, since references can be taken or released while this runs. Only a
    // change between no speaker and some speaker matters: masks of 0, 1, 3 and 0 on successive
    // frames activate at 1, do nothing at 3 and deactivate at the last 0.
    const int iMask = miGamepadSpeakerActiveMask;
    if (iMask != 0 && miGamepadSpeakerPrevActiveMask == 0) {
        ADKit::ActivateRemoteSpeakers();
        muiFlags |= kADMgrFlag_SpeakersActive;
    } else if (iMask == 0 && miGamepadSpeakerPrevActiveMask != 0) {
        ADKit::DeactivateRemoteSpeakers();
        muiFlags &= ~kADMgrFlag_SpeakersActive;
    }
    miGamepadSpeakerPrevActiveMask = iMask;
}

void ADAudio2Mgr::UpdateListenerSpatialization()
{
    constexpr u32 kNbChannels = 8; // The standard 7.1 layout.
    for (u32 i = 0; i < kNbListeners; ++i) {
        AD2Listener& listener = mListeners[i];
        // The manager's flag says that some listener changed; this one says which. SetListener
        // alone raises the first without the second, so such a listener is passed over.
        if (!(listener.muiFlags & kAD2ListenerFlag_AttenuationChanged))
            continue;
        float fVolumes[kNbChannels];
        std::ranges::fill(fVolumes, listener.mfAttenuationDB);
        // The same level goes to each channel: -6 dB becomes eight values of -6. At 0 dB a null
        // pointer is passed instead of eight zeros.
        ADKit::SetListenerSpatialization(i, listener.mfAttenuationDB != 0.0f ? fVolumes : nullptr);
        listener.muiFlags &= ~kAD2ListenerFlag_AttenuationChanged;
    }
}

void ADAudio2Mgr::UpdateObjectsMaxDistances()
{
    // The list is empty between two passes of the radius thread, and then nothing changes:
    // emitters keep the distance they had.
    const BUArray<ADGetRadiusThread::GameObjDst> list = mGetRadiusThread.TakeList();
    for (const ADGetRadiusThread::GameObjDst& entry : list) {
        // The entries can be a second old or more, so each is looked up by handle. An emitter that
        // has gone since then gives null and is skipped.
        ADAudioObject* pObject = mAudioObjects.GetObj(entry.id);
        if (!pObject || pObject->HasFlag(kADObjFlag_Killed))
            continue;
        // The kit still knows this emitter, so it is spared once: KeepAlive is used up by the
        // first PostUpdateObjects that finds it idle.
        pObject->muiFlags |= kADObjFlag_KeepAlive | kADObjFlag_MaxDistanceKnown;
        pObject->mfMaxDistance = entry.fRadius;
    }
}

void ADAudio2Mgr::UpdateObjects(float fDeltaT)
{
    Update3DObjects(fDeltaT);
    for (ADAudioObject* pObject : mAudioObjectsList) {
        // This is where emitters killed by the last PostUpdateObjects are freed. Update3DObjects
        // has already run over them by now, so it must cope with killed emitters.
        if (pObject->HasFlag(kADObjFlag_Killed))
            delete pObject;
        else
            pObject->Update(fDeltaT);
    }
}

void ADAudio2Mgr::Update3DObjects(float fDeltaT)
{
    // After this update the array can hold pointers to emitters that UpdateObjects has just
    // deleted. It must be cleared before use and not read outside this method.
    m3DOcclusionToUpdate.Clear();
    for (ADAudioObject* pObject : mAudioObjectsList) {
        // Bones move with animation as well as with their object.
        if (pObject->IsFollowOwner() && pObject->mpGameObjOwner)
            pObject->mpGameObjOwner->Update2SoundPos(false);
        // Emitters that need only orientation, or a position without occlusion, are cheap and
        // handled at once. The others are gathered so that the frame's budget can be shared out
        // below. If both flags are set, orientation wins.
        if (pObject->Is3D() && pObject->Update3DSounds(fDeltaT)) {
            if (pObject->mui3DPosCalcFlags & kADPosCalc_OrientationOnly)
                pObject->UpdateOrientation();
            else if (pObject->mui3DPosCalcFlags & kADPosCalc_NoOcclusion)
                pObject->UpdatePosNoOcclusion(fDeltaT);
            else
                m3DOcclusionToUpdate.Append(pObject);
        }
        if (muiFlags & kADMgrFlag_ReverbStateChanged)
            pObject->UpdateReverb();
    }

    const u32 uiCount = m3DOcclusionToUpdate.GetCount();
    std::span<ADAudioObject*> toUpdate(m3DOcclusionToUpdate.data(), uiCount);
    // Only the first ones are updated, so ties need not keep their order.
    std::ranges::sort(toUpdate, [](const ADAudioObject* a, const ADAudioObject* b) {
        // The smallest factor comes first. The factors must not be NaN, or this is no longer the
        // strict ordering that the sort requires.
        return a->mfSortFactor < b->mfSortFactor;
    });
    // With 40 emitters queued, 25 get the full update and 15 go without it this frame; with 10,
    // all 10 get it. The minimum is needed because first() must not be asked for more than the
    // span holds.
    for (ADAudioObject* pObject : toUpdate.first(std::min(uiCount, kMaxFullUpdatesPerFrame)))
        pObject->UpdatePosAndOcclusion(fDeltaT);

    // Covers every 3D emitter, including those left out of the full update, and comes last so that
    // it works from the new positions.
    for (ADAudioObject* pObject : mAudioObjectsList) {
        if (pObject->Is3D())
            pObject->UpdateObstruction(fDeltaT);
    }
}

void ADAudio2Mgr::PostUpdateObjects()
{
    // The engine manager may not exist, which counts as not quitting.
    const bool bQuitting = gpEngineMgrPtr && gpEngineMgrPtr->mbQuit;
    for (ADAudioObject* pObject : mAudioObjectsList) {
        if (pObject->HasFlag(kADObjFlag_Killed) || !pObject->IsIdle())
            continue;
        if (pObject->HasFlag(kADObjFlag_KeepAlive)) {
            // An idle emitter with no time left and this flag set loses the flag on this pass, is
            // killed on the next, and is deleted by the object update after that.
            pObject->muiFlags &= ~kADObjFlag_KeepAlive;
            continue;
        }
        // An emitter with switches set on it does not expire, however long it is idle: it goes
        // when the flag is reset or the engine quits.
        const bool bExpired =
            pObject->mfInactiveTimeLeft <= 0.0f && !pObject->HasFlag(kADObjFlag_HasSwitches);
        if (bExpired || bQuitting)
            pObject->Kill();
    }
}

// Emitters and handles.

AudioObjectHandle ADAudio2Mgr::AddAudioObject(ADAudioObject* pObject)
{
    // The callers are expected to hold this lock already, so the critical section has to allow the
    // same thread in twice.
    const BUScopedLock lock(mAudioObjectsCriticalSection);
    AudioObjectHandle hObject = mAudioObjects.GetHandle(pObject);
    // The value 1 is never an emitter's: the kit keeps it for itself.
    if (hObject == 1) {
        // The second handle is taken while 1 is still in use, so it cannot be 1 again. Freeing 1
        // first could hand the same value straight back.
        hObject = mAudioObjects.GetHandle(pObject);
        mAudioObjects.FreeHandle(1);
    }
    // The emitter joins the list even when the table is full, so it is still updated and freed
    // without a valid handle.
    mAudioObjectsList.PushFront(pObject);
    return hObject == 0 ? kAudioObjectHandleInvalid : hObject;
}

void ADAudio2Mgr::RemoveAudioObject(ADAudioObject* pObject)
{
    const BUScopedLock lock(mAudioObjectsCriticalSection);
    mAudioObjectsList.Remove(pObject);
    mAudioObjects.FreeHandle(pObject->mHandle);
}

ADAudioObject* ADAudio2Mgr::CreateAudioObjectForGameObjOwner(GOGameObj* pOwner, BoneID uiBone,
                                                             bool b3D, bool bFollowOwner)
{
    const BUScopedLock lock(mAudioObjectsCriticalSection);
    // Unlike GetAudioObjectForGameObjOwner, this makes a new emitter each time, counts no pending
    // event and applies none of the owner's switches.
    return new ADAudioObject(pOwner, uiBone, b3D, bFollowOwner);
}

AudioHandle ADAudio2Mgr::GetNewAudioHandle(ADAudioObject* pObject, ResourceHandle hEvent,
                                           float fMaxDistance, GameObjHandle hNotify,
                                           ADAudioInput* pInput)
{
    // A killed emitter is freed by the next object update, and its sounds with it.
    if (!pObject || pObject->HasFlag(kADObjFlag_Killed))
        return kAudioHandleInvalid;
    // Without an event, or with a full table, there is no handle: the record is undone and the
    // event that the caller counted is no longer pending, or the emitter would never be idle.
    auto* pHandle = new ADAudioHandle(pObject, fMaxDistance, hNotify, pInput);
    // No slot is taken unless the event could be set up, so a failed Init and a full table both
    // end as 0 and share the clean-up below.
    const AudioHandle hHandle = pHandle->Init(hEvent) ? mAudioHandles.GetHandle(pHandle) : 0;
    if (hHandle == 0) {
        delete pHandle;
        pObject->RemovePendingEvent();
        return kAudioHandleInvalid;
    }
    pHandle->mhHandle = hHandle;
    return hHandle;
}

AudioHandle ADAudio2Mgr::GetNewAudioHandle(AudioObjectHandle hObject, ResourceHandle hEvent,
                                           float fMaxDistance, GameObjHandle hNotify,
                                           ADAudioInput* pInput)
{
    // A handle whose emitter has gone resolves to null, which the other overload answers with
    // kAudioHandleInvalid.
    return GetNewAudioHandle(mAudioObjects.GetObj(hObject), hEvent, fMaxDistance, hNotify, pInput);
}

void ADAudio2Mgr::RemoveAudioHandle(AudioHandle hHandle)
{
    // Frees the table entry only; the record itself is not deleted here.
    mAudioHandles.FreeHandle(hHandle);
}

GameObjHandle ADAudio2Mgr::GetGameObjOwnerForAudioHandle(AudioHandle hHandle) const
{
    const ADAudioHandle* pHandle = mAudioHandles.GetObj(hHandle);
    return pHandle ? pHandle->GetGameObjOwner() : kGameObjHandleInvalid;
}

float ADAudio2Mgr::GetMaxDistance(AudioObjectHandle hObject) const
{
    const ADAudioObject* pObject = mAudioObjects.GetObj(hObject);
    return pObject ? pObject->mfMaxDistance : ADAudioObject::kUnknownMaxDistance;
}

void ADAudio2Mgr::PostWwiseEvent(AudioHandle hHandle, AudioObjectHandle hObject, u32 uiEventId,
                                 RZAudioEventFlags_e uiEventFlags, ADTriggerFlags_e uiAPIFlags)
{
    ADAudioObject* pObject = mAudioObjects.GetObj(hObject);
    if (!pObject)
        return;
    // Registration with the kit is put off until the first event is posted.
    if (!pObject->HasFlag(kADObjFlag_Registered))
        pObject->Register();
    if (ADAudioHandle* pHandle = mAudioHandles.GetObj(hHandle))
        pObject->PostWwiseEvent(uiEventId, pHandle, uiEventFlags, uiAPIFlags);
    else
        // The sound has gone before it could start, but the emitter still counts it as pending:
        // without this it would never be idle, and so never freed.
        pObject->EndPendingEvent();
}

void ADAudio2Mgr::StopHandle(AudioHandle hHandle, float fFade, ADAPICurveInterpolation eCurve)
{
    // The sound is chosen by its own handle, so the emitter is left invalid. Pausing and resuming
    // work the same way.
    HandleAPIActionOnEvent(kADAction_Stop, kAudioObjectHandleInvalid, hHandle, fFade, eCurve);
}

void ADAudio2Mgr::PauseHandle(AudioHandle hHandle, float fFade, ADAPICurveInterpolation eCurve)
{
    HandleAPIActionOnEvent(kADAction_Pause, kAudioObjectHandleInvalid, hHandle, fFade, eCurve);
}

void ADAudio2Mgr::UnPauseHandle(AudioHandle hHandle, float fFade, ADAPICurveInterpolation eCurve)
{
    HandleAPIActionOnEvent(kADAction_Resume, kAudioObjectHandleInvalid, hHandle, fFade, eCurve);
}

// Listeners.

void ADAudio2Mgr::SetListener(u32 uiIndex, GameObjHandle hObj)
{
    if (uiIndex >= kNbListeners)
        return;
    AD2Listener& listener = mListeners[uiIndex];
    listener.muiGOHandle = hObj;
    // A 16-bit count that wraps from 65535 to 0, so readers should compare it for a difference and
    // not for order. Setting the same object again also counts as a change.
    ++listener.muiListenerObjectDirtyCount;
    muiFlags |= kADMgrFlag_ListenersMoved | kADMgrFlag_ListenersChanged;
    muiFlags |= hObj == kGameObjHandleInvalid ? kADMgrFlag_ListenerRemoved : kADMgrFlag_HasListener;
}

void ADAudio2Mgr::SetListenerMirrored(u32 uiIndex, bool bMirrored)
{
    if (uiIndex >= kNbListeners)
        return;
    AD2Listener& listener = mListeners[uiIndex];
    // Read before the flag changes, so that the kit is told only of a real change. The flag must
    // then be written before SetWwiseListenerPos, which reads it to pick the side.
    const bool bWas = listener.muiFlags & kAD2ListenerFlag_Mirrored;
    listener.muiFlags = bMirrored ? listener.muiFlags | kAD2ListenerFlag_Mirrored
                                  : listener.muiFlags & ~kAD2ListenerFlag_Mirrored;
    muiFlags |= kADMgrFlag_ListenersMoved | kADMgrFlag_ListenersChanged;
    // The kit hears of a listener only when it moves or turns: one that stands still must be told
    // now that its sides have changed.
    if (bWas != bMirrored && listener.muiGOHandle != kGameObjHandleInvalid)
        SetWwiseListenerPos(uiIndex, listener.mVecListenerTrans, listener.mVecListenerAt,
                            listener.mVecListenerUp);
}

bool ADAudio2Mgr::GetListenerMirrored(u32 uiIndex) const
{
    return uiIndex < kNbListeners && (mListeners[uiIndex].muiFlags & kAD2ListenerFlag_Mirrored);
}

void ADAudio2Mgr::SetListener3DAttenuation(u32 uiIndex, float fDecibels)
{
    if (uiIndex >= kNbListeners)
        return;
    // Only stored here: the next Update sends it, so of several calls in between the last one
    // counts. Both flags are needed, one to make Update look at the listeners and one to pick this
    // listener.
    mListeners[uiIndex].mfAttenuationDB = fDecibels;
    mListeners[uiIndex].muiFlags |= kAD2ListenerFlag_AttenuationChanged;
    muiFlags |= kADMgrFlag_ListenersChanged;
}

float ADAudio2Mgr::GetListener3DAttenuation(u32 uiIndex) const
{
    return uiIndex < kNbListeners ? mListeners[uiIndex].mfAttenuationDB : 0.0f;
}

void ADAudio2Mgr::SetWwiseListenerPos(u32 uiIndex, const BUVector3& vPos, const BUVector3& vAt,
                                      const BUVector3& vUp)
{
    BUAssert(uiIndex < kNbListeners); // The callers walk or check the listeners.
    // With the axes that Reset gives, up (1, 0, 0) and front (0, 0, 1), the cross product is (0,
    // -1, 0). Mirroring turns it into (0, 1, 0), which swaps left and right.
    BUVector3 vSide = vUp ^ vAt;
    if (mListeners[uiIndex].muiFlags & kAD2ListenerFlag_Mirrored)
        vSide = -vSide;
    ADKit::SetListenerPosition(uiIndex, vPos, vAt, vUp, vSide);
}

bool ADAudio2Mgr::GetDistanceFromClosestListener(const BUVector3& vPos, u32& uiListener,
                                                 float& fDistanceSqr, BUVector3& vListenerPos) const
{
    gpAudioOcclusionMgrPtr->GetDistanceFromClosestListener(mListeners, vPos, uiListener,
                                                           fDistanceSqr, vListenerPos);
    // The occlusion manager reports that there is no listener through this index value.
    return uiListener != 0xFFFFFFFF;
}

bool ADAudio2Mgr::Calculate3DPositionning(float fMaxDistance, const BUVector3& vSoundPos,
                                          float fWallFadeNodeDistance, u32& uiClosestListener,
                                          ADVisibleNodes& nodes, BUVector3& vInterpolatedPos,
                                          float& fPathVolume, float& fWallsVolume,
                                          float& fPathObsRatio,
                                          AD3DPosCalcFlags_e& uiPosCalcFlags) const
{
    return ADAudioOcclusionMgr::Calculate3DPositionning(
        mListeners, fMaxDistance, vSoundPos, fWallFadeNodeDistance, uiClosestListener, nodes,
        vInterpolatedPos, fPathVolume, fWallsVolume, fPathObsRatio, uiPosCalcFlags);
}

void ADAudio2Mgr::Set2DListenerIndex(u32 uiIndex)
{
    // The others listener entries ignore such indices; so does this one.
    if (uiIndex < kNbListeners)
        mui2DListenerIndex = uiIndex;
}

void ADAudio2Mgr::ForceResetVisibleNodesForAllAudioObjects()
{
    for (ADAudioObject* pObject : mAudioObjectsList)
        pObject->ForceResetVisibleNodes();
}

// Speakers.

void ADAudio2Mgr::GetRefGamepadSpeaker(u32 uiSpeaker)
{
    BUAssert(uiSpeaker < kNbSpeakers);
    // Keeps the count and its bit in the mask in step for anyone who interrupts.
    const OSInterruptLock interrupts;
    // Only the first reference sets the bit: for speaker 2 the mask gains 4, and a second
    // reference raises the count to 2 and leaves the mask alone.
    if (miGamepadSpeaker[uiSpeaker]++ == 0)
        miGamepadSpeakerActiveMask |= 1 << uiSpeaker;
}

void ADAudio2Mgr::ReleaseRefGamepadSpeaker(u32 uiSpeaker)
{
    BUAssert(uiSpeaker < kNbSpeakers);
    const OSInterruptLock interrupts;
    // A release with no reference left is ignored, so the count cannot go below 0. The bit is
    // cleared by the release that brings it to 0.
    if (miGamepadSpeaker[uiSpeaker] > 0 && --miGamepadSpeaker[uiSpeaker] == 0)
        miGamepadSpeakerActiveMask &= ~(1 << uiSpeaker);
}

// Kit wrappers.

void ADAudio2Mgr::SetWwiseRTPCValue(AudioObjectHandle hObject, u32 uiRTPC, float fValue, long lMs,
                                    u32 uiCurve)
{
    ADKit::SetRTPCValue(uiRTPC, fValue, hObject, static_cast<int>(lMs), uiCurve);
}

void ADAudio2Mgr::SetWwiseSwitch(AudioObjectHandle hObject, u32 uiGroup, u32 uiValue)
{
    ADKit::SetSwitch(uiGroup, uiValue, hObject);
}

void ADAudio2Mgr::SetWwiseState(u32 uiGroup, u32 uiValue)
{
    ADKit::SetState(uiGroup, uiValue);
}

void ADAudio2Mgr::ExecuteWwiseActionOnEvent(u32 uiEventId, u32 uiAction, AudioObjectHandle hObject,
                                            int iMs, u32 uiCurve, u32 uiPlayingId)
{
    ADKit::ExecuteActionOnEvent(uiEventId, uiAction, hObject, iMs, uiCurve, uiPlayingId);
}

void ADAudio2Mgr::StopAllWwiseSounds(AudioObjectHandle hObject)
{
    ADKit::StopAll(hObject);
}

u32 ADAudio2Mgr::GetWwiseCurveType(ADAPICurveInterpolation eCurve)
{
    // Values up to Exp3 pass through as they are, which relies on the kit numbering its curves in
    // the same way. Anything above becomes the constant curve.
    return eCurve <= kADAPICurveInterpolation_Exp3 ? eCurve : kADAPICurveInterpolation_Constant;
}

void ADAudio2Mgr::ProcessAudio()
{
    ADKit::RenderAudio();
}

void ADAudio2Mgr::UpdateIO()
{
    mAudioFileReader.UpdatePendingFileTasks();
}

void ADAudio2Mgr::ProcessStreaming()
{
    mAudioFileReader.ProcessStreaming();
}

// Streaming.

void ADAudio2Mgr::SetMaxConcurrentStreams(u32 uiCount)
{
    // An unchanged count returns at once, as going on would cut off every streaming sound.
    if (uiCount == muiNbMaxConcurrentStreams)
        return;
    const BUScopedLock lock(mStreamingDeviceCritical);
    // The sounds must be gone before the reader is closed, or they would still be reading from a
    // device that is being replaced. InitStreamingDevice then records the new count.
    KillAndWaitStreamingSounds();
    (void)mAudioFileReader.Term();
    (void)InitStreamingDevice(uiCount);
}

// Must be called with the streaming lock held exactly once: it lets go of the lock while waiting
// and holds it again on return.
void ADAudio2Mgr::KillAndWaitStreamingSounds()
{
    for (;;) {
        bool bFound = false;
        // Each pass stops one sound and starts again from slot 0, because the table can change
        // during the wait. With streams in slots 4 and 9, slot 4 is found until it has ended, and
        // only then slot 9.
        for (u32 uiSlot = 0; uiSlot < kMaxAudioHandles && !bFound; ++uiSlot) {
            ADAudioHandle* pHandle = mAudioHandles.GetObjInSlot(uiSlot);
            // Skips sounds that have ended, have no playing id yet, or do not play from a stream.
            // None of these has to be waited for.
            if (!pHandle || pHandle->HasEnded() || pHandle->muiWwisePlayingId == 0 ||
                !pHandle->mpAudioEventRes || !pHandle->mpAudioEventRes->PlaysFromStream())
                continue;
            ADKit::ExecuteActionOnEvent(
                pHandle->muiAudioEventCRC, kADAction_Stop, pHandle->mpAudioObject->GetHandle(), 0,
                kADAPICurveInterpolation_Constant, pHandle->muiWwisePlayingId);
            ADKit::StopPlayingID(pHandle->muiWwisePlayingId, 0, kADAPICurveInterpolation_Linear);
            bFound = true;
        }
        if (!bFound)
            return;
        // The lock is released so that other threads can finish their streaming work. The kit, the
        // file tasks and the resources are advanced by hand meanwhile, since the normal frame does
        // not run during this loop.
        mStreamingDeviceCritical.Leave();
        ProcessAudio();
        UpdateIO();
        gpResourceMgrPtr->Update(0.0f);
        OSSleepMilliseconds(1);
        mStreamingDeviceCritical.Enter();
    }
}

void ADAudio2Mgr::CancelAllStreamingFromIndirectStreamCRC(u32 uiStreamCRC)
{
    mAudioFileReader.CancelIndirectStreamCRC(uiStreamCRC);
}

// Markers.

void ADAudio2Mgr::EnqueueMarkerEvent(const ADMarkerMessage& message)
{
    const BUScopedLock lock(mAudioMarkerQueueCriticalSection);
    mAudioMarkerQueue.Append(message);
}

GOGameObj* ADAudio2Mgr::ResolveReceiver(GameObjHandle hObj) const
{
    // Neither of these values names a particular object. Null makes PostQueuedMarkerEvents drop
    // the message.
    if (hObj == kGameObjHandleLastFound || hObj == kGameObjHandleInvalid)
        return nullptr;
    return gpGameObjMgrPtr->GetObj(hObj);
}

void ADAudio2Mgr::PostQueuedMarkerEvents()
{
    BUArray<ADMarkerMessage> messages;
    {
        // The queue is copied and cleared under one hold of the lock, so no marker can slip in
        // between and be lost. Delivery happens outside it, and markers added meanwhile wait for
        // the next call.
        const BUScopedLock lock(mAudioMarkerQueueCriticalSection);
        if (mAudioMarkerQueue.GetCount() == 0)
            return;
        messages.Init(mAudioMarkerQueue.GetCount(), 0);
        messages = mAudioMarkerQueue;
        mAudioMarkerQueue.Clear();
    }
    GameObjHandle hLast = kGameObjHandleInvalid;
    GOGameObj* pLast = nullptr;
    for (ADMarkerMessage& message : messages) {
        // Markers in a row for one object share a lookup: receivers A, A, B, A need three. A
        // failed lookup is not remembered, so the next marker tries again.
        if (message.hGameObject != hLast || !pLast) {
            hLast = message.hGameObject;
            pLast = ResolveReceiver(hLast);
        }
        if (pLast)
            pLast->SendMessage(kMessage_SoundMarker, &message.sMsg);
    }
}

// Kit callbacks.

void ADAudio2Mgr::AkCallbackDuration(ADAudioObject*, ADAudioHandle* pHandle, float fSeconds)
{
    if (pHandle)
        pHandle->AddSoundDuration(fSeconds);
}

void ADAudio2Mgr::AkCallbackMarker(ADAudioObject* pObject, ADAudioHandle* pHandle,
                                   const char* pszLabel)
{
    // The handle is passed on even when it is null, so the emitter must accept a marker whose
    // sound has gone.
    pObject->CallbackMarker(pHandle, pszLabel);
}

// Emitters of game objects.

ADAudioObject* ADAudio2Mgr::GetAudioObjectForGameObjOwner(GOGameObj* pOwner, bool bCreate,
                                                          BoneID uiBone, bool b3D,
                                                          bool bFollowOwner, bool bForceNew)
{
    auto Matches = [&](const ADAudioObject& object) {
        return object.muiBoneIndex == uiBone && object.Is3D() == b3D &&
               object.IsFollowOwner() == bFollowOwner;
    };
    ADAudioObject* pFound = nullptr;
    // One lock covers both the search and the creation, so two threads asking for the same emitter
    // cannot each make one.
    const BUScopedLock lock(mAudioObjectsCriticalSection);
    if (!bForceNew) {
        for (ADAudioObjectByBone* p = pOwner->GetFirstAudioObject(); p && !pFound; p = p->pNext) {
            if (Matches(*p->pAudioObj))
                pFound = p->pAudioObj;
        }
    }
    // A plain lookup counts no pending event. Together with bForceNew it finds nothing, as the
    // search was skipped.
    if (!bCreate)
        return bForceNew ? nullptr : pFound;
    if (!pFound) {
        pFound = new ADAudioObject(pOwner, uiBone, b3D, bFollowOwner);
        // The type is checked first because the cast below is not checked at run time.
        if (pOwner->mGameObjType == kGameObjectType_3dObj) {
            if (const WWiseSwitchStateInfo* pSwitch =
                    static_cast<const GO3dObjBC*>(pOwner)->GetSwitchForAllBones()) {
                auto* pCall =
                    new APIAudio2Parameters(kAPIAudioCallType_SetSwitch, pFound->GetHandle());
                pCall->parameters.setSwitch = {pSwitch->uiSwitchCRC, pSwitch->uiSwitchValue};
                SubmitAPICall(pCall);
                // Keeps the emitter from expiring while idle, so the switch set on it lasts.
                pFound->muiFlags |= kADObjFlag_HasSwitches;
            }
        }
    }
    // Counted for found and new emitters alike. The caller must go on to request a handle or post
    // the event, since those paths take the count back on failure; otherwise the emitter would
    // never be idle.
    pFound->AddPendingEvent();
    return pFound;
}

AudioHandle ADAudio2Mgr::GetFirstAudioHandleForGameObjOwner(GameObjHandle hOwner,
                                                            GetObjParams* pParams, BoneID uiBone)
{
    const GOGameObj* pOwner = gpGameObjMgrPtr->GetObj(hOwner, pParams);
    if (!pOwner)
        return kAudioHandleInvalid;
    for (ADAudioObjectByBone* p = pOwner->GetFirstAudioObject(); p; p = p->pNext) {
        // kBoneIDNone accepts any bone. An emitter that matches but has no sounds is passed over,
        // and the walk goes on to the next.
        if (uiBone != kBoneIDNone && p->uiBoneIndex != uiBone)
            continue;
        if (const ADAudioHandle* pHandle = p->pAudioObj->mAudioHandlesList.mpHead)
            return pHandle->mhHandle;
    }
    return kAudioHandleInvalid;
}
