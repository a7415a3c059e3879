/*
 * Runs whole movies through the engine and checks what the logic hears, what the screen or a
 * texture shows, and what is left afterwards. Small encoded movies go onto a disc, a TestEngine
 * plays them, and each test steps it with RunFrames or RunUntil, because requests take effect only
 * in an update. MessageLog stands for the game object to notify, and Messages turns what it
 * received into text. Flat frames whose grey gives their number let a decoded pixel tell which
 * frame is shown. Flags of 0 are the common sign that a movie has ended and a slot can be used
 * again.
 */
#include "Engine/Movie/MVMovie.h"
#include "API/APITextTypes.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWMovie.h"
#include "DiscWriter/DWPackage.h"
#include "DiscWriter/DWStringTable.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/GX/GXInspect.h"
#include "Platform/GX/GXTexels.h"
#include "Scenes/TitleMovie.h"
#include "Support/MessageLog.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr u32 kFps = 30;

/// A movie of flat frames: frame i is grey (i * 4) on red 200.
std::vector<u8> FlatMovie(u32 uiWidth, u32 uiHeight, u32 uiFrames, u32 uiScreenWidth = 0,
                          u32 uiChannels = 1)
{
    DWMovieDesc desc{.uiWidth = uiWidth,
                     .uiHeight = uiHeight,
                     .uiScreenWidth = uiScreenWidth,
                     .uiFrameRate = kFps * 1000,
                     .uiFrames = uiFrames,
                     .uiBitRate = 300'000};
    desc.draw = [](u32 uiFrame, std::span<u8> rgba) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 200;
            // The byte wraps at frame 64, where 64 * 4 = 256 becomes 0, so a frame can be told
            // from its grey only below that. The tests that decode a grey look at about frames 15
            // and 30.
            rgba[i + 1] = rgba[i + 2] = static_cast<u8>(uiFrame * 4);
            rgba[i + 3] = 255;
        }
    };
    // No channels means no track at all. Otherwise 48000 / 30 = 1600 samples for each frame make
    // the sound just as long as the picture: 12 frames have 19200 samples, or 0.4 s.
    if (uiChannels != 0)
        desc.tracks = {{.uiSampleRate = 48000,
                        .uiChannels = uiChannels,
                        .uiSamples = uiFrames * 1600,
                        .fill = [](u64, std::span<s16> samples) {
                            std::fill(samples.begin(), samples.end(), s16{1000});
                        }}};
    return DWEncodeMovie(desc);
}

// At 30 frames a second "Short" lasts 0.4 s, "Wide" 3 s, "Long" 10 s and "Mute" 1 s. The time
// limits and the clock checks in the tests rest on these lengths.
DWDisc MovieDisc()
{
    DWDisc disc;
    disc.AddFile("Short.usm", FlatMovie(64, 48, 12));
    disc.AddFile("Wide.usm", FlatMovie(640, 480, 90));
    disc.AddFile("Long.usm", FlatMovie(160, 120, 300, 0, 2)); // About 2 MB.
    disc.AddFile("Mute.usm", FlatMovie(64, 48, 30, 0, 0));
    return disc;
}

/// The movie disc with a package 2 that holds a plain texture, "Screen", to play movies onto.
DWDisc ScreenDisc()
{
    DWDisc disc = MovieDisc();
    disc.AddPackage({.uiID = 2, .name = "Screens"}).Add(DWPlainTexture("Screen", {9, 9, 9, 255}));
    return disc;
}

/// Loads the screen's package and a texture's pixels: the texture, or none if either fails.
ResourceHandle AcquireScreen(TestEngine& engine, const char* pszName = "Screen")
{
    if (!engine.LoadPackage(2))
        return kResourceHandleInvalid;
    const ResourceHandle hTexture =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Texture, DWNameCRC(pszName));
    // The pixels are asked for separately from the package and arrive while the engine runs. Each
    // test that gets a texture here ends with two Release calls on it, made after the movie has
    // given it back.
    gpResourceMgrPtr->AcquireDiscardableData(hTexture, false, kResDiscardablePriority_High, true);
    const bool bLoaded =
        engine.RunUntil([&] { return gpResourceMgrPtr->GetRes(hTexture)->IsResLoaded(false); });
    return bLoaded ? hTexture : kResourceHandleInvalid;
}

// The path goes in without its extension, as the engine adds ".usm" itself. The name must fit in
// szPath with its terminator, since strcpy does not measure it. Fields not set here keep the
// defaults of MovieParams.
MovieParams Params(const char* pszName, GameObjHandle hNotify)
{
    MovieParams params;
    std::strcpy(params.szPath, pszName);
    params.hGameObjToNotify = hNotify;
    return params;
}

