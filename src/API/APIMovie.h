#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIGraphicsTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"

#include <cstddef>

/// One of the movie manager's eight slots; slot 0, the streaming movie, always exists.
enum MovieHandle : u32 {
    kMovieHandleStream = 0,
    kMovieHandleCount = 8,
    kMovieHandleInvalid = 0xFFFFFFFF,
};

enum MovieFlags_e : u32 {
    kMovieFlag_16x9 = 0x1, ///< Shown at 16:9, unless the picture is 640 x 360 and its own width.
    kMovieFlag_Loop = 0x2,
    kMovieFlag_OverwriteTexture = 0x4, ///< Frames go into the texture's own memory if it fits.
    kMovieFlag_ReplaceMainTrack = 0x8, ///< The extra track plays instead of the main one.
    kMovieFlag_NoTimeScale = 0x10,     ///< Runs on unscaled time.
};

struct MovieSubtitleParams {
    StringHandle uiSubtitleStringId = 0xFFFFFFFF;
    u32 uiFlags = 0;
};

inline constexpr u32 kMovieNameSize = 128;
inline constexpr u32 kMovieNoTrack = 0xFFFFFFFF;
inline constexpr u32 kMovieOnDisc = 0xFFFFFFFF;

/// A request to play a movie. A caller of an older, shorter layout says so in `uiSizeOf`, and
/// the fields it lacks keep their defaults. The arrays stay the caller's.
struct MovieParams {
    u32 uiSizeOf = sizeof(MovieParams);
    char szPath[kMovieNameSize] = {}; ///< Without drive; ".usm" is added when it has none.
    GameObjHandle hGameObjToNotify = kGameObjHandleInvalid;
    u32 uiSoundTrack = kMovieNoTrack;                    ///< Extra audio track, 1 to 31.
    ResourceHandle hResTexture = kResourceHandleInvalid; ///< Frames go here, not on the screen.
    MovieSubtitleParams SubtitleParams;
    MovieFlags_e uiMovieFlags = static_cast<MovieFlags_e>(0);
    bool bDisableUserCustomMusic = true;
    Screens_e screenWhereToRender = kScreen_Main;
    float fBufferingTime = 1.5f; ///< Seconds of data that the read buffers hold.
    ResourceHandle hAudioEvent = kResourceHandleInvalid;
    ResourceHandle hAudioEventSecondarySoundtrack = kResourceHandleInvalid;
    u32 uiNbGameObjOwner = 0; ///< Objects that the sound comes from; 0 for none.
    GameObjHandle* phGameObjOwnerArray = nullptr;
    u32* puiBoneIndexArray = nullptr; ///< A bone for each, 255 for none; may be null.
    u32 uiDLC = kMovieOnDisc;
};

/// The layout up to the emitting objects, which older callers use.
inline constexpr u32 kMovieParamsPrefixSize = 176;
static_assert(offsetof(MovieParams, uiNbGameObjOwner) == kMovieParamsPrefixSize);

/// Movies on the screen or on a texture. Setters of a handle without a movie do nothing; getters
/// answer false or 0.0. Times are in seconds.
#define APIMovie_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(StopMovie, void(MovieHandle))                                                            \
    ENTRY(PauseMovie, void(MovieHandle))                                                           \
    ENTRY(UnPauseMovie, void(MovieHandle))                                                         \
    ENTRY(IsMoviePlaying, bool(MovieHandle))                                                       \
    ENTRY(IsMoviePaused, bool(MovieHandle))                                                        \
    ENTRY(PlayMovie, bool(MovieHandle, const MovieParams&))                                        \
    ENTRY(PlayMovieFromResource, bool(MovieHandle, ResourceHandle, const MovieParams&))            \
    ENTRY(PrepareMovie, bool(MovieHandle, const MovieParams&))                                     \
    ENTRY(PlayPreparedMovie, bool(MovieHandle))                                                    \
    ENTRY(CancelMovie, void(MovieHandle))                                                          \
    ENTRY(GetMovieTime, float(MovieHandle))                                                        \
    ENTRY(GetNewMovieHandle, MovieHandle())                                                        \
    ENTRY(ReleaseMovieHandle, void(MovieHandle))                                                   \
    ENTRY(GetMovieDuration, float(MovieHandle))                                                    \
    ENTRY(GetAudioMovieDuration, float(MovieHandle))                                               \
    ENTRY(SetBackgroundVolume, void(MovieHandle, float))                                           \
    ENTRY(SetSoundtrackVolume, void(MovieHandle, float))                                           \
    ENTRY(SetScreen, void(MovieHandle, Screens_e))

API_DECLARE_TABLE(APIMovie, 18);
