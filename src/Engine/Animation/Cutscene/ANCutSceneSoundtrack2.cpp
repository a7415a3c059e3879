/*
 * Plays the sounds of one cutscene track and feeds the sound kit with their streamed samples.
 * Queued events wait in a slot and a list behind it; Update starts the first one when its time
 * comes, and StartEvent registers a stream whose callbacks lead back to this track. Samples arrive
 * through LoadChunk into the ring, and the callbacks copy them out, keeping the last block in a
 * small cache. muiStreamCRC names the stream being played and miCanceledStreamCRC the one whose
 * late samples are to be dropped, so the loader and the main thread agree on a cancel. Queue an
 * event before loading its samples.
 */
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"

#include "API/APIAudio2Types.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STStreamRingBuffer.h"

#include <cstring>

namespace {

constexpr u32 kRingSlots = 40;
/// A soundtrack's event asks the kit for its media's markers with the lower two of those bits.
constexpr auto kSoundtrackEventFlags = RZAudioEventFlags_e(0x3);

} // namespace

// The reset drops pNext without freeing it, so do not call this on an entry that still links to
// others. bPending stays false until QueueNextAudioEvent sets it, and uiFileNameCRC stays kNoCRC.
void ANAudioEventInfos::Init(const CMCutSceneWwiseEventInfos& cue, const RZCutScene* pCutScene,
                             u32 uiStream, u32 uiStreamSize)
{
    *this = {};
    fPlayTime = cue.fStartTime;
    uiEventCRC = cue.uiWwiseEventCRC;
    hAudioEventRes =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AudioEvent, uiEventCRC);
    uiStreamCRC = uiStream;
    uiTotalSize = uiStreamSize;
    Init3D(cue, pCutScene);
}

void ANAudioEventInfos::Init3D(const CMCutSceneWwiseEventInfos& cue, const RZCutScene*)
{
    // The object has to be found first, because the bone is looked up on it.
    hGameObj = RZCutScene::FindObject(cue.uiGameObjCRC);
    uiBoneIndex = RZCutScene::FindBone(hGameObj, cue.uiBoneCRC);
}

ANCutSceneSoundtrack2::ANCutSceneSoundtrack2() = default;

// The sound is stopped and the stream unregistered before the ring is cleared and the cache freed,
// since the kit's callbacks read both.
ANCutSceneSoundtrack2::~ANCutSceneSoundtrack2()
{
    FreeAudioEvents();
    if (mpRingBuffer)
        mpRingBuffer->ClearAll();
    BUFree(mpCache);
}

// Without a ring LoadChunk only reads samples past, IsStreamActive is false whatever is queued,
// and an unforced Stop does nothing.
void ANCutSceneSoundtrack2::Init(u32 uiBiggestAudioChunkSize)
{
    if (uiBiggestAudioChunkSize > 0)
        mpRingBuffer.Reset(new STStreamRingBuffer(kRingSlots, uiBiggestAudioChunkSize,
                                                  kMemoryHeap_Custom, kDefaultAlignment, 0));
}

// The loader's side

void ANCutSceneSoundtrack2::QueueNextAudioEvent(const ANAudioEventInfos& event)
{
    // LoadChunk hands this total to the ring with each push, so an event's samples must come after
    // its own queueing and before that of the next streamed event.
    muiNextStreamSize = event.uiTotalSize;
    if (mpRingBuffer)
        mpRingBuffer->ResetStream();

    // Guards the list against ProcessPendingEvent, which unlinks and deletes its first node on the
    // main thread.
    const BUScopedLock lock(mCriticalPendingNextCue);
    // The slot is taken only if nothing waits behind it either. When event A has started and B is
    // still linked, a new C must go behind B, not into the free slot ahead of it.
    if (!mPendingNextAudioEventParams.bPending && !mPendingNextAudioEventParams.pNext) {
        mPendingNextAudioEventParams = event;
        mPendingNextAudioEventParams.pNext = nullptr;
        mPendingNextAudioEventParams.bPending = true;
        return;
    }
    auto* pCopy = new ANAudioEventInfos(event);
    pCopy->pNext = nullptr;
    pCopy->bPending = true;
    // Events keep their order of arrival and are not sorted by fPlayTime: one queued late with an
    // early time still waits for those before it.
    ANAudioEventInfos* pLast = &mPendingNextAudioEventParams;
    while (pLast->pNext)
        pLast = pLast->pNext;
    pLast->pNext = pCopy;
}

