/*
 * Carries a movie from a scheduled request to the release of its resources over many calls of
 * Update. CheckForNewMovie builds the player, UpdateDecodingHeader waits for the header and the
 * first buffers, UpdateWaitingToStart turns the movie to playing, and UpdateStarvation and
 * UpdateEnd watch it until FreeResources. The movie's state is in muiFlags and the player's in
 * muiCriStatus, which is read again after the player's own update because the later steps decide
 * by it. The sound clock is set before that update, so that the player works with the new time.
 */
#include "API/APIMessages.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Movie/CriMvSound.h"
#include "Engine/Movie/MVMovieBC.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kMaxMinBufferSize = 102'400;
constexpr float kSoundLead = 0.033f; ///< The picture runs this far ahead of the heard sound.

[[nodiscard]] bool HasDiscError()
{
    return gpErrorHandlerPtr != nullptr && gpErrorHandlerPtr->mErrorThread.HasDiscError();
}

[[nodiscard]] bool HasTrack(const CriMvStreamingParameters& info, u32 uiTrack)
{
    // A track without a rate or samples counts as missing, which also keeps TrackSeconds from
    // dividing by zero.
    return uiTrack < info.num_audio && info.audio[uiTrack].sampling_rate != 0 &&
           info.audio[uiTrack].total_samples != 0;
}

[[nodiscard]] double TrackSeconds(const CriMvStreamingParameters& info, u32 uiTrack)
{
    if (!HasTrack(info, uiTrack))
        return 0.0;
    return static_cast<double>(info.audio[uiTrack].total_samples) /
           static_cast<double>(info.audio[uiTrack].sampling_rate);
}

/// A selection of 32 or more, other than "none", counts as none.
[[nodiscard]] u32 SelectedTrack(u32 uiTrack)
{
    return uiTrack >= kCriMvMaxAudioTracks ? kMovieNoTrack : uiTrack;
}

template <class T>
T* HoldResource(ResourceHandle hResource)
{
    if (hResource == kResourceHandleInvalid || gpResourceMgrPtr == nullptr)
        return nullptr;
    // On success the reference stays with the caller, and FreeResources gives it back. A resource
    // of another type is released here, so a null result leaves nothing to release.
    RZResource* pRes = gpResourceMgrPtr->GetRes(hResource);
    if (pRes == nullptr)
        return nullptr;
    if (T* pTyped = pRes->As<T>())
        return pTyped;
    pRes->Release();
    return nullptr;
}

} // namespace

// ---- The start ----------------------------------------------------------------------------------

void MVMovieBC::CheckForNewMovie()
{
    // During a disc error the request stays scheduled, and a later Update tries again.
    if (!Has(kFlag_PlayScheduled) || HasDiscError())
        return;
    // The flags of the movie before are dropped here. PlayScheduled stays through the start, so
    // that FreeResources after a failure does not take PrepareOnly away.
    muiFlags = kFlag_PlayScheduled | (muiFlags & kFlag_PrepareOnly);
    const bool bPrepareOnly = Has(kFlag_PrepareOnly);
    const bool bStarted = StartTheMovie();
    Clear(kFlag_PlayScheduled);
    if (bStarted)
        return;
    // The notify object hears of a failed start in a fixed order: failed, then prepared if it had
    // asked for a preparation, then ended.
    SendMovieMessage(kMessage_MovieFailed);
    if (bPrepareOnly) {
        // Set after FreeResources has put the status to Stop; PlayPrepared returns false because
        // of it.
        muiCriStatus = kCriMvEasy_Error;
        Clear(kFlag_PrepareOnly);
        SendMovieMessage(kMessage_MoviePrepared);
    }
    SendMovieMessage(kMessage_MovieEnded);
}

