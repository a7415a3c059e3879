/*
 * Runs one cutscene: it holds the resource, keeps a list of playing objects, follows the sound
 * clock and tears everything down. Prepare takes the data, PlayPrepared creates the objects once
 * the status is Prepared, and Play does both in one call. In a frame Update moves the objects to
 * the current time, then PostUpdate decides whether the cutscene has ended. A skip jumps to the
 * end and lets PostUpdate stop it. Stop destroys the objects and reports the end at once, but the
 * rest of the teardown may take further updates, during which the status is Stopping.
 */
#include "Engine/Animation/Cutscene/ANCutScene.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObj.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

/// A skip lands just past the end, so that every actor sees the clock reach it.
constexpr float kfSkipMargin = 0.001f;

// The handle for the current object is turned into a real one now, because by the time a message
// is sent another object may be current. A last-found handle or an object that does not exist
// gives the invalid handle, which means no receiver.
GameObjHandle ResolveNotify(GameObjHandle hObj)
{
    if (hObj == kGameObjHandleLastFound)
        return kGameObjHandleInvalid;
    const GOGameObj* pObj = hObj == kGameObjHandleCurrent ? GOGameObjMgr::GetCurrentGameObj()
                                                          : gpGameObjMgrPtr->GetObjEx(hObj);
    return pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

std::span<ANCutSceneSoundtrack2> Soundtracks(RZCutScene* pResource)
{
    if (!pResource)
        return {};
    auto& tracks = pResource->mSoundtrackInfos.pSoundtrackList2;
    // The stated count may exceed the list: 4 stated with 2 entries gives a span of 2.
    return tracks.Span().first(BUMin<size_t>(pResource->muiSoundtrackCount, tracks.GetCount()));
}

/// One update of one sample, outside the frame's animation pass.
void RunOneStep(GO3dObj& obj, float fStep)
{
    ANAnimationHandler* pHandler = obj.GetAnimHandler();
    if (!pHandler)
        return;
    ANUpdateInfo info;
    // The step serves as both the delta and the sample time, and the three calls must run in this
    // order to make a full update.
    info.jobFinalize.fDeltaT = info.jobFinalize.fSampleTime = fStep;
    pHandler->UpdateBegin(info);
    pHandler->Update(info);
    pHandler->UpdateEnd(info);
}

bool IsFirstChunkLoaded(const RZCutScene* pResource)
{
    // The order of the tests matters: chunk 0 is read only once the list is known to have one.
    return pResource && !pResource->mpCutSceneChunks.IsEmpty() &&
           pResource->mpCutSceneChunks[0].uiCurrentState == RZCutSceneChunk::kState_Loaded;
}

/// The record of an object in a resource whose first chunk is in memory; null if none.
const RZCutSceneObj* FirstFrameRecord(const GO3dObj* pObj, const RZCutScene* pResource)
{
    if (!pObj || !IsFirstChunkLoaded(pResource))
        return nullptr;
    for (const RZCutSceneObj& info : pResource->mpCutSceneObj) {
        // The first record with the object's handle decides. If it has no animation the answer is
        // null and the search goes no further.
        if (info.uiObjHandle == pObj->GetHandle())
            return info.pAnim ? &info : nullptr;
    }
    return nullptr;
}

} // namespace

bool ANCutScene::GetBoneFirstFramePosition(GO3dObj* pObj, RZCutScene* pResource, BoneID uiBone,
                                           BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                           BUVector3* pTrans)
{
    const RZCutSceneObj* pInfo = FirstFrameRecord(pObj, pResource);
    return pInfo &&
           GetBoneFirstFramePosition(pObj, pResource, *pInfo, uiBone, pRight, pUp, pAt, pTrans);
}