void ANCutSceneSoundtrack2::LoadChunk(BUStream& stream, u32 uiSize, u32 uiEventCRC, u32 uiStreamCRC,
                                      float fTime)
{
    // Unwanted samples are still read off the stream, with no destination, so that the loader does
    // not stay in front of them.
    if (miCanceledStreamCRC == uiStreamCRC || !mpRingBuffer) {
        stream.ReadNotInline(nullptr, uiSize);
        return;
    }
    mpRingBuffer->PushDataReady(stream, uiSize, uiEventCRC, fTime, uiStreamCRC, muiNextStreamSize);
    // The main thread may have cancelled the stream while its data was being pushed.
    const BUScopedLock lock(mCanceledStreamCritical);
    // CancelCurrentStream empties the ring and sets this CRC under the same lock. If it ran before
    // this point the test sees the CRC; if it runs later it removes the pushed data itself.
    if (miCanceledStreamCRC == uiStreamCRC) {
        gpAudio2MgrPtr->CancelAllStreamingFromIndirectStreamCRC(uiStreamCRC);
        mpRingBuffer->CancelStreamingByCRC(uiStreamCRC);
    }
}

// The main thread's side

float ANCutSceneSoundtrack2::Update(float fCutsceneTime, u32 uiStatus)
{
    // The manager no longer knows the handle, so the sound is over and its stream is unregistered.
    // This comes before the pause test, so a paused track is tidied up too.
    if (mhAudioHandle != kAudioHandleInvalid && !gpAudio2MgrPtr->GetHandle(mhAudioHandle))
        CancelCurrentStream(true);
    if (mbPaused)
        return 0.0f;
    // With the post-ahead of 1/60 s, an event at 2.0 s is started from a clock of about 1.983 s
    // on.
    if (uiStatus == kCutsceneStatus_Playing || uiStatus == kCutsceneStatus_Stopping)
        ProcessPendingEvent(fCutsceneTime + kfPostAhead);
    const ADAudioHandle* pHandle = gpAudio2MgrPtr->GetHandle(mhAudioHandle);
    if (!pHandle)
        return -1.0f;
    // The played time never steps back, as a negative result would tell the caller that nothing
    // plays. After 1.50, a reading of 1.53 returns 0.03; a following reading of 1.48 returns 0 and
    // keeps 1.53.
    const float fPlayed = BUMax(pHandle->GetCumulTime(), mfPrevFrameCueTime);
    return fPlayed - std::exchange(mfPrevFrameCueTime, fPlayed);
}

// Starts at most one event per call, so two events due at the same time start on successive
// updates.
void ANCutSceneSoundtrack2::ProcessPendingEvent(float fTime)
{
    ANAudioEventInfos& pending = mPendingNextAudioEventParams;
    if (!pending.bPending && pending.pNext) {
        const BUScopedLock lock(mCriticalPendingNextCue);
        ANAudioEventInfos* pFirst = pending.pNext;
        // The copy takes over the node's pNext as well, so the rest of the list stays linked once
        // the node is deleted.
        pending = *pFirst;
        delete pFirst;
    }
    if (!pending.bPending || fTime < pending.fPlayTime)
        return;
    StartEvent(pending);
    // Cleared only after StartEvent has read the slot. Were it cleared earlier, the loader's
    // thread could take the slot as free and overwrite the event in use.
    pending.bPending = false;
    mfPrevFrameCueTime = 0.0f;
}

// Leaves the handle and the CRCs as they are: StartEvent, its caller, overwrites them right
// afterwards. Unlike CancelCurrentStream, it does not mark the stream as cancelled.
void ANCutSceneSoundtrack2::EndCurrentSound()
{
    // Stopping no handle at all would stop every sound of the game.
    if (mhAudioHandle != kAudioHandleInvalid)
        gpAudio2MgrPtr->StopHandle(mhAudioHandle, 0.0f, kADAPICurveInterpolation_Constant);
    if (muiStreamCRC != ANAudioEventInfos::kNoCRC) {
        gpAudio2MgrPtr->CancelAllStreamingFromIndirectStreamCRC(muiStreamCRC);
        if (mpRingBuffer)
            mpRingBuffer->CancelStreamingByCRC(muiStreamCRC);
        EmptyCache();
        gpAudioBankMgrPtr->UnregisterIndirectStream(muiStreamCRC, muiFileNameCRC);
    }
    EmptyCache();
}

