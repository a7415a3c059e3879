/*
 * Keeps a fixed table of movie slots that two threads share: the main thread fills, updates and
 * empties them, while the decoding thread loops over them and decodes the active ones. Each slot
 * has its own lock, taken here to change its pointer after construction and held while its movie
 * decodes, so a movie is not deleted in the middle of a decoding step. Release of a busy movie is
 * deferred: ReleaseMovieHandle marks it, and Update tries again once it no longer plays.
 */
#include "Engine/Movie/MVMovieMgr.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Movie/MVMovie.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSThread.h"

#include <utility>

namespace {

constexpr s64 kIdleSleepMs = 50; ///< No movie is active.
constexpr s64 kRestSleepMs = 5;  ///< No movie asked for more decoding.

[[nodiscard]] bool IsValid(MovieHandle hMovie)
{
    return hMovie < kMovieHandleCount;
}

} // namespace

u32 MovieDecodingThread::MainThreadEntryFn()
{
    // ExecuteDecoding asserts on this id, so it is set before the first pass.
    guiMovieDecodingThreadID = muiThreadId;
    while (!mbStop)
        gpMovieMgr->ExecuteDecoding();
    return 0;
}

MVMovieMgr::MVMovieMgr()
{
    criErr_SetCallback(&MVMovieBC::CriMovieErrorCallBack);
    criHeap_Initialize();
    (void)CriMv::GetMaxNumberOfHandles();
    {
        BUScopedHeap heap(kMemoryHeap_Custom);
        const u32 uiWorkSize = CriMv::CalcMovieHandleWork(kMovieHandleCount);
        if (uiWorkSize != 0)
            mpCriExtraWorkBuffer = BUAlloc(uiWorkSize, kDefaultAlignment, kMemoryHeap_Custom);
        CriMv::SetupMovieHandleWork(kMovieHandleCount, mpCriExtraWorkBuffer, uiWorkSize);
    }
    CriMv::Initialize();
    CriMv::InitializeFrame32bitARGB();
    mpStreamingMovie = new MVMovie(kMovieHandleStream);
    mpMoviesList[kMovieHandleStream] = mpStreamingMovie;
}

MVMovieMgr::~MVMovieMgr()
{
    // The thread must be gone before the movies and the kit's state are, since its loop reaches
    // both through the manager.
    mDecodingThread.StopThread();
    mDecodingThread.JoinThread();
    for (u32 i = 0; i < kMovieHandleCount; ++i) {
        BUScopedLock lock(mCriticalFreeMovie[i]);
        delete std::exchange(mpMoviesList[i], nullptr);
    }
    mpStreamingMovie = nullptr;
    CriMv::Finalize();
    criHeap_Finalize();
    // Freed after the kit is finalized, because the constructor handed it this buffer for its
    // movie handles.
    BUFree(std::exchange(mpCriExtraWorkBuffer, nullptr));
}

bool MVMovieMgr::Init()
{
    // gpMovieMgr must be set by now: the new thread calls through it as soon as it runs.
    mDecodingThread.muiAffinityMask = 0xFFFFFFFF;
    // FFmpeg's decoders need more than the console's 8 KiB; every engine thread has 1 MiB.
    if (!mDecodingThread.StartThread(kDecodingPriority, kDecodingStackSize, "CRI Decoding"))
        return BUFail("its decoding thread could not be started");
    return mpStreamingMovie->Init();
}

void MVMovieMgr::Update(float fDelta)
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    for (u32 i = 0; i < kMovieHandleCount; ++i) {
        MVMovie* pMovie = mpMoviesList[i];
        if (pMovie == nullptr)
            continue;
        pMovie->Update(fDelta);
        // The slot is read again before pMovie is used, in case the movie's own update led to its
        // release.
        if (mpMoviesList[i] != nullptr && !pMovie->IsCurrentlyPlaying() &&
            (pMovie->GetFlags() & MVMovieBC::kFlag_ReleasePending)) {
            // Cleared first, because the release either deletes the movie or marks it pending anew
            // if it still holds textures or resources.
            pMovie->ClearReleasePending();
            ReleaseMovieHandle(static_cast<MovieHandle>(i));
        }
    }
}