bool ANCutScene::GetBoneFirstFramePosition(GO3dObj* pObj, RZCutScene* pResource,
                                           const RZCutSceneObj& record, BoneID uiBone,
                                           BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                           BUVector3* pTrans)
{
    ANAnimationHandler* pHandler = pObj ? pObj->GetAnimHandler() : nullptr;
    // The index comes from the distance to the start of the list, so the record must be an element
    // of this resource's mpCutSceneObj, not a copy. It is passed on as a u8, and indices from
    // kRecordOfTheObject up are refused.
    const size_t uiRecord = static_cast<size_t>(&record - pResource->mpCutSceneObj.begin());
    if (!pHandler || !record.pAnim || !IsFirstChunkLoaded(pResource) ||
        uiRecord >= ANUtils::kRecordOfTheObject)
        return false;
    ANAnimBuffer* pBuffer = pHandler->BufferGetTemp();
    BUMatrix mat = BUMatrix::Identity();
    const bool bFilled = ANUtils::FillBufferWithAnim(*pHandler, *pBuffer, record.pAnim->GetHandle(),
                                                     0.0f, pResource, static_cast<u8>(uiRecord));
    // The matrix is worked out while the buffer is still held. The buffer goes back before the
    // result is tested, so that a failed fill returns it too.
    if (bFilled)
        ANUtils::ComputeObjSpaceMatrix(*pHandler, *pBuffer, uiBone, &mat);
    pHandler->BufferReleaseTemp(pBuffer);
    if (!bFilled)
        return false;
    for (auto [pOut, vRow] : {std::pair{pRight, mat.Right()},
                              {pUp, mat.Up()},
                              {pAt, mat.At()},
                              {pTrans, mat.Trans()}}) {
        // Callers pass null for the rows they do not need. On failure none of the outputs is
        // written.
        if (pOut)
            *pOut = vRow;
    }
    return true;
}

bool ANCutScene::GetFirstFrameFOV(GO3dObj* pObj, RZCutScene* pResource, float& fFOV)
{
    const RZCutSceneObj* pInfo = FirstFrameRecord(pObj, pResource);
    ANAnimationHandler* pHandler = pObj ? pObj->GetAnimHandler() : nullptr;
    if (!pInfo || !pHandler)
        return false;
    ANAnimBuffer* pBuffer = pHandler->BufferGetTemp();
    // The same sampling at time 0 as for a bone, through the overload that also takes the field of
    // view.
    const bool bFilled = ANUtils::FillBufferWithAnim(*pHandler, *pBuffer, pInfo->pAnim->GetHandle(),
                                                     0.0f, fFOV, pResource);
    pHandler->BufferReleaseTemp(pBuffer);
    return bFilled;
}

ANCutScene::~ANCutScene()
{
    // A cutscene destroyed in mid-play is stopped in the normal way first, so its receiver still
    // gets the end message.
    if (muiCutSceneStatus != kCutsceneStatus_Stopped &&
        muiCutSceneStatus != kCutsceneStatus_Stopping) {
        CutsceneStopParams stop;
        stop.bStopAudio = true;
        Stop(stop);
    }
    DestroyObjects(true);
    // A stop that had to wait for the loader is cut short: nothing may outlive the cutscene.
    if (mpResCutScene) {
        muiPrivateFlags |= kPrivate_StopAudio;
        // With kPrivate_Released set, the sound, the chunks and the held data are passed over, and
        // just FinishStop is left to do.
        if (!(muiPrivateFlags & kPrivate_Released)) {
            if (OwnsSound()) {
                for (ANCutSceneSoundtrack2& track : Soundtracks(mpResCutScene))
                    track.Stop(true);
                mpResCutScene->FreeAudioData();
            }
            UnloadAllChunk(false);
            // The exchange makes the release match the single acquire in Prepare, however the
            // teardown is reached.
            if (std::exchange(mbHoldsData, false))
                gpResourceMgrPtr->ReleaseDiscardableData(mpResCutScene, false);
        }
        FinishStop();
    }
    delete[] mpResChunkLoaded;
}

bool ANCutScene::IsLoaded() const
{
    return mpResCutScene && mpResCutScene->IsResLoaded(true) && mpResChunkLoaded;
}

// Sound belongs to the resource, which several cutscenes may share; one that has lost the
// ownership must not stop it. A resource without an owner counts as this cutscene's own.
bool ANCutScene::OwnsSound() const
{
    const ANCutScene* pOwner = mpResCutScene ? mpResCutScene->GetCutsceneOwner() : nullptr;
    return !pOwner || pOwner == this;
}

void ANCutScene::SetFlag(PrivateFlags_e uiFlag, bool bSet)
{
    muiPrivateFlags = bSet ? muiPrivateFlags | uiFlag : muiPrivateFlags & ~uiFlag;
}

float ANCutScene::GetDuration() const
{
    return mpResCutScene ? mpResCutScene->mfCutSceneDuration : 0.0f;
}

bool ANCutScene::HasChunk(u32 uiChunk) const
{
    return mpResChunkLoaded && mpResCutScene &&
           uiChunk < mpResCutScene->mpCutSceneChunks.GetCount() && mpResChunkLoaded[uiChunk];
}

// The receiver is looked up by handle at each send, so an object that has gone since Prepare is
// passed over without an error. The two handles in the data are filled in here, not by the
// callers.
void ANCutScene::SendMessage(u32 uiMessage, Cutscene_MsgData& data) const
{
    data.hCutsceneRes = mhResCutSceneHandle;
    data.hCutsceneHandle = mhHandle;
    if (const GOGameObj* pObj = gpGameObjMgrPtr->FindObj(mhNotifyObj))
        pObj->SendMessage(uiMessage, &data);
}