bool MVMovieBC::StartTheMovie()
{
    {
        // From here on the pending copy may be overwritten by the next request without touching
        // this movie.
        BUScopedLock lock(mPendingMovieParamsCritical);
        CopyCommonMovieParams(mPlayParams, mPendingPlayParams);
        std::memcpy(mszMoviePath, mszPendingMoviePath, kPathSize);
        muiPlayResID = muiPendingPlayResID;
    }
    mfMovieTotalDuration = 0.0f;
    mbKitErrorReported = false;
    mbNoTimeScale = mPlayParams.uiMovieFlags & kMovieFlag_NoTimeScale;
    // Taken before InitMovie, so that a failure is already told to the new movie's notify object.
    mhNotifyHandle = mPlayParams.hGameObjToNotify;

    const bool bLooping = mPlayParams.uiMovieFlags & kMovieFlag_Loop;
    const bool bOk = InitMovie(bLooping);
    if (mpCriMvSound != nullptr) {
        mpCriMvSound->SetMovieSoundFlags(bLooping, !mbNoTimeScale);
        mpCriMvSound->SetGameObjOwners(mPlayParams.uiNbGameObjOwner,
                                       mPlayParams.phGameObjOwnerArray,
                                       mPlayParams.puiBoneIndexArray);
    }
    criErr_SetErrorNotificationLevel(1);
    // A failed start leaves nothing behind, prepared or not.
    if (!bOk) {
        // InitMovie may have stopped halfway. FreeResources copes with the members that are still
        // null, and the lock keeps the decoding thread off the player meanwhile.
        BUScopedLock lock(mCriCritical);
        Clear(kFlag_StartIssued);
        FreeResources();
        return false;
    }
    // The first decoding step is done here at once instead of waiting for the decoding thread.
    if (!Has(kFlag_PrepareOnly))
        DecodeStep();
    return true;
}

bool MVMovieBC::InitMovie(bool bLooping)
{
    // A valid resource handle wins over the path. Each object is stored in its member as soon as
    // it is made, so that the caller can free whatever exists when a later step fails.
    const bool bFromMemory = muiPlayResID != kResourceHandleInvalid;
    if (bFromMemory) {
        mpBinData = HoldResource<RZBinaryData>(muiPlayResID);
        if (mpBinData == nullptr)
            return false;
    } else if (mszMoviePath[0] == '\0') {
        return false; // A movie that is not on the disc has no path on this console.
    }
    mpCriMvFileReader =
        new CriMvFileReader(bFromMemory, bLooping, kMemoryHeap_Custom, mpBinData, !bFromMemory);
    if (mPlayParams.hResTexture != kResourceHandleInvalid) {
        mpMovieTextureRez = HoldResource<RZTexture>(mPlayParams.hResTexture);
        if (mpMovieTextureRez == nullptr || !mpMovieTextureRez->IsResLoaded(false))
            return false;
    }
    mpCriMvSystemTimer = new CriMvSystemTimer;
    mpCriMvSound = NewSound(false, mPlayParams.hAudioEvent);
    mpCriEasy =
        CriMvEasyPlayer::Create(&mHeap, mpCriMvFileReader, mpCriMvSystemTimer, mpCriMvSound);
    if (mpCriEasy == nullptr)
        return false;
    mpCriEasy->SetNumberOfFramePools(2);
    if (bFromMemory)
        mpCriEasy->SetData(reinterpret_cast<const u8*>(mpBinData->mData.pData),
                           mpBinData->GetRezDataSize());
    else
        mpCriEasy->SetFile(mszMoviePath);
    mpCriEasy->SetLoopFlag(bLooping);
    mpCriEasy->DecodeHeader();
    // Rebuilds the flags for the header state, keeping only the two that CheckForNewMovie still
    // needs.
    muiFlags = kFlag_DecodingHeader | (muiFlags & kFlag_PrepareOnly) |
               (bLooping ? kFlag_Looping : Flags_e{}) | (muiFlags & kFlag_PlayScheduled);
    return true;
}

// ---- Header -------------------------------------------------------------------------------------