// Writes each entry as "message:movie " in order of arrival, with a blank after the last one too.
// Taking the entries empties the log, so each check sees only what has come since the one before.
// In these tests 114 tells that a movie is prepared, 87 that it started, 115 that it failed, 14
// that it ended and 141 that it was let go.
std::string Messages(MessageLog& log)
{
    std::string out;
    for (const auto& [uiMessage, uiMovie] : log.Take())
        out += std::to_string(uiMessage) + ":" + std::to_string(uiMovie) + " ";
    return out;
}

} // namespace

TEST(Movie, TellsOfPreparationStartEndAndFreeingAndAMissingMovieOnlyEnds)
{
    TestEngine engine(MovieDisc());
    MessageLog log;
    const MovieHandle hMovie = gpMovieMgr->AddNewMovie();
    ASSERT_EQ(hMovie, 1u);
    MVMovie& movie = *gpMovieMgr->GetMovie(hMovie);

    ASSERT_TRUE(movie.Prepare(Params("Data/Short", log.GetHandle())));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() & MVMovieBC::kFlag_PreparedSent; }))
        << std::hex << movie.GetFlags() << " " << movie.GetStatus();
    // Idle frames after the preparation would bring out a start that nobody asked for.
    engine.RunFrames(10);
    EXPECT_EQ(Messages(log), "114:1 ") << "a prepared movie waits";
    EXPECT_FALSE(movie.IsCurrentlyPlaying());
    EXPECT_NEAR(movie.GetMovieDuration(), 12.0f / kFps, 1e-4f);

    EXPECT_TRUE(movie.PlayPrepared());
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200));
    EXPECT_EQ(Messages(log), "87:1 14:1 141:1 ");

    // Play still returns true for a file that is not there: it only accepts the request, and the
    // file is looked for later. The log then has neither the start, 87, nor the failure, 115.
    ASSERT_TRUE(movie.Play(Params("Data/Nowhere", log.GetHandle())));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200));
    EXPECT_EQ(Messages(log), "14:1 141:1 ");

    gpMovieMgr->ReleaseMovieHandle(hMovie);
    EXPECT_EQ(gpMovieMgr->GetMovie(hMovie), nullptr);
    EXPECT_EQ(gpMovieMgr->AddNewMovie(), hMovie) << "the slot is free again";
}

TEST(Movie, TellsTheSubtitleObjectOfItsSubtitleAsItStarts)
{
    DWDisc disc = MovieDisc();
    disc.Main().Add(DWStringTable("Texts", {{"Line", {{u"a line", 0.1f, 0.3f}}}}));
    TestEngine engine(disc);
    MessageLog log, subtitles;
    // The subtitle object is set through a static call and not on this engine, so the test takes
    // it out again at its end, before its log goes away.
    HUDTxtMgr::SetSubtitleMgr(subtitles.GetHandle());
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    MovieParams params = Params("Data/Short", log.GetHandle());
    params.SubtitleParams.uiSubtitleStringId =
        gpHUDMgrPtr->FindStringInAnyPackage(DWNameCRC("Line"));
    ASSERT_NE(params.SubtitleParams.uiSubtitleStringId, kStringHandleInvalid);
    movie.Play(params);
    // Looking empties the log, so the wait ends at the first message, and the end messages that
    // follow do not disturb the check of the subtitles.
    ASSERT_TRUE(engine.RunUntil([&] { return !log.Take().empty(); }, 200)) << "started";
    // A movie's subtitle has no sound handle of its own.
    EXPECT_EQ(subtitles.Take(), (std::vector<MessageLog::Entry>{{kMessage_SubTitle, 0xFFFFFFFF}}));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200));
    EXPECT_TRUE(subtitles.Take().empty()) << "once";
    HUDTxtMgr::SetSubtitleMgr(kGameObjHandleInvalid);
}