// Starting

bool ANCutScene::Prepare(const CutscenePlayParams& params, CutsceneHandle hHandle)
{
    // A cutscene that is already in use is left as it is; it must be fully stopped before it can
    // be prepared again.
    if (muiCutSceneStatus != kCutsceneStatus_Stopped)
        return false;
    RZResource* pResource = RZResourceMgrBC::sHandles.GetObj(params.hResCutscene);
    auto* pCutscene = pResource ? pResource->As<RZCutScene>() : nullptr;
    if (!pCutscene)
        return false;
    pCutscene->Get();
    mpResCutScene = pCutscene;

    // Streamed sound has one reader: a second cutscene on the same resource would steal it.
    const ANCutScene* pOwner = pCutscene->GetCutsceneOwner();
    if (pOwner && pOwner != this && pCutscene->muiInterleavedSoundtracksCount > 0) {
        RZSafeRelease(mpResCutScene);
        return false;
    }
    // Without interleaved tracks a second cutscene is let in and takes over the ownership, after
    // which OwnsSound is false for the first.
    pCutscene->SetCutsceneOwner(this);

    mhResCutSceneHandle = pCutscene->GetHandle();
    pCutscene->SetGameLogicSoundtracksParams(
        BUMin(params.uiSoundtracksCount, kCutsceneMaxSoundtracks), params.pSoundtracks);
    pCutscene->InitSoundtracks();
    for (ANCutSceneSoundtrack2& track : Soundtracks(pCutscene))
        track.SetCutsceneOwner(this);
    pCutscene->TriggerStaticCues();
    gpResourceMgrPtr->AcquireDiscardableData(pCutscene, kResDiscardablePriority_High, false);
    // Remembers the acquire above so that the destructor can give the data back exactly once.
    mbHoldsData = true;
    pCutscene->PreloadFirstChunk();

    mfSoundtrackTime = 0.0f;
    mhNotifyObj = ResolveNotify(params.hNotifyObj);
    muiCutSceneStatus = kCutsceneStatus_Preparing;
    // Clears what a previous run left behind; Stop keeps kPrivate_StopAudio on purpose.
    muiPrivateFlags = {};
    muiPauseMask = 0;
    muiCutsceneFlags = params.uiCutsceneFlags;
    mhHandle = hHandle;
    mfCurrentTime = mfCurrentDelta = mfAccumulatedDelta = 0.0f;
    RequestFirstChunks();
    return true;
}

bool ANCutScene::PlayPrepared()
{
    // A call at the wrong moment does more than fail: it stops the cutscene and its audio. A
    // caller that has to wait for loading must not try this before the status is Prepared.
    if (muiCutSceneStatus != kCutsceneStatus_Prepared) {
        CutsceneStopParams stop;
        stop.bStopAudio = true;
        Stop(stop);
        return false;
    }
    muiCutSceneStatus = kCutsceneStatus_Playing;
    muiPauseMask = 0;
    for (RZCutSceneObj& info : mpResCutScene->mpCutSceneObj) {
        auto* pObject = new ANCutSceneObject;
        // An object that cannot be set up is left out and the rest play on. Each new one goes to
        // the head, so the list runs in the reverse order of the records.
        if (!pObject->Init(this, &info)) {
            delete pObject;
            continue;
        }
        pObject->mpNext = std::exchange(mpFirstObject, pObject);
    }
    gpEngineMgrPtr->DisableInterrupts();
    // The status is already Playing, so the tracks get their first update as playing ones. The
    // zero delta keeps the clock still unless a track reports progress of its own.
    UpdateSoundtracks(0.0f);
    gpEngineMgrPtr->RestoreInterrupts();
    return true;
}

bool ANCutScene::Play(const CutscenePlayParams& params, CutsceneHandle hHandle)
{
    if (!Prepare(params, hHandle))
        return false;
    // Preparation gets one pass. If that does not reach Prepared or Playing, PlayPrepared stops
    // the cutscene and the result is false.
    UpdatePrepare();
    // The receiver of the message may have started it already; it keeps playing.
    return muiCutSceneStatus == kCutsceneStatus_Playing || PlayPrepared();
}

// The frame

