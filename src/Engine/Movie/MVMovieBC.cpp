/*
 * Turns a movie slot's play, prepare, pause and stop requests into flags and a pending copy of the
 * parameters, which the frame step, Update, acts on later. A new play waits in that copy until
 * FreeResources has removed the player of the movie before it. The player is shared with the
 * decoding thread: ExecuteDecoding steps it under mCriCritical, while mMustDecodeCritical guards
 * just the wish for another step. Shutdown does not wait for the engine's frames: it runs decoding
 * and frame steps itself until the player settles.
 */
#include "Engine/Movie/MVMovieBC.h"

#include "API/APIMessages.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Movie/CriMvSound.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

/// The movie whose kit step runs on this thread: the kit's errors are its.
thread_local MVMovieBC* tpDecodingMovie = nullptr;

/// Says one line on standard error unless the run has said it already: a damaged file that the
/// game plays again and again is named once, and each other failure still gets its line.
void WarnOnce(const char* pszLine)
{
    // The table keeps the checksums of the last 64 distinct lines. Once it is full, the next new
    // line finds suiCount at 64, goes to slot 64 % 64 = 0 and pushes out the oldest, which would
    // be printed again if it came back.
    constexpr u32 kRemembered = 64;
    static u32 suiSaid[kRemembered];
    static u32 suiCount = 0;
    const u32 uiLine = BUCRCGenerate(pszLine);
    const u32 uiKept = std::min(suiCount, kRemembered);
    if (std::find(suiSaid, suiSaid + uiKept, uiLine) != suiSaid + uiKept)
        return;
    suiSaid[suiCount++ % kRemembered] = uiLine;
    HostWarn("%s", pszLine);
}

} // namespace

MVMovieBC::MVMovieBC(MovieHandle hMovie) : mhMovieHandle(hMovie) {}

void MVMovieBC::Shutdown()
{
    mbMustDecode = false;
    if (mpCriEasy != nullptr) {
        // Without PlayScheduled neither Stop nor Update takes up another movie, and without
        // Starved Stop can lift a pause. BeingDestroyed lets UpdateStarvation and UpdateEnd pass
        // where they would otherwise wait for data or for another drawn frame.
        Clear(kFlag_Starved | kFlag_PlayScheduled);
        Set(kFlag_BeingDestroyed);
        if (mpCriMvFileReader != nullptr)
            mpCriMvFileReader->Kill();
        Stop();
        CriStop();
        // Update can reach FreeResources through UpdateEnd, which leaves mpCriEasy null, so the
        // pointer is tested again after it and before the next round.
        while (mpCriEasy != nullptr && muiCriStatus != kCriMvEasy_PlayEnd &&
               muiCriStatus != kCriMvEasy_Stop) {
            DecodeStep();
            Update(1.0f);
            muiCriStatus = mpCriEasy != nullptr ? mpCriEasy->GetStatus() : kCriMvEasy_Stop;
            OSSleepMilliseconds(1);
        }
        Clear(kFlag_Stopping | kFlag_ResourcesToFree);
        FreeResources();
    }
}

MVMovieBC::~MVMovieBC()
{
    for (MovieParams* pParams : {&mPendingPlayParams, &mPlayParams}) {
        delete[] std::exchange(pParams->phGameObjOwnerArray, nullptr);
        delete[] std::exchange(pParams->puiBoneIndexArray, nullptr);
    }
}

// ---- Requests -----------------------------------------------------------------------------------

void MVMovieBC::CopyCommonMovieParams(MovieParams& dest, const MovieParams& source)
{
    // A notify object that is already gone is stored as the invalid handle. The path and uiDLC are
    // not copied here: BuildPendingPath turns them into the pending path.
    const GOGameObj* pNotify =
        gpGameObjMgrPtr != nullptr ? gpGameObjMgrPtr->GetObj(source.hGameObjToNotify) : nullptr;
    dest.hGameObjToNotify = pNotify != nullptr ? pNotify->GetHandle() : kGameObjHandleInvalid;
    dest.uiSoundTrack = source.uiSoundTrack;
    dest.hResTexture = source.hResTexture;
    dest.SubtitleParams = source.SubtitleParams;
    dest.uiMovieFlags = source.uiMovieFlags;
    dest.screenWhereToRender = source.screenWhereToRender;
    dest.fBufferingTime = source.fBufferingTime;
    dest.hAudioEvent = source.hAudioEvent;
    dest.hAudioEventSecondarySoundtrack = source.hAudioEventSecondarySoundtrack;
    dest.bDisableUserCustomMusic = (source.uiMovieFlags & kMovieFlag_ReplaceMainTrack)
                                       ? false
                                       : source.bDisableUserCustomMusic;
    // The destination owns its arrays and is reused from play to play, so the old ones go first.
    // The source must be another object, or its arrays would be deleted before they are copied.
    delete[] std::exchange(dest.phGameObjOwnerArray, nullptr);
    delete[] std::exchange(dest.puiBoneIndexArray, nullptr);
    dest.uiNbGameObjOwner = source.uiNbGameObjOwner;
    const u32 n = source.uiNbGameObjOwner;
    if (n == 0)
        return;
    if (source.phGameObjOwnerArray != nullptr) {
        dest.phGameObjOwnerArray = new GameObjHandle[n];
        std::copy_n(source.phGameObjOwnerArray, n, dest.phGameObjOwnerArray);
    }
    if (source.puiBoneIndexArray != nullptr) {
        dest.puiBoneIndexArray = new u32[n];
        std::copy_n(source.puiBoneIndexArray, n, dest.puiBoneIndexArray);
    }
}

