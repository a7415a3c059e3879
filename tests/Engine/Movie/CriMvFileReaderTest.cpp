/*
 * Checks the movie reader's buffer sizes, timer and file access. A reader takes its bytes either
 * from an RZBinaryData in memory or from a file on a disc built for the test. Memory reads are
 * complete as soon as they are asked for, whereas a file open stays busy until the engine has run
 * for a while, so the last test polls its status.
 */
#include "Engine/Movie/CriMvFileReader.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

TEST(MovieReader, RingBuffersHoldTheWholeFileInFive)
{
    // A fifth of the file, rounded up to 32 KiB: 10 MiB gives 2,097,152, exactly 64 × 32,768. For
    // 8 GiB, a fifth of 2 GiB is about 429,496,729, which rounds up to 13,108 × 32,768.
    const struct {
        u64 uiFileSize;
        u32 uiBuffer;
    } cases[] = {
        {10 * 1024, 32768},            // Never below 32 KiB.
        {100 * 1024, 32768},           // 20,480 rounded up.
        {10 * 1024 * 1024, 2'097'152}, // Already a multiple of 32 KiB.
        {u64{8} << 30, 429'522'944},   // Files beyond 2 GiB count as 2 GiB.
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRoundedMaxBuffersSize(c.uiFileSize), c.uiBuffer) << c.uiFileSize;
}

TEST(MovieReader, TimerCountsSixtiethsOfItsOwnTimeUntilTheMovieSteersIt)
{
    CriMvSystemTimer timer;
    u64 uiCount = 1, uiUnit = 0;
    timer.mfTime = 0.5f;
    timer.GetTime(uiCount, uiUnit);
    EXPECT_EQ(uiUnit, 60u);
    // Half a second at 60 units per second.
    EXPECT_EQ(uiCount, 30u);
    timer.Start();
    timer.GetTime(uiCount, uiUnit);
    EXPECT_EQ(uiCount, 0u);
    timer.muiTimerCount = 96'000;
    timer.muiTimerUnit = 48'000;
    timer.GetTime(uiCount, uiUnit);
    EXPECT_EQ(uiCount, 96'000u);
    // Once the movie has set count and unit, they pass through unchanged and the timer's own time
    // follows: 96,000 / 48,000 = 2 seconds.
    EXPECT_FLOAT_EQ(timer.mfTime, 2.0f);
}

TEST(MovieReader, AMemoryMovieReadsUpToItsEndWhereverItWasSought)
{
    TestEngine engine;
    alignas(32) std::array<char, 100> bytes;
    // Each byte equals its offset, so the first byte read shows where the seek landed.
    std::iota(bytes.begin(), bytes.end(), char{0});
    RZBinaryData data(0x1234, false);
    data.mData = {.uiDataSize = static_cast<u32>(bytes.size()), .pData = bytes.data()};
    CriMvFileReader reader(true, false, kMemoryHeap_Custom, &data, false);
    reader.Open(nullptr);
    ASSERT_EQ(reader.GetOpenStatus(), kCriMvAsync_Complete);
    EXPECT_EQ(reader.GetFileSize(), 100);

    std::array<u8, 64> out{};
    const struct {
        s64 iSeek;
        s64 iAsk;
        s64 iGot;
    } cases[] = {{0, 64, 64}, {90, 64, 10}, {100, 64, 0}, {5000, 64, 0}};
    // Seeking past the end is accepted, and the read there completes with 0 bytes instead of
    // failing. From 90, only 10 of the 64 bytes asked for remain.
    for (const auto& c : cases) {
        EXPECT_EQ(reader.Seek(c.iSeek, kCriMvSeek_Begin), c.iSeek);
        reader.Read(out.data(), c.iAsk);
        EXPECT_EQ(reader.GetReadStatus(), kCriMvAsync_Complete) << c.iSeek;
        EXPECT_EQ(reader.GetReadSize(), c.iGot) << c.iSeek;
        if (c.iGot > 0) {
            EXPECT_EQ(out[0], static_cast<u8>(c.iSeek)) << c.iSeek;
        }
    }
    // The bytes live on the stack, so data must not still point to them when it is destroyed.
    data.mData = {};
}

TEST(MovieReader, OpensLongPathsAndAFailedOpenStaysFailed)
{
    // A name longer than the logic's 128 characters, as a translated path can be.
    const std::string name = std::string(150, 'n') + ".usm";
    const u8 bytes[64] = {};
    DWDisc disc;
    disc.AddFile(name, bytes);
    TestEngine engine(disc);
    const auto Open = [&](const std::string& file) {
        char szPath[260] = {};
        gpStreamMgrPtr->TranslatePath(szPath, ("D:\\Data\\" + file).c_str());
        auto pReader =
            std::make_unique<CriMvFileReader>(false, false, kMemoryHeap_Custom, nullptr, true);
        pReader->Open(szPath);
        AsyncStatus status = kCriMvAsync_Busy;
        // The open advances only while the engine runs; szPath stays alive until the status has
        // settled.
        EXPECT_TRUE(engine.RunUntil(
            [&] { return (status = pReader->GetOpenStatus()) != kCriMvAsync_Busy; }));
        // The reader is returned too, so that a failed one can be asked again.
        return std::pair{std::move(pReader), status};
    };
    EXPECT_EQ(Open(name).second, kCriMvAsync_Complete);

    auto [pMissing, status] = Open("m" + name);
    EXPECT_EQ(status, kCriMvAsync_Error);
    EXPECT_EQ(pMissing->GetOpenStatus(), kCriMvAsync_Error) << "asked again";
    pMissing->Close();
    EXPECT_EQ(pMissing->GetOpenStatus(), kCriMvAsync_Error) << "after closing";
}