void ANCutScene::Update(float fDeltaT)
{
    if (muiCutSceneStatus == kCutsceneStatus_Stopping) {
        mfCurrentDelta = fDeltaT;
        UpdateStopping();
        return;
    }
    if (!mpResCutScene)
        return;
    switch (muiCutSceneStatus) {
    case kCutsceneStatus_Stopped: mfCurrentDelta = fDeltaT; return;
    case kCutsceneStatus_Preparing:
        UpdatePrepare();
        // Preparing can lead straight to Playing when the receiver of its message starts the
        // cutscene; the same frame then goes on as a playing one.
        if (muiCutSceneStatus != kCutsceneStatus_Playing)
            return;
        break;
    case kCutsceneStatus_Playing:
    case kCutsceneStatus_Paused: break;
    default: return;
    }
    UpdateStreaming(fDeltaT);
    // The skip comes before the objects, so that when a fade runs out they are updated in this
    // same frame with the final time.
    UpdateSkip();
    for (ANCutSceneObject* pObject = mpFirstObject; pObject; pObject = pObject->mpNext)
        pObject->Update(mfCurrentTime);
}

void ANCutScene::PostUpdate()
{
    // This comparison relies on the order of the status values: those before Prepared have nothing
    // to finish.
    if (muiCutSceneStatus < kCutsceneStatus_Prepared)
        return;
    bool bAllStopped = true;
    for (ANCutSceneObject* pObject = mpFirstObject; pObject; pObject = pObject->mpNext) {
        pObject->PostUpdate(mfCurrentTime);
        bAllStopped = bAllStopped && pObject->GetState() == kANCutObjState_Stopped;
    }
    // With no objects bAllStopped stays true and the clock alone ends the cutscene. After Stop the
    // method must return, since the objects are gone.
    if ((bAllStopped && mfCurrentTime >= GetDuration()) ||
        muiCutSceneStatus == kCutsceneStatus_Skipped) {
        Stop(CutsceneStopParams());
        return;
    }
    if (!IsLoaded())
        return;
    // True only when waiting is set and not yet reported, so a wait sends one message however many
    // frames it lasts, as long as the reported bit stays set.
    if ((muiPrivateFlags & (kPrivate_Waiting | kPrivate_WaitReported)) == kPrivate_Waiting) {
        muiPrivateFlags |= kPrivate_WaitReported;
        CutsceneLoading_MsgData data = {{kSId_CutsceneLoading_MsgData, sizeof(data)}};
        SendMessage(kMessage_CutsceneWaitsForData, data);
    }
    MoveWindow();
    mfCurrentDelta = 0.0f;
}

void ANCutScene::UpdateSoundtracks(float fDeltaT)
{
    if (!mpResCutScene || muiCutSceneStatus == kCutsceneStatus_Stopping)
        return;
    // A negative step means that no track has reported progress. The first track that answers 0 or
    // more sets the step, but all tracks are still updated.
    float fStep = -1.0f;
    for (ANCutSceneSoundtrack2& track : Soundtracks(mpResCutScene)) {
        const float fPlayed = track.Update(mfSoundtrackTime, muiCutSceneStatus);
        if (fStep < 0.0f && fPlayed >= 0.0f)
            fStep = fPlayed;
    }
    // With no track to follow, the clock stands still, runs in unscaled time or takes the frame's
    // delta. In unscaled time a delta of 0.01 at time scale 0.5 gives 0.02.
    if (fStep < 0.0f) {
        if (muiPrivateFlags & kPrivate_HoldSoundClock)
            fStep = 0.0f;
        else if (muiCutsceneFlags & kCutsceneFlag_FollowSoundtracks)
            fStep = fDeltaT / gpEngineMgrPtr->mfTimeScale;
        else
            fStep = fDeltaT;
    }
    if (muiCutSceneStatus == kCutsceneStatus_Playing)
        mfSoundtrackTime += fStep;
}

// Control

void ANCutScene::Pause(bool bPause, u32 uiMask)
{
    const bool bControllable = muiCutSceneStatus == kCutsceneStatus_Playing ||
                               muiCutSceneStatus == kCutsceneStatus_Paused ||
                               muiCutSceneStatus == kCutsceneStatus_Skipped;
    if (!bControllable || !IsLoaded())
        return;
    // Each bit is a separate reason to pause. Paused with 1 and then 2, the cutscene stays paused
    // after 1 is lifted and resumes when 2 is.
    muiPauseMask = bPause ? muiPauseMask | uiMask : muiPauseMask & ~uiMask;
    const bool bPaused = muiPauseMask != 0;
    // Tracks and objects are told only when the overall state changes, not for every bit that
    // comes or goes.
    if (bPaused == (muiCutSceneStatus == kCutsceneStatus_Paused))
        return;
    for (ANCutSceneSoundtrack2& track : Soundtracks(mpResCutScene))
        track.Pause(bPaused, false);
    for (ANCutSceneObject* pObject = mpFirstObject; pObject; pObject = pObject->mpNext)
        pObject->Pause(bPaused);
    muiCutSceneStatus = bPaused ? kCutsceneStatus_Paused : kCutsceneStatus_Playing;
}