void MVMovieBC::UpdateDecodingHeader()
{
    mpCriEasy->Update();
    muiCriStatus = mpCriEasy->GetStatus();
    if (muiCriStatus == kCriMvEasy_DecHdr)
        SetMustDecode(true);
    CriMvStreamingParameters info;
    const bool bInfo = mpCriEasy->GetMovieInfo(info);
    // While the header is being decoded, missing information only means "not yet". A movie being
    // destroyed goes no further either: Shutdown waits for the player's stop itself.
    if ((muiCriStatus == kCriMvEasy_DecHdr && !bInfo) || Has(kFlag_BeingDestroyed))
        return;
    if (mpCriMvFileReader->GetOpenStatus() == kCriMvAsync_Error) {
        Set(kFlag_EndedOrFailed);
        Clear(kFlag_DecodingHeader);
        return;
    }
    // A header that the kit refuses is a failure of the player while the movie is active: the
    // logic hears of it as of any other, before the movie ends.
    if (muiCriStatus == kCriMvEasy_Error || !bInfo) {
        Clear(kFlag_DecodingHeader);
        Set(kFlag_EndedOrFailed);
        SendMovieMessage(kMessage_MovieFailed);
        return;
    }
    // The player's minimum is only ever raised, to a quarter of the top bit rate but at most
    // 102,400. With a minimum of 30,000, a bit rate of 200,000 gives 50,000, and one of 800,000
    // gives 102,400 instead of 200,000.
    if (info.min_buffer_size < kMaxMinBufferSize && info.min_buffer_size < info.max_bitrate / 4)
        mpCriEasy->SetMinimumBufferSize(std::min(info.max_bitrate / 4, kMaxMinBufferSize));
    mpCriMvFileReader->SetHeaderDecoded(info.max_bitrate, mPlayParams.fBufferingTime);
    if (MVMovieBuffers* pRing = mpCriMvFileReader->GetBuffers();
        pRing != nullptr && !pRing->IsAllBuffersFilled()) {
        // DecodingHeader stays set until the ring is full, so the steps above run again on each
        // update until then. Tracks are chosen and the player started only once, after that.
        pRing->UpdateBuffers();
        return;
    }
    ChooseTracks(info);
    const CriMvVideoParameters& video = info.video[0];
    // The frame rate is in thousandths: 2,997 frames at 29,970 last 2,997 / 29.97 = 100 s. A zero
    // rate gives a length of zero instead of a division by it.
    mfMovieTotalDuration = video.framerate == 0
                               ? 0.0f
                               : static_cast<float>(video.total_frames) /
                                     (static_cast<float>(video.framerate) / 1000.0f);
    Clear(kFlag_DecodingHeader);
    Set(kFlag_HeaderDecoded);
    // A prepared movie is only brought to ready, without StartIssued; UpdateWaitingToStart sees by
    // the missing flag that it still has to start it.
    if (Has(kFlag_PrepareOnly)) {
        mpCriEasy->Prepare();
    } else {
        Set(kFlag_StartIssued);
        mpCriEasy->Start();
    }
}

void MVMovieBC::ChooseTracks(const CriMvStreamingParameters& info)
{
    const u32 uiTrack = SelectedTrack(mPlayParams.uiSoundTrack);
    mpCriLongerSoundTrack = nullptr;
    muiNbAudioSample = 0;
    double dMainSeconds = 0.0;
    // Track 0 is the main one and gives the clock unless a choice below replaces it. With no
    // usable track the pointer stays null, and GetAudioMovieTime then reports no sound time.
    if (HasTrack(info, 0) && mpCriMvSound != nullptr) {
        mpCriLongerSoundTrack = mpCriMvSound;
        muiNbAudioSample = info.audio[0].total_samples;
        dMainSeconds = TrackSeconds(info, 0);
        mpCriMvSound->SetNbTotalSamples(info.audio[0].total_samples);
    }
    if (uiTrack == kMovieNoTrack || uiTrack == 0 || !HasTrack(info, uiTrack))
        return;
    const u32 uiSamples = info.audio[uiTrack].total_samples;
    const bool bBeside = !(mPlayParams.uiMovieFlags & kMovieFlag_ReplaceMainTrack);
    // The extra track gets a second output only when there is a main track to play beside.
    // Otherwise it takes the main output, even without the replace flag.
    if (bBeside && HasTrack(info, 0)) {
        mpCriMvSoundSub = NewSound(true, mPlayParams.hAudioEventSecondarySoundtrack);
        if (mpCriMvSoundSub == nullptr)
            return;
        mpCriMvSoundSub->SetMovieSoundFlags(Has(kFlag_Looping), !mbNoTimeScale);
        mpCriMvSoundSub->SetGameObjOwners(mPlayParams.uiNbGameObjOwner,
                                          mPlayParams.phGameObjOwnerArray,
                                          mPlayParams.puiBoneIndexArray);
        mpCriMvSoundSub->SetNbTotalSamples(uiSamples);
        mpCriEasy->AttachSubAudioInterface(mpCriMvSoundSub);
        mpCriEasy->SetSubAudioTrack(uiTrack);
        // The clock follows the longer track, so that it does not run out early: beside a main
        // track of 10 s, an extra one of 576,000 samples at 48,000 lasts 12 s and takes over.
        if (TrackSeconds(info, uiTrack) > dMainSeconds || mpCriMvSound == nullptr) {
            mpCriLongerSoundTrack = mpCriMvSoundSub;
            muiNbAudioSample = uiSamples;
        }
        return;
    }
    // The extra track plays in place of the main one, on the main output.
    mpCriEasy->SetAudioTrack(uiTrack);
    // The main output changes members but not owner: the player keeps using the same object, and
    // FreeResources deletes whatever either member holds.
    std::swap(mpCriMvSound, mpCriMvSoundSub);
    if (mpCriMvSoundSub == nullptr)
        return;
    mpCriLongerSoundTrack = mpCriMvSoundSub;
    muiNbAudioSample = uiSamples;
    mpCriMvSoundSub->SetNbTotalSamples(uiSamples);
}

