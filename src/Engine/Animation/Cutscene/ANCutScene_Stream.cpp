// A cutscene's clock and the window of chunks that it holds around it, and its way out.

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

namespace {

using Chunk = RZCutSceneChunk;

// A chunk that is requested but still loading does not count.
bool IsInMemory(const Chunk& chunk)
{
    return chunk.uiCurrentState == Chunk::kState_Loaded;
}

} // namespace

// Preparing

void ANCutScene::RequestFirstChunks()
{
    // The table of chunks comes with the second-stage data, which may arrive after Prepare.
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    // The array of flags also marks that this was done, so UpdatePrepare can call here on each
    // update until the table is there.
    if (mpResChunkLoaded || chunks.IsEmpty() || !mpResCutScene->IsResLoaded(true))
        return;
    mpResChunkLoaded = new u8[chunks.GetCount()]();
    muiFirstLoadedChunk = 0;
    muiLoadedChunkCount = 0;
    // While preparing, the current chunk is the last one requested, and it is the one
    // UpdatePrepare waits for.
    muiCurrentChunk = LoadChunksUpTo(0, mfStrmPreloadChunkDeltaT);
}

void ANCutScene::UpdatePrepare()
{
    if (!mpResCutScene || muiCutSceneStatus != kCutsceneStatus_Preparing)
        return;
    RequestFirstChunks();
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    if (!mpResChunkLoaded || muiCurrentChunk >= chunks.GetCount() ||
        !IsInMemory(chunks[muiCurrentChunk]))
        return;

    // Set before the message goes out, so that the test at the top keeps it from being sent twice.
    // The receiver answers through data.bPlayNow.
    muiCutSceneStatus = kCutsceneStatus_Prepared;
    CutscenePrepared_MsgData data = {{{kSId_CutscenePrepared_MsgData, sizeof(data)}}};
    SendMessage(kMessage_CutscenePrepared, data);
    if (data.bPlayNow)
        PlayPrepared();
}

// The chunk window

void ANCutScene::LoadChunk(u32 uiChunk)
{
    // The flags were made with the table of chunks, one for each, and the callers stay inside it.
    BUAssert(mpResChunkLoaded && uiChunk < mpResCutScene->mpCutSceneChunks.GetCount());
    // The flag is this cutscene's own claim on the chunk, not its load state. It pairs one
    // RequestChunk with one RemoveChunk, which matters because another cutscene may use the same
    // resource.
    if (mpResChunkLoaded[uiChunk])
        return;
    mpResCutScene->RequestChunk(uiChunk);
    mpResChunkLoaded[uiChunk] = 1;
}

void ANCutScene::UnloadChunk(u32 uiChunk)
{
    BUAssert(mpResChunkLoaded && uiChunk < mpResCutScene->mpCutSceneChunks.GetCount());
    if (!mpResChunkLoaded[uiChunk])
        return;
    mpResCutScene->RemoveChunk(uiChunk);
    mpResChunkLoaded[uiChunk] = 0;
}

// Leaves the window's start and count untouched; a caller that gives everything back has to reset
// them, as UpdateStopping does.
void ANCutScene::UnloadAllChunk(bool bAnimsOnly)
{
    if (!mpResChunkLoaded || !mpResCutScene)
        return;
    // Every chunk held, not only those of the window: the window may have passed some by.
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    for (u32 i = 0; i < chunks.GetCount(); ++i) {
        if (!bAnimsOnly || chunks[i].uiFlags & Chunk::kFlag_Animation)
            UnloadChunk(i);
    }
}

// Extends the window's end until a chunk both begins at or after fMinTime and lies past
// uiMinChunk, and returns the last chunk of the window. With chunks beginning at 0, 1, 2 and 3, a
// window of the first two, uiMinChunk 1 and fMinTime 2.5, it loads chunk 2, stops at 3 and returns
// 2. An empty window at the start also returns 0.
u32 ANCutScene::LoadChunksUpTo(u32 uiMinChunk, float fMinTime)
{
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    u32 uiChunk = muiFirstLoadedChunk + muiLoadedChunkCount;
    for (; uiChunk < chunks.GetCount(); ++uiChunk) {
        if (chunks[uiChunk].fChunkBeginTime >= fMinTime && uiChunk > uiMinChunk)
            break;
        LoadChunk(uiChunk);
        ++muiLoadedChunkCount;
    }
    return uiChunk > 0 ? uiChunk - 1 : 0;
}

