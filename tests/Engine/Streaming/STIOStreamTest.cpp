/*
 * Checks streamed reads against random bytes kept in memory, so that wrong data shows as a
 * mismatch. Streaming tests start with a new engine and a disc that holds those bytes plain and
 * compressed, then read directly or asynchronously and compare. They set the drive's latency,
 * failures and ejection themselves, and tell from its counters what the workers did. An
 * asynchronous read's destination is looked at only after the stream reports completion.
 */
#include "BaseUtils/BUFailure.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Engine/Streaming/StreamingFixture.h"

#include <deque>
#include <random>

namespace {

using testing::HasSubstr;

constexpr auto kMedium = STIOStream::kPriority_Medium;
constexpr u32 kR = BUStream::kR;

// Has no time limit, so a read that never ends hangs the test. Failed reads count as completed
// too: callers must still ask Fail().
void WaitForRead(const STIOStream& stream)
{
    while (!stream.IsOperationCompleted())
        OSSleepTicks(OSMicrosecondsToTicks(200));
}

// Runs once on the virtual clock and once on the real one. The generator keeps its default seed,
// so a failing sequence of steps can be drawn again.
class RandomAccess : public Streaming, public testing::WithParamInterface<bool> {
protected:
    RandomAccess() : Streaming({.bVirtualClock = GetParam()}) {}

    /// One seek or none, then a read of a random kind and size.
    void Step(STIOStream& stream)
    {
        // Seeks whenever fewer than the four bytes of ReadInt32 are left. One seek in four lands 0
        // to 3 bytes before a block boundary; from 2 before, the integer takes half its bytes from
        // each block.
        if (Random(2) == 0 || stream.GetPos() + 4 > mData.size()) {
            const u64 uiNearBlockEnd = (1 + Random(30)) * kSTBlockSize - Random(4);
            stream.SetPos(Random(4) ? Random(mData.size() - 4) : uiNearBlockEnd, stream.kFromStart);
        }
        const u64 uiPos = stream.GetPos();
        // At most 4 << 16 = 262,144 bytes, which fits mDest's 300,000 even when the destination is
        // shifted by one byte to be unaligned.
        const u32 uiSize = 1 + Random(std::min<u64>(u64{4} << Random(17), mData.size() - uiPos));
        const std::span<u8> dest = mDest.Span().subspan(Random(2), uiSize);
        // Otherwise bytes left by an earlier step could pass for data that this read never
        // delivered.
        std::ranges::fill(dest, 0xEE);

        switch (Random(5)) {
        case 0: ASSERT_EQ(stream.ReadInt32(), LoadBigEndian<s32>(&mData[uiPos])) << uiPos; break;
        case 1:
            ASSERT_EQ(stream.ReadAsync(dest.data(), uiSize, uiPos, false), uiSize);
            WaitForRead(stream);
            ASSERT_TRUE(Matches(dest, uiPos)) << uiPos << " " << uiSize;
            ASSERT_EQ(stream.GetPos(), uiPos);
            break;
        // Aborts after 0 to 299 microseconds, half the time with the chain still open. The
        // destination may hold anything then; what counts is that the stream does not fail and
        // that later steps read correctly.
        case 2:
            stream.ReadAsync(dest.data(), uiSize, uiPos, Random(2));
            OSSleepTicks(OSMicrosecondsToTicks(Random(300)));
            stream.AbortAllOperation();
            break;
        default:
            ASSERT_EQ(stream.Read(dest.data(), uiSize), uiSize);
            ASSERT_TRUE(Matches(dest, uiPos)) << uiPos << " " << uiSize;
            ASSERT_EQ(stream.GetPos(), uiPos + uiSize);
        }
        ASSERT_FALSE(stream.Fail());
    }

    u32 Random(u64 uiLimit) { return static_cast<u32>(mRandom() % uiLimit); }

