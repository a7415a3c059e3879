/*
 * Makes cutscenes, steers them by handle and moves them frame by frame from the active list to the
 * delete list and out of memory. Changing calls first offer themselves to Queue: while Update has
 * the operation stack turned on they are recorded and report back at once, otherwise they act
 * under the lock. PostUpdate sorts out stopped cutscenes and then turns the stack off, which hands
 * each recorded node to Replay, and that calls the same public methods again. Update must
 * therefore come before PostUpdate in a frame. Questions skip the queue and go through Ask.
 */
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"

#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Resources/RZCutScene.h"

#include <cstring>

namespace {

// Gets a queued record back as a typed local. The node holds it as plain bytes, so Record must be
// a type that memcpy may copy, and the same type whose size Queue chose for that operation.
template <class Record>
Record CopyOf(const ANOperationNode& node)
{
    Record record;
    if (node.operation.pData)
        std::memcpy(&record, node.operation.pData, sizeof(Record));
    return record;
}

} // namespace

ANCutsceneMgr::ANCutsceneMgr()
{
    ANCutScene::StaticInit();
    ANCutSceneObject::StaticInit();
}

ANCutsceneMgr::~ANCutsceneMgr()
{
    Terminate();
}

void ANCutsceneMgr::Terminate()
{
    // StopAll comes first so that the active cutscenes get their stop call before they are
    // deleted. The destructor runs this too; after an earlier call it finds both lists empty
    // unless cutscenes were made since.
    StopAll();
    const BUScopedLock lock(mCS);
    while (ANCutScene* pCutscene = mCutsceneList.PopFront())
        Destroy(pCutscene);
    while (ANCutScene* pCutscene = mCutsceneListToDelete.PopFront())
        Destroy(pCutscene);
}

void ANCutsceneMgr::Destroy(ANCutScene* pCutscene)
{
    // The handle is read from the cutscene, so it has to be freed before the delete. The caller
    // must already have taken the cutscene out of its list.
    msHandles.FreeHandle(pCutscene->GetHandle());
    delete pCutscene;
}

// Returns false when the stack is not recording, and the caller must then do the work itself; true
// means recorded, and the caller must leave it at that. An operation that carries a record needs a
// case in the size switch below and a matching CopyOf in Replay; without a size the record is
// dropped and only the handle and the values are kept.
bool ANCutsceneMgr::Queue(ANOperations_e eOperation, CutsceneHandle hHandle, const void* pRecord,
                          u32 uiValue1, u32 uiValue2, float fValue)
{
    if (!mAPIStack.OperationCheck())
        return false;
    ANOperationNode node;
    node.operation = {eOperation, uiValue1, uiValue2, fValue};
    node.cutscene.hCutsceneHandle = hHandle;
    u32 uiSize = 0;
    if (pRecord) {
        // The record's own size field is the logic's word; the copy takes what the type holds.
        switch (eOperation) {
        case kANOperation_CutPlayPrepared: uiSize = sizeof(CutscenePlayPreparedParams); break;
        case kANOperation_CutStop: uiSize = sizeof(CutsceneStopParams); break;
        case kANOperation_CutSkip: uiSize = sizeof(CutsceneSkipParams); break;
        case kANOperation_CutExecuteSkipData: uiSize = sizeof(CutscenePlayParams); break;
        default: break;
        }
    }
    mAPIStack.Add(node, uiSize ? pRecord : nullptr, uiSize, nullptr, 0);
    return true;
}