TEST(Movie, ItsClockRunsWhetherOrNotItsSoundIsHeard)
{
    DWDisc disc = MovieDisc();
    AddMovieSounds(disc.Main());
    TestEngine engine(disc);
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    const ResourceHandle hEvent = gpResourceMgrPtr->GetResourceHandleByCRC(
        kCMResourceType_AudioEvent, DWNameCRC("PlayTitleMovie"));
    ASSERT_NE(hEvent, kResourceHandleInvalid);
    // A handle to no object, for the owner that is gone.
    GameObjHandle hGone = 0x7654;
    const struct {
        ResourceHandle hEvent;
        u32 uiOwners;
        const char* pszWhat;
    } cases[] = {{hEvent, 0, "heard"},
                 {kResourceHandleInvalid, 0, "no event"},
                 {hEvent, 1, "an owner that is gone"}};
    for (const auto& c : cases) {
        MovieParams params = Params("Data/Wide", kGameObjHandleInvalid);
        params.hAudioEvent = c.hEvent;
        params.uiNbGameObjOwner = c.uiOwners;
        params.phGameObjOwnerArray = c.uiOwners ? &hGone : nullptr;
        movie.Play(params);
        // Play has returned but the movie starts in a later update. Clearing the pointer now
        // checks that the start does not go back to the caller's record for it.
        params.phGameObjOwnerArray = nullptr;
        // The highest time seen is kept, so that the check after the end does not depend on what
        // the clock reads by then.
        float fLatest = 0.0f;
        // Three seconds of movie in well under twice that.
        EXPECT_TRUE(engine.RunUntil(
            [&] {
                fLatest = std::max(fLatest, movie.GetMovieTime());
                return movie.GetFlags() == 0;
            },
            6 * 60))
            << c.pszWhat;
        EXPECT_GT(fLatest, 2.8f) << c.pszWhat;
    }
}

TEST(Movie, ItsSoundWithoutAnEventLeavesNoEmitterBehind)
{
    DWDisc disc = MovieDisc();
    disc.Main().Add(DWGameObj{.name = "Speaker"}.Resource(DW3dObj{}));
    TestEngine engine(disc);
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    GameObjHandle hSpeaker =
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Speaker"));
    ASSERT_NE(hSpeaker, kGameObjHandleInvalid);
    // With no event there is no sound to count as pending: an emitter made for it, free-standing
    // or the owner's, is idle once the movie ends, and goes.
    for (const u32 uiOwners : {0u, 1u}) {
        // The owner array is given in both rounds; the count alone decides whether the emitter is
        // the speaker's or free-standing.
        MovieParams params = Params("Data/Short", kGameObjHandleInvalid);
        params.uiNbGameObjOwner = uiOwners;
        params.phGameObjOwnerArray = &hSpeaker;
        movie.Play(params);
        ASSERT_TRUE(engine.RunUntil([&] { return movie.GetMovieTime() > 0.1f; }, 200)) << uiOwners;
        // There must be a sound while the movie plays, or finding none afterwards would prove
        // nothing.
        EXPECT_TRUE(gpAudio2MgrPtr->HaveSounds()) << uiOwners;
        ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200)) << uiOwners;
        // The emitter may outlast the movie a little, so its going is waited for, up to 300
        // frames.
        EXPECT_TRUE(engine.RunUntil([] { return !gpAudio2MgrPtr->HaveSounds(); }, 5 * 60))
            << uiOwners;
    }
}

TEST(Movie, AStartThatCannotBeMadeFailsAtOnceAndKeepsNothing)
{
    TestEngine engine(MovieDisc());
    MessageLog log;
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    movie.Play(Params("Data/Short", log.GetHandle()));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200));
    EXPECT_EQ(Messages(log), "87:0 14:0 141:0 ");
    // Measured after one movie has come and gone, so that anything the first play sets up for good
    // is already counted. That run also leaves a path behind for the last case to trip over.
    const u32 uiUsed = gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom);

    // A texture that is not there, and a movie from elsewhere than the disc, which must not
    // play the path of the movie before it.
    MovieParams noTexture = Params("Data/Short", log.GetHandle());
    noTexture.hResTexture = 0x7777;
    MovieParams elsewhere = Params("Data/Short", log.GetHandle());
    elsewhere.uiDLC = 0;
    // A failed preparation also sends 114, between the failure and the end, so logic that waits
    // for the preparation is not left waiting. None of the three sends 141, unlike a file that
    // cannot be opened.
    const struct {
        const MovieParams& params;
        bool bPrepare;
        const char* pszMessages;
    } cases[] = {{noTexture, true, "115:0 114:0 14:0 "},
                 {noTexture, false, "115:0 14:0 "},
                 {elsewhere, false, "115:0 14:0 "}};
    for (const auto& c : cases) {
        // The request itself is accepted in each case; the failure is told within the next three
        // frames.
        ASSERT_TRUE(c.bPrepare ? movie.Prepare(c.params) : movie.Play(c.params));
        engine.RunFrames(3);
        EXPECT_EQ(Messages(log), c.pszMessages) << c.bPrepare;
        EXPECT_EQ(movie.GetFlags(), 0u) << c.bPrepare;
        EXPECT_EQ(gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom), uiUsed) << c.bPrepare;
        EXPECT_EQ(movie.PlayPrepared(), false) << "nothing to play";
    }
}