void ANCutScene::SetSkip(const CutsceneSkipParams& params)
{
    mfFadeTime = 0.0f;
    mfFadeDuration = params.fFadeDuration;
    // A fade of zero, a negative one or NaN skips at once; otherwise UpdateSkip counts the fade
    // down and the cutscene plays on meanwhile.
    if (!(mfFadeDuration > 0.0f))
        Skip();
}

void ANCutScene::UpdateSkip()
{
    // A zero duration means that no skip is pending.
    if (mfFadeDuration == 0.0f)
        return;
    mfFadeTime += mfCurrentDelta;
    if (mfFadeTime >= mfFadeDuration)
        Skip();
}

void ANCutScene::Skip()
{
    if (muiCutSceneStatus != kCutsceneStatus_Playing && muiCutSceneStatus != kCutsceneStatus_Paused)
        return;
    muiPrivateFlags |= kPrivate_StopAudio;
    for (ANCutSceneObject* pObject = mpFirstObject; pObject; pObject = pObject->mpNext)
        pObject->Skip(mpResCutScene);
    muiCutSceneStatus = kCutsceneStatus_Skipped;
    const float fDuration = GetDuration();
    // The delta must be taken before the clock is moved. At 4 seconds of 10 it is 6.001 and the
    // time becomes 10; in the other order just the margin would be left.
    mfCurrentDelta = fDuration - mfCurrentTime + kfSkipMargin;
    mfCurrentTime = fDuration;
    mfFadeTime = mfFadeDuration = 0.0f;
    muiPauseMask = 0;
}

void ANCutScene::DestroyObjects(bool bStopFirst)
{
    while (ANCutSceneObject* pObject = mpFirstObject) {
        // The object is unlinked before it is stopped and deleted, so the list never leads to one
        // that is being destroyed.
        mpFirstObject = pObject->mpNext;
        if (bStopFirst)
            pObject->Stop(mfCurrentTime, false);
        delete pObject;
    }
}

void ANCutScene::Stop(const CutsceneStopParams& params)
{
    if (muiCutSceneStatus == kCutsceneStatus_Stopping || !mpResCutScene)
        return;
    // Set before anything else, so that a Stop made from an object or from the receiver of the end
    // message returns at once.
    muiCutSceneStatus = kCutsceneStatus_Stopping;
    // The flag is added but not removed here: after a skip the audio is stopped even if these
    // parameters do not ask for it.
    if (params.bStopAudio)
        muiPrivateFlags |= kPrivate_StopAudio;
    DestroyObjects(true);
    UnloadAllChunk(true);
    muiPrivateFlags &= kPrivate_StopAudio;

    // The objects are already gone when the receiver hears of the end, but the resource is still
    // held. This cutscene cannot be prepared again from within the message, as it is not yet
    // Stopped.
    CutsceneEnd_MsgData data = {{{kSId_CutsceneEnd_MsgData, sizeof(data)}}, muiCutsceneFlags};
    SendMessage(kMessage_CutsceneEnd, data);
    UpdateStopping();
}

// Applies the end of a cutscene without playing it: the objects are created, started at the final
// time and skipped, with no Prepare before. The resource must not be null.
void ANCutScene::ExecuteSkipData(RZCutScene* pResource, GameObjHandle hNotify)
{
    muiCutSceneStatus = kCutsceneStatus_Skipped;
    mpResCutScene = pResource;
    mhResCutSceneHandle = pResource->GetHandle();
    mhNotifyObj = hNotify;
    // GetDuration reads mpResCutScene, which therefore has to be set first. The delta covers the
    // whole length: 10 seconds gives 10.001.
    mfCurrentTime = GetDuration();
    mfCurrentDelta = mfCurrentTime + kfSkipMargin;
    mfFadeTime = mfFadeDuration = 0.0f;
    muiPauseMask = 0;
    for (RZCutSceneObj& info : pResource->mpCutSceneObj) {
        auto* pObject = new ANCutSceneObject;
        if (!pObject->Init(this, &info)) {
            delete pObject;
            continue;
        }
        pObject->mpNext = std::exchange(mpFirstObject, pObject);
        // The step is run at once because no frame update will do it here, and only for an object
        // that both started and skipped. One that did not stays in the list to be destroyed with
        // the others.
        if (pObject->Play(mfCurrentTime) && pObject->Skip(pResource))
            RunOneStep(*pObject->GetObj(), mfCurrentDelta);
    }
}
