/*
 * Forwards the logic's movie calls to the object behind a movie handle. Movie() does the lookup,
 * and a missing manager or movie ends as false, as 0 or as no action. The calls that take
 * MovieParams first bring the record to the current layout with MakeCurrent. A handle comes from
 * GetNewMovieHandle and goes back through ReleaseMovieHandle; these two and the volume calls talk
 * to the manager itself.
 */
#include "Engine/GameLogic/common/GLAPIMovie.h"

#include "Engine/Movie/MVMovie.h"
#include "Engine/Movie/MVMovieMgr.h"

#include <algorithm>
#include <cstring>

GL_DEFINE_API(APIMovie);

namespace {

// Callers must test the result: it is null when there is no manager, and also when the manager
// gives no movie for the handle.
MVMovie* Movie(MovieHandle hMovie)
{
    return gpMovieMgr != nullptr ? gpMovieMgr->GetMovie(hMovie) : nullptr;
}

} // namespace

const MovieParams& GLAPIMovie::MakeCurrent(const MovieParams& params, MovieParams& local)
{
    // The caller's uiSizeOf tells which layout it was built with. This works as long as new fields
    // are added only at the end, so that a shorter record is a prefix of the current one. If the
    // layout were 64 bytes, a record of 48 would fill bytes 0 to 47 of local and leave its
    // defaults in the rest, and a record of 80 would be cut at 64.
    if (params.uiSizeOf == sizeof(MovieParams))
        return params;
    // A longer record is read only as far as this layout goes.
    std::memcpy(static_cast<void*>(&local), &params,
                std::min<size_t>(params.uiSizeOf, sizeof(MovieParams)));
    // The copy may have brought the caller's size along, so the size of the record as it now
    // stands is put back.
    local.uiSizeOf = sizeof(MovieParams);
    return local;
}

void GLAPIMovie::StopMovie(MovieHandle hMovie)
{
    if (MVMovie* pMovie = Movie(hMovie))
        pMovie->Stop();
}

void GLAPIMovie::PauseMovie(MovieHandle hMovie)
{
    if (MVMovie* pMovie = Movie(hMovie))
        pMovie->GLPause();
}

void GLAPIMovie::UnPauseMovie(MovieHandle hMovie)
{
    if (MVMovie* pMovie = Movie(hMovie))
        pMovie->GLUnPause();
}

bool GLAPIMovie::IsMoviePlaying(MovieHandle hMovie)
{
    const MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr && pMovie->IsCurrentlyPlaying();
}

bool GLAPIMovie::IsMoviePaused(MovieHandle hMovie)
{
    const MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr && pMovie->IsPaused();
}

bool GLAPIMovie::PlayMovie(MovieHandle hMovie, const MovieParams& params)
{
    // Must live as long as current, which may refer to it; that is why the caller of MakeCurrent
    // provides it.
    MovieParams local;
    const MovieParams& current = MakeCurrent(params, local);
    MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr && pMovie->Play(current);
}

bool GLAPIMovie::PlayMovieFromResource(MovieHandle hMovie, ResourceHandle hResource,
                                       const MovieParams& params)
{
    MovieParams local;
    const MovieParams& current = MakeCurrent(params, local);
    MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr && pMovie->PlayFromResource(hResource, current);
}

bool GLAPIMovie::PrepareMovie(MovieHandle hMovie, const MovieParams& params)
{
    MovieParams local;
    const MovieParams& current = MakeCurrent(params, local);
    MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr && pMovie->Prepare(current);
}

bool GLAPIMovie::PlayPreparedMovie(MovieHandle hMovie)
{
    // Takes no parameters because they were already given to PrepareMovie.
    MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr && pMovie->PlayPrepared();
}

void GLAPIMovie::CancelMovie(MovieHandle hMovie)
{
    if (MVMovie* pMovie = Movie(hMovie))
        pMovie->Cancel();
}

float GLAPIMovie::GetMovieTime(MovieHandle hMovie)
{
    const MVMovie* pMovie = Movie(hMovie);
    // A result of 0 can also mean that the handle has no movie.
    return pMovie != nullptr ? pMovie->GetMovieTime() : 0.0f;
}

MovieHandle GLAPIMovie::GetNewMovieHandle()
{
    // Without a manager the caller gets the invalid handle, so the result needs a check.
    return gpMovieMgr != nullptr ? gpMovieMgr->AddNewMovie() : kMovieHandleInvalid;
}

void GLAPIMovie::ReleaseMovieHandle(MovieHandle hMovie)
{
    if (gpMovieMgr != nullptr)
        gpMovieMgr->ReleaseMovieHandle(hMovie);
}

float GLAPIMovie::GetMovieDuration(MovieHandle hMovie)
{
    const MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr ? pMovie->GetMovieDuration() : 0.0f;
}

float GLAPIMovie::GetAudioMovieDuration(MovieHandle hMovie)
{
    const MVMovie* pMovie = Movie(hMovie);
    return pMovie != nullptr ? pMovie->GetAudioMovieDuration() : 0.0f;
}

void GLAPIMovie::SetBackgroundVolume(MovieHandle hMovie, float fVolume)
{
    // The manager gets the handle itself, so no movie is looked up here first.
    if (gpMovieMgr != nullptr)
        gpMovieMgr->SetBackgroundAPIVolume(hMovie, fVolume);
}

void GLAPIMovie::SetSoundtrackVolume(MovieHandle hMovie, float fVolume)
{
    if (gpMovieMgr != nullptr)
        gpMovieMgr->SetSoundtrackAPIVolume(hMovie, fVolume);
}

void GLAPIMovie::SetScreen(MovieHandle, Screens_e) {}