void MVMovieBC::AppendExtension(char* szPath, u32 uiLength)
{
    // In a buffer of 260, a path of 8 characters gets the extension at 8, and one of 258 gets it
    // at 255, over its last three characters. The length must be at least 5, or the unsigned
    // subtraction wraps.
    const size_t uiAt = std::min<size_t>(std::strlen(szPath), uiLength - 5);
    std::memcpy(szPath + uiAt, ".usm", 5);
}

void MVMovieBC::BuildPendingPath(const MovieParams& params)
{
    // The empty path marks failure: InitMovie refuses it when no resource is given.
    mszPendingMoviePath[0] = '\0';
    if (params.uiDLC != kMovieOnDisc)
        return; // Nothing else is a movie on this console: its start fails.
    // The initialiser fills the rest with zeros, so the copied name needs no terminator of its
    // own: "intro" gives "D:\intro.usm" before the translation.
    char szPath[kPathSize] = "D:\\";
    const size_t uiName = strnlen(params.szPath, kMovieNameSize);
    std::memcpy(szPath + 3, params.szPath, std::min<size_t>(uiName, kMovieNameSize - 1));
    if (std::strstr(szPath, ".usm") == nullptr && std::strstr(szPath, ".USM") == nullptr)
        AppendExtension(szPath, kPathSize);
    gpStreamMgrPtr->TranslatePath(mszPendingMoviePath, szPath);
}

bool MVMovieBC::Play(const MovieParams& params)
{
    Clear(kFlag_PrepareOnly);
    {
        // Parameters, path and resource handle change under one lock because StartTheMovie takes
        // all three under it. The invalid handle tells InitMovie to open the path;
        // PlayFromResource does the reverse and empties the path.
        BUScopedLock lock(mPendingMovieParamsCritical);
        CopyCommonMovieParams(mPendingPlayParams, params);
        BuildPendingPath(params);
        muiPendingPlayResID = kResourceHandleInvalid;
    }
    AddSchedulePlay();
    return true;
}

bool MVMovieBC::PlayFromResource(ResourceHandle hResource, const MovieParams& params)
{
    Clear(kFlag_PrepareOnly);
    {
        BUScopedLock lock(mPendingMovieParamsCritical);
        CopyCommonMovieParams(mPendingPlayParams, params);
        mPendingPlayParams.szPath[0] = '\0';
        mszPendingMoviePath[0] = '\0';
        muiPendingPlayResID = hResource;
    }
    AddSchedulePlay();
    return true;
}

bool MVMovieBC::Prepare(const MovieParams& params)
{
    // Play clears PrepareOnly, so the flag can be set only after it.
    Play(params);
    Set(kFlag_PrepareOnly);
    return true;
}

bool MVMovieBC::PlayPrepared()
{
    // CheckForNewMovie leaves this status after a failed preparation. Otherwise clearing
    // PrepareOnly is enough: UpdateWaitingToStart no longer holds the movie and starts it once the
    // player is ready.
    if (muiCriStatus == kCriMvEasy_Error)
        return false;
    muiCriStatus = mpCriEasy != nullptr ? mpCriEasy->GetStatus() : kCriMvEasy_Stop;
    Clear(kFlag_PrepareOnly);
    return Has(kFlag_Active | kFlag_PlayScheduled);
}

void MVMovieBC::AddSchedulePlay()
{
    // A running movie is asked to stop first. One that is already winding down needs Stop only
    // when another play is waiting behind it, and then Stop cancels that waiting play before the
    // new one takes its place.
    const bool bWindingDown = Has(kFlag_Stopping | kFlag_ResourcesToFree | kFlag_StopRequested);
    if (Has(kFlag_Active) && (!bWindingDown || Has(kFlag_PlayScheduled)))
        Stop();
    Set(kFlag_PlayScheduled);
}

