#pragma once

#include "API/APIFlags.h"
#include "API/APIMovie.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Movie/CriMvFileReader.h"

class CriMvSound;
class RZBinaryData;
class RZTexture;

/// One slot of the movie manager: takes the logic's requests, walks the kit's player through
/// the header, preparation, playing and the end, keeps its clock on the movie's sound, and tells
/// the notify object of each step. Owned by the movie manager. Main thread, except
/// `ExecuteDecoding`, which the decoding thread calls under the manager's slot lock.
class MVMovieBC {
public:
    enum Flags_e : u32 {
        kFlag_Looping = 0x1,
        kFlag_PlayScheduled = 0x10,
        kFlag_StopRequested = 0x20,
        kFlag_PauseRequested = 0x40,
        kFlag_UnpauseRequested = 0x80,
        kFlag_PrepareOnly = 0x100,
        kFlag_DecodingHeader = 0x200,
        kFlag_HeaderDecoded = 0x400, ///< Waiting to start.
        kFlag_Playing = 0x800,
        kFlag_Stopping = 0x1000,
        kFlag_PausedByLogic = 0x2000,
        kFlag_PausedForBuffering = 0x4000,
        kFlag_PreparedSent = 0x8000,
        kFlag_StartedPending = 0x10000,
        kFlag_StartIssued = 0x20000,
        kFlag_ResourcesToFree = 0x100000,
        kFlag_BeingDestroyed = 0x200000,
        kFlag_EndedOrFailed = 0x1000000,
        kFlag_Starved = 0x2000000,
        kFlag_ReleasePending = 0x80000000,
        kFlag_Active = kFlag_DecodingHeader | kFlag_HeaderDecoded | kFlag_Playing,
    };
    API_FRIEND_FLAG_OPERATORS(Flags_e)

    static constexpr u32 kPathSize = 260;

    explicit MVMovieBC(MovieHandle hMovie);
    virtual ~MVMovieBC();
    MVMovieBC(const MVMovieBC&) = delete;
    MVMovieBC& operator=(const MVMovieBC&) = delete;

    bool Init() { return true; }

    /// Each schedules the request for the next update; true.
    bool Play(const MovieParams& params);
    bool PlayFromResource(ResourceHandle hResource, const MovieParams& params);
    bool Prepare(const MovieParams& params);
    /// False after a failed preparation; else whether the movie is scheduled or active.
    bool PlayPrepared();
    void Stop();
    /// As Stop, but nobody hears of it any more.
    void Cancel();
    void GLPause();
    void GLUnPause();

    [[nodiscard]] bool IsCurrentlyPlaying() const { return muiFlags & kFlag_Playing; }
    [[nodiscard]] bool IsPaused() const
    {
        return muiFlags & (kFlag_PausedByLogic | kFlag_PausedForBuffering);
    }
    [[nodiscard]] float GetMovieTime() const;
    [[nodiscard]] float GetMovieDuration() const { return mfMovieTotalDuration; }
    [[nodiscard]] float GetAudioMovieDuration() const;

    /// The frame step. Seconds of the engine's frame.
    void Update(float fDelta);
    /// Decoding thread: one kit decode step. True when decoding was asked for again meanwhile.
    bool ExecuteDecoding();
    void SetMustDecode(bool bMustDecode);
    [[nodiscard]] bool MustDecode();

    void SetBackgroundAPIVolume(float fVolume) { mfBackgroundAPIVolume = fVolume; }
    void SetSoundtrackAPIVolume(float fVolume) { mfSoundtrackAPIVolume = fVolume; }

    /// Writes ".usm" at the end of a path of `uiLength` bytes at most.
    static void AppendExtension(char* szPath, u32 uiLength);
    /// The kit's error callback, on the thread whose call failed: the movie that the thread is
    /// decoding says once, on standard error, which file failed and why.
    static void CriMovieErrorCallBack(const char* pszWhy, u32, u32, u32*);