void ANCutSceneSoundtrack2::StartEvent(const ANAudioEventInfos& event)
{
    // Null when the resource is not loaded or is of another type; the distance then becomes
    // practically unlimited and no emitter is taken.
    RZResource* pResource = RZResourceMgrBC::sHandles.GetObj(event.hAudioEventRes);
    const auto* pEvent = pResource ? pResource->As<RZAudioEvent>() : nullptr;
    const float fMaxDistance = pEvent ? pEvent->mfMaxDistance : 1.0e18f;

    EndCurrentSound();
    // The members take the new event's CRCs before the cases below, because CancelCurrentStream
    // works on the members and must act on this stream, not on the one just ended.
    muiEventCRC = event.uiEventCRC;
    muiStreamCRC = event.uiStreamCRC;
    muiFileNameCRC = event.uiFileNameCRC;
    mhAudioHandle = kAudioHandleInvalid;

    if (event.uiStreamCRC == ANAudioEventInfos::kNoCRC) {
        // The logic's tracks and the static cues: nothing is streamed, and nothing sounds here.
        miCanceledStreamCRC = ANAudioEventInfos::kNoCRC;
        muiFileNameCRC = ANAudioEventInfos::kNoCRC;
        EmptyCache();
    } else if (gpAudioBankMgrPtr->GetIndirectStream(event.uiStreamCRC) ||
               gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(event.uiStreamCRC)) {
        // Another reader serves that stream already: leave it to it.
        CancelCurrentStream(false);
    } else {
        // Taking an object's emitter counts a sound as pending on it until the sound starts. An
        // event whose resource is not loaded never starts, and would keep that emitter from ever
        // being idle: it takes none, and so gets no handle.
        GOGameObj* pObj = gpGameObjMgrPtr->FindObj(event.hGameObj);
        ADAudioObject* pSoundObj =
            !pEvent ? nullptr
            : pObj  ? gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(pObj, true, event.uiBoneIndex,
                                                                    pEvent->Is3D(), true, false)
                    : new ADAudioObject(false);
        auto* pStream = new ADIndirectStreamInfos;
        // The kit gets this track as the callbacks' first argument, so the track must outlive the
        // registration. The event's CRC travels as the second argument, which the callbacks
        // ignore.
        pStream->indStreamInfos = {event.uiFileNameCRC,
                                   event.uiStreamCRC,
                                   event.uiTotalSize,
                                   this,
                                   reinterpret_cast<void*>(uintptr_t{event.uiEventCRC}),
                                   &GetIndirectStreamAudioDataCallback,
                                   &IndirectStreamIsDataReadyCallback};
        // Registered before the event is posted, so that the kit finds its reader when it starts
        // to ask for samples.
        gpAudioBankMgrPtr->RegisterIndirectStream(pStream);
        // If this same stream was cancelled earlier, LoadChunk would go on dropping its samples
        // until the mark is cleared.
        miCanceledStreamCRC = ANAudioEventInfos::kNoCRC;
        mhAudioHandle = gpAudio2MgrPtr->GetNewAudioHandle(pSoundObj, event.hAudioEventRes,
                                                          fMaxDistance, event.hGameObj);
        if (mhAudioHandle != kAudioHandleInvalid) {
            // An emitter made here was not taken through the manager, so its pending count is
            // added by hand.
            if (!pObj)
                pSoundObj->AddPendingEvent();
            gpAudio2MgrPtr->PostWwiseEvent(mhAudioHandle, pSoundObj->GetHandle(), event.uiEventCRC,
                                           kSoundtrackEventFlags, ADTriggerFlags_e{});
        } else {
            // Without a handle nothing will read the stream: this takes back the registration
            // above and makes LoadChunk drop the samples.
            CancelCurrentStream(true);
        }
    }
    // An event with nothing to stream, one served by another reader and one refused a handle all
    // end here. The object is told at once that the sound is over, so that it does not wait for
    // it.
    if (mhAudioHandle == kAudioHandleInvalid) {
        CueEnd_AudioEventEnded ended = {event.uiEventCRC, kAudioHandleInvalid, event.hGameObj};
        if (const GOGameObj* pObj = gpGameObjMgrPtr->FindObj(event.hGameObj))
            pObj->SendMessage(kMessage_SoundEnded, &ended);
    }
}