namespace {

// Writes the value highest byte first: 31 becomes 0, 0, 0, 31. The four bytes from uiAt must lie
// within the vector.
void PutU32(std::vector<u8>& bytes, size_t uiAt, u32 uiValue)
{
    for (u32 i = 0; i < 4; ++i)
        bytes[uiAt + i] = static_cast<u8>(uiValue >> (24 - 8 * i));
}

// Reads back what PutU32 writes. Each shifted byte is widened to u32 first, so that a top byte of
// 128 or more does not shift into the sign of an int.
u32 GetU32(const std::vector<u8>& bytes, size_t uiAt)
{
    return u32{bytes[uiAt]} << 24 | u32{bytes[uiAt + 1]} << 16 | u32{bytes[uiAt + 2]} << 8 |
           bytes[uiAt + 3];
}

// Fields of the movie header, as docs/formats/movies.md places them.
constexpr size_t kHeaderSizeAt = 6, kLargestPacketAt = 24, kWidthAt = 28, kFramesAt = 40;

/// A damage done to a movie's bytes, and what the engine must say of it.
struct MovieDamage {
    const char* pszName;
    void (*damage)(std::vector<u8>&);
    const char* pszReason;
};

// A damage's place in this table gives its file the name "Bad" and that number. The movie damaged
// has 30 frames, so headers that claim 31 and 29 are wrong by one in either direction.
const MovieDamage kMovieDamages[] = {
    {"empty", [](std::vector<u8>& b) { b.clear(); }, "the file ends inside its header"},
    {"cut in its header", [](std::vector<u8>& b) { b.resize(20); },
     "the file ends inside its header"},
    {"cut in half", [](std::vector<u8>& b) { b.resize(b.size() / 2); },
     "the file is not as long as its header says"},
    {"a flipped mark", [](std::vector<u8>& b) { b[0] ^= 0xFF; }, "not a movie file"},
    {"a width that lies", [](std::vector<u8>& b) { b[kWidthAt + 1] ^= 0x10; },
     "the picture's size is not the header's"},
    {"one frame more in the header", [](std::vector<u8>& b) { PutU32(b, kFramesAt, 31); },
     "the stream has fewer frames than its header says"},
    {"one frame less in the header", [](std::vector<u8>& b) { PutU32(b, kFramesAt, 29); },
     "the stream has more frames than its header says"},
    {"a largest packet that lies", [](std::vector<u8>& b) { PutU32(b, kLargestPacketAt, 16); },
     "a packet is larger than the header says"},
    {"zeroed stream headers",
     [](std::vector<u8>& b) {
         // The stream begins where the header ends, so the header's own size, high byte first, is
         // the offset to damage.
         const size_t uiStream = size_t{b[kHeaderSizeAt]} << 8 | b[kHeaderSizeAt + 1];
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(uiStream), 64, u8{0});
     },
     "the stream's headers are damaged"},
    {"zeroed pictures",
     [](std::vector<u8>& b) {
         // The file keeps its length and its header, so the checks made of those pass and the
         // damage shows only when the pictures are reached.
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2), 2048, u8{0});
     },
     "damaged"},
};

} // namespace

// The engine says once which movie failed and why, and the logic hears that it failed, that it
// ended and that it let go of it. A movie that is not there only ends.
TEST(Movie, ADamagedMovieSaysOnceWhyAndTheLogicHearsItFailed)
{
    // Pictures alone, so that every damage in the middle of the stream is one to a picture.
    const std::vector<u8> good = FlatMovie(160, 120, 30, 0, 0);
    // Makes sure that the offset really finds the frame count before the damages write there.
    ASSERT_EQ(GetU32(good, kFramesAt), 30u);
    DWDisc disc;
    for (u32 i = 0; i < std::size(kMovieDamages); ++i) {
        std::vector<u8> bytes = good;
        kMovieDamages[i].damage(bytes);
        disc.AddFile("Bad" + std::to_string(i) + ".usm", bytes);
    }
    TestEngine engine(disc);
    MessageLog log;
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    // One round more than there are damages: the last plays a path that is not on the disc.
    for (u32 i = 0; i <= std::size(kMovieDamages); ++i) {
        const bool bMissing = i == std::size(kMovieDamages);
        const std::string name = bMissing ? "Nowhere" : "Bad" + std::to_string(i);
        const char* pszCase = bMissing ? "missing" : kMovieDamages[i].pszName;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(movie.Play(Params(("Data/" + name).c_str(), log.GetHandle())));
        // The result is kept and asserted only after the capture has been closed, so that a movie
        // that never ends does not leave stderr captured.
        const bool bEnded = engine.RunUntil([&] { return movie.GetFlags() == 0; }, 300);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(bEnded) << pszCase;

        const std::string reason =
            bMissing ? "the file could not be opened" : kMovieDamages[i].pszReason;
        // One line feed in all the output is what "once" means here, so any other line printed to
        // stderr meanwhile fails the check too.
        EXPECT_EQ(std::ranges::count(said, '\n'), 1) << pszCase << ": " << said;
        EXPECT_NE(said.find("Data/" + name + ".usm: "), std::string::npos) << pszCase << said;
        EXPECT_NE(said.find(reason), std::string::npos) << pszCase << ": " << said;
        const std::string heard = Messages(log);
        const std::string ending = bMissing ? "14:0 141:0 " : "115:0 14:0 141:0 ";
        // Only the ending is fixed, because damage met late in the stream lets the movie start
        // first and puts 87 before it. Equal first and last positions mean that the failure was
        // told no more than once; for the missing file both are npos, which is equal as well.
        EXPECT_TRUE(heard.ends_with(ending) && heard.find("115:0") == heard.rfind("115:0"))
            << pszCase << ": " << heard;
    }
}

