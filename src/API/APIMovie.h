#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APIGraphicsTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "API/APITextTypes.h"

#include <cstddef>

/// One of the movie manager's eight slots; slot 0, the streaming movie, always exists.
enum MovieHandle : u32 {
    kMovieHandleStream = 0,
    kMovieHandleCount = 8,
    kMovieHandleInvalid = 0xFFFFFFFF,
};

enum MovieFlags_e : u32 {
    kMovieFlag_None = 0,
    kMovieFlag_16x9 = 0x1, ///< Shown at 16:9, unless the picture is 640 x 360 and its own width.
    kMovieFlag_Loop = 0x2,
    kMovieFlag_OverwriteTexture = 0x4, ///< Frames go into the texture's own memory if it fits.
    kMovieFlag_ReplaceMainTrack = 0x8, ///< The extra track plays instead of the main one.
    kMovieFlag_NoTimeScale = 0x10,     ///< Runs on unscaled time.
};
API_FLAG_OPERATORS(MovieFlags_e)

/// A movie's subtitle. The engine hands its flags, unread, to the subtitle manager object in
/// AudioSubTitle_MsgData::uiSubTitleFlags.
struct MovieSubtitleParams {
    StringHandle uiSubtitleStringId = 0xFFFFFFFF;
    SubtitleFlags_e uiFlags = kSubtitleFlag_None;
};
static_assert(sizeof(MovieSubtitleParams) == 8);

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
    MovieFlags_e uiMovieFlags = kMovieFlag_None;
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

/// Movies on the screen or on a texture. A handle outside 0 to 7, or a slot without a movie, makes
/// a setter do nothing and a getter answer false or 0.0. Times are in seconds. The end message 14
/// goes to the record's object to notify.
#define APIMovie_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* Stops it; one still waiting to start is dropped, and its object told that it ended (14). */ \
    ENTRY(StopMovie, void(MovieHandle))                                                            \
    /* Holds it, picture and sound, at the frame it shows. */                                      \
    ENTRY(PauseMovie, void(MovieHandle))                                                           \
    /* Lets a held movie go on. */                                                                 \
    ENTRY(UnPauseMovie, void(MovieHandle))                                                         \
    /* Whether its frames are being shown; false while it waits to start. */                       \
    ENTRY(IsMoviePlaying, bool(MovieHandle))                                                       \
    /* Whether it is held, by the logic or while it waits for data. */                             \
    ENTRY(IsMoviePaused, bool(MovieHandle))                                                        \
    /* Plays the record's path from the next frame; true once asked. A file that fails ends        \
     * with 14. */                                                                                 \
    ENTRY(PlayMovie, bool(MovieHandle, const MovieParams&))                                        \
    /* Plays a movie resource already in memory, as PlayMovie does. */                             \
    ENTRY(PlayMovieFromResource, bool(MovieHandle, ResourceHandle, const MovieParams&))            \
    /* Opens and buffers it without showing it, ready for PlayPreparedMovie; true once asked. */   \
    ENTRY(PrepareMovie, bool(MovieHandle, const MovieParams&))                                     \
    /* Shows a prepared movie; false if it failed or was never prepared. */                        \
    ENTRY(PlayPreparedMovie, bool(MovieHandle))                                                    \
    /* Stops it without telling its object. */                                                     \
    ENTRY(CancelMovie, void(MovieHandle))                                                          \
    /* Its clock in seconds. */                                                                    \
    ENTRY(GetMovieTime, float(MovieHandle))                                                        \
    /* Takes a free slot of 1 to 7 (0 is the streaming movie); invalid when all are taken. */      \
    ENTRY(GetNewMovieHandle, MovieHandle())                                                        \
    /* Stops it and frees its slot once it has wound down; slot 0 stays. */                        \
    ENTRY(ReleaseMovieHandle, void(MovieHandle))                                                   \
    /* Its picture's length in seconds. */                                                         \
    ENTRY(GetMovieDuration, float(MovieHandle))                                                    \
    /* Its extra sound track's length in seconds; 0 without one. */                                \
    ENTRY(GetAudioMovieDuration, float(MovieHandle))                                               \
    /* Stores a volume for the game's sound under the movie; it changes nothing heard. */          \
    ENTRY(SetBackgroundVolume, void(MovieHandle, float))                                           \
    /* Stores a volume for its sound track; it changes nothing heard. */                           \
    ENTRY(SetSoundtrackVolume, void(MovieHandle, float))                                           \
    /* Does nothing: there is one screen. */                                                       \
    ENTRY(SetScreen, void(MovieHandle, Screens_e))

API_DECLARE_TABLE(APIMovie, 18);