// Called for each recorded node when PostUpdate turns the stack off. It is static, so it reaches
// the manager through gpCutsceneMgrPtr, which must be set by then. The values come back as Queue
// packed them: for a pause, uiValue1 is the on/off state and uiValue2 the mask.
void ANCutsceneMgr::Replay(ANOperationNode* pNode)
{
    ANCutsceneMgr& mgr = *gpCutsceneMgrPtr;
    const ANOperation& op = pNode->operation;
    const CutsceneHandle hHandle = pNode->cutscene.hCutsceneHandle;
    switch (op.uiOperation) {
    case kANOperation_CutPrepare:
    case kANOperation_CutPlay:
        // The cutscene was already made and started in Create; only its entry in the active list
        // was put off. Nothing is added if its handle no longer leads to a cutscene.
        if (ANCutScene* pCutscene = mgr.Find(hHandle)) {
            const BUScopedLock lock(mgr.mCS);
            mgr.mCutsceneList.PushBack(pCutscene);
        }
        break;
    case kANOperation_CutPlayPrepared: {
        const auto record = CopyOf<CutscenePlayPreparedParams>(*pNode);
        mgr.PlayPrepared(&record);
        break;
    }
    case kANOperation_CutPause: mgr.Pause(hHandle, op.uiValue1 != 0, op.uiValue2); break;
    case kANOperation_CutStop: mgr.Stop(CopyOf<CutsceneStopParams>(*pNode)); break;
    case kANOperation_CutSkip: {
        const auto record = CopyOf<CutsceneSkipParams>(*pNode);
        mgr.Skip(&record);
        break;
    }
    case kANOperation_CutSetSpeed: mgr.SetSpeed(hHandle, op.fValue); break;
    case kANOperation_CutPauseAll: mgr.PauseAll(op.uiValue1 != 0, op.uiValue2); break;
    case kANOperation_CutStopAll: mgr.StopAll(); break;
    case kANOperation_CutExecuteSkipData: {
        const auto record = CopyOf<CutscenePlayParams>(*pNode);
        mgr.ExecuteSkipData(&record);
        break;
    }
    default: break;
    }
}

// Making cutscenes

CutsceneHandle ANCutsceneMgr::Create(const CutscenePlayParams* pParams, bool bPlay)
{
    const BUScopedLock lock(mCS);
    if (!pParams || msHandles.GetNbFree() == 0)
        return kCutsceneHandleInvalid;
    RZCutScene* pResource = ANValidation::ValidateCutsceneResource(pParams->hResCutscene);
    if (!pResource)
        return kCutsceneHandleInvalid;
    // The lookup serves only as a check, so its reference goes back at once; the cutscene gets the
    // resource handle through pParams.
    pResource->Release();

    auto* pCutscene = new ANCutScene;
    const CutsceneHandle hHandle = msHandles.GetHandle(pCutscene);
    const bool bOk =
        bPlay ? pCutscene->Play(*pParams, hHandle) : pCutscene->Prepare(*pParams, hHandle);
    if (!bOk) {
        Destroy(pCutscene);
        return kCutsceneHandleInvalid;
    }
    // The caller gets a working handle at once even while recording. Only the list entry waits,
    // because Update or PostUpdate may be walking mCutsceneList at this moment.
    if (!Queue(bPlay ? kANOperation_CutPlay : kANOperation_CutPrepare, hHandle, nullptr))
        mCutsceneList.PushBack(pCutscene);
    return hHandle;
}

CutsceneHandle ANCutsceneMgr::Prepare(const CutscenePlayParams* pParams)
{
    return Create(pParams, false);
}

CutsceneHandle ANCutsceneMgr::Play(const CutscenePlayParams* pParams)
{
    return Create(pParams, true);
}

bool ANCutsceneMgr::ExecuteSkipData(const CutscenePlayParams* pParams)
{
    RZCutScene* pResource =
        pParams ? ANValidation::ValidateCutsceneResource(pParams->hResCutscene) : nullptr;
    if (!pResource)
        return false;
    if (Queue(kANOperation_CutExecuteSkipData, kCutsceneHandleInvalid, pParams)) {
        // The replay comes through this method again with the copied record and validates the
        // resource anew, so the reference of this pass is not kept.
        pResource->Release();
        return true;
    }
    const BUScopedLock lock(mCS);
    // A local cutscene does the work. It takes no handle from msHandles and joins no list, so the
    // limit on cutscenes does not apply and Update never sees it.
    ANCutScene cutscene;
    cutscene.ExecuteSkipData(pResource, pParams->hNotifyObj);
    return true;
}