MovieHandle MVMovieMgr::AddNewMovie()
{
    // Slot 0 holds the streaming movie from construction on, so the search in effect starts at 1;
    // with 1 and 2 taken it returns 3.
    for (u32 i = 0; i < kMovieHandleCount; ++i) {
        if (mpMoviesList[i] != nullptr)
            continue;
        auto* pMovie = new MVMovie(static_cast<MovieHandle>(i));
        {
            BUScopedLock lock(mCriticalFreeMovie[i]);
            mpMoviesList[i] = pMovie;
        }
        pMovie->Init();
        return static_cast<MovieHandle>(i);
    }
    return kMovieHandleInvalid;
}

MVMovie* MVMovieMgr::GetMovie(MovieHandle hMovie) const
{
    return IsValid(hMovie) ? mpMoviesList[hMovie] : nullptr;
}

void MVMovieMgr::ReleaseMovieHandle(MovieHandle hMovie)
{
    if (!IsValid(hMovie) || hMovie == kMovieHandleStream || mpMoviesList[hMovie] == nullptr)
        return;
    MVMovie& movie = *mpMoviesList[hMovie];
    const u32 uiFlags = movie.GetFlags();
    if (!(uiFlags & MVMovieBC::kFlag_Active) && !movie.GetRenderer().mbTexturesCreated &&
        !(uiFlags & MVMovieBC::kFlag_ResourcesToFree)) {
        // Waits until the decoding thread has let go of this slot; after that it finds null here
        // and skips it.
        BUScopedLock lock(mCriticalFreeMovie[hMovie]);
        delete std::exchange(mpMoviesList[hMovie], nullptr);
        return;
    }
    constexpr u32 kWindingDown = MVMovieBC::kFlag_Stopping | MVMovieBC::kFlag_StopRequested |
                                 MVMovieBC::kFlag_ResourcesToFree;
    // A movie that is already winding down is not stopped a second time, only marked.
    if (!(uiFlags & kWindingDown))
        movie.Stop();
    movie.SetReleasePending();
}

void MVMovieMgr::ExecuteDecoding()
{
    BUAssert(BUGetThreadId() == guiMovieDecodingThreadID);
    bool bActive = false;
    bool bAgain = false;
    for (u32 i = 0; i < kMovieHandleCount; ++i) {
        BUScopedLock lock(mCriticalFreeMovie[i]);
        MVMovie* pMovie = mpMoviesList[i];
        if (pMovie == nullptr || pMovie->GetFlags() == 0 ||
            !(pMovie->GetFlags() & MVMovieBC::kFlag_Active))
            continue;
        bActive = true;
        // The call is not short-circuited, so each active movie gets its turn even after an
        // earlier one has asked for more.
        bAgain |= pMovie->ExecuteDecoding();
    }
    // If a movie asked for more decoding there is no sleep, and the next pass starts straight
    // away.
    if (!bActive)
        OSSleepMilliseconds(kIdleSleepMs);
    else if (!bAgain)
        OSSleepMilliseconds(kRestSleepMs);
}

void MVMovieMgr::SetBackgroundAPIVolume(MovieHandle hMovie, float fVolume)
{
    if (MVMovie* pMovie = GetMovie(hMovie))
        pMovie->SetBackgroundAPIVolume(fVolume);
}

void MVMovieMgr::SetSoundtrackAPIVolume(MovieHandle hMovie, float fVolume)
{
    if (MVMovie* pMovie = GetMovie(hMovie))
        pMovie->SetSoundtrackAPIVolume(fVolume);
}

bool MVMovieMgr::IsStreamingMoviePlaying() const
{
    return mpStreamingMovie != nullptr && mpStreamingMovie->IsCurrentlyPlaying();
}
