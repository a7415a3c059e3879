/*
 * Plays numbered movies from memory through the movie player and checks pictures, sound, timing
 * and errors, then checks the pixel tiling. The player tests build a MovieRig over encoded bytes,
 * start the player and move the test's clock by hand, so nothing depends on real time. PlayThrough
 * is their shared loop: it steps, pulls sound, fetches a frame if one is due and compares the
 * picture with the frame number reported beside it. The two tiling tests need no player and call
 * the tiling functions directly.
 */
#include "MovieRig.h"

#include "Platform/BigEndian.h"
#include "Platform/Movie/CriMvStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Whole division gives 33, a little under the true 33.3 ms, so half of it is 16, and `3 * kFrameMs
// + 1` is exactly 100 ms, three frames' time.
constexpr s64 kFrameMs = 1000 / 30;

const std::vector<u8>& NumberedFile()
{
    // Encoded once, on the first call, and shared by reference; a test that needs other bytes
    // changes a copy.
    static const std::vector<u8> file = DWEncodeMovie(NumberedMovie(45, 160, 120, 2));
    return file;
}

/// The frame numbers that fetches at each step gave, stepping `iMs` at a time until the end.
std::vector<u32> PlayThrough(MovieRig& rig, s64 iMs, bool bPull = true, int iSteps = 400)
{
    std::vector<u32> frames;
    std::vector<u8> texels(160 * 120 * 4);
    for (int i = 0; i < iSteps && rig.mpPlayer->GetStatus() == kCriMvEasy_Playing; ++i) {
        rig.Step(iMs);
        // 48 samples a millisecond is 48000 a second, the rate at which a frame at 30 a second
        // spans 1600 samples.
        if (bPull)
            rig.mSound.Pull(48 * static_cast<u32>(iMs));
        CriMvFrameInfo info;
        if (rig.mpPlayer->IsNextFrameOnTime() &&
            rig.mpPlayer->GetFrameOnTimeAs32bitARGB(texels.data(), 160 * 4,
                                                    static_cast<u32>(texels.size()), info)) {
            // In a loop the frame number counts on while the pictures repeat: frame 50 must show
            // the colour of frame 5.
            EXPECT_EQ(FrameOfTexels(texels.data()), info.frame_no % 45) << info.frame_no;
            // A frame may come late but not early: its time in seconds must not lie past the
            // test's clock.
            EXPECT_LE(static_cast<double>(info.time) / static_cast<double>(info.tunit),
                      rig.mTimer.miMs / 1000.0);
            frames.push_back(info.frame_no);
        }
    }
    return frames;
}

} // namespace