// Forgets the handle without stopping it. Pass false when the registration belongs to another
// reader, which must keep it.
void ANCutSceneSoundtrack2::CancelCurrentStream(bool bUnregister)
{
    if (bUnregister && muiStreamCRC != ANAudioEventInfos::kNoCRC)
        gpAudioBankMgrPtr->UnregisterIndirectStream(muiStreamCRC, muiFileNameCRC);
    const BUScopedLock lock(mCanceledStreamCritical);
    if (muiStreamCRC != ANAudioEventInfos::kNoCRC) {
        gpAudio2MgrPtr->CancelAllStreamingFromIndirectStreamCRC(muiStreamCRC);
        if (mpRingBuffer)
            mpRingBuffer->CancelStreamingByCRC(muiStreamCRC);
    }
    mhAudioHandle = kAudioHandleInvalid;
    // Has to precede the reset of muiStreamCRC. With no stream this stores kNoCRC and so lifts an
    // earlier cancel.
    miCanceledStreamCRC = muiStreamCRC;
    muiStreamCRC = muiFileNameCRC = ANAudioEventInfos::kNoCRC;
    EmptyCache();
}

void ANCutSceneSoundtrack2::Pause(bool bPause, bool)
{
    if (mhAudioHandle != kAudioHandleInvalid && bPause != mbPaused) {
        if (bPause)
            gpAudio2MgrPtr->PauseHandle(mhAudioHandle, 0.0f, kADAPICurveInterpolation_Constant);
        else
            gpAudio2MgrPtr->UnPauseHandle(mhAudioHandle, 0.0f, kADAPICurveInterpolation_Constant);
    }
    // Remembered even when nothing sounds: Update then starts no waiting event until the track is
    // resumed.
    mbPaused = bPause;
}

bool ANCutSceneSoundtrack2::IsStreamActive() const
{
    return mpRingBuffer &&
           (mhAudioHandle != kAudioHandleInvalid || mPendingNextAudioEventParams.bPending ||
            mPendingNextAudioEventParams.pNext);
}

// For an event that never started: its stream was not registered, so only its header data and its
// samples in the ring are dropped. The caller holds the list's lock and deletes the node.
void ANCutSceneSoundtrack2::ForgetEvent(const ANAudioEventInfos& event)
{
    if (event.uiFileNameCRC != ANAudioEventInfos::kNoCRC)
        gpAudioBankMgrPtr->UnloadExtraHeaderInfos(event.uiFileNameCRC);
    if (event.uiStreamCRC != ANAudioEventInfos::kNoCRC && mpRingBuffer)
        mpRingBuffer->CancelStreamingByCRC(event.uiStreamCRC);
}

void ANCutSceneSoundtrack2::FreeAudioEvents()
{
    {
        const BUScopedLock lock(mCriticalPendingNextCue);
        ANAudioEventInfos& pending = mPendingNextAudioEventParams;
        for (ANAudioEventInfos* pEvent = pending.pNext; pEvent;) {
            ANAudioEventInfos* pNext = pEvent->pNext;
            if (pEvent->bPending)
                ForgetEvent(*pEvent);
            delete pEvent;
            pEvent = pNext;
        }
        // The slot is a member and is only reset, not deleted. If it is not pending, its event has
        // already started, and its stream is handled below through muiStreamCRC.
        if (pending.bPending)
            ForgetEvent(pending);
        pending.pNext = nullptr;
        pending.bPending = false;
        pending.uiEventCRC = ANAudioEventInfos::kNoCRC;
    }
    if (mhAudioHandle != kAudioHandleInvalid && gpAudio2MgrPtr)
        gpAudio2MgrPtr->StopHandle(mhAudioHandle, 0.0f, kADAPICurveInterpolation_Constant);
    mhAudioHandle = kAudioHandleInvalid;
    if (muiStreamCRC != ANAudioEventInfos::kNoCRC) {
        gpAudioBankMgrPtr->UnregisterIndirectStream(muiStreamCRC, muiFileNameCRC);
        if (mpRingBuffer)
            mpRingBuffer->CancelStreamingByCRC(muiStreamCRC);
    }
    EmptyCache();
    muiStreamCRC = muiFileNameCRC = ANAudioEventInfos::kNoCRC;
    // Lifts the cancel mark, so that the same stream can be loaded again on a later play.
    miCanceledStreamCRC = ANAudioEventInfos::kNoCRC;
}