    std::mt19937 mRandom;
    BUHeapArray<u8> mDest{300'000, kMemoryHeap_All, kDVDAlignment};
};

INSTANTIATE_TEST_SUITE_P(Clock, RandomAccess, testing::Bool());

TEST_P(RandomAccess, GivesTheSameBytesFromPlainAndCompressedFiles)
{
    // Sector 0 of the first compressed file lies in the block that is read for its header; the
    // tables of the second go on well beyond that block.
    const DWBytes longTables = DWCompress(mData, 256).value();
    // The word at byte 8 is the offset of sector 0, so the tables end there. Were it within one
    // block, long tables would go untested.
    ASSERT_GT(LoadBigEndian<u32>(&longTables.Span()[8]), kSTBlockSize);
    Write("Tables.pkz", longTables);

    // A loading thread's streams take the shared decompression buffers from each other.
    for (const auto threadType : {kMTThreadTypes_Loading, kMTThreadTypes_Main}) {
        MTThreadMgr::GetThreadData()->muiThreadType = threadType;
        // A deque does not move its elements as it grows, so streams with reads under way keep
        // their addresses.
        std::deque<STIOStream> streams;
        for (const char* pszPath : {kPlain, kPacked, "L:/Tables.pak"}) {
            for (const u32 uiBuffers : {2, 1, 3}) {
                STIOStream& stream = streams.emplace_back(kMedium, uiBuffers);
                ASSERT_TRUE(stream.OpenStream(pszPath, kR | BUStream::kFetchFirstData, true));
                ASSERT_EQ(stream.muiSize, mData.size());
            }
        }
        // Nine streams but three files: streams on the same path share one.
        EXPECT_EQ(CountOpenFiles(), 3u);

        for (int i = 0; i < (GetParam() ? 500 : 100); ++i) {
            STIOStream& stream = streams[Random(streams.size())];
            for (int j = 0; j < 3; ++j)
                ASSERT_NO_FATAL_FAILURE(Step(stream)) << stream.GetFilePath();
        }
        // Files are closed in the background, so the count gets up to 50 waits of 100 ms to reach
        // zero.
        streams.clear();
        for (int i = 0; i < 50 && CountOpenFiles() != 0; ++i)
            Settle();
        EXPECT_EQ(CountOpenFiles(), 0u);
    }
}

TEST_F(Streaming, ASecondAsynchronousReadGoesOnBesideTheFirstAndChainsIntoOneTask)
{
    STIOStream stream(kMedium, 2);
    ASSERT_TRUE(stream.OpenStream(kPlain, kR, true));
    constexpr OSTime kLatency = OSMillisecondsToTicks(40);
    DVDSetLatency(kLatency);
    u8 first[10];
    u8 chained[3][10];
    constexpr u64 kFirst = 10 * kSTBlockSize, kChained = 20 * kSTBlockSize;
    const u32 uiReadsBefore = DVDGetCounters().uiReads;
    ASSERT_EQ(stream.ReadAsync(first, sizeof(first), kFirst, false), sizeof(first));

    // The chain is made while the first read is on the disc, and makes one read of its own.
    // Both end before the stream reports its operation complete.
    const OSTime start = OSGetTime();
    // True says that more follows in the same chain; the third call passes false and ends it. The
    // ranges adjoin, so one disc read can serve all three.
    for (u32 i = 0; i < 3; ++i)
        ASSERT_EQ(stream.ReadAsync(chained[i], 10, kChained + 10 * i, i < 2), 10u);
    EXPECT_LT(OSGetTime() - start, kLatency / 2);
    EXPECT_FALSE(stream.IsOperationCompleted());
    WaitForRead(stream);
    EXPECT_EQ(DVDGetCounters().uiReads - uiReadsBefore, 2u);
    EXPECT_TRUE(Matches(first, kFirst));
    for (u32 i = 0; i < 3; ++i)
        EXPECT_TRUE(Matches(chained[i], kChained + 10 * i)) << i;
    EXPECT_FALSE(stream.Fail());
}

TEST_F(Streaming, ReadsAgainARangeThatAPendingReadIntoCallerMemoryHasPassed)
{
    // A looping reader asks for the start of its range while the chain that reads to the end of
    // the range is still on its way; that chain's buffer moves on to a later block meanwhile.
    for (const char* pszPath : {kPlain, kPacked}) {
        STIOStream stream(kMedium, 2);
        ASSERT_TRUE(stream.OpenStream(pszPath, kR, true));
        std::vector<u8> chain(40'000), again(100);
        constexpr u64 kStart = 60'000;
        // The chain covers 60,000 to 99,999 in two halves; the read after it wants 60,000 to
        // 60,099 once more, into other memory.
        ASSERT_EQ(stream.ReadAsync(chain.data(), 20'000, kStart, true), 20'000u);
        ASSERT_EQ(stream.ReadAsync(&chain[20'000], 20'000, kStart + 20'000, false), 20'000u);
        EXPECT_EQ(stream.ReadAsync(again.data(), 100, kStart, false), 100u) << pszPath;
        WaitForRead(stream);
        EXPECT_FALSE(stream.Fail()) << pszPath;
        EXPECT_TRUE(Matches(chain, kStart)) << pszPath;
        EXPECT_TRUE(Matches(again, kStart)) << pszPath;
    }
}

TEST_F(Streaming, ServesReadsByPriorityThenInOrder)
{
    // Stream 0 goes first because the worker is idle when its read arrives. Then come High (2),
    // Medium (4) and the two Low ones in the order they were asked, 1 and 3.
    const STIOStream::Priorities_e priorities[] = {
        STIOStream::kPriority_Reserved, STIOStream::kPriority_Low, STIOStream::kPriority_High,
        STIOStream::kPriority_Low, STIOStream::kPriority_Medium};
    std::deque<STIOStream> streams;
    for (const auto priority : priorities)
        ASSERT_TRUE(streams.emplace_back(priority, 1).OpenStream(kPlain, kR, true));

    // The first read keeps the worker busy while the others queue up.
    DVDSetLatency(OSMillisecondsToTicks(10));
    u8 dest[5];
    // Blocks 2, 4, 6, 8 and 10: the gaps keep any read from continuing another and being preferred
    // for that.
    for (u32 i = 0; i < 5; ++i)
        streams[i].ReadAsync(&dest[i], 1, (i + 1) * 2 * kSTBlockSize, false);

    std::vector<u64> order;
    // Reads take 10 ms each, so looking at 15, 25, 35 ms and so on falls midway between two
    // completions. The offset gives back the stream's index: block 6 makes 6 / 2 - 1 = 2.
    for (OSSleepMilliseconds(15); order.size() < 5; OSSleepMilliseconds(10))
        order.push_back(DVDGetCounters().uiLastOffset / (2 * kSTBlockSize) - 1);
    EXPECT_THAT(order, testing::ElementsAre(0, 2, 4, 1, 3));
}

TEST_F(Streaming, PrefersTheReadThatNeedsNoSeek)
{
    std::deque<STIOStream> streams;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(streams.emplace_back(kMedium, 1).OpenStream(kPlain, kR, true));
    u8 dest[3];
    // Block 5 continues block 4, so it is read before block 9 although it was asked for last. Once
    // stream 1 is done, stream 2 must be done as well.
    streams[0].ReadAsync(&dest[0], 1, 4 * kSTBlockSize, false);
    streams[1].ReadAsync(&dest[1], 1, 9 * kSTBlockSize, false);
    streams[2].ReadAsync(&dest[2], 1, 5 * kSTBlockSize, false);
    WaitForRead(streams[1]);
    EXPECT_TRUE(streams[2].IsOperationCompleted());
    EXPECT_EQ(DVDGetCounters().uiLastOffset, 9 * kSTBlockSize);
}

TEST_F(Streaming, ReadsAheadOnlyWhatIsPredicted)
{
    STIOStream stream(kMedium, 2);
    ASSERT_TRUE(stream.OpenStream(kPlain, kR, true));
    BUStream::OffsetAndSize predicted[] = {{0x10000, 100}, {0x50000, 100}};
    stream.SetPredictedOffsets(predicted, 2);

    const u32 uiReadsBefore = DVDGetCounters().uiReads;
    // Reading at 0 sets off a read of 0x10000, and reading there one of 0x50000. The second
    // ReadInt8 is served from what was read ahead, which keeps the total at two.
    for (const auto& [uiPos, uiAhead] : {std::pair{0u, 0x10000u}, {0x10000, 0x50000}}) {
        stream.SetPos(uiPos, stream.kFromStart);
        EXPECT_EQ(stream.ReadInt8(), static_cast<s8>(mData[uiPos]));
        Settle();
        EXPECT_EQ(DVDGetCounters().uiLastOffset, uiAhead);
    }
    // The first block came from the header's buffer.
    EXPECT_EQ(DVDGetCounters().uiReads - uiReadsBefore, 2u);
}

TEST_F(Streaming, OpensInTheBackgroundAndWaitsOutAMissingDisc)
{
    DVDEjectDisc();
    STIOStream stream(kMedium, 2);
    STIOStream missing(kMedium, 2);
    // When not told to wait, OpenStream returns true even for the missing file: the outcome is
    // open until a disc is in.
    EXPECT_TRUE(stream.OpenStream(kPacked, kR | BUStream::kFetchFirstData, false));
    EXPECT_TRUE(missing.OpenStream("L:/None.pak", kR | BUStream::kFetchFirstData, false));
    Settle();
    EXPECT_FALSE(stream.IsOpen() || stream.Fail() || missing.Fail());

    DVDInsertDisc();
    std::vector<u8> all(mData.size() + 1);
    // One byte more than the file holds, so nothing is read and the position stays at 0, where the
    // next read starts. The call also waits for the background open to finish.
    EXPECT_EQ(stream.Read(all.data(), static_cast<u32>(all.size())), 0u);
    all.pop_back();
    EXPECT_EQ(stream.Read(all.data(), static_cast<u32>(all.size())), mData.size());
    EXPECT_TRUE(Matches(all, 0));
    EXPECT_TRUE(missing.Fail());
}

TEST_F(Streaming, SaysWhyAFileDidNotOpen)
{
    Write("Cut.pkz", DWCompress(mData).value().Span().first(100'000));
    STIOStream stream(kMedium, 2);
    EXPECT_FALSE(stream.OpenStream("L:/None.pak", kR | BUStream::kOptional, true));
    EXPECT_EQ(stream.muiLastError, STIOError_OptionalFileNotFound);
    EXPECT_FALSE(BUHasFailure());
    EXPECT_FALSE(stream.OpenStream("L:/None.pak", kR, true));
    EXPECT_THAT(BUTakeFailure(), HasSubstr("not on the disc"));
    EXPECT_FALSE(stream.OpenStream("L:/Cut.pak", kR, true));
    EXPECT_THAT(BUTakeFailure(), HasSubstr("cut short"));

    // With compression ignored the file is read raw, so even the cut one opens, and its first word
    // is the header's magic number.
    EXPECT_TRUE(stream.OpenStream("L:\\Cut.pak", kR | BUStream::kIgnoreCompression, true));
    EXPECT_EQ(static_cast<u32>(stream.ReadInt32()), BUCompressHeader::kMagicNumber);
    EXPECT_EQ(CountOpenFiles(), 1u);
}

TEST(StreamFile, PassesAPlainFilesBufferThroughInflatingAsACopy)
{
    TestEngine engine;
    STFile file("L:/Plain.pak", kSTWorker_Disc);
    STIOBuffer source;
    source.Allocate(kSTBlockSize);
    for (u32 i = 0; i < 100; ++i)
        source.pBuffer[i] = static_cast<u8>(i + 1);
    source.uiDataSize = 60;

    struct Case {
        u32 uiRoom;
        u32 uiCopied;
    };
    // uiSize goes in as the room and comes out as the count: 60 bytes of data give 60 in a room of
    // 80, but 40 in a room of 40. As byte i holds i + 1, the last byte copied equals the count.
    for (const Case c : {Case{80, 60}, Case{40, 40}}) {
        std::vector<u8> dest(100, 0);
        u32 uiSize = c.uiRoom;
        EXPECT_EQ(file.DecompressBuffer(source, dest.data(), uiSize), STIOError_Success);
        EXPECT_EQ(uiSize, c.uiCopied);
        EXPECT_EQ(dest[c.uiCopied - 1], c.uiCopied) << c.uiRoom;
        EXPECT_EQ(dest[c.uiCopied], 0) << "nothing past what was copied";
    }
}

TEST_F(Streaming, FailsAtADamagedSectorHoweverItIsRead)
{
    const DWBytes sound = DWCompress(mData).value();
    // Byte 8 of the header holds the offset of sector 0 and byte 32 the number of sectors. Sectors
    // lie kSTBlockSize apart, which is how the loop below finds the one to damage.
    const u32 uiFirst = LoadBigEndian<u32>(&sound.Span()[8]);
    const u32 uiCount = LoadBigEndian<u32>(&sound.Span()[32]);
    const u32 uiSize = static_cast<u32>(mData.size());
    std::vector<u8> dest(uiSize);
    const std::function<void(STIOStream&)> readers[] = {
        [&](STIOStream& in) { EXPECT_EQ(in.Read(dest.data(), uiSize), 0u); },
        [&](STIOStream& in) {
            while (in.Read(dest.data(), 1000) == 1000) {
            }
        },
        [&](STIOStream& in) {
            // The damage shows only once the read has ended. The ReadInt8 after it must not wipe
            // out the failure, which is checked again below.
            in.ReadAsync(dest.data(), uiSize, 0, false);
            WaitForRead(in);
            EXPECT_TRUE(in.Fail());
            in.ReadInt8();
        },
    };

    for (const u32 uiSector : {0u, uiCount / 2, uiCount - 1}) {
        Write("Bad.pkz", DWBytes(sound).Patch<u16>(uiFirst + uiSector * kSTBlockSize, 0));
        for (const auto& read : readers) {
            STIOStream stream(kMedium, 2);
            ASSERT_TRUE(stream.OpenStream("L:/Bad.pak", kR | BUStream::kAlwaysOpenNewFile, true));
            read(stream);
            EXPECT_TRUE(stream.Fail());
            EXPECT_THAT(BUTakeFailure(), HasSubstr("sector " + std::to_string(uiSector) + " is"));
        }
    }
}

TEST_F(Streaming, NeverPassesOffAFailedDiscReadAsData)
{
    std::vector<u8> piece(100'000);
    for (const char* pszPath : {kPlain, kPacked}) {
        u32 uiFailures = 0;
        for (u32 uiNth = 1; uiNth <= 40; ++uiNth) {
            // The failure may hit the opening, a read or a read-ahead, so OpenStream's result is
            // not checked: a stream that did not open gives no full piece.
            DVDFailRead(uiNth);
            STIOStream stream(kMedium, 2);
            stream.OpenStream(pszPath, kR, true);
            u32 uiPos = 0;
            // 1,200,003 bytes make twelve full pieces. The thirteenth request finds 3 bytes left
            // and ends the loop at 1,200,000; an earlier stop must come with a failure.
            for (; stream.Read(piece.data(), 100'000) == 100'000; uiPos += 100'000)
                ASSERT_TRUE(Matches(piece, uiPos)) << pszPath << " " << uiNth;

            // A read-ahead that failed is simply made again.
            EXPECT_EQ(stream.Fail(), uiPos != 1'200'000) << pszPath << " " << uiNth;
            EXPECT_EQ(stream.Fail(), *BUTakeFailure() != '\0');
            uiFailures += stream.Fail();
            stream.Close();
            Settle();
            EXPECT_EQ(CountOpenFiles(), 0u);
        }
        EXPECT_GT(uiFailures, 5u);
    }
}

TEST_F(Streaming, FailsWritesAndTheReadsThatShutdownCatches)
{
    STIOStream stream(kMedium, 1);
    ASSERT_TRUE(stream.OpenStream(kPlain, BUStream::kW, true));
    // The count does not give the failure away: one block is reported out of 100,000 bytes, so
    // muiLastError has to be asked.
    EXPECT_EQ(stream.Write(mData.data(), 100'000), kSTBlockSize);
    EXPECT_EQ(stream.muiLastError, STIOError_Undefined);

    ASSERT_TRUE(stream.OpenStream(kPlain, kR, true));
    // With the disc out the read is still pending when shutdown begins. Shutdown must end it as
    // failed, or WaitForRead would never return.
    DVDEjectDisc();
    u8 byte;
    stream.ReadAsync(&byte, 1, 500'000, false);
    gpStreamMgrPtr->SetupForEngineShutdown();
    WaitForRead(stream);
    EXPECT_TRUE(stream.Fail());
    EXPECT_FALSE(stream.OpenStream(kPacked, kR, true));
}

} // namespace