namespace {

// The expected borders in pixels of a 640 x 480 frame buffer. A border of 0 leaves that direction
// unchecked.
struct BorderCase {
    bool bWidescreen;
    MovieFlags_e eFlags;
    u32 uiLeft, uiTop;
};

/// Draws the movie "Wide" (640 x 480) once it plays, and checks its edges.
void CheckBorders(const BorderCase& c)
{
    TestEngine engine(MovieDisc(), {.bWidescreen = c.bWidescreen});
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    MovieParams params = Params("Data/Wide", kGameObjHandleInvalid);
    params.uiMovieFlags = c.eFlags;
    movie.Play(params);
    // Rendering is tried only once the movie has textures to draw from.
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetRenderer().mbTexturesCreated; }, 200));
    engine.RunFrames(3);
    // The clear removes what earlier frames drew, so that red in the image comes from the one
    // Render below.
    gpGraphicsMgrPtr->Clear(kGRClear_All, {});
    movie.Render(true);
    const GXImage image = GXReadFrameBuffer();
    ASSERT_EQ(image.uiWidth, 640u);
    // The movie's red is 200 in each frame, so red alone tells it from the border, whichever frame
    // is up.
    const auto IsMovie = [&](u32 x, u32 y) { return image.At(x, y).r > 150; };
    // Two pixels to either side of an edge allow for its blending. With 80 on the left, columns 78
    // and 561 must be border and 82 and 557 movie.
    if (c.uiLeft != 0) {
        EXPECT_FALSE(IsMovie(c.uiLeft - 2, 240));
        EXPECT_TRUE(IsMovie(c.uiLeft + 2, 240));
        EXPECT_TRUE(IsMovie(639 - c.uiLeft - 2, 240));
        EXPECT_FALSE(IsMovie(639 - c.uiLeft + 2, 240));
    }
    // The same for rows: with 60 above, 58 and 421 must be border and 62 and 417 movie.
    if (c.uiTop != 0) {
        EXPECT_FALSE(IsMovie(320, c.uiTop - 2));
        EXPECT_TRUE(IsMovie(320, c.uiTop + 2));
        EXPECT_TRUE(IsMovie(320, 479 - c.uiTop - 2));
        EXPECT_FALSE(IsMovie(320, 479 - c.uiTop + 2));
    }
}

} // namespace

// 4:3 on a 16:9 screen: 640 (16/9 - 4/3) / (2 16/9) = 80 pixels each side.
TEST(Movie, PillarBoxesA4x3MovieOnAWideScreen)
{
    CheckBorders({true, static_cast<MovieFlags_e>(0), 80, 0});
}

// 16:9 on a 4:3 screen: 480 (16/9 - 4/3) / (2 16/9) = 60 above and below.
TEST(Movie, LetterBoxesA16x9MovieOnANarrowScreen)
{
    CheckBorders({false, kMovieFlag_16x9, 0, 60});
}