float MVMovieBC::SubtitleDuration(const CriMvStreamingParameters& info) const
{
    const u32 uiTrack = SelectedTrack(mPlayParams.uiSoundTrack);
    const double dTrack = uiTrack == kMovieNoTrack ? 0.0 : TrackSeconds(info, uiTrack);
    // A subtitle lasts as long as the longer of the main and the selected track; a missing track
    // counts as zero.
    return static_cast<float>(std::max(dTrack, TrackSeconds(info, 0)));
}

// ---- The frame step -----------------------------------------------------------------------------

void MVMovieBC::Update(float fDelta)
{
    if (mpCriEasy == nullptr) {
        // A slot with nothing left but its pending release starts no movie.
        if (muiFlags == kFlag_ReleasePending)
            return;
        CheckForNewMovie();
        if (mpCriEasy == nullptr)
            return;
    }
    // Undoes the engine's time scale: at a scale of 0.5, a step of 0.01 s becomes 0.02 s again. A
    // scale of zero is left out, as it cannot be divided by.
    if (mbNoTimeScale && gpEngineMgrPtr != nullptr && gpEngineMgrPtr->mfTimeScale > 0.0f)
        fDelta /= gpEngineMgrPtr->mfTimeScale;
    // Pause and stop requests made during the header keep their flags and are served once it is
    // decoded.
    if (Has(kFlag_DecodingHeader))
        return UpdateDecodingHeader();

    // A stop asked for before playing is not lost: UpdateWaitingToStart turns the movie to playing
    // and stops it there.
    if (Has(kFlag_Playing) && Has(kFlag_StopRequested))
        CriStop();
    if (Has(kFlag_Playing))
        SynchroniseSoundTime(fDelta);
    mpCriEasy->Update();
    muiCriStatus = mpCriEasy->GetStatus();

    // The started message waits until the player has left its ready state. It comes before
    // UpdateEnd in this step, so a movie stopped right after its start still reports started
    // before ended.
    if (Has(kFlag_StartedPending) && muiCriStatus != kCriMvEasy_Ready) {
        Clear(kFlag_StartedPending);
        if (muiCriStatus == kCriMvEasy_Playing && gpLogicMgrPtr != nullptr) {
            const MovieHandle hMovie = mhMovieHandle;
            gpLogicMgrPtr->PostDelayedMessage(nullptr, mhNotifyHandle, nullptr,
                                              kMessage_MovieStarted, &hMovie, sizeof(hMovie), 1,
                                              kMsgTimeDelayType_None, 0.0f, 0);
        } else {
            SendMovieMessage(kMessage_MovieStarted);
        }
    }
    // A pause and an unpause that both came since the last step cancel out. Before playing, the
    // pause is only a flag that UpdateWaitingToStart respects; the player itself is paused only
    // while playing.
    if (Has(kFlag_PauseRequested)) {
        if (Has(kFlag_UnpauseRequested) && !Has(kFlag_PausedByLogic))
            Clear(kFlag_PauseRequested | kFlag_UnpauseRequested);
        else if (Has(kFlag_HeaderDecoded))
            Set(kFlag_PausedByLogic), Clear(kFlag_PauseRequested);
        else
            CriPause(false);
    }
    if (Has(kFlag_UnpauseRequested) && !Has(kFlag_Starved)) {
        if (Has(kFlag_HeaderDecoded))
            Clear(kFlag_PausedByLogic | kFlag_UnpauseRequested);
        else
            CriUnPause(false);
    }
    // PreparedSent keeps the message from being repeated while the prepared movie waits. If
    // PlayPrepared came before the player was ready, PrepareOnly is gone and no such message is
    // sent.
    if (Has(kFlag_PrepareOnly) && !Has(kFlag_PreparedSent) && muiCriStatus == kCriMvEasy_Ready &&
        !Has(kFlag_Stopping | kFlag_StopRequested)) {
        Set(kFlag_PreparedSent);
        SendMovieMessage(kMessage_MoviePrepared);
    }
    // A movie past its header has its player and its reader.
    BUAssert(!Has(kFlag_HeaderDecoded | kFlag_Playing) || (mpCriEasy && mpCriMvFileReader));
    if (Has(kFlag_HeaderDecoded) && UpdateWaitingToStart(fDelta))
        return;
    if (Has(kFlag_HeaderDecoded | kFlag_Playing) && mpCriMvFileReader->GetBuffers() != nullptr)
        mpCriMvFileReader->GetBuffers()->UpdateBuffers();
    if (Has(kFlag_Playing | kFlag_EndedOrFailed)) {
        if (Has(kFlag_Playing)) {
            // A movie without data waits here and cannot end, unless it has already failed: then
            // no more data is needed.
            if (!UpdateStarvation() && !Has(kFlag_EndedOrFailed))
                return;
            if (Has(kFlag_StartedPending))
                return;
        }
        UpdateEnd();
    }
    // Without Stopping, nobody asked for this stop or error. Stop only notes its request, which
    // the next update passes to the player, and EndedOrFailed makes UpdateEnd accept the error
    // status as an end. The pointer is tested because UpdateEnd may have freed the player.
    if (mpCriEasy != nullptr && Has(kFlag_Active) && !Has(kFlag_Stopping) &&
        (muiCriStatus == kCriMvEasy_Stop || muiCriStatus == kCriMvEasy_Error)) {
        Clear(kFlag_Starved);
        SendMovieMessage(kMessage_MovieFailed);
        Stop();
        Set(kFlag_EndedOrFailed);
    }
}