TEST(MoviePlayer, PreparesToReadyThenPlaysEveryNumberedFrameWithItsExactSound)
{
    MovieRig rig(NumberedFile());
    rig.mpPlayer->DecodeHeader();
    ASSERT_TRUE(rig.RunUntil(kCriMvEasy_WaitPrep)) << LastMovieError();
    CriMvStreamingParameters info;
    ASSERT_TRUE(rig.mpPlayer->GetMovieInfo(info));
    EXPECT_EQ(info.video[0].width, 160u);
    EXPECT_EQ(info.video[0].framerate, 30000u);
    EXPECT_EQ(info.video[0].total_frames, 45u);
    EXPECT_EQ(info.num_audio, 2u);
    EXPECT_EQ(info.audio[0].total_samples, 45u * 1600 - 123);
    EXPECT_EQ(info.audio[1].num_channels, 1u);

    rig.mpPlayer->Prepare();
    ASSERT_TRUE(rig.RunUntil(kCriMvEasy_Ready));
    for (int i = 0; i < 5; ++i)
        rig.Step(0);
    EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_Ready) << "a prepared movie rests";
    EXPECT_FALSE(rig.mSound.mbOutput) << "outputs come with the start";

    rig.mpPlayer->Start();
    rig.Step(0);
    ASSERT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_Playing);
    EXPECT_TRUE(rig.mSound.mbOutput);
    EXPECT_FALSE(rig.mSound.mbRegisteredBeforeOutput);
    EXPECT_EQ(rig.mSound.meStatus, kCriMvSound_Exec);
    EXPECT_EQ(rig.mSound.muiChannels, 2u);

    // Steps of 16 ms are less than half a frame, so each frame is due during at least two steps
    // and none may be dropped. The 400 steps cover 6.4 s, and the movie lasts 1.5 s.
    const std::vector<u32> frames = PlayThrough(rig, kFrameMs / 2);
    EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_PlayEnd);
    ASSERT_EQ(frames.size(), 45u);
    for (u32 i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], i);

    // Takes what sound is left after the last picture, so that the count below covers the track to
    // its end: 72000 - 123 = 71877 samples.
    while (rig.mSound.Pull(4096) > 0) {
    }
    ASSERT_EQ(rig.mSound.mLeft.size(), 45u * 1600 - 123);
    // 97 does not divide 1600, so the checks fall at shifting places within the frames: sample
    // 1552 belongs to frame 0, sample 1649 to frame 1.
    for (size_t i = 0; i < rig.mSound.mLeft.size(); i += 97) {
        ASSERT_EQ(rig.mSound.mLeft[i], NumberSample(static_cast<u32>(i / 1600), 0)) << i;
        ASSERT_EQ(rig.mSound.mRight[i], rig.mSound.mLeft[i]) << i;
    }
}

TEST(MoviePlayer, DropsLateFramesAndEndsWhenNobodyFetches)
{
    {
        MovieRig rig(NumberedFile());
        rig.mpPlayer->Start();
        ASSERT_TRUE(rig.RunUntil(kCriMvEasy_Playing));
        // Three frames' time a step: of every three frames only the latest is shown.
        const std::vector<u32> frames = PlayThrough(rig, 3 * kFrameMs + 1);
        ASSERT_GE(frames.size(), 13u);
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_GE(frames[i] - frames[i - 1], 2u) << i;
        EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_PlayEnd);
    }
    {
        MovieRig rig(NumberedFile());
        rig.mpPlayer->Start();
        ASSERT_TRUE(rig.RunUntil(kCriMvEasy_Playing));
        // TestSound tells its time by the samples pulled, so here the sound's clock stands still;
        // the player must reach the end all the same, within 3.3 s.
        for (int i = 0; i < 100 && rig.mpPlayer->GetStatus() == kCriMvEasy_Playing; ++i)
            rig.Step(kFrameMs); // Nobody pulls the sound or fetches a frame.
        EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_PlayEnd);
        EXPECT_GE(rig.mTimer.miMs, 1500);
    }
}

TEST(MoviePlayer, LoopsWithFrameNumbersThatCountOn)
{
    MovieRig rig(NumberedFile(), true);
    rig.mpPlayer->Start();
    ASSERT_TRUE(rig.RunUntil(kCriMvEasy_Playing));
    // 300 steps of 16 ms are 4.8 s, about 144 frames, so the movie of 45 frames comes round three
    // times.
    const std::vector<u32> frames = PlayThrough(rig, kFrameMs / 2, true, 300);
    EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_Playing) << LastMovieError();
    ASSERT_GT(frames.size(), 100u);
    for (u32 i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], i);
}

TEST(MoviePlayer, SecondTrackPlaysBesideTheFirst)
{
    TestSound sub;
    MovieRig rig(NumberedFile(), false, &sub, 1);
    rig.mpPlayer->Start();
    ASSERT_TRUE(rig.RunUntil(kCriMvEasy_Playing));
    ASSERT_TRUE(sub.mbOutput);
    EXPECT_EQ(sub.muiChannels, 1u);
    for (int i = 0; i < 20; ++i) {
        rig.Step(kFrameMs);
        sub.Pull(1600);
        rig.mSound.Pull(1600);
    }
    ASSERT_GE(sub.mLeft.size(), 16000u);
    EXPECT_EQ(sub.mLeft[16000], NumberSample(10, 1));
    EXPECT_EQ(rig.mSound.mLeft[16000], NumberSample(10, 0));
}