TEST(Movie, OnAMaterialItShowsTheFrameThatIsDueAndGivesTheTextureBack)
{
    TestEngine engine(ScreenDisc());
    const ResourceHandle hTexture = AcquireScreen(engine);
    ASSERT_NE(hTexture, kResourceHandleInvalid);
    auto& texture = *static_cast<RZTexture*>(gpResourceMgrPtr->GetRes(hTexture));
    // Kept to compare with: while the movie plays the resource hands out another GRTexture, and
    // this one must come back at the end.
    GRTexture* pOwn = texture.GetTexture();

    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    MovieParams params = Params("Data/Wide", kGameObjHandleInvalid);
    params.hResTexture = hTexture;
    movie.Play(params);
    // At one second the movie is near frame 30, a grey of about 120, well below where the grey
    // wraps.
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetMovieTime() > 1.0f; }, 300));
    GRTexture* pShown = texture.GetTexture();
    ASSERT_NE(pShown, pOwn);
    ASSERT_NE(pShown, nullptr);
    // Frame i is grey i * 4 over red: the frame shown is the one due, or the one before.
    std::vector<GXColor> pixels(640 * 480);
    GXDecodeLevel(static_cast<const u8*>(pShown->mpvTextureData), 640, 480, GX_TF_RGBA8,
                  pixels.data());
    const float fShown = static_cast<float>(pixels[240 * 640 + 320].g) / 4.0f;
    const float fDue = movie.GetMovieTime() * kFps;
    // At 1.04 s frame 31.2 is due, and a picture between 28.6 and 31.8 passes. That covers the
    // frame due, the one before it and some error in the decoded grey.
    EXPECT_NEAR(fShown, fDue - 1.0f, 1.6f);
    EXPECT_GT(pixels[0].r, 150);

    // The stop works at a later update, so the texture may be looked at and released only once the
    // flags are 0.
    movie.Stop();
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 100));
    EXPECT_EQ(texture.GetTexture(), pOwn) << "the texture has its own picture back";
    texture.Release();
    texture.Release();
}

TEST(Movie, AStarvedDiscPausesTheMovieAndItResumes)
{
    TestEngine engine(MovieDisc());
    MessageLog log;
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    movie.Play(Params("Data/Long", log.GetHandle()));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetMovieTime() > 0.2f; }, 300));
    // From here a read takes a second. "Long" is big enough to have reads still to come, so
    // playing uses up what is buffered faster than the disc fills it.
    DVDSetLatency(OSSecondsToTicks(1));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.IsPaused(); }, 600)) << "the ring runs dry";
    EXPECT_TRUE(movie.GetFlags() & MVMovieBC::kFlag_Starved);
    const float fHeld = movie.GetMovieTime();
    engine.RunFrames(5);
    // Five frames of a running clock would add about 0.08 s at 60 frames a second, which the
    // tolerance of 0.05 tells from standing still.
    EXPECT_NEAR(movie.GetMovieTime(), fHeld, 0.05f) << "its clock stands still";
    DVDSetLatency(0);
    ASSERT_TRUE(engine.RunUntil([&] { return !movie.IsPaused(); }, 600));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 900));
    // Starving and resuming send the logic nothing: it hears the same three messages as from an
    // undisturbed play.
    EXPECT_EQ(Messages(log), "87:0 14:0 141:0 ");
}

// A movie without sound runs on its timer's own clock, on the screen or on a material. "Mute" is
// a second long and far smaller than the reads that look for its header.
TEST(Movie, AShortMovieWithoutSoundStartsPlaysLoopsAndEnds)
{
    TestEngine engine(ScreenDisc());
    const ResourceHandle hTexture = AcquireScreen(engine);
    ASSERT_NE(hTexture, kResourceHandleInvalid);
    RZResource& texture = *gpResourceMgrPtr->GetRes(hTexture);
    MessageLog log;
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    const struct {
        ResourceHandle hOnto;
        bool bLoop;
    } cases[] = {{kResourceHandleInvalid, false}, {hTexture, false}, {hTexture, true}};
    for (const auto& c : cases) {
        MovieParams params = Params("Data/Mute", log.GetHandle());
        params.hResTexture = c.hOnto;
        params.uiMovieFlags = c.bLoop ? kMovieFlag_Loop : static_cast<MovieFlags_e>(0);
        movie.Play(params);
        float fLatest = 0.0f;
        // Notes the highest time seen at each call, so it has to be called in every wait to follow
        // the movie.
        const auto Latest = [&] { return fLatest = std::max(fLatest, movie.GetMovieTime()); };
        if (c.bLoop) {
            // Frame i is grey i * 4: half a second into the second pass shows frame 15 or so.
            ASSERT_TRUE(engine.RunUntil([&] { return Latest() > 1.5f; }, 3 * 60));
            std::vector<GXColor> pixels(64 * 48);
            GXDecodeLevel(static_cast<const u8*>(
                              static_cast<RZTexture&>(texture).GetTexture()->mpvTextureData),
                          64, 48, GX_TF_RGBA8, pixels.data());
            EXPECT_NEAR(pixels[0].g / 4.0f, (movie.GetMovieTime() - 1.0f) * kFps, 2.6f)
                << "it loops";
            // A looping movie does not end by itself; after the stop it sends the same messages as
            // one that ran out.
            movie.Stop();
        }
        // The comparison with 0 always holds, as fLatest starts at 0 and only grows. It is there
        // to take the time on each frame before the flags are looked at.
        ASSERT_TRUE(
            engine.RunUntil([&] { return Latest() >= 0.0f && movie.GetFlags() == 0; }, 3 * 60))
            << c.hOnto << " " << std::hex << movie.GetFlags() << " " << movie.GetStatus();
        EXPECT_EQ(Messages(log), "87:0 14:0 141:0 ") << c.hOnto;
        EXPECT_GT(fLatest, 0.9f) << c.hOnto;
        EXPECT_EQ(movie.GetAudioMovieDuration(), 0.0f);
    }
    texture.Release();
    texture.Release();
}