/// True when the update ends here.
bool MVMovieBC::UpdateWaitingToStart(float)
{
    // A stop request overrides the hold, or a paused or merely prepared movie could never be
    // stopped.
    const bool bHeld = Has(kFlag_PausedByLogic | kFlag_PrepareOnly);
    if (bHeld && !Has(kFlag_StopRequested))
        return false;
    SetMustDecode(true);
    // The test relies on the order of the status values. Ready itself counts only when no start
    // was issued; after one, the movie waits until the player has moved on.
    const bool bReady = muiCriStatus > kCriMvEasy_Ready ||
                        (muiCriStatus == kCriMvEasy_Ready && !Has(kFlag_StartIssued));
    if (bReady) {
        CriMvStreamingParameters info;
        const bool bInfo = muiCriStatus != kCriMvEasy_Error && mpCriEasy->GetMovieInfo(info);
        if (bInfo) {
            muiMovieWidth = info.video[0].max_width;
            muiMovieHeight = info.video[0].max_height;
            mbAlpha = info.video[0].alpha;
        }
        Clear(kFlag_HeaderDecoded | kFlag_PreparedSent);
        Set(kFlag_Playing);
        // CriStop clears StopRequested and sets Stopping, so the test before Start below looks at
        // both flags and does not start the player again.
        if (Has(kFlag_StopRequested)) {
            Clear(kFlag_PausedByLogic);
            CriStop();
        }
        // A failed player goes back to Update, whose last step reports the failure. The movie is
        // already marked as playing, so it ends like any other.
        if (muiCriStatus == kCriMvEasy_Error)
            return false;
        muiCriStatus = mpCriEasy->GetStatus();
        // This is the start of a prepared movie, held until now.
        if (!Has(kFlag_StopRequested | kFlag_Stopping) && muiCriStatus == kCriMvEasy_Ready) {
            mpCriEasy->Start();
            Set(kFlag_StartIssued);
        }
        Set(kFlag_StartedPending);
        const MovieSubtitleParams& subtitle = mPlayParams.SubtitleParams;
        if (subtitle.uiSubtitleStringId != kStringHandleInvalid)
            HUDTxtMgr::CheckForSubtitleInMovie(subtitle.uiSubtitleStringId, subtitle.uiFlags,
                                               SubtitleDuration(info));
        return true;
    }
    if (muiCriStatus == kCriMvEasy_Stop) {
        Clear(kFlag_HeaderDecoded | kFlag_PreparedSent);
        Set(kFlag_Playing);
        SendMovieMessage(kMessage_MovieFailed);
        if (Has(kFlag_StopRequested)) {
            // The flag has to go first: with it set, Stop would take the movie as already stopping
            // and cancel a scheduled play instead of noting the request.
            Clear(kFlag_StopRequested);
            Stop();
            return true;
        }
    }
    return false;
}