// Steering

bool ANCutsceneMgr::PlayPrepared(const CutscenePlayPreparedParams* pParams)
{
    if (!pParams)
        return false;
    // True here says only that the call was recorded. The handle is looked up at replay, where the
    // result of the call is dropped.
    if (Queue(kANOperation_CutPlayPrepared, pParams->hCutsceneHandle, pParams))
        return true;
    const BUScopedLock lock(mCS);
    ANCutScene* pCutscene = Find(pParams->hCutsceneHandle);
    return pCutscene && pCutscene->PlayPrepared();
}

void ANCutsceneMgr::Pause(CutsceneHandle hHandle, bool bPause, u32 uiMask)
{
    if (Queue(kANOperation_CutPause, hHandle, nullptr, bPause, uiMask))
        return;
    const BUScopedLock lock(mCS);
    if (ANCutScene* pCutscene = Find(hHandle))
        pCutscene->Pause(bPause, uiMask);
}

void ANCutsceneMgr::PauseAll(bool bPause, u32 uiMask)
{
    if (Queue(kANOperation_CutPauseAll, kCutsceneHandleInvalid, nullptr, bPause, uiMask))
        return;
    const BUScopedLock lock(mCS);
    // Only active cutscenes are paused; those on the delete list are left to finish.
    for (ANCutScene* pCutscene : mCutsceneList)
        pCutscene->Pause(bPause, uiMask);
}

void ANCutsceneMgr::Stop(const CutsceneStopParams& params)
{
    if (Queue(kANOperation_CutStop, params.hCutsceneHandle, &params))
        return;
    const BUScopedLock lock(mCS);
    if (ANCutScene* pCutscene = Find(params.hCutsceneHandle))
        pCutscene->Stop(params);
}

void ANCutsceneMgr::StopAll()
{
    if (Queue(kANOperation_CutStopAll, kCutsceneHandleInvalid, nullptr))
        return;
    const BUScopedLock lock(mCS);
    // The record needs no handle, since it goes straight to each cutscene and not through Find.
    CutsceneStopParams stop;
    stop.bStopAudio = true;
    for (ANCutScene* pCutscene : mCutsceneList)
        pCutscene->Stop(stop);
}

void ANCutsceneMgr::Skip(const CutsceneSkipParams* pParams)
{
    // The null test must stay first: Queue's arguments already read the handle from pParams.
    if (!pParams || Queue(kANOperation_CutSkip, pParams->hCutsceneHandle, pParams))
        return;
    const BUScopedLock lock(mCS);
    if (ANCutScene* pCutscene = Find(pParams->hCutsceneHandle))
        pCutscene->SetSkip(*pParams);
}

void ANCutsceneMgr::SetSpeed(CutsceneHandle hHandle, float fSpeed)
{
    if (Queue(kANOperation_CutSetSpeed, hHandle, nullptr, 0, 0, fSpeed))
        return;
    const BUScopedLock lock(mCS);
    if (ANCutScene* pCutscene = Find(hHandle))
        pCutscene->mfSpeed = fSpeed;
}

// Questions

float ANCutsceneMgr::Ask(CutsceneHandle hHandle, Query eQuery)
{
    // While the objects are animated the lock may be held by the update itself: never wait then.
    if (mAPIStack.OperationCheck()) {
        // The lock was not taken on this path, so it returns without Leave. Every query then
        // answers 0, which IsPrepared reports as false.
        if (!mCS.TryEnter())
            return 0.0f;
    } else {
        mCS.Enter();
    }
    const ANCutScene* pCutscene = Find(hHandle);
    float fAnswer = 0.0f;
    switch (eQuery) {
    case Query::kTime: fAnswer = pCutscene ? pCutscene->mfCurrentTime : 0.0f; break;
    case Query::kSpeed: fAnswer = pCutscene ? pCutscene->mfSpeed : 1.0f; break;
    case Query::kPrepared:
        fAnswer = pCutscene && pCutscene->GetStatus() == kCutsceneStatus_Prepared ? 1.0f : 0.0f;
        break;
    }
    mCS.Leave();
    return fAnswer;
}