// The logic's requests act at the next update: a second play replaces the first, a pause holds a
// movie that waits to start, a pause and an unpause in one frame undo each other, and a stop or a
// cancel drops a movie that is only scheduled.
TEST(Movie, RequestsWaitForTheNextUpdateAndAPauseHoldsAMovieThatWaitsToStart)
{
    TestEngine engine(MovieDisc());
    MessageLog log;
    MessageLog other;
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);

    // The path does not exist, so if this request were started, its end would show up in the other
    // log.
    movie.Play(Params("Data/Nowhere", other.GetHandle()));
    movie.Prepare(Params("Data/Short", log.GetHandle()));
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() & MVMovieBC::kFlag_PreparedSent; }));
    EXPECT_EQ(Messages(log), "114:0 ");
    EXPECT_EQ(Messages(other), "") << "the first request was replaced before it started";

    movie.GLPause();
    // Returns true although the pause holds the movie: the play is accepted and waits for the
    // unpause.
    EXPECT_TRUE(movie.PlayPrepared());
    engine.RunFrames(10);
    EXPECT_FALSE(movie.IsCurrentlyPlaying()) << "the pause holds it";
    EXPECT_TRUE(movie.IsPaused());
    EXPECT_EQ(Messages(log), "");

    movie.GLUnPause();
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetMovieTime() > 0.05f; }, 60));
    // No frame runs between the two calls, so both requests are pending when the next update
    // comes.
    movie.GLPause();
    movie.GLUnPause();
    const float fBefore = movie.GetMovieTime();
    engine.RunFrames(3);
    EXPECT_FALSE(movie.IsPaused());
    EXPECT_EQ(movie.GetFlags() &
                  (MVMovieBC::kFlag_PauseRequested | MVMovieBC::kFlag_UnpauseRequested),
              0u);
    EXPECT_GT(movie.GetMovieTime(), fBefore) << "the two requests undid each other";
    ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200));
    EXPECT_EQ(Messages(log), "87:0 14:0 141:0 ");

    // Only scheduled: the stop tells the last movie's object that it ended; a cancel tells nobody.
    movie.Play(Params("Data/Short", other.GetHandle()));
    // The movie just scheduled has not started, so the end goes to the object of the one that last
    // ran, which is why "14:0" appears in log and not in other.
    movie.Stop();
    movie.Play(Params("Data/Short", other.GetHandle()));
    movie.Cancel();
    // Long enough for a request that had survived to start and be heard.
    engine.RunFrames(30);
    EXPECT_EQ(movie.GetFlags(), 0u);
    EXPECT_EQ(Messages(log), "14:0 ");
    EXPECT_EQ(Messages(other), "") << "neither request started";
}