void MVMovieBC::CancelScheduledPlay()
{
    if (!Has(kFlag_PlayScheduled))
        return;
    Clear(kFlag_PlayScheduled);
    if (mPlayParams.hGameObjToNotify != kGameObjHandleInvalid)
        SendMovieMessage(kMessage_MovieEnded);
}

void MVMovieBC::Stop()
{
    // With nothing but a scheduled play there is no player to stop, so the request is simply
    // withdrawn.
    if ((muiFlags & ~kFlag_PrepareOnly) == kFlag_PlayScheduled) {
        CancelScheduledPlay();
        Clear(kFlag_PrepareOnly);
        return;
    }
    // The pause is lifted before StopRequested is set, since GLUnPause does nothing once that flag
    // is there.
    if (Has(kFlag_PausedByLogic | kFlag_PausedForBuffering | kFlag_PauseRequested) &&
        !Has(kFlag_Starved)) {
        Clear(kFlag_PauseRequested);
        GLUnPause();
        CriUnPause(false);
    }
    // A movie already on its way out cannot be stopped twice, so here the stop is meant for the
    // play scheduled after it. For an active movie only the request is noted, and Update carries
    // it out.
    if (Has(kFlag_Stopping | kFlag_ResourcesToFree | kFlag_StopRequested))
        CancelScheduledPlay();
    else if (Has(kFlag_Active))
        Set(kFlag_StopRequested);
}

void MVMovieBC::Cancel()
{
    // Both handles go before Stop, because Stop may itself send MovieEnded for a scheduled play.
    mPlayParams.hGameObjToNotify = kGameObjHandleInvalid;
    mhNotifyHandle = kGameObjHandleInvalid;
    Stop();
}

void MVMovieBC::GLPause()
{
    if (Has(kFlag_Stopping | kFlag_StopRequested))
        return;
    // A pause drops an earlier unpause, while GLUnPause keeps an earlier pause. Both flags
    // together therefore mean "pause, then unpause", which Update lets cancel out.
    Clear(kFlag_UnpauseRequested);
    if (Has(kFlag_Active))
        Set(kFlag_PauseRequested);
}

void MVMovieBC::GLUnPause()
{
    if (Has(kFlag_Stopping | kFlag_StopRequested))
        return;
    // Update does not unpause a starved movie, so the mark goes for the logic's wish to get
    // through.
    Clear(kFlag_Starved);
    if (Has(kFlag_PausedByLogic | kFlag_PauseRequested))
        Set(kFlag_UnpauseRequested);
}

void MVMovieBC::CriPause(bool bBuffering)
{
    if (!Has(kFlag_Playing))
        return;
    if (bBuffering) {
        Set(kFlag_PausedForBuffering);
    } else {
        Set(kFlag_PausedByLogic);
        Clear(kFlag_PauseRequested);
    }
    BUAssert(mpCriEasy); // A playing movie has its player.
    mpCriEasy->Pause(true);
}

void MVMovieBC::CriUnPause(bool bBuffering)
{
    // Full buffers do not end a pause that the logic asked for. PausedForBuffering then stays set
    // until the logic's own unpause clears both.
    if (bBuffering && Has(kFlag_PausedByLogic))
        return;
    Clear(kFlag_Starved);
    if (!Has(kFlag_PausedByLogic | kFlag_PausedForBuffering))
        return;
    Clear(kFlag_PausedByLogic | kFlag_PausedForBuffering | kFlag_UnpauseRequested);
    if (mpCriEasy != nullptr)
        mpCriEasy->Pause(false);
}

void MVMovieBC::CriStop()
{
    // Playing stays set until FreeResources, so Update goes on watching the player until it
    // reports its stop. The lock keeps the stop apart from SynchroniseSoundTime.
    Clear(kFlag_StartIssued | kFlag_StopRequested);
    Set(kFlag_Stopping);
    BUScopedLock lock(mCriUpdateCS);
    if (mpCriEasy != nullptr)
        mpCriEasy->Stop();
}

// ---- Times --------------------------------------------------------------------------------------

float MVMovieBC::GetMovieTime() const
{
    if (mpCriMvSystemTimer == nullptr)
        return 0.0f;
    u64 uiCount = 0, uiUnit = 0;
    mpCriMvSystemTimer->GetTime(uiCount, uiUnit);
    // The division is done in double, as the counts are 64-bit: 72,000 at a unit of 48,000 is 1.5
    // s.
    return static_cast<float>(static_cast<double>(uiCount) / static_cast<double>(uiUnit));
}

float MVMovieBC::GetAudioMovieDuration() const
{
    if (mpCriLongerSoundTrack == nullptr || mpCriLongerSoundTrack->GetSampleRate() == 0)
        return 0.0f;
    return static_cast<float>(muiNbAudioSample) /
           static_cast<float>(mpCriLongerSoundTrack->GetSampleRate());
}