// Looks one longest animation frame past the clock, so a chunk counts as reached slightly early.
// Only the local index advances; muiCurrentChunk is set by FindCurrentChunk.
u32 ANCutScene::UpdateChunkLoad(float fTime, u32 uiChunk)
{
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    const float fNext = fTime + mpResCutScene->mfHighestAnimFrameTime;
    while (uiChunk + 1 < chunks.GetCount() && chunks[uiChunk + 1].fChunkBeginTime < fNext)
        ++uiChunk;
    return LoadChunksUpTo(uiChunk, fNext + mfStrmPreloadChunkDeltaT);
}

u32 ANCutScene::FindCurrentChunk(float fTarget) const
{
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    // The comparison is strict: with chunks beginning at 0 and 1, a target of exactly 1.0 stays in
    // chunk 0 and 1.01 moves to chunk 1.
    u32 uiChunk = muiCurrentChunk;
    while (uiChunk + 1 < chunks.GetCount() && chunks[uiChunk + 1].fChunkBeginTime < fTarget)
        ++uiChunk;
    // An earlier chunk may last longer than a later one. If the chunk found is not loaded and ends
    // before the target, the nearest earlier one that still covers the target is used.
    if (chunks[uiChunk].uiCurrentState == Chunk::kState_NotLoaded &&
        chunks[uiChunk].fChunkTimeLimit < fTarget) {
        for (u32 i = uiChunk; i-- > 0;) {
            if (chunks[i].fChunkTimeLimit >= fTarget)
                return i;
        }
    }
    return uiChunk;
}

// The clock

bool ANCutScene::HoldAtLoadedData(float fTarget, float fDelta)
{
    // False leaves the clock to the caller; true means that the time and the delta have been set
    // here.
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    if (IsInMemory(chunks[muiCurrentChunk]))
        return false;
    muiPrivateFlags |= kPrivate_Waiting;
    u32 uiLoaded = muiCurrentChunk;
    while (uiLoaded > 0 && !IsInMemory(chunks[uiLoaded]))
        --uiLoaded;
    const float fLimit = chunks[uiLoaded].fChunkTimeLimit;
    if (fLimit < fTarget) {
        // The clock stops at the end of the data that has arrived; the rest is owed.
        mfAccumulatedDelta = fTarget - fLimit;
        // Taken before mfCurrentTime is overwritten. From 9.9 towards 10.2 with data up to 10.0,
        // the step is 0.1, the clock stops at 10.0 and 0.2 is owed to the next update.
        mfCurrentDelta = fLimit - mfCurrentTime;
        mfCurrentTime = fLimit;
    } else {
        mfCurrentDelta = fDelta;
        mfCurrentTime = fTarget;
    }
    return true;
}

void ANCutScene::UpdateStreaming(float fDeltaT)
{
    muiPrivateFlags &= ~kPrivate_Waiting;
    float fDelta = fDeltaT * mfSpeed;
    // Once a wait has been reported, the clock takes no new time until the arrival of the data is
    // reported below.
    if (muiCutSceneStatus == kCutsceneStatus_Paused || muiPrivateFlags & kPrivate_WaitReported)
        fDelta = 0.0f;
    else if (muiCutsceneFlags & kCutsceneFlag_FollowSoundtracks)
        fDelta = muiPrivateFlags & kPrivate_HoldSoundClock
                     ? 0.0f
                     : BUMax(0.0f, mfSoundtrackTime + fDelta - mfCurrentTime);
    // Takes the owed time and clears it. When following the sound, the step before this closes the
    // gap to it but never goes back: sound at 5.00 and a step of 0.02 give 0.03 from 4.99, and 0
    // from 5.05.
    fDelta += std::exchange(mfAccumulatedDelta, 0.0f);
    const float fTarget = mfCurrentTime + fDelta;

    // Chunks are requested for the target even if the clock then has to stop short of it;
    // otherwise the missing data might never be asked for.
    const u32 uiLast = UpdateChunkLoad(fTarget, muiCurrentChunk);
    muiCurrentChunk = FindCurrentChunk(fTarget);

    if (!(muiPrivateFlags & kPrivate_AllLoaded)) {
        if (HoldAtLoadedData(fTarget, fDelta))
            return;
        const auto& chunks = mpResCutScene->mpCutSceneChunks;
        const u32 uiFinal = chunks.GetCount() - 1;
        if (uiLast == uiFinal && IsInMemory(chunks[uiFinal])) {
            // Latched, so the message goes out once and later updates no longer hold the clock for
            // data.
            muiPrivateFlags |= kPrivate_AllLoaded;
            CutsceneLoading_MsgData data = {{kSId_CutsceneLoading_MsgData, sizeof(data)}};
            SendMessage(kMessage_CutsceneAllDataLoaded, data);
        }
    }
    // A wait was reported and this update no longer waits. This step was still taken without new
    // time; the clock runs again from the next update.
    if ((muiPrivateFlags & (kPrivate_WaitReported | kPrivate_Waiting)) == kPrivate_WaitReported) {
        muiPrivateFlags &= ~kPrivate_WaitReported;
        CutsceneLoading_MsgData data = {{kSId_CutsceneLoading_MsgData, sizeof(data)}};
        SendMessage(kMessage_CutsceneDataArrived, data);
    }
    mfCurrentDelta = fDelta;
    mfCurrentTime = fTarget;
}