bool MVMovieBC::UpdateStarvation()
{
    // A disc error counts as missing data even when the reader is not waiting.
    const bool bData = !mpCriMvFileReader->IsWaitingForData() && !HasDiscError();
    if (!bData && !Has(kFlag_BeingDestroyed)) {
        // A movie that is already paused is not marked as starved, so full buffers alone will not
        // resume it.
        if (!Has(kFlag_PausedByLogic | kFlag_PausedForBuffering)) {
            Set(kFlag_Starved);
            CriPause(true);
        }
        return false;
    }
    // The movie resumes only once its buffers are full again, so that it does not starve at once.
    const MVMovieBuffers* pRing = mpCriMvFileReader->GetBuffers();
    if (Has(kFlag_Starved) && (pRing == nullptr || pRing->IsAllBuffersFilled())) {
        Clear(kFlag_Starved);
        CriUnPause(true);
    }
    return true;
}

void MVMovieBC::UpdateEnd()
{
    // A stopped status is an end only if the stop was asked for, and an error only once it has
    // been reported.
    const bool bEnded = muiCriStatus == kCriMvEasy_PlayEnd ||
                        (Has(kFlag_Stopping) && muiCriStatus == kCriMvEasy_Stop) ||
                        (Has(kFlag_EndedOrFailed) && muiCriStatus == kCriMvEasy_Error);
    if (!bEnded)
        return;
    Clear(kFlag_PausedByLogic | kFlag_PauseRequested | kFlag_Starved);
    const u32 uiDrawFrame = gpGraphicsMgrPtr != nullptr ? gpGraphicsMgrPtr->muiDrawFrame : 0;
    // The end takes at least two passes. The first, say at draw frame 120, notes that number and
    // sends MovieEnded; later ones return while the number is still 120, and at 121 the resources
    // go. From the first pass on, ResourcesToFree also keeps ExecuteDecoding from touching the
    // player.
    if (!Has(kFlag_ResourcesToFree)) {
        mLastFrameUsed = uiDrawFrame;
        Set(kFlag_ResourcesToFree | kFlag_Stopping);
        SendMovieMessage(kMessage_MovieEnded);
        return;
    }
    // The texture may be drawn until the frame after the one that last showed it.
    if (uiDrawFrame <= mLastFrameUsed && !Has(kFlag_BeingDestroyed))
        return;
    Clear(kFlag_EndedOrFailed);
    {
        BUScopedLock lock(mCriCritical);
        Clear(kFlag_ResourcesToFree | kFlag_StartIssued);
        FreeResources();
    }
    // Sent after the lock is released and the player is gone, so a play requested in answer can
    // start with the next update.
    SendMovieMessage(kMessage_MovieFreed);
}

// ---- The clock ----------------------------------------------------------------------------------

void MVMovieBC::GetAudioMovieTime(u64& uiCount, u64& uiUnit)
{
    // Zero for both values means that there is no sound to follow.
    uiCount = uiUnit = 0;
    CriMvSound* pSound = mpCriLongerSoundTrack;
    if (pSound == nullptr || muiNbAudioSample == 0 || !pSound->SupportAudio() ||
        !pSound->IsPulled())
        return;
    pSound->GetTime(uiCount, uiUnit);
    // The sound may report more samples than the header did; the total only grows, so that the end
    // is not seen too early.
    muiNbAudioSample = std::max(muiNbAudioSample, pSound->GetNbTotalSamples());
    if (uiCount == muiNbAudioSample && !Has(kFlag_Looping))
        uiCount = uiUnit = 0; // The track is over: the timer's own clock goes on.
}

void MVMovieBC::SynchroniseSoundTime(float fDelta)
{
    BUScopedLock lock(mCriUpdateCS);
    u64 uiCount = 0, uiUnit = 0;
    GetAudioMovieTime(uiCount, uiUnit);
    // The sound's count is moved on by this frame and by the lead. At a unit of 48,000 and a step
    // of 1/60 s that adds about 800 and 1,584. With a unit of zero both additions are zero.
    uiCount += BUFloatToInt<u64>(static_cast<double>(uiUnit) * fDelta);
    uiCount += BUFloatToInt<u64>(static_cast<double>(uiUnit) * kSoundLead);
    CriMvSystemTimer& timer = *mpCriMvSystemTimer;
    // A timer that is not running keeps its values, so the movie's time stands still meanwhile.
    if (timer.muiState == CriMvSystemTimer::TimerStateRunning) {
        timer.mfTime += fDelta;
        timer.muiTimerCount = uiCount;
        timer.muiTimerUnit = uiUnit;
    }
    mpCriEasy->SyncMasterTimer();
}