TEST(MoviePlayer, StarvedReaderHoldsTheStreamAndPauseHoldsTheOutputs)
{
    MovieRig rig(NumberedFile());
    rig.mpPlayer->Start();
    ASSERT_TRUE(rig.RunUntil(kCriMvEasy_Playing));
    rig.mReader.mbStarved = true;
    for (int i = 0; i < 10; ++i)
        rig.Step(0);
    EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_Playing);
    rig.mReader.mbStarved = false;
    rig.mpPlayer->Pause(true);
    EXPECT_TRUE(rig.mTimer.mbPaused);
    EXPECT_TRUE(rig.mSound.mbPaused);
    rig.mpPlayer->Pause(false);
    EXPECT_FALSE(rig.mSound.mbPaused);
    // Neither the starved reads nor the pause may cost a frame: all 45 still come.
    EXPECT_EQ(PlayThrough(rig, kFrameMs / 2).size(), 45u);
}

namespace {

std::vector<u8> WithHeaderField(size_t uiOffset, u16 uiValue)
{
    std::vector<u8> file = NumberedFile();
    StoreBigEndian(file.data() + uiOffset, uiValue);
    return file;
}

std::vector<u8> Damaged()
{
    std::vector<u8> file = NumberedFile();
    // Starts a third of the way in, well past the header fields, so that the damage shows only in
    // decoding. The file must have at least 6000 bytes, or the loop would run past its end.
    for (size_t i = file.size() / 3; i < file.size() / 3 + 4000; ++i)
        file[i] = static_cast<u8>(i * 77);
    return file;
}

} // namespace

TEST(MoviePlayer, BadFilesEndInErrorWithAReasonAndStopFromThere)
{
    const std::vector<u8>& good = NumberedFile();
    // The file of 30 bytes ends just after the width field at offset 28. Both width cases change
    // that field while the stream still holds pictures 160 pixels wide.
    const std::map<std::string, std::vector<u8>> cases = {
        {"empty", {}},
        {"not a movie", std::vector<u8>(4096, 0x41)},
        {"truncated in header", {good.begin(), good.begin() + 30}},
        {"truncated in stream", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
        {"damaged stream", Damaged()},
        {"width lies", WithHeaderField(28, 320)},
        {"too wide", WithHeaderField(28, 2048)},
    };
    for (const auto& [name, file] : cases) {
        // Counted before the rig exists and again after it is gone, so a block that the error path
        // leaves behind fails the case.
        const s64 iBlocks = TestHeapBlocks();
        {
            MovieRig rig(file);
            rig.mpPlayer->Start();
            // Playing on is part of the test: a fault deep in the stream shows only when decoding
            // gets there, so up to 9.9 s are played.
            for (int i = 0; i < 300 && rig.mpPlayer->GetStatus() != kCriMvEasy_Error; ++i) {
                rig.Step(kFrameMs);
                rig.mSound.Pull(1600);
                CriMvFrameInfo info;
                std::vector<u8> texels(160 * 120 * 4);
                rig.mpPlayer->GetFrameOnTimeAs32bitARGB(texels.data(), 640,
                                                        static_cast<u32>(texels.size()), info);
            }
            EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_Error) << name;
            EXPECT_FALSE(LastMovieError().empty()) << name;
            rig.mpPlayer->Stop();
            EXPECT_EQ(rig.mpPlayer->GetStatus(), kCriMvEasy_Stop) << name;
            EXPECT_FALSE(rig.mSound.mbOutput) << name;
        }
        EXPECT_EQ(TestHeapBlocks(), iBlocks) << name;
    }
}