void ANCutScene::MoveWindow()
{
    const auto& chunks = mpResCutScene->mpCutSceneChunks;
    const u32 uiCount = chunks.GetCount();
    if (muiCurrentChunk >= uiCount || muiFirstLoadedChunk >= uiCount)
        return;
    const auto passed = [&](u32 uiChunk) {
        return mfCurrentTime >= chunks[uiChunk].fChunkTimeLimit;
    };

    // Gives back chunks from the front, stopping at the current one or at the first whose time has
    // not passed.
    while (muiLoadedChunkCount > 0 && muiFirstLoadedChunk != muiCurrentChunk &&
           passed(muiFirstLoadedChunk)) {
        UnloadChunk(muiFirstLoadedChunk++);
        --muiLoadedChunkCount;
    }
    // A long chunk at the front can outlast those behind it. In a window of 3 to 6 at time 10,
    // with limits of 20 for chunk 3 and 8 for chunk 4, chunk 4 is given back while the window
    // still starts at 3 and counts 4.
    for (u32 i = 1; i < muiLoadedChunkCount; ++i) {
        if (muiFirstLoadedChunk + i < uiCount && passed(muiFirstLoadedChunk + i))
            UnloadChunk(muiFirstLoadedChunk + i);
    }
    if (passed(muiCurrentChunk) && muiCurrentChunk + 1 < uiCount) {
        UnloadChunk(muiCurrentChunk);
        // The window's start moves only past the chunk given back, never past one still held.
        if (muiFirstLoadedChunk == muiCurrentChunk && muiLoadedChunkCount > 0) {
            ++muiFirstLoadedChunk;
            --muiLoadedChunkCount;
        }
        ++muiCurrentChunk;
        if (muiCurrentChunk + 1 < uiCount) {
            LoadChunk(muiCurrentChunk + 1);
            // Grows the window to include the chunk just requested: with start 4, count 2 and
            // current chunk 5, chunk 6 lies outside, so the count becomes 5 + 2 - 4 = 3.
            if (muiCurrentChunk + 1 >= muiFirstLoadedChunk + muiLoadedChunkCount)
                muiLoadedChunkCount = muiCurrentChunk + 2 - muiFirstLoadedChunk;
        }
    }
}

// Stopping

