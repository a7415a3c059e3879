/*
 * Checks the movie API table as a client sees it: the order of its entry names, the handing out
 * and refusing of handles, and a parameter record shorter than the present one. Calls go in
 * through gpAPIMovie, and what became of them is read back from the movie that gpMovieMgr holds.
 * Both globals are used while a TestEngine is up on its disc.
 */
#include "API/APIDebug.h"
#include "API/APIMovie.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Movie/MVMovie.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Support/APIEntryNames.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MovieTable, KeepsItsOrder)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APIMovie),
                 "StopMovie PauseMovie UnPauseMovie IsMoviePlaying IsMoviePaused PlayMovie "
                 "PlayMovieFromResource PrepareMovie PlayPreparedMovie CancelMovie GetMovieTime "
                 "GetNewMovieHandle ReleaseMovieHandle GetMovieDuration GetAudioMovieDuration "
                 "SetBackgroundVolume SetSoundtrackVolume SetScreen");
}

TEST(MovieTable, HandlesSlotsAndTakesShorterRecords)
{
    DWDisc disc;
    const u8 file[] = {1, 2, 3};
    disc.AddFile("Clip.usm", file);
    TestEngine engine(disc);
    const APIMovie& api = *gpAPIMovie;

    EXPECT_EQ(api.GetNewMovieHandle(), 1u) << "slot 0 is the streaming movie's";
    MovieParams params;
    std::strcpy(params.szPath, "Data/Clip");
    // Only slot 1 has been handed out so far, so 2 is refused here, though the loop below obtains
    // it.
    for (const MovieHandle hBad :
         {kMovieHandleInvalid, static_cast<MovieHandle>(8), static_cast<MovieHandle>(2)})
        EXPECT_FALSE(api.PlayMovie(hBad, params)) << hBad;
    for (u32 i = 2; i < kMovieHandleCount; ++i)
        EXPECT_EQ(api.GetNewMovieHandle(), i);
    EXPECT_EQ(api.GetNewMovieHandle(), kMovieHandleInvalid);

    // A record of the older layout ends before the emitters: what follows keeps its defaults.
    MovieParams older;
    // The junk makes a copy of the whole record visible: the owner count checked below would come
    // out as 0xEEEEEEEE instead of 0.
    std::memset(static_cast<void*>(&older), 0xEE, sizeof(older));
    older.uiSizeOf = kMovieParamsPrefixSize;
    std::strcpy(older.szPath, "Data/Clip");
    older.hGameObjToNotify = kGameObjHandleInvalid;
    older.uiMovieFlags = static_cast<MovieFlags_e>(0);
    older.bDisableUserCustomMusic = true;
    older.screenWhereToRender = kScreen_Main;
    older.fBufferingTime = 1.5f;
    older.SubtitleParams = {};
    older.uiSoundTrack = kMovieNoTrack;
    older.hResTexture = older.hAudioEvent = older.hAudioEventSecondarySoundtrack =
        kResourceHandleInvalid;
    EXPECT_TRUE(api.PlayMovie(kMovieHandleStream, older));
    const MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    // Play only schedules the movie, so one update must pass before its parameters are looked at.
    engine.RunFrames(1);
    EXPECT_EQ(movie.GetPlayParams().uiNbGameObjOwner, 0u);
    EXPECT_EQ(movie.GetPlayParams().phGameObjOwnerArray, nullptr);

    EXPECT_TRUE(gpAPIDebug->MovieExists("Data/Clip"));
    EXPECT_TRUE(gpAPIDebug->MovieExists("Data/Clip.usm"));
    EXPECT_FALSE(gpAPIDebug->MovieExists("Data/Elsewhere"));
    api.SetScreen(kMovieHandleStream, kScreen_Main);
}