TEST(MoviePlayer, AnOpenFailureEndsInError)
{
    MovieRig rig(NumberedFile());
    rig.mReader.mbOpenFails = true;
    rig.mpPlayer->DecodeHeader();
    EXPECT_TRUE(rig.RunUntil(kCriMvEasy_Error));
    EXPECT_EQ(LastMovieError(), "the file could not be opened");
}

TEST(MoviePlayer, TilesPixelsAsTheGraphicsLayerReadsThem)
{
    // 5 x 5 pixels: two tiles a row, two rows, the last row and column repeated.
    std::vector<u8> rgba(5 * 5 * 4);
    for (u32 i = 0; i < 25; ++i)
        rgba[4 * i] = static_cast<u8>(i), rgba[4 * i + 1] = 100, rgba[4 * i + 2] = 200,
                 rgba[4 * i + 3] = 50;
    std::vector<u8> texels(CriMvTiledSize(5, 5));
    ASSERT_EQ(texels.size(), 4u * 64);
    // A tile holds 32 bytes of alpha and red pairs, then 32 of green and blue. Texel 9 (row 2,
    // column 1) thus has alpha at 18, red at 19, green at 50 and blue at 51.
    CriMvTileRGBA8(rgba.data(), 20, 5, 5, texels.data());
    // Texel (1, 2) of tile 0 is pixel 2 * 5 + 1; tile 1's texel (0, 0) is pixel 4.
    EXPECT_EQ(texels[2 * 9], 50);
    EXPECT_EQ(texels[2 * 9 + 1], 11);
    EXPECT_EQ(texels[32 + 2 * 9], 100);
    EXPECT_EQ(texels[33 + 2 * 9], 200);
    EXPECT_EQ(texels[64 + 1], 4);
    EXPECT_EQ(texels[64 + 2 * 1 + 1], 4) << "beyond the picture: its last column";
    EXPECT_EQ(texels[3 * 64 + 2 * 15 + 1], 24);
}

TEST(MoviePlayer, TilesFastAsTexelByTexel)
{
    // Odd sizes give partial tiles at the right and the bottom; rows padded past the picture, and a
    // source and destination one byte off alignment, catch a loop that reads or writes astray.
    const struct {
        u32 uiWidth, uiHeight, uiPad;
    } kCases[] = {{1, 1, 0},   {3, 5, 4},  {4, 4, 0},  {5, 5, 12},  {7, 9, 3},
                  {17, 13, 0}, {33, 1, 8}, {8, 31, 1}, {640, 3, 0}, {642, 482, 0}};
    u32 uiSeed = 12345;
    for (const auto& c : kCases) {
        const u32 uiStride = c.uiWidth * 4 + c.uiPad;
        std::vector<u8> rgba(1 + size_t{uiStride} * c.uiHeight);
        for (u8& b : rgba)
            b = static_cast<u8>((uiSeed = uiSeed * 1103515245u + 12345u) >> 16);
        const size_t uiSize = CriMvTiledSize(c.uiWidth, c.uiHeight);
        // The two buffers start with different fills, so a byte that neither function writes still
        // shows as a difference. In `fast`, one guard byte lies before the tiles and 16 after.
        std::vector<u8> fast(uiSize + 1 + 16, 0xEE), plain(uiSize, 0x11);
        CriMvTileRGBA8(rgba.data() + 1, uiStride, c.uiWidth, c.uiHeight, fast.data() + 1);
        CriMvTileRGBA8Plain(rgba.data() + 1, uiStride, c.uiWidth, c.uiHeight, plain.data());
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), fast.begin() + 1))
            << c.uiWidth << " x " << c.uiHeight;
        EXPECT_EQ(fast[0], 0xEE) << c.uiWidth << " x " << c.uiHeight;
        EXPECT_TRUE(std::all_of(fast.begin() + 1 + static_cast<std::ptrdiff_t>(uiSize), fast.end(),
                                [](u8 b) { return b == 0xEE; }))
            << "written past the tiles: " << c.uiWidth << " x " << c.uiHeight;
    }
}