bool ANCutScene::UpdateStoppingAudio()
{
    // A chunk being read can still bring samples to the tracks, so none of them is stopped before
    // loading has settled.
    for (const Chunk& chunk : mpResCutScene->mpCutSceneChunks) {
        if (chunk.uiCurrentState == Chunk::kState_Loading)
            return false;
    }
    // The sound of a resource that another cutscene plays is that one's: the skip data of a
    // scene that is playing, or a second scene on the same resource, leaves it alone.
    if (!OwnsSound()) {
        muiPrivateFlags &= ~kPrivate_StopAudio;
        return true;
    }
    const std::span<ANCutSceneSoundtrack2> tracks = {
        mpResCutScene->mSoundtrackInfos.pSoundtrackList2.data(),
        BUMin<size_t>(mpResCutScene->muiSoundtrackCount,
                      mpResCutScene->mSoundtrackInfos.pSoundtrackList2.GetCount())};
    // Unless an immediate stop was asked for, the tracks may play out what they hold, and this
    // returns false until none is active.
    if (!(muiPrivateFlags & kPrivate_StopAudio) && !tracks.empty()) {
        bool bActive = false;
        bool bStepTaken = false;
        for (ANCutSceneSoundtrack2& track : tracks) {
            if (!track.IsStreamActive())
                continue;
            // A paused track never plays out, and one that plays nothing would wait for events
            // that its clock, which only played sound moves, can never reach.
            const float fPlayed =
                track.IsPaused() ? -1.0f : track.Update(mfSoundtrackTime, muiCutSceneStatus);
            if (fPlayed < 0.0f) {
                track.Stop(true);
                continue;
            }
            bActive = true;
            // Only the first track that advanced moves the sound clock. Two tracks that each
            // played 0.016 s together add 0.016, not 0.032.
            if (!bStepTaken && fPlayed > 0.0f) {
                mfSoundtrackTime += fPlayed;
                bStepTaken = true;
            }
        }
        if (bActive) {
            // The rest of the sound comes with the chunks, so streaming goes on while the tracks
            // play out.
            if (mpResChunkLoaded && muiCurrentChunk < mpResCutScene->mpCutSceneChunks.GetCount())
                UpdateStreaming(gpEngineMgrPtr->mEngineTimer.mfDelta);
            return false;
        }
    }
    for (ANCutSceneSoundtrack2& track : tracks)
        track.Stop(muiPrivateFlags & kPrivate_StopAudio);
    muiPrivateFlags &= ~kPrivate_StopAudio;
    return true;
}

// Works over several updates: first the sound ends and the data is given back, then it waits for
// the chunks to leave memory, and only then finishes.
void ANCutScene::UpdateStopping()
{
    if (muiPrivateFlags & kPrivate_StopDone)
        return;
    if (!(muiPrivateFlags & kPrivate_Released)) {
        if (!UpdateStoppingAudio())
            return;
        UnloadAllChunk(false);
        // Drops the extra margin that starved sound reads had added.
        mfStrmPreloadChunkDeltaT = kfPreloadDeltaT;
        muiCurrentChunk = muiFirstLoadedChunk = kNoChunk;
        muiLoadedChunkCount = 0;
        if (OwnsSound())
            mpResCutScene->FreeAudioData();
        if (mbHoldsData)
            gpResourceMgrPtr->ReleaseDiscardableData(mpResCutScene, false);
        mbHoldsData = false;
        muiPrivateFlags |= kPrivate_Released;
    }
    for (const Chunk& chunk : mpResCutScene->mpCutSceneChunks) {
        // An unreferenced chunk that is not yet unloaded is still on its way out. One with
        // references is held by another user and does not delay the stop.
        if (chunk.iRefCount == 0 && chunk.uiCurrentState != Chunk::kState_NotLoaded)
            return;
    }
    FinishStop();
}

void ANCutScene::FinishStop()
{
    // Needs the resource, so it comes before the release. The message likewise takes the resource
    // handle before it is reset.
    mpResCutScene->RemoveCutsceneOwner(this);
    CutsceneFreed_MsgData data = {{{kSId_CutsceneEnd_MsgData, sizeof(data)}}, muiCutsceneFlags};
    data.hCutsceneRes = mhResCutSceneHandle;
    data.hCutsceneHandle = mhHandle;
    if (mhNotifyObj != kGameObjHandleInvalid)
        gpLogicMgrPtr->PostMessage(nullptr, mhNotifyObj, nullptr, kMessage_CutsceneFreed, &data,
                                   sizeof(data), kEngineState_AfterThisState);
    RZSafeRelease(mpResCutScene);
    mhResCutSceneHandle = kResourceHandleInvalid;
    // The flags belong to this resource's table of chunks; a null pointer lets RequestFirstChunks
    // make new ones.
    delete[] std::exchange(mpResChunkLoaded, nullptr);
    muiCutSceneStatus = kCutsceneStatus_Stopped;
    muiPauseMask = 0;
    // kPrivate_StopDone makes UpdateStopping return at once, before it would use the resource
    // released above.
    muiPrivateFlags =
        (muiPrivateFlags | kPrivate_StopDone) & ~(kPrivate_Released | kPrivate_Waiting);
}