    [[nodiscard]] Flags_e GetFlags() const { return muiFlags; }
    void SetReleasePending() { muiFlags |= kFlag_ReleasePending; }
    void ClearReleasePending() { muiFlags &= ~kFlag_ReleasePending; }
    [[nodiscard]] u32 GetStatus() const { return muiCriStatus; }
    [[nodiscard]] MovieHandle GetHandle() const { return mhMovieHandle; }
    [[nodiscard]] const MovieParams& GetPlayParams() const { return mPlayParams; }

protected:
    /// Stops the movie and waits for the kit to settle, then frees all. The final class calls it
    /// in its destructor, while the platform's part still exists.
    void Shutdown();

    // The platform's part: the frame texture.
    [[nodiscard]] virtual bool HasTextures() const = 0;
    virtual void DestroyTextures() = 0;

    void SkipLagFrame(const CriMvFrameInfo& frameinfo, float fEngineDelay);
    bool IsNextFrameOnTime();

    // Requests and the start.
    void CopyCommonMovieParams(MovieParams& dest, const MovieParams& source);
    void BuildPendingPath(const MovieParams& params);
    void AddSchedulePlay();
    void CheckForNewMovie();
    bool StartTheMovie();
    bool InitMovie(bool bLooping);
    void CancelScheduledPlay();

    // The frame step's parts.
    void UpdateDecodingHeader();
    void ChooseTracks(const CriMvStreamingParameters& info);
    bool UpdateWaitingToStart(float fDelta);
    /// Pauses a movie whose data stopped and resumes it once its buffers are full. False while
    /// no data comes, unless the movie is being destroyed.
    bool UpdateStarvation();
    void UpdateEnd();
    void SynchroniseSoundTime(float fDelta);
    void GetAudioMovieTime(u64& uiCount, u64& uiUnit);

    void CriPause(bool bBuffering);
    void CriUnPause(bool bBuffering);
    void CriStop();
    void FreeResources();
    void SendMovieMessage(u32 uiMessage) const;
    [[nodiscard]] float SubtitleDuration(const CriMvStreamingParameters& info) const;
    [[nodiscard]] CriMvSound* NewSound(bool bSub, ResourceHandle hEvent);
    /// One decoding step of the kit, whose errors are this movie's.
    void DecodeStep();
    void ReportKitError(const char* pszWhy);

    [[nodiscard]] bool Has(Flags_e uiFlags) const { return muiFlags & uiFlags; }
    void Set(Flags_e uiFlags) { muiFlags |= uiFlags; }
    void Clear(Flags_e uiFlags) { muiFlags &= ~uiFlags; }

    CriMvEasyPlayer* mpCriEasy = nullptr;
    CriCustomHeapObj mHeap;
    CriMvFileReader* mpCriMvFileReader = nullptr;
    CriMvSystemTimer* mpCriMvSystemTimer = nullptr;
    CriMvSound* mpCriMvSound = nullptr;
    CriMvSound* mpCriMvSoundSub = nullptr;
    CriMvSound* mpCriLongerSoundTrack = nullptr;
    u32 muiNbAudioSample = 0;
    float mfBackgroundAPIVolume = 1.0f;
    float mfSoundtrackAPIVolume = 1.0f;
    u32 muiCriStatus = kCriMvEasy_Stop;
    u32 mLastFrameUsed = 0;
    MovieParams mPendingPlayParams;
    MovieParams mPlayParams;
    char mszPendingMoviePath[kPathSize] = {};
    char mszMoviePath[kPathSize] = {};
    ResourceHandle muiPendingPlayResID = kResourceHandleInvalid;
    ResourceHandle muiPlayResID = kResourceHandleInvalid;
    RZBinaryData* mpBinData = nullptr;
    Flags_e muiFlags{};
    GameObjHandle mhNotifyHandle = kGameObjHandleInvalid;
    RZTexture* mpMovieTextureRez = nullptr;
    u32 muiMovieWidth = 0, muiMovieHeight = 0;
    bool mbAlpha = false;
    float mfMovieTotalDuration = 0.0f;
    BUCriticalSection mCriUpdateCS;
    BUCriticalSection mCriCritical;
    BUCriticalSection mMustDecodeCritical;
    bool mbMustDecode = false;
    bool mbNoTimeScale = false;
    MovieHandle mhMovieHandle;
    BUCriticalSection mPendingMovieParamsCritical;
    bool mbKitErrorReported = false; ///< This start's kit error has been said.
};