void MVMovieBC::SetMustDecode(bool bMustDecode)
{
    // This lock is held only for the flag, so the main thread can ask for a step without waiting
    // for one that is running.
    BUScopedLock lock(mMustDecodeCritical);
    mbMustDecode = bMustDecode;
}

bool MVMovieBC::MustDecode()
{
    BUScopedLock lock(mMustDecodeCritical);
    return mbMustDecode;
}

bool MVMovieBC::ExecuteDecoding()
{
    // The wish is cleared before the step, so one that arrives during the step survives and is
    // returned.
    SetMustDecode(false);
    {
        BUScopedLock lock(mCriCritical);
        if (mpCriEasy != nullptr && Has(kFlag_Active) && !Has(kFlag_ResourcesToFree)) {
            const u32 uiStatus = mpCriEasy->GetStatus();
            if (uiStatus != kCriMvEasy_Stop && uiStatus != kCriMvEasy_PlayEnd)
                DecodeStep();
        }
    }
    return MustDecode();
}

void MVMovieBC::DecodeStep()
{
    // The previous value is put back afterwards, so a step nested in another movie's step does not
    // take over its errors. The player must exist.
    MVMovieBC* pOuter = std::exchange(tpDecodingMovie, this);
    mpCriEasy->ExecuteDecode();
    tpDecodingMovie = pOuter;
}

void MVMovieBC::CriMovieErrorCallBack(const char* pszWhy, u32, u32, u32*)
{
    if (tpDecodingMovie != nullptr)
        tpDecodingMovie->ReportKitError(pszWhy);
    else
        HostWarn("a movie failed: %s", pszWhy);
}

void MVMovieBC::ReportKitError(const char* pszWhy)
{
    // A movie being destroyed was let go on purpose: what its kit says then is no news.
    if (std::exchange(mbKitErrorReported, true) || Has(kFlag_BeingDestroyed))
        return;
    // A reason too long for the buffer is cut by snprintf. A movie from memory has no path, so it
    // is named by the checksum of its data.
    char szLine[kPathSize + 160];
    if (mpBinData != nullptr)
        std::snprintf(szLine, sizeof szLine, "the movie of binary data %08x: %s",
                      mpBinData->GetCRC(), pszWhy);
    else
        std::snprintf(szLine, sizeof szLine, "%s: %s", mszMoviePath, pszWhy);
    WarnOnce(szLine);
}

// ---- Messages -----------------------------------------------------------------------------------

void MVMovieBC::SendMovieMessage(u32 uiMessage) const
{
    if (gpGameObjMgrPtr == nullptr || gpGameObjMgrPtr->FindObj(mhNotifyHandle) == nullptr)
        return;
    MovieHandle hMovie = mhMovieHandle;
    gpGameObjMgrPtr->SendMessage(mhNotifyHandle, uiMessage, &hMovie);
}

// ---- Sound ------------------------------------------------------------------------------------

CriMvSound* MVMovieBC::NewSound(bool bSub, ResourceHandle hEvent)
{
    return new CriMvSound(this, bSub, hEvent);
}

// ---- Resources ----------------------------------------------------------------------------------

void MVMovieBC::FreeResources()
{
    // With a play scheduled, PrepareOnly already belongs to the next movie and must survive this
    // one's release.
    if (!Has(kFlag_PlayScheduled))
        Clear(kFlag_PrepareOnly);
    Clear(kFlag_Playing | kFlag_Looping);
    // This pointer owns nothing: it refers to one of the two sounds deleted below.
    mpCriLongerSoundTrack = nullptr;
    muiNbAudioSample = 0;
    if (HasTextures())
        DestroyTextures();
    RZSafeRelease(mpBinData);
    if (mpMovieTextureRez != nullptr) {
        mpMovieTextureRez->ReplaceTextureData(nullptr);
        RZSafeRelease(mpMovieTextureRez);
    }
    if (mpCriEasy != nullptr) {
        // The kit ends only a stopped player; one that failed or was never played is stopped
        // here. No decoding step runs meanwhile: both hold the movie's lock.
        mpCriEasy->Stop();
        // The player goes before the reader, the timer and the sounds, since it was created on
        // them and could still use them.
        std::exchange(mpCriEasy, nullptr)->Destroy();
    }
    delete std::exchange(mpCriMvFileReader, nullptr);
    delete std::exchange(mpCriMvSystemTimer, nullptr);
    delete std::exchange(mpCriMvSound, nullptr);
    delete std::exchange(mpCriMvSoundSub, nullptr);
    muiCriStatus = kCriMvEasy_Stop;
    muiMovieWidth = muiMovieHeight = 0;
    Clear(kFlag_Stopping);
}