// The movie's clock follows the longer of the tracks it plays: track 0, with the chosen extra
// track beside it, or the extra track alone when it replaces the main one.
TEST(Movie, TheChosenTrackPlaysBesideTrackZeroOrInItsPlace)
{
    const auto Track = [](u32 uiSamples) {
        return DWMovieTrack{.uiSampleRate = 48000,
                            .uiChannels = 1,
                            .uiSamples = uiSamples,
                            .fill = [](u64, std::span<s16> samples) {
                                std::fill(samples.begin(), samples.end(), s16{500});
                            }};
    };
    DWMovieDesc desc{.uiWidth = 64, .uiHeight = 48, .uiFrameRate = kFps * 1000, .uiFrames = 30};
    desc.draw = [](u32, std::span<u8> rgba) { std::fill(rgba.begin(), rgba.end(), u8{128}); };
    // The three lengths differ so that the duration reported tells which tracks were chosen. With
    // track 2 beside track 0 it is the longer 1.5 s, with track 1 beside it the 1.0 s of track 0.
    desc.tracks = {Track(48000), Track(24000), Track(72000)}; // 1.0 s, 0.5 s and 1.5 s.
    DWDisc disc;
    disc.AddFile("Tracks.usm", DWEncodeMovie(desc));
    TestEngine engine(disc);
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);

    const struct {
        u32 uiTrack;
        MovieFlags_e eFlags;
        float fSeconds;
    } cases[] = {
        {kMovieNoTrack, {}, 1.0f},
        {0, {}, 1.0f},
        {2, {}, 1.5f},                          // Beside, and longer.
        {1, {}, 1.0f},                          // Beside, and shorter.
        {1, kMovieFlag_ReplaceMainTrack, 0.5f}, // In its place.
        {40, {}, 1.0f},                         // No such track: none.
    };
    for (const auto& c : cases) {
        MovieParams params = Params("Data/Tracks", kGameObjHandleInvalid);
        params.uiSoundTrack = c.uiTrack;
        params.uiMovieFlags = c.eFlags;
        movie.Play(params);
        // The duration becomes known some updates after Play, once the movie has been opened.
        ASSERT_TRUE(engine.RunUntil([&] { return movie.GetAudioMovieDuration() > 0.0f; }, 120))
            << c.uiTrack;
        EXPECT_NEAR(movie.GetAudioMovieDuration(), c.fSeconds, 1e-4f) << c.uiTrack;
        // The duration is all that a case needs, so the movie is cut short. It must be wholly over
        // before the next Play, or the next wait could read this case's duration.
        movie.Stop();
        ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200)) << c.uiTrack;
    }
}

// Asked to, a movie writes its frames into the memory of a texture large enough to hold them, and
// leaves that memory to the texture when it ends; a smaller texture keeps its memory untouched.
TEST(Movie, OnATextureLargeEnoughItsFramesGoIntoTheTexturesOwnMemory)
{
    DWDisc disc = MovieDisc();
    // "Board" has the very size of the movie "Short", 64 x 48, while "Stamp" is too small for its
    // frames.
    disc.AddPackage({.uiID = 2, .name = "Screens"})
        .Add(DWPlainTexture("Board", {9, 9, 9, 255}, 64, 48))
        .Add(DWPlainTexture("Stamp", {9, 9, 9, 255}, 32, 32));
    TestEngine engine(disc);
    MVMovie& movie = *gpMovieMgr->GetMovie(kMovieHandleStream);
    for (const auto& [pszName, bLargeEnough] : {std::pair{"Board", true}, {"Stamp", false}}) {
        const ResourceHandle hTexture = AcquireScreen(engine, pszName);
        ASSERT_NE(hTexture, kResourceHandleInvalid) << pszName;
        auto& texture = *static_cast<RZTexture*>(gpResourceMgrPtr->GetRes(hTexture));
        GRTexture* pOwn = texture.GetTexture();
        // The address is kept apart from the GRTexture, since the test asks both whose memory the
        // frames use and whether the texture still has it afterwards.
        const u8* pOwnTexels = static_cast<const u8*>(pOwn->mpvTextureData);
        MovieParams params = Params("Data/Short", kGameObjHandleInvalid);
        params.hResTexture = hTexture;
        params.uiMovieFlags = kMovieFlag_OverwriteTexture;
        movie.Play(params);
        ASSERT_TRUE(engine.RunUntil([&] { return movie.GetMovieTime() > 0.1f; }, 200)) << pszName;
        const GRTexture* pShown = texture.GetTexture();
        // Even when the memory is shared, the movie shows its frames through a GRTexture of its
        // own; only the texel pointer inside is the same.
        ASSERT_NE(pShown, pOwn) << pszName;
        EXPECT_EQ(pShown->mpvTextureData == pOwnTexels, bLargeEnough) << pszName;

        ASSERT_TRUE(engine.RunUntil([&] { return movie.GetFlags() == 0; }, 200)) << pszName;
        ASSERT_EQ(texture.GetTexture(), pOwn) << pszName;
        ASSERT_EQ(pOwn->mpvTextureData, pOwnTexels) << pszName;
        // GX keeps RGBA8 texels in tiles of 4 x 4, so decoding a 4 x 4 level from the start gives
        // the top left tile of either texture, whatever its width.
        std::vector<GXColor> corner(4 * 4);
        // This is read after the movie has ended: on "Board" its last picture stays in the memory,
        // and the texture's former one is not put back.
        GXDecodeLevel(pOwnTexels, 4, 4, GX_TF_RGBA8, corner.data());
        // The movie's frames are red 200 over grey; the texture's own picture is grey 9.
        EXPECT_EQ(corner[0].r > 150, bLargeEnough) << pszName;
        texture.Release();
        texture.Release();
    }
}
