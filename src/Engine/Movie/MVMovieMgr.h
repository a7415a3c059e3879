#pragma once

#include "API/APIMovie.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUThread.h"

class MVMovie;

/// Runs the kit's decoder for every active movie, until it is told to stop.
class MovieDecodingThread final : public BUThread {
public:
    ~MovieDecodingThread() override { JoinThread(); }
    u32 MainThreadEntryFn() override;
};

/// Owns the movie kit's state, the eight movie slots (slot 0, the streaming movie, for its whole
/// life) and the "CRI Decoding" thread. Owned by the engine root; main thread, except
/// `ExecuteDecoding`, which the decoding thread runs.
class MVMovieMgr {
public:
    static constexpr int kDecodingPriority = 18;
    static constexpr u32 kDecodingStackSize = 8192;

    MVMovieMgr();
    ~MVMovieMgr();
    MVMovieMgr(const MVMovieMgr&) = delete;
    MVMovieMgr& operator=(const MVMovieMgr&) = delete;

    /// Starts the decoding thread. False ends the program.
    bool Init();
    void Update(float fDelta);

    /// The lowest free slot with a new movie; kMovieHandleInvalid when all are taken.
    MovieHandle AddNewMovie();
    /// Null for a handle outside 0..7 or an empty slot.
    [[nodiscard]] MVMovie* GetMovie(MovieHandle hMovie) const;
    /// Frees an idle movie's slot at once; stops a busy one and frees it once it is idle. The
    /// streaming movie stays.
    void ReleaseMovieHandle(MovieHandle hMovie);

    /// One pass of the decoding thread.
    void ExecuteDecoding();

    void SetBackgroundAPIVolume(MovieHandle hMovie, float fVolume);
    void SetSoundtrackAPIVolume(MovieHandle hMovie, float fVolume);

    [[nodiscard]] bool IsStreamingMoviePlaying() const;

    MVMovie* mpMoviesList[kMovieHandleCount] = {}; ///< Null where a slot is free.
    MVMovie* mpStreamingMovie = nullptr;

private:
    BUCriticalSection mCriticalFreeMovie[kMovieHandleCount];
    MovieDecodingThread mDecodingThread;
    void* mpCriExtraWorkBuffer = nullptr;
};

inline MVMovieMgr* gpMovieMgr = nullptr;
inline u32 guiMovieDecodingThreadID = 0;