void ANCutSceneSoundtrack2::Stop(bool bForce)
{
    if (!bForce && !mpRingBuffer)
        return;
    FreeAudioEvents();
    muiStreamCRC = ANAudioEventInfos::kNoCRC;
    if (mpRingBuffer)
        mpRingBuffer->ClearAll();
    mbPaused = false;
}

// The sound kit's reader

void ANCutSceneSoundtrack2::GetIndirectStreamAudioDataCallback(void* pTrack, void*, u8* pData,
                                                               u32 uiStreamCRC, u64 uiStreamPos,
                                                               u32 uiSize)
{
    static_cast<ANCutSceneSoundtrack2*>(pTrack)->GetIndirectStreamAudioData(pData, uiStreamCRC,
                                                                            uiStreamPos, uiSize);
}

bool ANCutSceneSoundtrack2::IndirectStreamIsDataReadyCallback(void* pTrack, void*, u32 uiStreamCRC,
                                                              u64 uiStreamPos, u32 uiSize)
{
    return static_cast<ANCutSceneSoundtrack2*>(pTrack)->IndirectStreamIsDataReady(
        uiStreamCRC, uiStreamPos, uiSize);
}

void ANCutSceneSoundtrack2::GetIndirectStreamAudioData(u8* pData, u32 uiStreamCRC, u64 uiStreamPos,
                                                       u32 uiSize)
{
    // Only an exact repeat of stream, position and size is served from the cache; a part of the
    // cached block goes to the ring.
    if (muiCacheSize == uiSize && muiCacheStreamCRC == uiStreamCRC && muiCachePos == uiStreamPos) {
        std::memcpy(pData, mpCache, uiSize);
        return;
    }
    if (!mpRingBuffer)
        return;
    u32 uiRead = 0;
    while (uiRead < uiSize) {
        // The ring may return less than asked. For 1000 bytes at 5000 of which it gives 600, the
        // next turn asks for 400 at 5600.
        const u32 uiGot = mpRingBuffer->GetData(uiStreamPos + uiRead, uiSize - uiRead,
                                                pData + uiRead, uiStreamCRC);
        if (uiGot == 0)
            break;
        uiRead += uiGot;
    }
    // A block cut short is not cached, so the cache holds complete blocks only. One above
    // kMaxCachedBlock is delivered but would not fit the buffer.
    if (uiRead < uiSize || uiSize > kMaxCachedBlock)
        return;
    // Allocated with the first block and kept until the destructor; EmptyCache only sets the size
    // to 0.
    if (!mpCache) {
        const BUScopedHeap heap(kMemoryHeap_Custom);
        mpCache = static_cast<u8*>(BUAlloc(kMaxCachedBlock));
    }
    std::memcpy(mpCache, pData, uiSize);
    muiCacheStreamCRC = uiStreamCRC;
    muiCachePos = uiStreamPos;
    muiCacheSize = uiSize;
}

bool ANCutSceneSoundtrack2::IndirectStreamIsDataReady(u32 uiStreamCRC, u64 uiStreamPos, u32 uiSize)
{
    if (muiCacheSize == uiSize && muiCacheStreamCRC == uiStreamCRC && muiCachePos == uiStreamPos)
        return true;
    const bool bReady =
        mpRingBuffer && mpRingBuffer->IsDataReadyFor(uiStreamPos, uiSize, uiStreamCRC);
    // The reader came up empty, so the cutscene is told to load further ahead: each such query
    // adds 0.1 s to the margin that UpdateChunkLoad uses.
    if (!bReady && mpCutsceneOwner) {
        // A single float, written by this thread alone.
        const float fPreload = mpCutsceneOwner->mfStrmPreloadChunkDeltaT;
        if (fPreload < ANCutScene::kfMaxPreloadDeltaT)
            // Steps of a tenth add up to just under the limit: the last one stops on it.
            mpCutsceneOwner->mfStrmPreloadChunkDeltaT =
                BUMin(fPreload + kfPreloadGrowth, ANCutScene::kfMaxPreloadDeltaT);
    }
    return bReady;
}