bool ANCutsceneMgr::IsPrepared(CutsceneHandle hHandle)
{
    return Ask(hHandle, Query::kPrepared) != 0.0f;
}

float ANCutsceneMgr::GetTime(CutsceneHandle hHandle)
{
    return Ask(hHandle, Query::kTime);
}

float ANCutsceneMgr::GetSpeed(CutsceneHandle hHandle)
{
    return Ask(hHandle, Query::kSpeed);
}

// The frame

void ANCutsceneMgr::Update(float fDeltaT)
{
    const BUScopedLock lock(mCS);
    // With a frame time of exactly 0 the stack stays off: calls act at once, and PostUpdate still
    // sorts the lists but replays nothing.
    mbQueueTurnedOn = false;
    if (fDeltaT == 0.0f)
        return;
    // Recording has to start before the cutscenes update, so that a call made from inside their
    // updates cannot change the lists being walked.
    mAPIStack.TurnOn(kOperationCount, kOperationDataSize);
    mbQueueTurnedOn = true;
    for (ANCutScene* pCutscene : mCutsceneList)
        pCutscene->Update(fDeltaT);
    for (ANCutScene* pCutscene : mCutsceneListToDelete) {
        if (pCutscene->GetStatus() == kCutsceneStatus_Stopping) {
            pCutscene->Update(fDeltaT);
        } else if (pCutscene->GetStatus() == kCutsceneStatus_Stopped) {
            mCutsceneListToDelete.Remove(pCutscene);
            Destroy(pCutscene);
        }
    }
}

void ANCutsceneMgr::PostUpdate()
{
    {
        const BUScopedLock lock(mCS);
        for (ANCutScene* pCutscene : mCutsceneList) {
            pCutscene->PostUpdate();
            // The flag keeps a cutscene from being put on the delete list twice. One moved here is
            // met again by the loop below in this same call, gets a second PostUpdate there and is
            // destroyed if it is still stopped.
            if (pCutscene->GetStatus() == kCutsceneStatus_Stopped &&
                !(pCutscene->muiPrivateFlags & ANCutScene::kPrivate_ToDelete)) {
                mCutsceneList.Remove(pCutscene);
                pCutscene->muiPrivateFlags |= ANCutScene::kPrivate_ToDelete;
                mCutsceneListToDelete.PushBack(pCutscene);
            }
        }
        for (ANCutScene* pCutscene : mCutsceneListToDelete) {
            pCutscene->PostUpdate();
            if (pCutscene->GetStatus() == kCutsceneStatus_Stopped) {
                mCutsceneListToDelete.Remove(pCutscene);
                Destroy(pCutscene);
            }
        }
    }
    // The lock is released before the replay, as the replayed calls take it themselves. Clearing
    // the flag in the same step keeps a second PostUpdate without an Update from replaying again.
    if (std::exchange(mbQueueTurnedOn, false))
        mAPIStack.TurnOff(&Replay);
}

void ANCutsceneMgr::UpdateSoundtracks(float fDeltaT)
{
    gpEngineMgrPtr->DisableInterrupts();
    {
        const BUScopedLock lock(mCS);
        for (ANCutScene* pCutscene : mCutsceneList)
            pCutscene->UpdateSoundtracks(fDeltaT);
        // Cutscenes waiting for deletion are updated too, so their soundtracks go on being served
        // until they are destroyed.
        for (ANCutScene* pCutscene : mCutsceneListToDelete)
            pCutscene->UpdateSoundtracks(fDeltaT);
    }
    gpEngineMgrPtr->RestoreInterrupts();
}
